#include "platform/report/Barcode.h"
#include "platform/report/LayoutRecord.h"
#include "platform/report/Report.h"
#include "platform/report/ReportEngine.h"
#include "platform/report/RowSource.h"

#include <gtest/gtest.h>

using namespace qv;

namespace {

// Rows numbered 0..n-1 in column "n".
class Numbers : public RowSource {
public:
    explicit Numbers(int count) : count_(count) {}
    void first() override { i_ = 0; }
    void next() override { ++i_; }
    void prior() override { i_ = std::max(0, i_ - 1); }
    bool eof() const override { return i_ >= count_; }
    QVariant value(const QString&) const override { return i_; }

private:
    int count_;
    int i_ = 0;
};

int RowsOn(const LayoutRecord::Page& page) {
    int rows = 0;
    for (const auto& e : page.entries)
        if (e.band == QLatin1String("Detail") && e.text.startsWith(QLatin1Char('R')))
            ++rows;
    return rows;
}

// A first-page footer, a summary that never starts on page 1, and rows
// whose text depends on the page they land on.
class FirstPageFooter : public Report {
public:
    FirstPageFooter(int rows, bool summaryAway) : Report(QStringLiteral("Teste")), rows_(rows) {
        page() = PageSetup::a4().margins(10);
        setRows(&rows_);
        auto& row = detail(10);
        row.keepTogether();
        row.expression(
            [](const ReportContext& c) {
                return QStringLiteral("R%1 p%2")
                    .arg(c.value(QStringLiteral("n")).toInt())
                    .arg(c.pageNumber());
            },
            {0, 0, 50, 5});
        row.memo([](const ReportContext&) { return QStringLiteral("linha"); }, {60, 0, 50, 5});
        auto& footer = pageFooter(0);
        auto& big = child(footer, 100);
        big.printIf([](const ReportContext& c) { return c.pageNumber() == 1; });
        big.label(QStringLiteral("RODAPÉ"), {0, 0, 50, 5});
        big.line({0, 0}, {0, 10}).stretch();
        auto& end = summary(10);
        end.label(QStringLiteral("FIM"), {0, 0, 50, 5});
        if (summaryAway)
            end.newPageIf([](const ReportContext& c) { return c.pageNumber() == 1; });
    }

private:
    Numbers rows_;
};

TEST(ReportPageRules, AFooterOfPageOneKeepsNoRoomOnLaterPages) {
    FirstPageFooter report(40, false);
    LayoutRecord record;
    ReportEngine::run(report, record);
    ASSERT_GE(record.pageCount(), 2);
    const auto& one = record.pages()[0];
    const auto& two = record.pages()[1];
    EXPECT_TRUE(one.find(QStringLiteral("RODAPÉ")));
    EXPECT_FALSE(two.find(QStringLiteral("RODAPÉ")));
    // 277 mm of body: 17 rows above a 100 mm footer, 27 without it.
    EXPECT_EQ(RowsOn(one), 17);
    EXPECT_EQ(RowsOn(two), 23);
    // The row that moved was composed again for its new page.
    EXPECT_TRUE(two.find(QStringLiteral("R17 p2")));
    // The footer's rule reaches its band's bottom.
    for (const auto& e : one.entries) {
        if (e.kind == QLatin1String("line")) {
            EXPECT_NEAR(e.rect.height(), 100, 0.01);
        }
    }
}

TEST(ReportPageRules, ASummaryCanBeKeptOffPageOne) {
    for (const bool away : {false, true}) {
        FirstPageFooter report(3, away);
        LayoutRecord record;
        ReportEngine::run(report, record);
        EXPECT_EQ(record.pageCount(), away ? 2 : 1);
        EXPECT_TRUE(record.pages().back().find(QStringLiteral("FIM")));
    }
}

TEST(ReportPageRules, QrCodesTakeTheirLevelAndQuietZone) {
    const QString text = QStringLiteral("https://www.nfce.fazenda.sp.gov.br/qrcode?p=1");
    const BarcodeSymbol m = BarcodeSymbol::qrCode(text);
    const BarcodeSymbol l = BarcodeSymbol::qrCode(text, QrLevel::L, 1);
    ASSERT_TRUE(m.isValid() && l.isValid());
    // Level M needs at least the modules of level L; each quiet zone adds
    // its modules on both sides.
    EXPECT_GE(m.size.width() - 8, l.size.width() - 2);
    double left = l.size.width();
    for (const QRectF& bar : l.bars)
        left = std::min(left, bar.left());
    EXPECT_EQ(left, 1);
}

} // namespace
