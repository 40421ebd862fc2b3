// The portrait DANFE of a 990-item note (about 25 pages) written to PDF:
// time per run and the process's peak memory after 330 and 990 items, to
// show the memory stays flat while the pages grow. And the split of a
// 5,000-character complementary text between the box and its continuation.
#include "nfe/issuing/danfe/DanfeRules.h"
#include "nfe/issuing/danfe/TDFeReportFortes.h"
#include "nfe/issuing/danfe/TQvNFeDANFeRL.h"
#include "nfe/issuing/danfe/TfrlDANFeRLRetrato.h"
#include "nfe/model/AccessKey.h"
#include "platform/files/DataFolder.h"
#include "tests/nfe/model/NFeSamples.h"

#include <QApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sys/resource.h>

using namespace qv;
using namespace qv::nfe;

namespace {

double PeakMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

void FillLongNote(TNFe& nfe, int items) {
    samples::FillNFe(nfe);
    nfe.det.Clear();
    for (int i = 1; i <= items; ++i)
        samples::AddItem(nfe, i, 10 + i % 90).infAdProd =
            i % 5 ? QString() : QStringLiteral("LENTE MULTIFOCAL - PEDIDO %1").arg(i);
    nfe.infNFe.Id =
        QStringLiteral("NFe") +
        BuildAccessKey(35, nfe.emit.CNPJ_CPF, 1, 55, nfe.ide.cNF, 1, nfe.ide.nNF, nfe.ide.dhEmi);
    samples::FillProtocol(nfe);
}

QString LongText() {
    QString text;
    for (int i = 0; text.size() < 5000; ++i)
        text += QStringLiteral("informação complementar %1; ").arg(i);
    return text.left(5000);
}

} // namespace

static void BM_PortraitPdf(benchmark::State& state) {
    QTemporaryDir dir;
    SetDataFolder(dir.path());
    TNFe nfe;
    FillLongNote(nfe, int(state.range(0)));
    nfe.infAdic.infCpl = LongText();
    TQvNFeDANFeRL printer;
    printer.SetPathPDF(dir.path() + QStringLiteral("/pdf/"));
    for (auto _ : state)
        printer.ImprimirDANFEPDF(&nfe);
    state.counters["peak_MB"] = PeakMegabytes();
    SetDataFolder(QString());
}
BENCHMARK(BM_PortraitPdf)->Arg(330)->Arg(990)->Unit(benchmark::kMillisecond)->Iterations(2);

static void BM_SplitAdditionalData(benchmark::State& state) {
    const QString text = LongText();
    const ReportFont font = ReportFont::arial(8);
    for (auto _ : state) {
        const DanfeDivisao d =
            DividirDadosAdicionais(text, font, Px(TfrlDANFeRLRetrato::kLarguraInformacoes),
                                   Px(TfrlDANFeRLRetrato::kAlturaInformacoes));
        benchmark::DoNotOptimize(d);
    }
}
BENCHMARK(BM_SplitAdditionalData)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
