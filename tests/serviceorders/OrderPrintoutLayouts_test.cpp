// The cashier's receipt and the work-order printouts on the 80 mm roll head
// with the shop's logo when the shop has one; without it nothing takes its
// place and the rest prints as before.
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
        cases.push_back(
            {"receipt", std::make_unique<OrderReceiptReport>(receipt), "OTICA CENTRAL"});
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
