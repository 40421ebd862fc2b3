// A set-up stopped after any statement that changes the database, then run
// twice more, ends as the run that was not stopped (data/sql/schema.sql over
// the last version's shop). The statements that change the client's
// session alone (its variables, its temporary tables) leave nothing a stop
// could cut, nor do the tables' own definitions over a shop that has the
// tables: the stops after them are those after the statement before.
#include "tests/data/LastVersionShop.h"

using namespace qv;
using namespace qv::test;

namespace {

bool ChangesTheSessionAlone(const QString& statement) {
    QString code;
    for (const QString& line : statement.split(QLatin1Char('\n'))) {
        const QString t = line.trimmed();
        if (!t.isEmpty() && !t.startsWith(QLatin1String("--")) &&
            !t.startsWith(QLatin1String("DELIMITER ")))
            code += t + QLatin1Char(' ');
    }
    for (const char* start :
         {"SET ", "PREPARE ", "DEALLOCATE ", "DROP TEMPORARY ", "CREATE TEMPORARY ",
          "INSERT INTO `passo_da_lista`", "INSERT INTO `venda_serie`", "INSERT INTO `gatilho`"})
        if (code.startsWith(QLatin1String(start)))
            return true;
    return false;
}

// Where the stops fall: after the list's first statement, and after each
// statement of the steps that changes the database.
std::vector<int> Stops() {
    const SetUpScript script;
    const int first = script.find(QStringLiteral("CREATE TABLE IF NOT EXISTS `atualizacao_passo`"));
    const int steps =
        script.find(QStringLiteral("CREATE TABLE IF NOT EXISTS `atualizacao_leitura`"));
    if (first < 0 || steps <= first)
        return {};
    std::vector<int> stops{first + 1};
    for (int k = steps; k < script.count(); ++k)
        if (!ChangesTheSessionAlone(script.statement(k)))
            stops.push_back(k + 1);
    return stops;
}

// The run that was not stopped, once for the program.
const Uninterrupted& Whole() {
    static const Uninterrupted whole = UninterruptedRun();
    return whole;
}

} // namespace

TEST(SetUpStops, TheStopsReachTheSteps) {
    EXPECT_GT(Stops().size(), 20u) << "the steps' statements were found";
}

// Each stop is a test of its own, on a shop of its own: the program's tests
// are run as parts side by side (its ctest entries, tests/CMakeLists.txt).
class AStopAfterAStatement : public ::testing::TestWithParam<int> {};

TEST_P(AStopAfterAStatement, IsFinishedByTheNextRun) {
    StoppedAndRunAgain(Whole(), GetParam());
}

INSTANTIATE_TEST_SUITE_P(SetUpStops, AStopAfterAStatement, ::testing::ValuesIn(Stops()),
                         [](const ::testing::TestParamInfo<int>& stop) {
                             return "Statement" + std::to_string(stop.param);
                         });

// A stop while the register's copy is made, after its first trigger: the
// next run makes the copy anew, its triggers with it, and the register it
// puts in place has the wider key (a copy kept as the stop left it, of the
// narrower key, would not).
TEST(SetUpStops, AStopWhileTheRegistersCopyIsMadeIsFinishedByTheNextRun) {
    const SetUpScript script;
    const int copy = script.find(QStringLiteral("CREATE TABLE `atualizacao_nf_copia` LIKE `nf`"));
    ASSERT_GT(copy, 0);
    StoppedAndRunAgain(
        Whole(), copy,
        {QStringLiteral("CREATE TABLE atualizacao_nf_copia LIKE nf"),
         QStringLiteral("CREATE TRIGGER atualizacao_nf_copia_inclusao AFTER INSERT ON nf FOR EACH "
                        "ROW INSERT INTO atualizacao_nf_copia (documento, favorecido, tipo, serie) "
                        "VALUES (NEW.documento, NEW.favorecido, NEW.tipo, NEW.serie)")});
}

// A stop inside a step's batches (some done, one under way) leaves the step
// unrecorded, so the next run finishes it: the let-go of the rows of another
// kind, the buyers' exits of the sales closed in several kinds, the copy of
// the register that takes its wider key, and the register's notes given the
// empty série before its key is widened.
TEST(SetUpStops, AStopInsideAStepsBatchesIsFinishedByTheNextRun) {
    const SetUpScript script;
    const Uninterrupted& whole = Whole();
    // The sale's row of note 77's number, tied by the last version.
    KilledInsideAndRunAgain(whole, script.find(QStringLiteral("EXECUTE passo_feito USING 9")),
                            QStringLiteral("SELECT qtd FROM movestoque WHERE qtd = 4 FOR UPDATE"));
    // Sale V1's exit, moved to its buyer once its rows have the buyer.
    KilledInsideAndRunAgain(whole, script.find(QStringLiteral("EXECUTE passo_feito USING 14")),
                            QStringLiteral("SELECT qtd FROM movestoque WHERE qtd = 7 FOR UPDATE"));
    // The register's copy under way, its triggers there: a terminal's note
    // in the batch being copied.
    KilledInsideAndRunAgain(
        whole, script.find(QStringLiteral("INSERT IGNORE INTO `atualizacao_nf_copia`")),
        QStringLiteral("SELECT documento FROM nf WHERE documento = '810' AND serie = '2' FOR "
                       "UPDATE"));

    // A register keyed without the série, from before its look-up columns:
    // one note of each number and party, two of them with none.
    const Shop keyedWithoutSerie = [](Connection& c) {
        LastVersionShop(c);
        c.run(QStringLiteral("ALTER TABLE nf DROP INDEX ix_nf_chave_numero, DROP INDEX "
                             "ix_nf_propria, DROP COLUMN chave_numero, DROP COLUMN "
                             "propria_serie, DROP COLUMN propria_numero"));
        c.run(QStringLiteral("DELETE FROM nf WHERE documento IN ('810', '77') AND serie = '2'"));
        c.run(QStringLiteral("ALTER TABLE nf DROP PRIMARY KEY, MODIFY serie VARCHAR(3) NULL, "
                             "ADD PRIMARY KEY (documento, favorecido, tipo)"));
        c.run(QStringLiteral("UPDATE nf SET serie = NULL WHERE documento IN ('77', '100')"));
    };
    KilledInsideAndRunAgain(UninterruptedRun(keyedWithoutSerie),
                            script.find(QStringLiteral("EXECUTE passo_feito USING 1")),
                            QStringLiteral("SELECT documento FROM nf WHERE documento = '77' FOR "
                                           "UPDATE"),
                            keyedWithoutSerie);
}
