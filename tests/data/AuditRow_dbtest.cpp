// The audit row written through the shared dataset and through sp_i_rastro.
#include "data/AuditRow.h"
#include "data/Session.h"
#include "data/Tdm.h"
#include "platform/locale/Clock.h"
#include "tests/support/TestDatabase.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <gtest/gtest.h>

using namespace qv;
using qv::test::TestDatabase;

// Writes audit rows by two routes, dataset and stored procedure, and checks that both leave the
// same values in rastro. The fixture empties the table and logs MARIA in; each test fills an
// AuditRow, writes it both ways under a fixed clock and reads the table back. The dataset's row is
// stamped one second earlier, so ordering by hora puts it first. Clock and session outlive a test,
// hence the resets.
class AuditRowTest : public ::testing::Test {
protected:
    void SetUp() override {
        dm.ZConnection1.run(QStringLiteral("DELETE FROM rastro"));
        session().reset();
        session().logIn(QStringLiteral("MARIA"));
    }
    void TearDown() override {
        Clock::reset();
        session().reset();
    }
    // Every row of rastro as column -> value, oldest first.
    std::vector<QVariantMap> rows() {
        std::vector<QVariantMap> out;
        QSqlQuery q = dm.ZConnection1.run(QStringLiteral("SELECT * FROM rastro ORDER BY hora"));
        while (q.next()) {
            QVariantMap r;
            // Columns come from the result itself, so one added to rastro is compared without
            // touching this helper.
            for (int i = 0; i < q.record().count(); ++i)
                r.insert(q.record().fieldName(i), q.value(i));
            out.push_back(r);
        }
        return out;
    }
    // Writes the row once through each path, one second apart.
    void writeBothWays(const AuditRow& row) {
        Clock::setFixed(QDateTime(QDate(2024, 3, 8), QTime(14, 5, 33)));
        row.writeThroughDataset(dm);
        Clock::setFixed(QDateTime(QDate(2024, 3, 8), QTime(14, 5, 34)));
        row.writeThroughProcedure(dm);
    }
    Tdm dm{TestDatabase::shared().settings()};
};

TEST_F(AuditRowTest, BothPathsGiveTheSameRowButForTheTime) {
    AuditRow full;
    full.rotina = AuditRoutine::Estoque;
    full.operacao = codes::AuditChange;
    full.historico = QStringLiteral("Estoque Anterior: 5 - Estoque Atual: 3");
    full.favorecido = 42;
    full.valor = 12.5;
    full.obs = QStringLiteral("1 - ÓTICA VISÃO - Alteração Manual");

    AuditRow bare; // no party, no amount, no note
    bare.rotina = AuditRoutine::Parametros;
    bare.operacao = codes::AuditChange;
    bare.historico = QStringLiteral("Alteração de Parâmetros");

    // An empty QString is not a null one, so this case shows whether both paths store the same of
    // NULL and empty text.
    AuditRow emptyNote = full; // a note left empty by the writer
    emptyNote.obs = QStringLiteral("");

    // 80, 75 and 25 characters. The note repeats a non-ASCII letter, two bytes each in UTF-8, so a
    // path cutting by bytes would differ from one cutting by characters.
    AuditRow overlong = full;
    overlong.historico = QString(80, QLatin1Char('x'));
    overlong.obs = QString(75, QChar(0xC3));
    overlong.operador = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXY");

    const std::pair<const char*, AuditRow> cases[] = {
        {"full", full}, {"bare", bare}, {"empty note", emptyNote}, {"overlong", overlong}};
    for (const auto& [name, row] : cases) {
        SCOPED_TRACE(name);
        dm.ZConnection1.run(QStringLiteral("DELETE FROM rastro"));
        writeBothWays(row);
        std::vector<QVariantMap> written = rows();
        // Stops the test here, since the lines below index both rows.
        ASSERT_EQ(written.size(), 2u);
        EXPECT_EQ(written[0]["hora"].toString(), "14:05:33");
        EXPECT_EQ(written[1]["hora"].toString(), "14:05:34");
        // The time differs by design, so it leaves the maps before the column by column
        // comparison.
        written[0].remove("hora");
        written[1].remove("hora");
        for (auto it = written[0].cbegin(); it != written[0].cend(); ++it) {
            const QVariant other = written[1].value(it.key());
            // Nullness is compared apart from the text because toString() gives an empty string
            // for NULL as well.
            EXPECT_EQ(it.value().isNull(), other.isNull()) << it.key().toStdString();
            EXPECT_EQ(it.value().toString(), other.toString()) << it.key().toStdString();
        }
        EXPECT_EQ(written[0]["data"].toDate(), QDate(2024, 3, 8));
    }
}

TEST_F(AuditRowTest, LongUserNameIsCutToTwentyCharacters) {
    // 25 characters; the first 20 end exactly after XAVIER. The accented letter counts as one
    // character, though it takes two bytes in UTF-8.
    session().logIn(QStringLiteral("JOSÉ DA SILVA XAVIER NETO"));
    ASSERT_EQ(session().userName().size(), 25);
    AuditRow row;
    row.rotina = AuditRoutine::Checkout;
    row.operacao = codes::AuditInsertion;
    row.historico = QStringLiteral("Venda: 007-000001");
    writeBothWays(row);
    for (const QVariantMap& r : rows())
        EXPECT_EQ(r["operador"].toString(), QStringLiteral("JOSÉ DA SILVA XAVIER"));
}

// A salesperson without a nickname empties panel 3 at the counter: the row
// (an NFC-e hand-off's among them, whose operator column is required) names
// the user who logged in instead; a nickname still names the row.
TEST_F(AuditRowTest, AnEmptyOperatorNameIsTheLoggedInUsers) {
    AuditRow row;
    row.rotina = AuditRoutine::NFCe;
    row.operacao = codes::AuditInsertion;
    row.historico = QStringLiteral("VENDA - 001-000001");
    for (const char* panel : {"", "ANA"}) {
        SCOPED_TRACE(panel);
        dm.ZConnection1.run(QStringLiteral("DELETE FROM rastro"));
        // Changes the session's name after MARIA logged in, so the fallback has to come from the
        // login.
        session().setUserName(QString::fromUtf8(panel));
        writeBothWays(row);
        const std::vector<QVariantMap> written = rows();
        ASSERT_EQ(written.size(), 2u);
        // The first character of "" is the terminating zero, so that pass expects MARIA and the
        // other ANA.
        for (const QVariantMap& r : written)
            EXPECT_EQ(r["operador"].toString(), *panel ? QStringLiteral("ANA") : "MARIA");
    }
}
