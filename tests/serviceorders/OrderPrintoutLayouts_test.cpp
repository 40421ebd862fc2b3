// The cashier's receipt and the work-order printouts on the 80 mm roll head
// with the shop's logo when the shop has one; without it nothing takes its
// place and the rest prints as before. The receipt heads as the sale's
// receipt does.
#include "platform/report/LayoutRecord.h"
#include "platform/report/ReportEngine.h"
#include "serviceorders/OrderReceiptReport.h"
#include "serviceorders/ServiceOrderReport.h"
#include "tests/support/PrintedLayouts.h"

#include <gtest/gtest.h>
#include <memory>

using namespace qv;

TEST(OrderPrintoutLayouts, LogoAboveTheFirstLineOrNothing) {
    const test::LogoFile logo;
    for (const bool withLogo : {true, false}) {
        CompanyHeading shop;
        shop.fantasia = QStringLiteral("OTICA CENTRAL");
        shop.endereco = QStringLiteral("RUA DAS FLORES, 10");
        shop.logo = withLogo ? logo.path() : QString();

        struct Case {
            const char* name;
            std::unique_ptr<Report> report;
            const char* firstLine; // the text printed nearest under the logo
        };
        std::vector<Case> cases;
        OrderReceipt::Receipt receipt;
        receipt.shop = shop;
        receipt.pedido = 12;
        receipt.clienteNome = QStringLiteral("MARIA");
        receipt.items = {{QStringLiteral("LENTE"), 80}};
        receipt.memo = {QStringLiteral("DINHEIRO - 80,00")};
        // The receipt's logo names the shop; without it the name does.
        cases.push_back({"receipt", std::make_unique<OrderReceiptReport>(receipt),
                         withLogo ? "RUA DAS FLORES, 10" : "OTICA CENTRAL"});
        for (const auto kind :
             {ServiceOrderPrint::Kind::ServiceOrder, ServiceOrderPrint::Kind::OpticsClient,
              ServiceOrderPrint::Kind::OpticsLaboratory}) {
            ServiceOrderPrint print;
            print.kind = kind;
            print.shop = shop;
            print.client.nome = QStringLiteral("MARIA");
            print.order.pedido = 12;
            print.items = {{1, QStringLiteral("LENTE"), 1, 80, 80, {}, {}}};
            cases.push_back({"order", std::make_unique<ServiceOrderReport>(print), "Cliente"});
        }
        for (Case& c : cases) {
            const auto page = test::firstPage(*c.report);
            const auto logos = test::logosOf(page);
            ASSERT_EQ(logos.size(), withLogo ? 1u : 0u) << c.name;
            const auto* first = page.find(QString::fromUtf8(c.firstLine));
            ASSERT_TRUE(first) << c.name;
            if (withLogo) {
                EXPECT_LE(logos[0].bottom(), first->rect.top()) << c.name;
            }
        }
    }
}

// Without a logo the cashier's receipt names the shop (its trade name in
// bold, its company name) and gives its whole address and CNPJ above the
// order's number, as the sale's receipt does.
TEST(OrderPrintoutLayouts, ReceiptNamesTheShopWithItsWholeAddress) {
    OrderReceipt::Receipt receipt;
    receipt.shop.fantasia = QStringLiteral("ÓTICA DO SUL");
    receipt.shop.razaosocial = QStringLiteral("ÓTICA DO SUL COMÉRCIO LTDA");
    receipt.shop.endereco = QStringLiteral("RUA DOS ANDRADAS");
    receipt.shop.numero = 100;
    receipt.shop.bairro = QStringLiteral("CENTRO");
    receipt.shop.cidade = QStringLiteral("PORTO ALEGRE");
    receipt.shop.uf = QStringLiteral("RS");
    receipt.shop.cep = QStringLiteral("90020000");
    receipt.shop.cnpj = QStringLiteral("11222333000181");
    receipt.pedido = 12;
    receipt.clienteNome = QStringLiteral("MARIA");
    receipt.items = {{QStringLiteral("LENTE"), 80}};
    OrderReceiptReport report(receipt);
    const auto page = test::firstPage(report);
    const LayoutRecord::Entry* number = page.find(QStringLiteral("VENDA Nº :"));
    ASSERT_TRUE(number);
    QStringList heading;
    for (const auto& e : page.entries)
        if (e.kind == QLatin1String("text") && e.rect.bottom() <= number->rect.top() + 1e-6)
            heading << e.text;
    EXPECT_EQ(
        heading,
        (QStringList{"ÓTICA DO SUL", "ÓTICA DO SUL COMÉRCIO LTDA", "RUA DOS ANDRADAS, 100 - CENTRO",
                     "PORTO ALEGRE - RS - CEP 90020-000", "CNPJ: 11.222.333/0001-81"}));
    const LayoutRecord::Entry* name = page.find(QStringLiteral("ÓTICA DO SUL"));
    ASSERT_TRUE(name);
    EXPECT_TRUE(name->font.bold);
    EXPECT_EQ(page.find(QStringLiteral("12"))->element, QStringLiteral("pedido"));
}
