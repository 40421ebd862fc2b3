// "Enviar NFC-e" of the sales browser, from the click to the receipt on
// paper: the command as the browser runs it (confirmation, discount spread,
// the consumer and number boxes, the audit row, the window made from the
// settings file and saved, the note built, signed, validated, held, sent
// and recorded) against the fake tax authority on 127.0.0.1, which
// authorises each note at once, and the receipt printed (rendered onto a
// PDF printer, as the print from the preview does) with its PDF saved.
#include "bench/BenchSize.h"
#include "data/Session.h"
#include "data/Tdm.h"
#include "nfe/issuing/InvoiceHandOff.h"
#include "nfe/issuing/IssuingSettings.h"
#include "nfe/issuing/IssuingWindow.h"
#include "platform/db/Connection.h"
#include "platform/db/TransactionGuard.h"
#include "platform/report/ReportOutput.h"
#include "platform/ui/WindowRegistry.h"
#include "sales/SaleDiscountSpread.h"
#include "tests/nfe/services/component/ComponentSamples.h"
#include "tests/nfe/services/webservices/WebServiceSamples.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TestDatabase.h"

#include <QApplication>
#include <QPrinter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <memory>

using namespace qv;
using namespace qv::nfe;

namespace {

std::unique_ptr<test::TestDatabase> database;
std::unique_ptr<Tdm> module;

// Prints every receipt onto a PDF printer: the preview's print, without
// its window.
class PdfPrinting : public ReportPresenter {
public:
    explicit PdfPrinting(QString path) : path_(std::move(path)) {}
    void preview(const ReportDocument& document, QWidget*) override { printed(document); }
    void print(const ReportDocument& document, QWidget*, const PrintSettings&) override {
        printed(document);
    }
    int receipts = 0;

private:
    void printed(const ReportDocument& document) {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path_);
        ReportOutput::print(document, printer);
        ++receipts;
    }
    QString path_;
};

void SeedShop(Connection& c) {
    TransactionGuard guard(c);
    c.run(QStringLiteral(
        "UPDATE parametros SET razaosocial = 'OTICA QUORVIN LTDA', fantasia = 'QUORVIN', "
        "endereco = 'RUA DAS FLORES', bairro = 'CENTRO', cidade = 'SAO PAULO', uf = 'SP', "
        "fone1 = '33334444', ddd = '11', cnpj = '11222333000181', ie = '110042490114', "
        "numero = 100, cep = '01001000', CRT = '3', codigo_municipio = '3550308', aliicms = 18, "
        "ultnfce = 0"));
    c.run(QStringLiteral("INSERT INTO produtos (codigo, nome, ncm, undint, redicms) VALUES "
                         "(101, 'ARMACAO ACETATO', '90031100', 'UN', 0), "
                         "(102, 'LENTE CR39', '90015000', 'PC', 0)"));
    guard.commit();
}

// A closed sale of two items, paid by card and in cash.
void Sale(Connection& c, const QString& vendaI) {
    TransactionGuard guard(c);
    c.run(QStringLiteral("INSERT INTO venda (vendaI, formapagto, cliente, subtotal, desconto, "
                         "total, fechada, data) VALUES (?, 'CC', 0, 50, 0, 50, 'S', CURDATE()), "
                         "(?, 'AV', 0, 30, 0, 30, 'S', CURDATE())"),
          {vendaI, vendaI});
    c.run(QStringLiteral("INSERT INTO movestoque (documento, favorecido, produto, data, TipoMov, "
                         "qtd, VlrUnit, VlrTotal, und) VALUES "
                         "(?, 0, 101, CURDATE(), 'SV', 1, 50, 50, 'UN'), "
                         "(?, 0, 102, CURDATE(), 'SV', 2, 15, 30, 'UN')"),
          {vendaI, vendaI});
    guard.commit();
}

void BM_SendNfceToPrintedReceipt(benchmark::State& state) {
    QTemporaryDir dir;
    SetDataFolder(dir.path());
    test::FakeAuthority authority;
    authority.AnswerWith(QStringLiteral("/autorizacao"), [](const test::RecordedRequest& r) {
        return test::ScriptedAnswer{
            200,
            samples::SoapEnvelope(samples::SyncAuthorisation(samples::Protocol(
                samples::SentKey(r.Body), 100, QStringLiteral("Autorizado o uso"), QString())))};
    });
    // The shop's settings file: its certificate, the authorities' CA, the
    // CSC, homologation.
    IssuingSettings s;
    s.arquivoPFX = test::TestPki::Get().PfxA;
    s.senhaPFX = QString::fromLatin1(test::TestPki::Password);
    s.arquivoCA = test::TestPki::Get().CaPem;
    s.idToken = QStringLiteral("1");
    s.token = samples::kCsc;
    s.versaoDF = 3;
    s.pathSchemas = samples::SchemasFolder();
    s.ambiente = 1;
    s.save(IssuingSettings::iniPath(), false);
    IssuingWindow::componentPreparation() = [&authority](TQvNFe& c) {
        c.Configuracoes().WebServices().SetParams(
            samples::ServicesIniFor(authority).split(QLatin1Char('\n')));
    };
    WindowRegistry::registerCommand(
        QString(SaleDiscountSpread::kCommand), [](QWidget*, const QVariantMap& arguments) {
            SaleDiscountSpread(*dm).AtualizarDescontoItens(
                arguments.value(QString(SaleDiscountSpread::kVendaI)).toString());
        });
    PdfPrinting printing(dir.filePath(QStringLiteral("printed.pdf")));
    ReportPresenter::install(&printing);
    test::ScriptedDialogs dialogs;

    static int sale = 0; // a new sale each run, across the repetitions
    for (auto _ : state) {
        state.PauseTiming();
        const QString vendaI = QStringLiteral("B%1").arg(++sale);
        Sale(module->ZConnection1, vendaI);
        dialogs.clear();
        dialogs.answer(DialogResult::Yes); // "Confirma Operação?"
        dialogs.answerInput(std::nullopt); // the proposed number
        const int before = printing.receipts;
        state.ResumeTiming();

        WindowRegistry::open(QString(InvoiceHandOff::kSaleNfceSendCommand), nullptr,
                             {{QString(InvoiceHandOff::kVendaI), vendaI},
                              {QString(InvoiceHandOff::kCliente), QString()}});

        if (printing.receipts != before + 1)
            state.SkipWithError(
                ("no receipt: " + dialogs.texts().join('\n')).toStdString().c_str());
    }
    ReportPresenter::install(nullptr);
    WindowRegistry::unregister(QString(SaleDiscountSpread::kCommand));
    IssuingWindow::componentPreparation() = nullptr;
    SetDataFolder(QString());
}
BENCHMARK(BM_SendNfceToPrintedReceipt)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(bench::sized(20, 1))
    ->Repetitions(bench::runs(5))
    ->ReportAggregatesOnly(!bench::tiny());

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    database = std::make_unique<test::TestDatabase>();
    module = std::make_unique<Tdm>(database->settings());
    qv::dm = module.get();
    SeedShop(module->ZConnection1);
    session().reset();
    session().logIn(QStringLiteral("ANA"));
    session().setTradeName(QStringLiteral("QUORVIN"));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    qv::dm = nullptr;
    module.reset();
    database.reset();
    return 0;
}
