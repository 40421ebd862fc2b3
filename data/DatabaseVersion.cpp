#include "data/DatabaseVersion.h"
#include "SchemaVersion.h"
#include "platform/db/Connection.h"
#include "platform/db/NamedLock.h"

#include <QSqlQuery>
#include <QStringList>
#include <algorithm>

namespace qv {
namespace {

struct Steps {
    int complete = 0; // every step up to it done, and the files loaded after it
    int highest = 0;  // the highest done, of whichever version's list
    int listed = 0;   // every step up to it done, the files loaded or not
    // The files loaded after the steps that are not recorded as loaded
    // with the steps done: what the set-up did not finish.
    QStringList unloaded;
};

// The files the set-up loads after the steps, as the clerk reads them.
struct Load {
    const char* file;
    const char* what;
};
constexpr Load kLoads[] = {{"procedures.sql", "as rotinas do banco"},
                           {"seed.sql", "os dados iniciais"}};

// One statement, on every reconnection. The set-up loads the routines and
// the first data after the steps, each recorded with the highest step then
// done (`atualizacao_carga`) and taken back as its load starts: the steps
// count only up to the lowest of the three, so a set-up stopped between its
// files or inside one leaves the database of the version its routines are
// of, or of none. A database without the tables was set up
// before any program that reads them, or by no set-up at all: the server
// says so (no such table), and the database is of version 0.
Steps StepsOf(Connection& connection) {
    try {
        QSqlQuery q = connection.run(
            QStringLiteral(
                "SELECT IF(MIN(IF(passo > 0, passo, NULL)) = 1, (SELECT MIN(a.passo) FROM "
                "atualizacao_passo a WHERE a.passo > 0 AND NOT EXISTS (SELECT 1 FROM "
                "atualizacao_passo b WHERE b.passo = a.passo + 1)), 0), COALESCE(MAX(passo), 0), "
                "(SELECT versao FROM atualizacao_carga WHERE arquivo = '%1'), (SELECT versao FROM "
                "atualizacao_carga WHERE arquivo = '%2') FROM atualizacao_passo")
                .arg(QLatin1String(kLoads[0].file), QLatin1String(kLoads[1].file)));
        if (!q.next())
            return {};
        Steps steps;
        steps.listed = q.value(0).toInt();
        steps.highest = q.value(1).toInt();
        steps.complete = steps.listed;
        for (int i = 0; i < 2; ++i) {
            // A file never loaded is of no version.
            const int loaded = q.value(2 + i).isNull() ? 0 : q.value(2 + i).toInt();
            steps.complete = std::min(steps.complete, loaded);
            if (loaded < steps.listed)
                steps.unloaded
                    << QString::fromUtf8(kLoads[i].what) +
                           QStringLiteral(" (data/sql/%1)").arg(QLatin1String(kLoads[i].file));
        }
        return steps;
    } catch (const DatabaseError& e) {
        if (e.nativeCode() == QLatin1String("1146"))
            return {};
        throw;
    }
}

// Every start of the server loads the routines and the first data again,
// each file's record taken back while it loads (a second or so), and the
// load's session holds this lock to its end: a program opening meanwhile
// (a terminal started, a session lost and made again) waits for the load
// rather than refuse the database. True once a load that was running has
// ended; false when none runs (the set-up stopped: refused) or one still
// runs after half a minute. The server's locks are shared by all its
// databases: the name is of this shop's, within the 64 characters a name
// may have.
bool WaitedForALoad(Connection& connection) {
    const QString lock =
        connection.scalar(QStringLiteral("SELECT CONCAT('qv_carga_', MD5(DATABASE()))")).toString();
    if (connection.scalar(QStringLiteral("SELECT IS_USED_LOCK(?)"), {lock}).isNull())
        return false;
    try {
        // Within the session's own bound on an answer; let go at once.
        const NamedLock load(connection, lock,
                             std::clamp(connection.settings().timeoutSeconds - 5, 1, 30));
    } catch (const DatabaseError& e) {
        // Its time-out is the guard's own (no server code): the load still
        // runs. A session lost meanwhile is the caller's to handle.
        if (!e.nativeCode().isEmpty())
            throw;
        return false;
    }
    return true;
}

} // namespace

int DatabaseVersion::program() {
    return build::kSchemaVersion;
}

int DatabaseVersion::of(Connection& connection) {
    return StepsOf(connection).complete;
}

DatabaseVersion::Refusal DatabaseVersion::refusal(Connection& connection) {
    Steps database = StepsOf(connection);
    // Both files load one after the other: at most one wait for each.
    for (int load = 0; load < 2 && database.listed >= program() && database.complete < program() &&
                       WaitedForALoad(connection);
         ++load)
        database = StepsOf(connection);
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
    // Every step done, the set-up stopped before it loaded what follows
    // them: the clerk is told what is missing, not a version.
    if (database.listed >= program() && database.complete < program())
        return {QStringLiteral("A instalação do servidor fez todos os passos da atualização do "
                               "banco de dados da loja, mas parou antes de carregar nele %1, e "
                               "este programa não trabalha no banco sem isso. No servidor, rode "
                               "bash scripts/run.sh na pasta do programa: a instalação termina "
                               "o que ficou por fazer. Depois abra o programa de novo.")
                    .arg(database.unloaded.join(QStringLiteral(" e "))),
                QStringLiteral("Banco de Dados Desatualizado")};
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
