// What the consult and chart pages print, export and draw.
#include "platform/files/XlsxReader.h"
#include "receivables/ReceivablesPrintouts.h"
#include "tests/receivables/ReceivablesFixture.h"

#include <QTemporaryDir>

using namespace qv;
using P = ReceivablesPrintouts;

namespace {

class PrintoutsTest : public test::ReceivablesFixture {
protected:
    void list() {
        // Loads the dataset the way the printouts read it. The join drops a title whose client
        // does not exist, and D.cod settles the order of titles with the same due date, so row
        // positions in the tests are predictable.
        Tdm::reopenOn(db->DocReceberGeral,
                      {QStringLiteral("select C.nome,D.doc,D.emissao,D.vencto,D.liquido,"),
                       QStringLiteral("D.tipo,D.cod,D.atraso,D.valoratraso,D.juros1,D.multa1,"),
                       QStringLiteral("D.pgto,D.valorpago,D.N_numero,D.cliente,D.nf"),
                       QStringLiteral("from Clientes C, DocReceber D"),
                       QStringLiteral("where (D.cliente=C.codigo) order by D.vencto, D.cod")});
    }
};

// Without grouping the option picks the listing; with grouping the by-client listing is expected,
// shown here with Pagos.
TEST_F(PrintoutsTest, TitleAndListingFollowTheOptionAndTheGrouping) {
    EXPECT_EQ(P::title(P::Option::Vencidas),
              QStringLiteral("Relatório Documentos à Receber - Vencidos"));
    EXPECT_EQ(P::title(P::Option::Pagos), QStringLiteral("Relatório Documentos à Receber"));
    EXPECT_EQ(P::listing(P::Option::EmAberto, false), P::Listing::OpenItems);
    EXPECT_EQ(P::listing(P::Option::Geral, false), P::Listing::General);
    EXPECT_EQ(P::listing(P::Option::Pagos, true), P::Listing::ByClient);
}

TEST_F(PrintoutsTest, SpreadsheetHoldsTitleHeadersAndRows) {
    const int paid = title(10, QStringLiteral("P1"), QStringLiteral("BL"), QDate(2024, 3, 5), 50);
    // title() leaves the payment fields alone, so a paid title takes this second step.
    run(QStringLiteral("UPDATE docreceber SET pgto = '2024-03-06', valorpago = 50 WHERE cod = ?"),
        {paid});
    title(11, QStringLiteral("O1"), QStringLiteral("BL"), QDate(2024, 3, 10), 70);
    list();
    QTemporaryDir dir;
    const QString path = dir.filePath("receber.xlsx");
    // The sheet has the title in row 1, the headers in row 3 and data from row 4 on. P1 is due on
    // 5 March and O1 on 10 March, so they land in rows 4 and 5.
    P::exportXlsx(db->DocReceberGeral, QStringLiteral("Relatório Documentos à Receber"), path);
    const XlsxReader book(path);
    const auto& s = book.sheet(0);
    EXPECT_EQ(s.text(1, 1), QStringLiteral("Relatório Documentos à Receber"));
    EXPECT_EQ(s.text(3, 1), QStringLiteral("Cliente"));
    EXPECT_EQ(s.text(3, 12), QStringLiteral("Vlr Atraso"));
    EXPECT_EQ(s.text(4, 2), QStringLiteral("P1"));
    EXPECT_EQ(s.value(4, 7).toDate(), QDate(2024, 3, 6));
    EXPECT_EQ(s.value(4, 8).toDouble(), 50.0);
    EXPECT_EQ(s.text(5, 2), QStringLiteral("O1"));
    // O1 was never paid, so its payment date and amount must be empty cells, not a zero or a
    // made-up date.
    EXPECT_TRUE(s.isEmpty(5, 7));
    EXPECT_TRUE(s.isEmpty(5, 8));
    EXPECT_EQ(s.value(5, 5).toDouble(), 70.0);
}

TEST_F(PrintoutsTest, BookletTakesTheFirstTwelveTitles) {
    // Fifteen titles a month apart with amounts 10 to 24. The twelfth has i = 11 and so the amount
    // 10 + 11 = 21, which is what the last instalment must show.
    for (int i = 0; i < 15; ++i)
        title(10, QStringLiteral("C%1").arg(i), QStringLiteral("BL"),
              QDate(2024, 1, 1).addMonths(i), 10 + i);
    list();
    const auto lines = P::instalments(db->DocReceberGeral);
    ASSERT_EQ(lines.size(), 12u);
    EXPECT_EQ(lines.front().vencto, QDate(2024, 1, 1));
    EXPECT_EQ(lines.back().liquido, 21.0);
}

TEST_F(PrintoutsTest, ChartAmountsOverTheDuePeriod) {
    title(10, QStringLiteral("G1"), QStringLiteral("BL"), QDate(2024, 3, 5), 100);
    title(11, QStringLiteral("G2"), QStringLiteral("BL"), QDate(2024, 3, 15), 70);
    const int paid = title(10, QStringLiteral("G3"), QStringLiteral("BL"), QDate(2024, 3, 25), 50);
    run(QStringLiteral("UPDATE docreceber SET pgto = '2024-03-25', valorpago = 50 WHERE cod = ?"),
        {paid});
    title(10, QStringLiteral("G4"), QStringLiteral("BL"), QDate(2024, 4, 1), 999);
    P printouts(*db);
    // No client is given, so both clients count: 100 + 70 + 50 = 220, of which 50 is paid and 170
    // still open. G4 falls due on 1 April, one day after the period, and its 999 stays out.
    const auto t = printouts.chartTotals(QDate(2024, 3, 1), QDate(2024, 3, 31), std::nullopt);
    EXPECT_DOUBLE_EQ(t.geral, 220.0);
    EXPECT_DOUBLE_EQ(t.pago, 50.0);
    EXPECT_DOUBLE_EQ(t.receber, 170.0);
    // With client 11 given, only G2 is left.
    EXPECT_DOUBLE_EQ(printouts.chartTotals(QDate(2024, 3, 1), QDate(2024, 3, 31), 11).geral, 70.0);
    EXPECT_EQ(P::chartTitle(QStringLiteral("01/03/2024"), QStringLiteral("31/03/2024")),
              QStringLiteral("Gráfico - Documentos à Receber no Périodo de : 01/03/2024 à "
                             "31/03/2024"));
}

// The invoice number is matched as the start of the document, so NF100 takes in NF100/1 and
// NF100/2. Client 11 has a title with the same document, and its 500 must not be added.
TEST_F(PrintoutsTest, InvoiceTotalCountsOnlyTheTitlesOwnClient) {
    title(10, QStringLiteral("NF100/1"), QStringLiteral("BL"), QDate(2024, 3, 5), 100);
    title(10, QStringLiteral("NF100/2"), QStringLiteral("BL"), QDate(2024, 4, 5), 100);
    title(11, QStringLiteral("NF100/1"), QStringLiteral("BL"), QDate(2024, 3, 5), 500);
    title(10, QStringLiteral("NFX00"), QStringLiteral("BL"), QDate(2024, 3, 5), 7);
    P printouts(*db);
    EXPECT_DOUBLE_EQ(printouts.invoiceTotal(QStringLiteral("NF100"), 10), 200.0);
    // In an SQL LIKE pattern the underscore stands for any one character, so NF_00 passed on as it
    // is would match NF100/1, NF100/2 and NFX00 and give 207. A total of 0 shows that it is taken
    // literally.
    EXPECT_DOUBLE_EQ(printouts.invoiceTotal(QStringLiteral("NF_00"), 10), 0.0);
}

} // namespace
