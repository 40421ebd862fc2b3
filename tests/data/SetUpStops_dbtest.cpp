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
          "INSERT INTO `passo_da_lista`", "INSERT INTO `venda_serie`"})
        if (code.startsWith(QLatin1String(start)))
            return true;
    return false;
}

} // namespace

TEST(SetUpStops, AStopAfterAnyStatementIsFinishedByTheNextRun) {
    const Uninterrupted whole = UninterruptedRun();
    const SetUpScript script;
    const int first = script.find(QStringLiteral("CREATE TABLE IF NOT EXISTS `atualizacao_passo`"));
    const int steps =
        script.find(QStringLiteral("CREATE TABLE IF NOT EXISTS `atualizacao_leitura`"));
    ASSERT_GE(first, 0);
    ASSERT_GT(steps, first);
    StoppedAndRunAgain(whole, first + 1);
    int stops = 1;
    for (int k = steps; k < script.count(); ++k)
        if (!ChangesTheSessionAlone(script.statement(k))) {
            StoppedAndRunAgain(whole, k + 1);
            ++stops;
        }
    EXPECT_GT(stops, 20) << "the steps' statements were found";
}
