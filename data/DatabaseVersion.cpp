#include "data/DatabaseVersion.h"
#include "SchemaVersion.h"
#include "platform/db/Connection.h"

#include <QSqlQuery>

namespace qv {

int DatabaseVersion::program() {
    return build::kSchemaVersion;
}

int DatabaseVersion::of(Connection& connection) {
    // The table is the set-up's first statement's: a database without it was
    // set up before any program that reads it.
    if (!connection
             .scalar(QStringLiteral("SELECT COUNT(*) FROM information_schema.TABLES WHERE "
                                    "TABLE_SCHEMA = DATABASE() AND TABLE_NAME = "
                                    "'atualizacao_passo'"))
             .toInt())
        return 0;
    return connection
        .scalar(QStringLiteral("SELECT COALESCE(MAX(passo), 0) FROM atualizacao_passo"))
        .toInt();
}

DatabaseVersion::Refusal DatabaseVersion::refusal(Connection& connection) {
    const int database = of(connection);
    if (database > program())
        return {QStringLiteral("O banco de dados da loja foi atualizado por uma versão mais nova "
                               "do programa (versão %1 do banco; este programa é da versão %2), "
                               "e este programa não trabalha nele. Atualize o programa deste "
                               "computador para a versão do servidor: na pasta do programa, "
                               "traga a versão nova e rode bash scripts/run.sh.")
                    .arg(database)
                    .arg(program()),
                QStringLiteral("Programa Desatualizado")};
    if (database < program())
        return {QStringLiteral("O banco de dados da loja ainda não foi atualizado para esta "
                               "versão do programa (versão %1 do banco; este programa é da "
                               "versão %2), e este programa não trabalha nele. No servidor, "
                               "traga esta versão para a pasta do programa e rode bash "
                               "scripts/run.sh: a atualização termina o que ficou por fazer. "
                               "Depois abra o programa de novo.")
                    .arg(database)
                    .arg(program()),
                QStringLiteral("Banco de Dados Desatualizado")};
    return {};
}

} // namespace qv
