// The batch exchange of the invoice component without the network: the
// authority's answers are canned (OnTransmit), so the figures are those of
// signing, validating, writing the request, reading the answers and
// turning each note into its processed document. Also the fiscal
// integrator's look for its answer among 1,000 answers of other sessions.
#include "bench/BenchRun.h"
#include "bench/BenchSize.h"
#include "nfe/services/component/ServiceWait.h"
#include "nfe/services/component/TQvIntegrador.h"
#include "nfe/services/webservices/TWebServices.h"
#include "tests/nfe/services/component/ComponentSamples.h"
#include "tests/nfe/services/webservices/AuthorityAnswers.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace qv::nfe;

namespace {

// A component whose notes are NF-e of 20 items, answered 103, then 104
// with a protocol for every note.
struct Batch {
    QTemporaryDir dir;
    std::unique_ptr<TQvNFe> component;

    explicit Batch(int notes) {
        component = samples::MakeComponent(dir.path());
        component->Configuracoes().WebServices().SetParams(
            {QStringLiteral("[NFe_SP_H]"),
             QStringLiteral("NfeAutorizacao_4.00=https://sp.test/autorizacao"),
             QStringLiteral("NfeRetAutorizacao_4.00=https://sp.test/retautorizacao")});
        component->Configuracoes().WebServices().AguardarConsultaRet = 0;
        for (int n = 0; n < notes; ++n) {
            NotaFiscal& note = samples::AddNFe(*component);
            note.Document.ide.nNF = 1000 + n;
            note.Document.det.Clear();
            for (int i = 1; i <= 20; ++i)
                samples::AddItem(note.Document, i, 10);
        }
        component->OnTransmit = [this](const QString&, const QString& url, const QString&,
                                       const QString&, QString& answer, int&, int&) {
            answer = QString::fromUtf8(url.endsWith(QLatin1String("/autorizacao"))
                                           ? Soap(samples::BatchReceipt())
                                           : Soap(ProcessedAnswer()));
        };
    }

    static QByteArray Soap(const QString& message) {
        return (QStringLiteral("<soap:Envelope xmlns:soap=\"http://www.w3.org/2003/05/"
                               "soap-envelope\"><soap:Body><nfeResultMsg>") +
                message + QStringLiteral("</nfeResultMsg></soap:Body></soap:Envelope>"))
            .toUtf8();
    }

    QString ProcessedAnswer() const {
        QString protocols;
        for (int i = 0; i < component->NotasFiscais.Count(); ++i) {
            const NotaFiscal& note = component->NotasFiscais.NoteAt(i);
            protocols +=
                samples::Protocol(note.KeyDigits(), 100, QStringLiteral("Autorizado o uso da NF-e"),
                                  note.Document.Signature.DigestValue,
                                  QStringLiteral("1352400000%1").arg(i, 5, 10, QLatin1Char('0')));
        }
        return samples::ReceiptAnswer(104, QStringLiteral("Lote processado"), protocols);
    }
};

} // namespace

// Sign, validate, send and apply the protocols of 1 and of 25 notes.
static void BM_SendBatch(benchmark::State& state) {
    const int notes = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        Batch batch(notes);
        state.ResumeTiming();
        if (!batch.component->SendBatch(1, false, false, false))
            qv::bench::fail("batch not authorised");
        state.PauseTiming();
        batch.component.reset();
        state.ResumeTiming();
    }
    state.counters["per_note_ms"] = benchmark::Counter(
        double(notes), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert,
        benchmark::Counter::kIs1000);
}
// The authority takes batches of up to 500 KB: 50 signed notes of 20 items
// come to about 900 KB and are refused before anything is sent, so the
// largest batch measured is 25 notes.
BENCHMARK(BM_SendBatch)
    ->Arg(1)
    ->Arg(qv::bench::sized(25, 2))
    ->Unit(benchmark::kMillisecond)
    ->Iterations(qv::bench::runs(3));

// One receipt query answered with 50 protocols, applied to signed notes.
static void BM_ApplyFiftyProtocols(benchmark::State& state) {
    Batch batch(qv::bench::sized(50, 2));
    batch.component->NotasFiscais.SignAllNotes();
    TWebServices& services = batch.component->WebServices();
    for (auto _ : state) {
        services.ResultService.SetReceiptNumber(QStringLiteral("351000012345678"));
        if (!services.ResultService.Execute())
            qv::bench::fail("protocols not applied");
    }
}
BENCHMARK(BM_ApplyFiftyProtocols)->Unit(benchmark::kMillisecond)->Iterations(qv::bench::runs(5));

// One look of the integrator into an output folder of 1,000 answers of
// other sessions.
static void BM_IntegratorPollOverStaleAnswers(benchmark::State& state) {
    QTemporaryDir dir;
    qv::SetDataFolder(dir.path());
    TQvIntegrador integrador;
    QDir().mkpath(integrador.PastaOutput());
    for (int i = 0; i < qv::bench::sized(1000, 10); ++i) {
        QFile file(integrador.PastaOutput() + QStringLiteral("resposta-%1.xml").arg(i));
        file.open(QIODevice::WriteOnly);
        file.write(QStringLiteral("<Integrador><Identificador><Valor>%1</Valor></Identificador>"
                                  "<Resposta><retorno>1|AP|ok</retorno></Resposta></Integrador>")
                       .arg(100000 + i)
                       .toUtf8());
    }
    ServiceWait::SetSleep([](int) {});
    for (auto _ : state)
        benchmark::DoNotOptimize(integrador.ComandoIntegrador().AguardaArqResposta(4242));
    ServiceWait::SetSleep({});
    qv::SetDataFolder(QString());
}
BENCHMARK(BM_IntegratorPollOverStaleAnswers)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(qv::bench::sized(0.5, 0.01));

int main(int argc, char** argv) {
    qv::bench::endIfListing(argc, argv);
    return qv::bench::runBenchmarks(argc, argv);
}
