// The 80 mm sale receipt: the shop's logo at its top when the shop has one,
// and a card payment's line printed whole.
#include "platform/report/LayoutRecord.h"
#include "platform/report/ReportEngine.h"
#include "platform/report/TextMetrics.h"
#include "sales/SaleReceiptReport.h"
#include "tests/support/PrintedLayouts.h"

#include <gtest/gtest.h>
#include <optional>

using namespace qv;

// Prints the same receipt with and without a logo, so the payment line is checked in both layouts.
TEST(SaleReceiptLayout, LogoAtTheTopAndTheCardPaymentWhole) {
    // Declared outside the loop so that the file behind path() is there for the whole test.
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
        // Must stop the test on a mismatch, as logos[0] is read next.
        ASSERT_EQ(logos.size(), withLogo ? 1u : 0u);
        if (withLogo) {
            // Vertical positions grow down the page, so the logo's bottom edge at or above the
            // address's top means they do not overlap.
            EXPECT_LE(logos[0].bottom(),
                      page.find(QStringLiteral("RUA DAS FLORES, 10"))->rect.top());
        }

        // Collects the pieces printed for the element "pagamento" and joins them with spaces. A
        // line wrapped at a space still matches, while one with cut text does not.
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
    // Given as bare digits, so the separators expected on the page can only come from the report.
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
    // Points into page.entries, which is valid because page refers to the layout that lives until
    // the end of the test.
    const LayoutRecord::Entry* second = nullptr;
    // Stays empty until the first Detail entry is met. Each item has its own band instance, so
    // this number separates the first item's entries from those of the next.
    std::optional<int> first;
    for (const auto& e : page.entries) {
        if (e.band != QLatin1String("Detail"))
            continue;
        if (!first)
            first = e.bandInstance;
        // Only the "memo" entries are the name's lines; the lowest bottom edge among them is where
        // the name ends.
        if (e.bandInstance == *first && e.kind == QLatin1String("memo")) {
            nameLines << e.text;
            nameBottom = std::max(nameBottom, e.rect.bottom());
        }
        if (e.bandInstance != *first && e.text == QLatin1String("LENTE B"))
            second = &e;
    }
    // The name has to take more than one line, or the position check below would prove nothing
    // about wrapping.
    EXPECT_GT(nameLines.size(), 1);
    // Joining with single spaces gives back the exact name, so it broke between words and lost
    // none.
    EXPECT_EQ(nameLines.join(QLatin1Char(' ')), longName);
    ASSERT_NE(second, nullptr);
    EXPECT_GE(second->rect.top(), nameBottom) << "the next item prints below the whole name";

    EXPECT_NE(page.find(QStringLiteral("CNPJ: 12.345.678/0001-95")), nullptr);
    EXPECT_NE(page.find(QStringLiteral("11.222.333/0001-81")), nullptr);
    // The bare digits must not appear anywhere, not even beside the masked form.
    EXPECT_FALSE(page.contains(QStringLiteral("12345678000195")));
}

// The seller of the sale: without a logo the shop's trade and company names
// head the receipt; with one, the logo does. Either way the whole address
// from the settings row follows, each line whole on the roll and apart from
// the next, above the sale's number.
TEST(SaleReceiptLayout, TheSellerIsNamedWithItsWholeAddress) {
    const test::LogoFile logo;
    for (const bool withLogo : {false, true}) {
        SaleReceipt r;
        r.shop.fantasia = QStringLiteral("OTICA EXEMPLO");
        r.shop.razaosocial = QStringLiteral("OTICA EXEMPLO COMERCIO DE OCULOS LTDA");
        r.shop.endereco = QStringLiteral("AVENIDA PRESIDENTE JUSCELINO KUBITSCHEK DE OLIVEIRA");
        r.shop.numero = 1830;
        r.shop.bairro = QStringLiteral("VILA NOVA CONCEICAO");
        r.shop.cidade = QStringLiteral("SAO PAULO");
        r.shop.uf = QStringLiteral("SP");
        // Postcode, phone and CNPJ are bare digits here and are expected with separators, for
        // instance 04543900 as 04543-900.
        r.shop.cep = QStringLiteral("04543900");
        r.shop.ddd = QStringLiteral("11");
        r.shop.fone1 = QStringLiteral("33334444");
        r.shop.cnpj = QStringLiteral("11222333000181");
        r.shop.logo = withLogo ? logo.path() : QString();
        r.vendaI = QStringLiteral("005-000563");
        r.data = QDate(2025, 3, 5);
        r.clienteNome = QStringLiteral("MARIA");
        r.items = {{QStringLiteral("ARMACAO A"), 300, 1, 300}};
        r.subtotal = r.total = 300;
        SaleReceiptReport report(r);
        const auto page = test::firstPage(report);

        std::vector<LayoutRecord::Entry> heading;
        // This label marks where the heading ends.
        const LayoutRecord::Entry* venda = page.find(QStringLiteral("VENDA Nº :"));
        ASSERT_NE(venda, nullptr);
        // Keeps the text entries that end above the label. The 1e-6 absorbs floating-point
        // rounding where two edges touch.
        for (const auto& e : page.entries)
            if (e.kind == QLatin1String("text") && e.rect.bottom() <= venda->rect.top() + 1e-6)
                heading.push_back(e);
        QStringList texts;
        for (const auto& e : heading) {
            texts << e.text;
            // The text's measured width must fit its own box, which catches a line that would be
            // cut although its recorded text is complete.
            EXPECT_LE(TextMetrics::widthMm(e.font, e.text), e.rect.width() + 1e-6)
                << e.text.toStdString();
            // On the 80 mm roll the heading has to stay between 5 mm and 80 - 2 = 78 mm.
            EXPECT_GE(e.rect.left(), 5 - 1e-6);
            EXPECT_LE(e.rect.right(), 80 - 2 + 1e-6);
        }
        // Each line must start at or below the end of the one before, which also shows that the
        // entries are recorded from top to bottom.
        for (size_t i = 1; i < heading.size(); ++i)
            EXPECT_LE(heading[i - 1].rect.bottom(), heading[i].rect.top() + 1e-6)
                << heading[i - 1].text.toStdString() << " / " << heading[i].text.toStdString();
        // Joined with spaces, so the long address may wrap at any word and still compare equal.
        const QString joined = texts.join(QLatin1Char(' '));
        const QStringList expected{
            QStringLiteral("AVENIDA PRESIDENTE JUSCELINO KUBITSCHEK DE OLIVEIRA, 1830 - VILA "
                           "NOVA CONCEICAO"),
            QStringLiteral("SAO PAULO - SP - CEP 04543-900"),
            QStringLiteral("Fone: (11) 3333-4444"), QStringLiteral("CNPJ: 11.222.333/0001-81")};
        const QString address = expected.join(QLatin1Char(' '));
        if (withLogo) {
            ASSERT_EQ(test::logosOf(page).size(), 1u);
            EXPECT_LE(test::logosOf(page)[0].bottom(), heading.front().rect.top() + 1e-6);
            // Equality with the address alone also shows that the two names are not printed beside
            // the logo.
            EXPECT_EQ(joined, address) << "the logo names the shop";
        } else {
            EXPECT_TRUE(test::logosOf(page).empty());
            // Two names and four address parts make at least six lines, more if the address wraps.
            // The ASSERT guards the indexing below.
            ASSERT_GE(heading.size(), 6u);
            EXPECT_EQ(heading[0].text, QStringLiteral("OTICA EXEMPLO"));
            EXPECT_TRUE(heading[0].font.bold);
            EXPECT_EQ(heading[1].text, QStringLiteral("OTICA EXEMPLO COMERCIO DE OCULOS LTDA"));
            EXPECT_EQ(joined, QStringLiteral("OTICA EXEMPLO OTICA EXEMPLO COMERCIO DE OCULOS "
                                             "LTDA ") +
                                  address);
        }
    }
}
