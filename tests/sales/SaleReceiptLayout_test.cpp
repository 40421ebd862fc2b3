// The 80 mm sale receipt: the shop's logo at its top when the shop has one,
// and a card payment's line printed whole.
#include "platform/report/LayoutRecord.h"
#include "platform/report/ReportEngine.h"
#include "sales/SaleReceiptReport.h"
#include "tests/support/PrintedLayouts.h"

#include <gtest/gtest.h>
#include <optional>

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

// A product name longer than its column goes on below, its row growing
// so that the next item does not print over it; the shop's and the
// client's CNPJ print with their separators.
TEST(SaleReceiptLayout, LongNamesWrapAndDocumentsPrintMasked) {
    SaleReceipt r;
    r.shop.endereco = QStringLiteral("RUA DAS FLORES, 10");
    r.shop.cnpj = QStringLiteral("12345678000195");
    r.vendaI = QStringLiteral("005-000563");
    r.data = QDate(2025, 3, 5);
    r.clienteNome = QStringLiteral("OTICA PARCEIRA LTDA");
    r.clienteCnpj = QStringLiteral("11222333000181");
    const QString longName =
        QStringLiteral("ARMACAO ACETATO PRETO FOSCO TAMANHO 52 COM ESTOJO RIGIDO E FLANELA");
    r.items = {{longName, 300, 1, 300}, {QStringLiteral("LENTE B"), 25, 2, 50}};
    r.subtotal = r.total = 350;
    SaleReceiptReport report(r);
    LayoutRecord layout;
    ReportEngine::run(report, layout);
    ASSERT_EQ(layout.pageCount(), 1);
    const auto& page = layout.pages()[0];

    QStringList nameLines;
    double nameBottom = 0;
    const LayoutRecord::Entry* second = nullptr;
    std::optional<int> first;
    for (const auto& e : page.entries) {
        if (e.band != QLatin1String("Detail"))
            continue;
        if (!first)
            first = e.bandInstance;
        if (e.bandInstance == *first && e.kind == QLatin1String("memo")) {
            nameLines << e.text;
            nameBottom = std::max(nameBottom, e.rect.bottom());
        }
        if (e.bandInstance != *first && e.text == QLatin1String("LENTE B"))
            second = &e;
    }
    EXPECT_GT(nameLines.size(), 1);
    EXPECT_EQ(nameLines.join(QLatin1Char(' ')), longName);
    ASSERT_NE(second, nullptr);
    EXPECT_GE(second->rect.top(), nameBottom) << "the next item prints below the whole name";

    EXPECT_NE(page.find(QStringLiteral("12.345.678/0001-95")), nullptr);
    EXPECT_NE(page.find(QStringLiteral("11.222.333/0001-81")), nullptr);
    EXPECT_FALSE(page.contains(QStringLiteral("12345678000195")));
}
