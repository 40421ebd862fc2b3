#include "data/DatabaseVersion.h"
#include "SchemaVersion.h"
#include "platform/db/Connection.h"

#include <QSqlQuery>

namespace qv {
namespace {

struct Steps {
    int complete = 0; // every step up to it done
    int highest = 0;  // the highest done, of whichever version's list
};

// One statement, on every reconnection. The set-up loads the routines and
// the first data after the steps, each recorded with the highest step then
// done (`atualizacao_carga`): the steps count only up to the lower of the
// two, so a set-up stopped between its files leaves the database of the
// version its routines are of. A database without the tables was set up
// before any program that reads them, or by no set-up at all: the server
// says so (no such table), and the database is of version 0.
Steps StepsOf(Connection& connection) {
    try {
        QSqlQuery q = connection.run(QStringLiteral(
            "SELECT LEAST(IF(MIN(IF(passo > 0, passo, NULL)) = 1, (SELECT MIN(a.passo) FROM "
            "atualizacao_passo a WHERE a.passo > 0 AND NOT EXISTS (SELECT 1 FROM "
            "atualizacao_passo b WHERE b.passo = a.passo + 1)), 0), COALESCE((SELECT "
            "MIN(versao) FROM atualizacao_carga WHERE arquivo IN ('procedures.sql', "
            "'seed.sql') HAVING COUNT(*) = 2), 0)), COALESCE(MAX(passo), 0) FROM "
            "atualizacao_passo"));
        if (!q.next())
            return {};
        return {q.value(0).toInt(), q.value(1).toInt()};
    } catch (const DatabaseError& e) {
        if (e.nativeCode() == QLatin1String("1146"))
            return {};
        throw;
    }
}

} // namespace

int DatabaseVersion::program() {
    return build::kSchemaVersion;
}

int DatabaseVersion::of(Connection& connection) {
    return StepsOf(connection).complete;
}

DatabaseVersion::Refusal DatabaseVersion::refusal(Connection& connection) {
    const Steps database = StepsOf(connection);
    // A later version's steps, finished or not: this program is the older.
    if (database.highest > program())
        return {QStringLiteral("O banco de dados da loja foi atualizado por uma versão mais nova "
                               "do programa (versão %1 do banco; este programa é da versão %2), "
                               "e este programa não trabalha nele. Atualize o programa deste "
                               "computador para a versão do servidor: na pasta do programa, "
                               "traga a versão nova e rode bash scripts/run.sh.")
                    .arg(database.highest)
                    .arg(program()),
                QStringLiteral("Programa Desatualizado")};
    if (database.complete < program())
        return {QStringLiteral("O banco de dados da loja ainda não foi atualizado para esta "
                               "versão do programa (versão %1 do banco; este programa é da "
                               "versão %2), e este programa não trabalha nele. No servidor, "
                               "traga esta versão para a pasta do programa e rode bash "
                               "scripts/run.sh: a atualização termina o que ficou por fazer. "
                               "Depois abra o programa de novo.")
                    .arg(database.complete)
                    .arg(program()),
                QStringLiteral("Banco de Dados Desatualizado")};
    return {};
}

void DatabaseVersion::checkEveryOpening(Connection& connection) {
    connection.setOpenCheck([](Connection& c) {
        const Refusal refused = refusal(c);
        if (refused.refused())
            throw RefusedDatabaseError(refused.text, refused.caption);
        // The session says which version wrote its rows: the server notes
        // for the next set-up only what an older program writes, and the
        // ties this one gives by the database's rules are kept.
        c.run(QStringLiteral("SET @versao_do_programa = %1").arg(program()));
    });
}

} // namespace qv
