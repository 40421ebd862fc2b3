// The NF-e of a closed sale of 99 and of 990 items, from the database to a
// signed XML validated against the layout's schemas, with the statements it
// sent: they must not grow with the items. The next note number proposed
// over 200,000 sales and 100,000 notes in the register. And "Enviar NFC-e"
// of the sales browser, from the click to the receipt on paper: the command
// as the browser runs it (confirmation, discount spread, the consumer and
// number boxes, the audit row, the window made from the settings file and
// saved, the note built, signed, validated, held, sent and recorded)
// against the fake tax authority on 127.0.0.1, which authorises each note
// at once, and the receipt printed (rendered onto a PDF printer, as the
// print from the preview does) with its PDF saved. The NF-e window of a
// sale as the sales browser's "N.F.E." opens it (the discount spread
// apart), counted in round trips to the server warm (the session's
// statements prepared by an earlier opening) for the small and the large
// sale; and a key typed into its "Alíquota" on the large sale, the ICMS of
// its items shown again, grid included. And the NF-e hand-off of a sale an
// older version closed in 2021 in several kinds, under an audit trail of
// 1,000,000 rows, beside today's.
#include "bench/BenchRun.h"
#include "bench/BenchSize.h"
#include "data/Session.h"
#include "data/Tdm.h"
#include "nfe/issuing/InvoiceHandOff.h"
#include "nfe/issuing/IssuingSettings.h"
#include "nfe/issuing/IssuingWindow.h"
#include "nfe/issuing/NfeBuild.h"
#include "nfe/issuing/NoteNumbers.h"
#include "nfe/issuing/NoteParts.h"
#include "nfe/issuing/TfEnvioNfe.h"
#include "nfe/services/component/NotaFiscal.h"
#include "platform/db/Connection.h"
#include "platform/db/TransactionGuard.h"
#include "platform/report/ReportOutput.h"
#include "platform/ui/WindowRegistry.h"
#include "sales/SaleDiscountSpread.h"
#include "tests/nfe/services/component/ComponentSamples.h"
#include "tests/nfe/services/webservices/WebServiceSamples.h"
#include "tests/support/DelayRelay.h"
#include "tests/support/GuiHelpers.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/SetUpScript.h"
#include "tests/support/TestDatabase.h"

#include "BuildSettings.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPrinter>
#include <QSqlQuery>
#include <QTableWidget>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>

using namespace qv;
using namespace qv::nfe;

namespace {

// The two sales' items.
const int kSmallSale = bench::sized(99, 3);
const int kLargeSale = bench::sized(990, 9);

std::unique_ptr<test::TestDatabase> database;
std::unique_ptr<Tdm> module;

long long Questions(Connection& c) {
    QSqlQuery q = c.run(QStringLiteral("SHOW SESSION STATUS LIKE 'Questions'"));
    return q.next() ? q.value(1).toLongLong() : 0;
}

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
        "numero = 100, cep = '01001000', CRT = '3', codigo_municipio = '3550308', aliicms = 18"));
    c.run(QStringLiteral("INSERT INTO cfop (codigo, descricao) VALUES "
                         "('5102', 'VENDA DE MERCADORIA NO ESTADO')"));
    c.run(QStringLiteral(
        "INSERT INTO clientes (codigo, tipo, cpf, rg, nome, fantasia, endereco, bairro, cidade, "
        "estado, cep, fone1) VALUES (21, 'J', '11444777000161', '110042490114', "
        "'OPTICA CLIENTE LTDA', 'CLIENTE', 'AV B', 'VILA', 'CAMPINAS', 'SP', '13450000', "
        "'1934445555')"));
    c.run(QStringLiteral("INSERT INTO produtos (codigo, nome, ncm, undint, redicms) SELECT seq, "
                         "CONCAT('LENTE ', seq), '90015000', 'PC', 0 FROM seq_1_to_990"));
    for (int items : {kSmallSale, kLargeSale}) {
        const QString sale = QStringLiteral("V%1").arg(items);
        c.run(QStringLiteral("INSERT INTO venda (vendaI, formapagto, cliente, total, fechada, "
                             "data) VALUES (?, 'AV', 21, ?, 'S', '2026-01-15')"),
              {sale, items * 10});
        c.run(QStringLiteral("INSERT INTO movestoque (documento, favorecido, produto, data, "
                             "TipoMov, qtd, VlrUnit, VlrTotal) SELECT ?, 21, seq, '2026-01-15', "
                             "'SV', 1, 10, 10 FROM seq_1_to_990 WHERE seq <= ?"),
              {sale, items});
    }
    // The register and the sales the next number is drawn from.
    c.run(QStringLiteral("INSERT INTO venda (vendaI, formapagto, cliente, total, fechada, data, "
                         "nf) SELECT CONCAT('N', seq), 'AV', 21, 10, 'S', '2025-01-01', "
                         "IF(seq % 3 = 0, seq DIV 3, NULL) FROM seq_1_to_%1")
              .arg(bench::sized(200000, 2000)));
    c.run(QStringLiteral("INSERT INTO nf (tipo, documento, serie, favorecido) SELECT 'S', "
                         "CAST(seq AS CHAR), '1', 21 FROM seq_1_to_%1")
              .arg(bench::sized(100000, 1000)));
    c.run(QStringLiteral("ANALYZE TABLE venda, movestoque, nf, produtos"));
    guard.commit();
}

// An older shop's audit trail, 1,000,000 rows over five years, most of
// them the checkout's, and sale A2021 of March 2021 that the version before
// the buyer was kept closed in several kinds (credit 600 and debit 329,
// each part owed by its operator; client 21 named by its closing's audit
// row; 9017 and 9018 are the set-up's card operators), before the set-up of
// this version runs; and H2026, today's sale of the same kinds, closed with
// its buyer kept.
void SeedOlderSale(Connection& c) {
    TransactionGuard guard(c);
    c.run(
        QStringLiteral(
            "INSERT INTO rastro (`data`, hora, operador, rotina, operacao, historico, favorecido, "
            "valor, obs) SELECT '2021-01-01' + INTERVAL (seq % 1826) DAY, SEC_TO_TIME(28800 + seq "
            "% 36000), 'ANA', ELT(1 + seq % 4, 'CHECKOUT', 'CHECKOUT', 'CHECKOUT', 'ESTOQUE'), "
            "'I', "
            "CONCAT(ELT(1 + seq % 4, 'FINAL VENDA - ', 'VF - ', 'FINAL VENDA - ', 'Estoque: '), "
            "'005-', LPAD(seq, 6, '0'), ' - PAGTO EM ', ELT(1 + seq % 3, 'AV', 'VF', 'CC')), "
            "1 + seq % 500, 10, '1 - QUORVIN' FROM seq_1_to_%1")
            .arg(bench::sized(1000000, 2000)));
    c.run(QStringLiteral("INSERT INTO rastro (`data`, hora, operador, rotina, operacao, "
                         "historico, favorecido, valor, obs) VALUES ('2021-03-10', '10:00:00', "
                         "'ANA', 'CHECKOUT', 'I', 'FINAL VENDA - A2021 - PAGTO EM VF - "
                         "DESCONTO (%): ', 21, 929, '1 - QUORVIN')"));
    for (const char* sale : {"A2021", "H2026"}) {
        const bool older = QLatin1String(sale) == QLatin1String("A2021");
        const QVariant day = older ? QVariant(QDate(2021, 3, 10)) : QVariant(QDate(2026, 1, 15));
        c.run(QStringLiteral("INSERT INTO venda (vendaI, formapagto, cliente, total, fechada, "
                             "data) VALUES (?, 'CC', 9017, 600, 'S', ?), "
                             "(?, 'CD', 9018, 329, 'S', ?)"),
              {QLatin1String(sale), day, QLatin1String(sale), day});
        c.run(QStringLiteral("INSERT INTO movestoque (documento, favorecido, produto, data, "
                             "TipoMov, qtd, VlrUnit, VlrTotal) VALUES (?, 21, 1, ?, 'SV', 1, "
                             "929, 929)"),
              {QLatin1String(sale), day});
    }
    c.run(QStringLiteral("ANALYZE TABLE rastro"));
    guard.commit();
}

void BM_SaleNfeToSignedValidatedXml(benchmark::State& state) {
    Connection& c = module->ZConnection1;
    QTemporaryDir dir;
    std::unique_ptr<TQvNFe> component = samples::MakeComponent(dir.path());
    const QString sale = QStringLiteral("V%1").arg(state.range(0));
    long long statements = 0;
    for (auto _ : state) {
        const long long before = Questions(c);
        const IssuingFields fields = InvoiceHandOff::saleNfe(c, sale);
        component->NotasFiscais.Clear();
        NotaFiscal& note = NfeBuild::BuildNfe(c, *component, fields);
        statements = Questions(c) - before - 1;
        note.Sign();
        note.Validate();
        if (!note.ValidationError().isEmpty())
            qv::bench::fail(note.ValidationError().toStdString());
        benchmark::DoNotOptimize(note.SignedXml().size());
    }
    state.counters["items"] = double(state.range(0));
    state.counters["statements"] = double(statements);
}
BENCHMARK(BM_SaleNfeToSignedValidatedXml)
    ->Arg(kSmallSale)
    ->Arg(kLargeSale)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(bench::runs(5));

// The NF-e hand-off of a sale paid by two operators' cards: its buyer and
// everything the window shows. Sale A2021 of 2021, closed before the buyer
// was kept, under the audit trail of five years, and today's H2026 (1):
// the same cost, in time and statements.
void BM_OlderSaleNfeHandOff(benchmark::State& state) {
    Connection& c = module->ZConnection1;
    const QString sale = state.range(0) == 0 ? QStringLiteral("A2021") : QStringLiteral("H2026");
    long long statements = 0;
    for (auto _ : state) {
        const long long before = Questions(c);
        const IssuingFields fields = InvoiceHandOff::saleNfe(c, sale);
        statements = Questions(c) - before - 1;
        if (fields.cliente != 21)
            qv::bench::fail(QStringLiteral("Venda %1 proposta ao cliente %2, não ao 21")
                                .arg(sale)
                                .arg(fields.cliente)
                                .toStdString());
    }
    state.counters["statements"] = double(statements);
}
BENCHMARK(BM_OlderSaleNfeHandOff)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(bench::runs(5));

void BM_NextNoteNumber(benchmark::State& state) {
    Connection& c = module->ZConnection1;
    int next = 0;
    for (auto _ : state)
        next = NoteNumbers::nextNfe(c);
    state.counters["next"] = next;
}
BENCHMARK(BM_NextNoteNumber)->Unit(benchmark::kMillisecond)->MinTime(bench::sized(1.0, 0.01));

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
            qv::bench::fail(("no receipt: " + dialogs.texts().join('\n')).toStdString());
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

// A settings file that issues NF-e (its certificate, schemas and
// homologation) in a folder of its own for as long as it lives.
class NfeSettingsFile {
public:
    NfeSettingsFile() {
        SetDataFolder(dir_.path());
        IssuingSettings s;
        s.arquivoPFX = test::TestPki::Get().PfxA;
        s.senhaPFX = QString::fromLatin1(test::TestPki::Password);
        s.arquivoCA = test::TestPki::Get().CaPem;
        s.versaoDF = 3;
        s.pathSchemas = samples::SchemasFolder();
        s.ambiente = 1;
        s.save(IssuingSettings::iniPath(), true);
    }
    ~NfeSettingsFile() { SetDataFolder(QString()); }

private:
    QTemporaryDir dir_;
};

void BM_OpenSaleNfeWindow(benchmark::State& state) {
    NfeSettingsFile settings;
    test::ScriptedDialogs dialogs;
    // The program's connection through a relay that holds nothing and
    // counts the round trips.
    const ConnectionSettings direct = database->settings();
    test::DelayRelay relay(direct.host, direct.port, std::chrono::microseconds(0));
    Tdm relayed(relay.through(direct));
    qv::dm = &relayed;
    const QString sale = QStringLiteral("V%1").arg(state.range(0));
    bool shown = false;
    auto watch = test::whenModal<TfEnvioNfe>([&](TfEnvioNfe* w) {
        shown = true;
        w->reject();
    });
    const auto open = [&] {
        shown = false;
        watch->start();
        WindowRegistry::open(QString(InvoiceHandOff::kSaleNFeCommand), nullptr,
                             {{QString(InvoiceHandOff::kVendaI), sale},
                              {QString(InvoiceHandOff::kCliente), QString()}});
    };
    open(); // the session prepares its statements
    long long trips = 0;
    for (auto _ : state) {
        const long long before = relay.roundTrips();
        open();
        trips = relay.roundTrips() - before;
        if (!shown)
            qv::bench::fail(("no window: " + dialogs.texts().join('\n')).toStdString());
    }
    qv::dm = module.get();
    state.counters["items"] = double(state.range(0));
    state.counters["round_trips"] = double(trips);
}
BENCHMARK(BM_OpenSaleNfeWindow)
    ->Arg(kSmallSale)
    ->Arg(kLargeSale)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(bench::runs(5));

void BM_KeyInAliquota(benchmark::State& state) {
    NfeSettingsFile settings;
    test::ScriptedDialogs dialogs;
    TfEnvioNfe window;
    window.setFields(
        InvoiceHandOff::saleNfe(module->ZConnection1, QStringLiteral("V%1").arg(kLargeSale)));
    window.show();
    QApplication::processEvents();
    QLineEdit* rate = window.edAliquota;
    rate->setFocus();
    rate->end(false);
    long long keys = 0;
    for (auto _ : state) {
        // A digit typed at the end of the rate, then taken back.
        const bool digit = keys++ % 2 == 0;
        QKeyEvent press(QEvent::KeyPress, digit ? Qt::Key_5 : Qt::Key_Backspace, Qt::NoModifier,
                        digit ? QStringLiteral("5") : QString());
        QApplication::sendEvent(rate, &press);
        QApplication::processEvents();
    }
    state.counters["items"] = double(kLargeSale);
    state.counters["grid_rows"] = double(window.tbIcms->rowCount());
    window.hide();
}
BENCHMARK(BM_KeyInAliquota)->Unit(benchmark::kMillisecond)->Iterations(bench::sized(40, 2));

} // namespace

int main(int argc, char** argv) {
    qv::bench::endIfListing(argc, argv);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    database = std::make_unique<test::TestDatabase>();
    module = std::make_unique<Tdm>(database->settings());
    qv::dm = module.get();
    // The shop as the version before the buyer was kept left it, upgraded
    // by this version's set-up; today's sale closed with its buyer.
    test::AsAnEarlierVersionLeftIt(module->ZConnection1, test::EarlierMarks::Kept);
    module->ZConnection1.run(QStringLiteral("ALTER TABLE venda DROP COLUMN comprador"));
    SeedShop(module->ZConnection1);
    SeedOlderSale(module->ZConnection1);
    database->load(QString::fromLatin1(qv::build::kSourceDir) +
                   QStringLiteral("/data/sql/schema.sql"));
    module->ZConnection1.close();
    module->ZConnection1.run(QStringLiteral("UPDATE venda SET comprador = 21 WHERE vendaI = ?"),
                             {QStringLiteral("H2026")});
    session().reset();
    session().logIn(QStringLiteral("ANA"));
    session().setTradeName(QStringLiteral("QUORVIN"));
    const int status = qv::bench::runBenchmarks(argc, argv);
    qv::dm = nullptr;
    module.reset();
    database.reset();
    return status;
}
