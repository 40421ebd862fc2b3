// The database's version as the program reads it at the start and at every
// reconnection: every step up to it done, whatever order the set-up recorded
// them in; a database of another version refused for good; the list of
// steps written by the set-up alone.
#include "data/DatabaseVersion.h"
#include "data/ReconnectDatabase.h"
#include "data/Tdm.h"
#include "tests/data/LastVersionShop.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/ServerState.h"

#include <QRegularExpression>
#include <QSqlQuery>
#include <atomic>
#include <memory>
#include <optional>
#include <thread>

using namespace qv;
using namespace qv::test;

namespace {

const QString kNotUpgraded = QStringLiteral("Banco de Dados Desatualizado");

// Of a lower version than the program's, which refuses it as not yet
// upgraded, naming both versions.
void ExpectNotYetOfTheProgramsVersion(Connection& c) {
    EXPECT_LT(DatabaseVersion::of(c), DatabaseVersion::program());
    const DatabaseVersion::Refusal refused = DatabaseVersion::refusal(c);
    EXPECT_EQ(refused.caption, kNotUpgraded);
    EXPECT_TRUE(
        refused.text.contains(QStringLiteral("(versão %1 do banco; este programa é da versão %2)")
                                  .arg(DatabaseVersion::of(c))
                                  .arg(DatabaseVersion::program())))
        << refused.text.toStdString();
}

// A shop the last version set up before its payables carried their note's
// série: the list's first statement records at once, among the steps such
// a shop does not need, the late one that ties payables again, while steps
// before it are still to run. Stopped after that statement, and after the
// record of each step but the last one the set-up writes, the database is
// not yet of the program's version: the program refuses it, saying the
// set-up has not ended; once the set-up ends, it works on it.
TEST(DatabaseVersion, AShopIsOfTheProgramsVersionOnlyOnceEveryStepUpToItIsDone) {
    const SetUpScript script;
    const int first = script.find(QStringLiteral("CREATE TABLE IF NOT EXISTS `atualizacao_passo`"));
    ASSERT_GE(first, 0);
    std::vector<int> records;
    for (int k = script.find(QStringLiteral("EXECUTE passo_feito USING"), first); k >= 0;
         k = script.find(QStringLiteral("EXECUTE passo_feito USING"), k + 1))
        if (records.empty() || k != records.back())
            records.push_back(k);
    ASSERT_GT(records.size(), 10u);
    // Stopped after the first statement, then after every record but the
    // last one.
    std::vector<int> stops{first + 1};
    for (std::size_t i = 0; i + 1 < records.size(); ++i)
        if (records[i] + 1 != stops.back())
            stops.push_back(records[i] + 1);
    for (const int stop : stops) {
        SCOPED_TRACE("stopped after statement " + std::to_string(stop));
        TestDatabase db{TestDatabase::SchemaOnly{}};
        Connection c;
        c.setSettings(db.settings());
        LastVersionShop(c);
        c.run(QStringLiteral("ALTER TABLE docpagar DROP INDEX ix_docpagar_nota, DROP COLUMN "
                             "nfserie"));
        QTemporaryDir folder;
        db.load(script.firstStatements(stop, folder.path()));
        c.close();
        if (stop == first + 1) {
            ASSERT_GT(c.scalar(QStringLiteral("SELECT MAX(passo) FROM atualizacao_passo")).toInt(),
                      DatabaseVersion::of(c))
                << "the first statement recorded a late step";
        }
        ExpectNotYetOfTheProgramsVersion(c);
        if (stop == stops.back()) {
            for (const QString& file : {SchemaFile(), SqlFile(QStringLiteral("procedures.sql")),
                                        SqlFile(QStringLiteral("seed.sql"))})
                db.load(file);
            c.close();
            EXPECT_EQ(DatabaseVersion::of(c), DatabaseVersion::program());
            EXPECT_FALSE(DatabaseVersion::refusal(c).refused());
        }
    }
}

// What the clerk reads of a database whose steps are all done while the
// set-up stopped before it loaded `missing` (the files' parts, as named):
// those, and no version.
void ExpectTheLoadsMissing(Connection& c, const QString& missing) {
    EXPECT_LT(DatabaseVersion::of(c), DatabaseVersion::program());
    const DatabaseVersion::Refusal refused = DatabaseVersion::refusal(c);
    EXPECT_EQ(refused.caption, kNotUpgraded);
    EXPECT_EQ(refused.text,
              QStringLiteral("A instalação do servidor fez todos os passos da atualização do "
                             "banco de dados da loja, mas parou antes de carregar nele %1, e este "
                             "programa não trabalha no banco sem isso. No servidor, rode bash "
                             "scripts/run.sh na pasta do programa: a instalação termina o que "
                             "ficou por fazer. Depois abra o programa de novo.")
                  .arg(missing));
}
const QString kRoutines = QStringLiteral("as rotinas do banco (data/sql/procedures.sql)");
const QString kFirstData = QStringLiteral("os dados iniciais (data/sql/seed.sql)");

// The set-up loads the routines and the first data after the steps
// (scripts/db.sh: schema.sql, procedures.sql, seed.sql). Stopped after
// either of the first two files, every step recorded but the routines
// still an earlier version's (a stock write then fails on the server,
// its procedure of another shape) or the first data not in, the database
// is not yet of the program's version, and the clerk is told what was not
// loaded: so for a new database, and for one the last version set up,
// whose set-up recorded no load. Once the last file is in, it is.
TEST(DatabaseVersion, ASetUpStoppedBetweenItsFilesIsNotYetOfTheProgramsVersion) {
    for (const bool lastVersions : {false, true}) {
        SCOPED_TRACE(lastVersions ? "the last version's database" : "a new database");
        std::optional<TestDatabase> db;
        Connection c;
        if (lastVersions) {
            db.emplace();
            c.setSettings(db->settings());
            c.run(QStringLiteral("DROP TABLE atualizacao_carga"));
            EXPECT_EQ(DatabaseVersion::of(c), 0);
            db->load(SchemaFile());
        } else {
            db.emplace(TestDatabase::SchemaOnly{});
            c.setSettings(db->settings());
        }
        ASSERT_EQ(c.scalar(QStringLiteral("SELECT MAX(passo) FROM atualizacao_passo")).toInt(),
                  DatabaseVersion::program())
            << "every step recorded";
        const struct {
            const char* file;
            QString missing;
        } loads[] = {{"procedures.sql", kRoutines + QStringLiteral(" e ") + kFirstData},
                     {"seed.sql", kFirstData}};
        for (const auto& load : loads) {
            SCOPED_TRACE(std::string("stopped before ") + load.file);
            c.close();
            ExpectTheLoadsMissing(c, load.missing);
            db->load(SqlFile(QLatin1String(load.file)));
        }
        c.close();
        EXPECT_EQ(DatabaseVersion::of(c), DatabaseVersion::program());
        EXPECT_FALSE(DatabaseVersion::refusal(c).refused());
    }
}

// Every set-up loads the routines and the first data again, over a shop
// whose programs work on. Stopped after any statement of the routines'
// file, every routine is there (each replaced in place, the old one or the
// new one, never none), and the database is not of the program's version
// until a set-up loads the file whole: its load is taken back as it
// starts. So for the first data too.
TEST(DatabaseVersion, ASetUpStoppedInsideAFileLeavesEveryRoutineAndIsRefused) {
    TestDatabase db;
    Connection c;
    c.setSettings(db.settings());
    const QString routinesIn = QStringLiteral(
        "SELECT GROUP_CONCAT(ROUTINE_NAME ORDER BY ROUTINE_NAME) FROM information_schema.ROUTINES "
        "WHERE ROUTINE_SCHEMA = DATABASE()");
    const QString every = c.scalar(routinesIn).toString();
    ASSERT_TRUE(every.contains(QStringLiteral("sp_i_movestoque"))) << every.toStdString();
    QTemporaryDir folder;
    const SetUpScript routines(SqlFile(QStringLiteral("procedures.sql")));
    ASSERT_GT(routines.count(), 10);
    const QString takenBack = QStringLiteral("DELETE FROM `atualizacao_carga`");
    const QString recorded = QStringLiteral("INSERT INTO `atualizacao_carga`");
    ASSERT_GE(routines.find(takenBack), 0);
    // From the record taken back to the record written again.
    for (int stop = routines.find(takenBack) + 1; stop <= routines.find(recorded); ++stop) {
        SCOPED_TRACE("stopped after the routines' statement " + std::to_string(stop));
        db.load(routines.firstStatements(stop, folder.path()));
        EXPECT_EQ(c.scalar(routinesIn).toString(), every);
        ExpectTheLoadsMissing(c, kRoutines);
    }
    db.load(SqlFile(QStringLiteral("procedures.sql")));
    EXPECT_FALSE(DatabaseVersion::refusal(c).refused());

    const SetUpScript firstData(SqlFile(QStringLiteral("seed.sql")));
    ASSERT_GE(firstData.find(takenBack), 0);
    db.load(firstData.firstStatements(firstData.find(takenBack) + 1, folder.path()));
    ExpectTheLoadsMissing(c, kFirstData);
    db.load(SqlFile(QStringLiteral("seed.sql")));
    EXPECT_EQ(DatabaseVersion::of(c), DatabaseVersion::program());
    EXPECT_FALSE(DatabaseVersion::refusal(c).refused());
}

// Every start of the server loads the routines and the first data again
// while the terminals work on, each file's record taken back as its load
// starts. A program that opens meanwhile (a terminal started, a session
// lost and made again) waits for the load and works, rather than being
// refused as a database the set-up left unfinished until it is reopened;
// a load that stops inside the file (its session gone without the record)
// is still refused, naming what is missing.
TEST(DatabaseVersion, AProgramOpeningWhileTheSetUpLoadsAFileWaitsForTheLoad) {
    TestDatabase db;
    const SetUpScript routines(SqlFile(QStringLiteral("procedures.sql")));
    const int takenBack = routines.find(QStringLiteral("DELETE FROM `atualizacao_carga`"));
    const int recorded = routines.find(QStringLiteral("INSERT INTO `atualizacao_carga`"));
    ASSERT_GE(takenBack, 0);
    ASSERT_GT(recorded, takenBack);
    for (const bool loadEnds : {true, false}) {
        SCOPED_TRACE(loadEnds ? "the load ends" : "the load stops inside the file");
        // The load's session, as far as its record taken back.
        auto load = std::make_unique<Connection>(QStringLiteral("load"));
        load->setSettings(db.settings());
        for (int i = 0; i <= takenBack; ++i)
            load->run(routines.statement(i));
        std::optional<QString> refused;
        std::atomic<bool> opened{false};
        std::thread terminal([&] {
            Connection program(QStringLiteral("terminal"));
            program.setSettings(db.programSettings());
            DatabaseVersion::checkEveryOpening(program);
            try {
                program.open();
                refused = QString();
            } catch (const RefusedDatabaseError& e) {
                refused = e.message();
            } catch (const DatabaseError& e) {
                refused = QStringLiteral("(não abriu) ") + e.message();
            }
            opened = true;
        });
        // The terminal is joined whatever this thread meets.
        struct Joined {
            std::thread& t;
            ~Joined() {
                if (t.joinable())
                    t.join();
            }
        } joined{terminal};
        // The terminal waits on the load's lock (the server's own state).
        Connection watch;
        watch.setSettings(db.settings());
        waitForServerState([&] {
            return opened ||
                   watch
                           .scalar(QStringLiteral(
                               "SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE STATE = "
                               "'User lock' AND INFO LIKE 'SELECT GET_LOCK(%' AND DB = DATABASE()"))
                           .toInt() > 0;
        });
        EXPECT_FALSE(opened) << "the opening did not wait on the load";
        if (loadEnds) {
            // The routines in between change nothing the opening reads.
            for (int i = recorded; i < routines.count(); ++i)
                load->run(routines.statement(i).remove(QRegularExpression(
                    QStringLiteral("^DELIMITER .*$"), QRegularExpression::MultilineOption)));
        } else {
            load->close();
        }
        terminal.join();
        ASSERT_TRUE(refused.has_value());
        if (loadEnds)
            EXPECT_EQ(*refused, QString());
        else
            EXPECT_TRUE(refused->contains(kRoutines)) << refused->toStdString();
        load.reset();
        db.load(SqlFile(QStringLiteral("procedures.sql")));
    }
}

// A database no set-up of this list touched (no list at all) is of version
// 0: refused as not yet upgraded, not as a server out of reach.
TEST(DatabaseVersion, ADatabaseWithoutTheListIsOfVersionZero) {
    TestDatabase db{TestDatabase::SchemaOnly{}};
    Connection c;
    c.setSettings(db.settings());
    c.run(QStringLiteral("DROP TABLE atualizacao_passo"));
    EXPECT_EQ(DatabaseVersion::of(c), 0);
    const DatabaseVersion::Refusal refused = DatabaseVersion::refusal(c);
    EXPECT_EQ(refused.caption, kNotUpgraded);
    EXPECT_TRUE(
        refused.text.contains(QStringLiteral("(versão 0 do banco; este programa é da versão %1)")
                                  .arg(DatabaseVersion::program())))
        << refused.text.toStdString();
}

// The program's account reads the list and writes none of it: neither a
// step added (every terminal refused), nor one changed or taken away (a
// step marked done that never ran, or run twice), whatever its session
// sets (what the set-up's session once set among it).
TEST(DatabaseVersion, OnlyTheSetUpWritesTheList) {
    TestDatabase db;
    Connection c;
    c.setSettings(db.programSettings());
    c.run(QStringLiteral("SET @instalacao = 1"));
    const QString list = QStringLiteral(
        "SELECT GROUP_CONCAT(CONCAT(passo, ':', descricao) ORDER BY passo) FROM atualizacao_passo");
    const QString before = c.scalar(list).toString();
    EXPECT_EQ(DatabaseVersion::of(c), DatabaseVersion::program());
    for (const QString& write :
         {QStringLiteral("INSERT INTO atualizacao_passo (passo, descricao, feito) VALUES (%1, "
                         "'x', NOW())")
              .arg(DatabaseVersion::program() + 1),
          QStringLiteral("UPDATE atualizacao_passo SET passo = 99 WHERE passo = 1"),
          QStringLiteral("DELETE FROM atualizacao_passo WHERE passo = 14"),
          QStringLiteral("REPLACE INTO atualizacao_passo (passo, descricao, feito) VALUES (1, "
                         "'x', NOW())")}) {
        try {
            c.run(write);
            ADD_FAILURE() << "written: " << write.toStdString();
        } catch (const DatabaseError& e) {
            EXPECT_TRUE(e.message().contains(QStringLiteral(
                "Só a instalação do servidor registra os passos da atualização do banco da loja.")))
                << e.message().toStdString();
        }
    }
    EXPECT_EQ(c.scalar(list).toString(), before);
    EXPECT_FALSE(DatabaseVersion::refusal(c).refused());
}

// The data module of a program at work, on a database the server's set-up
// brought meanwhile to another version.
class AtWork : public ::testing::Test {
protected:
    void SetUp() override {
        previous_ = dm;
        dm = &module;
        ASSERT_TRUE(ReconnectDatabase()) << "of the program's version";
        EXPECT_TRUE(dialogs.shown().empty());
    }
    void TearDown() override { dm = previous_; }
    void upgradeTheDatabase() {
        server.run(QStringLiteral("INSERT INTO atualizacao_passo (passo, descricao, feito) "
                                  "VALUES (?, 'Um passo de uma versão mais nova', NOW())"),
                   {DatabaseVersion::program() + 1});
    }

    TestDatabase db;
    Connection server;
    Tdm module{db.settings()};
    ScriptedDialogs dialogs;
    const QString newer =
        QStringLiteral("O banco de dados da loja foi atualizado por uma versão mais nova do "
                       "programa (versão %1 do banco; este programa é da versão %2), e este "
                       "programa não trabalha nele. Atualize o programa deste computador para a "
                       "versão do servidor: na pasta do programa, traga a versão nova e rode "
                       "bash scripts/run.sh.")
            .arg(DatabaseVersion::program() + 1)
            .arg(DatabaseVersion::program());

private:
    Tdm* previous_ = nullptr;
};

// Refused at "Conectar", the program reads and writes nothing more on that
// database: every command's statement fails with the refusal, nothing is
// written, and so it stays even once the database is taken back.
TEST_F(AtWork, AProgramRefusedAtAReconnectionDoesNoMoreWork) {
    server.setSettings(db.settings());
    upgradeTheDatabase();
    dialogs.answer(DialogResult::Ok);
    EXPECT_FALSE(ReconnectDatabase());
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(dialogs.shown()[0].text, newer);
    EXPECT_EQ(dialogs.shown()[0].caption, QStringLiteral("Programa Desatualizado"));
    EXPECT_FALSE(module.ZConnection1.isOpen());

    const auto refused = [&](const QString& sql) {
        try {
            module.ZConnection1.run(sql);
            ADD_FAILURE() << "ran: " << sql.toStdString();
        } catch (const RefusedDatabaseError& e) {
            EXPECT_EQ(e.message(), newer);
        }
    };
    refused(QStringLiteral("SELECT COUNT(*) FROM clientes"));
    refused(QStringLiteral("UPDATE parametros SET juros1 = 7"));
    EXPECT_THROW(module.ZConnection1.beginTransaction(), RefusedDatabaseError);
    module.ZConnection1.rollback();
    EXPECT_THROW(module.clientes.open(), RefusedDatabaseError);
    EXPECT_EQ(
        server.scalar(QStringLiteral("SELECT COUNT(*) FROM parametros WHERE juros1 = 7")).toInt(),
        0);

    server.run(QStringLiteral("DELETE FROM atualizacao_passo WHERE passo = ?"),
               {DatabaseVersion::program() + 1});
    refused(QStringLiteral("SELECT 1"));
    dialogs.answer(DialogResult::Ok);
    EXPECT_FALSE(ReconnectDatabase());
    EXPECT_EQ(dialogs.shown().back().text, newer);
}

// A session the program opens again by itself (one the server closed, one a
// window closed) is checked as it opens: the first statement on a database
// of another version is refused, and so is every one after it.
TEST_F(AtWork, EverySessionOpenedAgainIsChecked) {
    server.setSettings(db.settings());
    upgradeTheDatabase();
    module.ZConnection1.close();
    try {
        module.ZConnection1.run(QStringLiteral("SELECT COUNT(*) FROM clientes"));
        ADD_FAILURE() << "a session opened again ran a statement";
    } catch (const RefusedDatabaseError& e) {
        EXPECT_EQ(e.message(), newer);
        EXPECT_EQ(e.caption(), QStringLiteral("Programa Desatualizado"));
    }
    EXPECT_FALSE(module.ZConnection1.isOpen());
    EXPECT_TRUE(module.ZConnection1.refused());
    EXPECT_THROW(module.ZConnection1.run(QStringLiteral("SELECT 1")), RefusedDatabaseError);
}

// "Conectar" over a session that still answers asks it one statement: the
// database's version is that statement.
TEST_F(AtWork, AReconnectionAsksTheSessionOneStatement) {
    const auto statements = [&] {
        QSqlQuery q =
            module.ZConnection1.run(QStringLiteral("SHOW SESSION STATUS LIKE 'Questions'"));
        return q.next() ? q.value(1).toLongLong() : -1;
    };
    const long long first = statements();
    const long long asking = statements() - first; // the count's own statement
    const long long before = statements();
    ASSERT_TRUE(ReconnectDatabase());
    EXPECT_EQ(statements() - before - asking, 1);
    EXPECT_TRUE(dialogs.shown().empty());
}

} // namespace
