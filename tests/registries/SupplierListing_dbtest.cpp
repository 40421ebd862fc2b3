// The supplier listing: card, address list and telephone list through the
// window, and the three layouts rendered to PDF.
#include "data/Tdm.h"
#include "platform/report/ReportOutput.h"
#include "registries/SupplierListing.h"
#include "registries/SupplierListingReport.h"
#include "registries/TFrmRelFornecedor.h"
#include "tests/support/RecordedReports.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TestDatabase.h"

#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace qv;
using qv::test::RecordedReports;
using qv::test::ScriptedDialogs;
using qv::test::TestDatabase;

namespace {

// Checks the supplier card and the two supplier lists, mostly through TFrmRelFornecedor and once
// straight through SupplierListing and its report. One Tdm serves the whole suite and is also
// published in the global dm, because the window is constructed without being given a data module.
// SetUp restores three suppliers before each test: company 7 and the persons 12 and 30.
// RecordedReports catches what the window shows or prints, so the tests can read captions, page
// sizes and the texts of each band. The last test goes on to real PDF files and needs the
// pdftotext program.
class SupplierListingTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        db = new Tdm(TestDatabase::shared().settings());
        dm = db;
    }
    static void TearDownTestSuite() {
        // Cleared before the delete, so that dm does not go on pointing at a destroyed object.
        dm = nullptr;
        delete db;
    }
    void SetUp() override {
        run("DELETE FROM fornecedores");
        // An UPDATE, so parametros must already hold its row; on an empty table it would change
        // nothing and the heading checks would fail.
        run("UPDATE parametros SET RazaoSocial = 'OTICA MODELO LTDA', Endereco = 'RUA DA "
            "BAHIA, 100', Cnpj = '99888777000166'");
        // The legal person: CNPJ and state registration, a ten-digit and an eleven-digit phone,
        // and no third phone.
        run("INSERT INTO fornecedores (codigo, tipo, nome, cnpj, ie, endereco, bairro, cidade, "
            "estado, cep, fone1, fone2, fone3, email, obs) VALUES (7, 'J', 'LENTES BRASIL SA', "
            "'11222333000181', '0623079040081', 'AV. AMAZONAS, 500', 'CENTRO', 'BELO HORIZONTE', "
            "'MG', '30140071', '3132221234', '31987654321', NULL, 'vendas@lentes.com', "
            "'Entrega às terças')");
        // A natural person with CPF and RG but no street, district or postal code, so those list
        // columns come out empty.
        run("INSERT INTO fornecedores (codigo, tipo, nome, cpf, rg, cidade, estado, fone1) "
            "VALUES (12, 'F', 'CARLOS ARMACOES', '12345678909', 'MG1234567', 'CONTAGEM', 'MG', "
            "'3133334444')");
        // Has no document, address or phone, which gives the lists a row that is blank after name
        // and type.
        run("INSERT INTO fornecedores (codigo, tipo, nome, apelido, funcao) VALUES (30, 'F', "
            "'ANA VENDEDORA', 'ANA', 'VENDEDORA')");
    }
    // The statements hold accented text, so the bytes are read as UTF-8.
    void run(const char* sql) { db->ZConnection1.run(QString::fromUtf8(sql)); }

    // Types a code into the supplier field and leaves it.
    void typeCode(TFrmRelFornecedor& w, const QString& code) {
        w.edfornecedor->setText(code);
        // setText does not move the focus, so the handler that looks the supplier up on leaving
        // the field is called directly.
        w.edfornecedorExit();
    }

    static Tdm* db;
    // As fixture members, the dialogs and the recorder exist before a test creates its window and
    // outlive it.
    ScriptedDialogs dialogs;
    RecordedReports reports;
};

Tdm* SupplierListingTest::db = nullptr;

// The other tests lean on these defaults: a card test clicks bt1 without choosing a layout or a
// destination.
TEST_F(SupplierListingTest, StartsOnTheCardToTheScreen) {
    TFrmRelFornecedor w;
    EXPECT_EQ(w.windowTitle(), "Cadastrais - Fornecedor");
    EXPECT_TRUE(w.rbficha->isChecked());
    EXPECT_TRUE(w.rb1->isChecked());
    EXPECT_EQ(w.edfornecedor->toolTip(), "Pressione F10 para consultar um Fornecedor");
}

TEST_F(SupplierListingTest, LegalPersonCardShowsCnpjAndStateRegistration) {
    TFrmRelFornecedor w;
    typeCode(w, "7");
    EXPECT_EQ(w.lbFornecedor->text(), "LENTES BRASIL SA");
    w.bt1->click();
    // An assert, because last() below needs a recorded report.
    ASSERT_EQ(reports.shown().size(), 1u);
    const auto& shown = reports.last();
    EXPECT_FALSE(shown.printed);
    EXPECT_EQ(shown.caption, "Ficha Individual de Fornecedor - Pessoa Física");
    ASSERT_EQ(shown.layout.pageCount(), 1);
    const auto& page = shown.layout.pages()[0];
    EXPECT_NEAR(page.size.width(), 215.9, 1e-9); // letter, portrait
    const QStringList head = page.texts("PageHeader");
    EXPECT_TRUE(head.contains("Ficha - Fornecedor"));
    EXPECT_TRUE(head.contains("OTICA MODELO LTDA"));
    EXPECT_TRUE(head.contains("CNPJ: 99888777000166"));
    EXPECT_TRUE(head.contains("Data       :"));
    EXPECT_TRUE(head.contains("Página    :"));
    const QStringList body = page.texts("Detail");
    const auto after = [&body](const char* caption) {
        const int i = body.indexOf(QString::fromUtf8(caption));
        return i >= 0 && i + 1 < body.size() ? body[i + 1] : QString("<none>");
    };
    // The code is padded to five digits.
    EXPECT_EQ(after("Código:"), "00007");
    EXPECT_EQ(after("C.N.P.J"), "11.222.333/0001-81");
    EXPECT_EQ(after("I.E."), "0623079040081");
    EXPECT_EQ(after("Cep:"), "30.140-071");
    // Ten digits fill the mask: 3132221234 splits into 31, 3222 and 1234.
    EXPECT_EQ(after("Telefone:"), "(31)3222-1234");
    EXPECT_EQ(after("Celular:"), "31987654321"); // nine digits: not cut by the mask
    EXPECT_EQ(after("Observação:"), "Entrega às terças");
    // The supplier's type decides the pair of documents: CNPJ and I.E. for a company, CPF and R.G.
    // for a person.
    EXPECT_FALSE(body.contains("C.P.F."));
    EXPECT_EQ(page.texts("PageFooter"), QStringList({"QUORVIN", "Tessaly Sistemas"}));
}

TEST_F(SupplierListingTest, NaturalPersonCardShowsCpfAndRg) {
    TFrmRelFornecedor w;
    typeCode(w, "12");
    w.bt1->click();
    const QStringList body = reports.last().layout.texts("Detail");
    const int cpf = body.indexOf("C.P.F.");
    // indexOf gives -1 for a missing caption; the assert stops the test before the offsets below
    // are used.
    ASSERT_GE(cpf, 0);
    EXPECT_EQ(body[cpf + 1], "123.456.789-09");
    // Caption and value alternate, so the fixed offsets also check that R.G. follows the CPF
    // directly.
    EXPECT_EQ(body[cpf + 2], "R.G.");
    EXPECT_EQ(body[cpf + 3], "MG1234567");
}

TEST_F(SupplierListingTest, ListsTakeEveryRowByNameWithItsType) {
    TFrmRelFornecedor w;
    // Leaves a code behind on purpose: choosing a list has to clear it together with the name, and
    // the list must then hold all three suppliers.
    typeCode(w, "7");
    w.rbanalitico->click();
    EXPECT_EQ(w.edfornecedor->text(), "");
    EXPECT_EQ(w.lbFornecedor->text(), "");
    w.bt1->click();
    const auto& address = reports.last();
    EXPECT_EQ(address.caption, "Relatório Analítico dos Fornecedores");
    const auto& page = address.layout.pages()[0];
    EXPECT_NEAR(page.size.width(), 279.4, 1e-9); // letter, landscape
    EXPECT_EQ(page.texts("ColumnHeader"),
              QStringList({"Nome", "Tipo/Pessoa", "Endereço", "Bairro", "Cidade", "UF", "Cep"}));
    // Seven texts per supplier in the order of the column headings, 21 in all. Empty columns still
    // yield an empty text, which keeps each value at its place.
    EXPECT_EQ(page.texts("Detail"), QStringList({"ANA VENDEDORA",
                                                 "F",
                                                 "",
                                                 "",
                                                 "",
                                                 "",
                                                 "",
                                                 "CARLOS ARMACOES",
                                                 "F",
                                                 "",
                                                 "",
                                                 "CONTAGEM",
                                                 "MG",
                                                 "",
                                                 "LENTES BRASIL SA",
                                                 "J",
                                                 "AV. AMAZONAS, 500",
                                                 "CENTRO",
                                                 "BELO HORIZONTE",
                                                 "MG",
                                                 "30.140-071"}));
    EXPECT_TRUE(page.texts("Title").contains("Relatório de Fornecedores - Analítico"));

    w.rbsintetico->click();
    w.bt1->click();
    // Read through new references; address and page belong to the first report and are not used
    // after the second click.
    const auto& phones = reports.last();
    EXPECT_EQ(phones.caption, "Relatório Sintético dos Fornecedores");
    const auto& p2 = phones.layout.pages()[0];
    // A4 portrait, where the address list uses letter paper on its side.
    EXPECT_NEAR(p2.size.width(), 210, 1e-9);
    EXPECT_EQ(p2.texts("ColumnHeader"),
              QStringList({"Nome", "Tipo", "Telefone", "Celular", "Fax"}));
    // Each supplier takes five texts here, so skipping five passes ANA VENDEDORA and the next five
    // are the second supplier by name.
    EXPECT_EQ(p2.texts("Detail").mid(5, 5),
              QStringList({"CARLOS ARMACOES", "F", "(31)3333-4444", "", ""}));
}

TEST_F(SupplierListingTest, UnknownOrMalformedCodeFindsNothingAndPrintsNoCard) {
    TFrmRelFornecedor w;
    // A code written as SQL must not widen the selection.
    for (const char* code : {"999", "7 or 1=1", "abc"}) {
        // Each pass starts with an empty message list, so the comparison below sees the message of
        // this code only.
        dialogs.clear();
        dialogs.answer(DialogResult::Ok);
        typeCode(w, QString::fromUtf8(code));
        EXPECT_EQ(dialogs.texts(), QStringList({"Cliente não Localizado"})) << code;
        EXPECT_EQ(w.lbFornecedor->text(), "");
        // Set again without leaving the field, so the print step has to cope with the raw code
        // itself.
        w.edfornecedor->setText(QString::fromUtf8(code));
        w.bt1->click();
        // The report still has a page with its heading; only the Detail band stays empty.
        const auto& page = reports.last().layout.pages()[0];
        EXPECT_TRUE(page.texts("Detail").isEmpty()) << code;
        EXPECT_TRUE(page.texts("PageHeader").contains("Ficha - Fornecedor"));
    }
}

// An empty code is stopped earlier than an unknown one: the window asks for it and no report is
// produced at all.
TEST_F(SupplierListingTest, CardWithoutCodeAsksForOneAndPrintsNothing) {
    TFrmRelFornecedor w;
    dialogs.answer(DialogResult::Ok);
    w.bt1->click();
    EXPECT_EQ(dialogs.texts(), QStringList({"Informe o código do Fornecedor."}));
    EXPECT_TRUE(reports.shown().empty());
}

TEST_F(SupplierListingTest, PrintOptionGoesToThePrinter) {
    TFrmRelFornecedor w;
    w.rb2->setChecked(true);
    // A list needs no supplier code, so the click goes straight to the output.
    w.rbsintetico->click();
    w.bt1->click();
    ASSERT_EQ(reports.shown().size(), 1u);
    EXPECT_TRUE(reports.last().printed);
}

TEST_F(SupplierListingTest, AllThreeLayoutsRenderToPdf) {
    using Layout = SupplierListing::Layout;
    QTemporaryDir dir;
    SupplierListing listing(*db);
    // The company heading is read once and shared by the four cases.
    const auto company = listing.company();
    // The absent texts matter for the cards: neither the other supplier's name nor the other
    // type's document caption may appear.
    const struct {
        Layout layout;
        const char* code;
        QStringList expected;
        QStringList absent;
    } cases[] = {
        {Layout::Ficha,
         "12",
         {"CARLOS ARMACOES", "C.P.F.", "123.456.789-09", "R.G."},
         {"LENTES BRASIL SA", "C.N.P.J"}},
        {Layout::Ficha,
         "7",
         {"LENTES BRASIL SA", "C.N.P.J", "11.222.333/0001-81", "I.E."},
         {"CARLOS ARMACOES", "C.P.F."}},
        {Layout::Analitico, "", {"ANA VENDEDORA", "AV. AMAZONAS, 500", "30.140-071"}, {}},
        {Layout::Sintetico, "", {"CARLOS ARMACOES", "(31)3333-4444", "Fax"}, {}},
    };
    for (const auto& c : cases) {
        // Query and report are made anew for each case, and the query stays alive until toPdf has
        // finished because the report draws its rows from it.
        Query rows(db->ZConnection1);
        SupplierListing::open(rows, c.layout, QString::fromUtf8(c.code));
        SupplierListingReport report(c.layout, company, rows);
        const QString pdf = dir.filePath("s.pdf");
        ReportOutput::toPdf(ReportDocument(report), pdf);
        QProcess p;
        // The final hyphen sends the text to standard output, and -layout keeps the columns in
        // place so that a value stays in one piece.
        p.start("pdftotext", {"-layout", pdf, "-"});
        // False when the program cannot be started or takes longer than 60 seconds; without the
        // assert the output would be read as if it were complete.
        ASSERT_TRUE(p.waitForFinished(60000));
        const QString text = QString::fromUtf8(p.readAllStandardOutput());
        EXPECT_TRUE(text.contains("OTICA MODELO LTDA"));
        for (const QString& e : c.expected)
            EXPECT_TRUE(text.contains(e)) << e.toStdString() << "\n" << text.toStdString();
        for (const QString& a : c.absent)
            EXPECT_FALSE(text.contains(a)) << a.toStdString();
    }
}

} // namespace
