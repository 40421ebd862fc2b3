// The 80 mm sale receipt: the shop's logo at its top when the shop has one,
// and a card payment's line printed whole.
#include "platform/report/LayoutRecord.h"
#include "platform/report/ReportEngine.h"
#include "sales/SaleReceiptReport.h"
#include "tests/support/PrintedLayouts.h"

#include <gtest/gtest.h>

using namespace qv;

TEST(SaleReceiptLayout, LogoAtTheTopAndTheCardPaymentWhole) {
    const test::LogoFile logo;
    for (const bool withLogo : {true, false}) {
        SaleReceipt r;
        r.shop.endereco = QStringLiteral("RUA DAS FLORES, 10");
        r.shop.logo = withLogo ? logo.path() : QString();
        r.vendaI = QStringLiteral("005-000563");
        r.data = QDate(2025, 3, 5);
        r.clienteNome = QStringLiteral("MARIA");
        r.clienteCpf = QStringLiteral("123.456.789-09");
        r.items = {{QStringLiteral("ARMACAO A"), 300, 1, 300}};
        r.subtotal = r.total = 300;
        r.paymentLines = {QStringLiteral("CARTÃO DE CRÉDITO - 300,00")};
        SaleReceiptReport report(r);
        LayoutRecord layout;
        ReportEngine::run(report, layout);
        ASSERT_EQ(layout.pageCount(), 1);
        const auto& page = layout.pages()[0];

        const auto logos = test::logosOf(page);
        ASSERT_EQ(logos.size(), withLogo ? 1u : 0u);
        if (withLogo) {
            EXPECT_LE(logos[0].bottom(),
                      page.find(QStringLiteral("RUA DAS FLORES, 10"))->rect.top());
        }

        QStringList payment;
        for (const auto& e : page.entries)
            if (e.element == QLatin1String("pagamento"))
                payment << e.text;
        EXPECT_EQ(payment.join(QLatin1Char(' ')), QStringLiteral("CARTÃO DE CRÉDITO - 300,00"));
    }
}
