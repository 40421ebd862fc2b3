// The portrait DANFE of a 990-item note (about 25 pages) written to PDF:
// time per run and the process's peak memory after 330 and 990 items, to
// show the memory stays flat while the pages grow. And the split of a
// 5,000-character complementary text between the box and its continuation.
// And the NFC-e receipt of 50 and 500 items to PDF, with one-line and with
// two-line items, to show its time grows in step with the items.
#include "bench/BenchRun.h"
#include "bench/BenchSize.h"
#include "nfe/issuing/danfe/DanfeRules.h"
#include "nfe/issuing/danfe/TDFeReportFortes.h"
#include "nfe/issuing/danfe/TQvNFeDANFCeFortes.h"
#include "nfe/issuing/danfe/TQvNFeDANFeRL.h"
#include "nfe/issuing/danfe/TfrlDANFeRLRetrato.h"
#include "nfe/model/AccessKey.h"
#include "nfe/model/TextRoutines.h"
#include "platform/files/DataFolder.h"
#include "tests/nfe/model/NFeSamples.h"

#include <QApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sys/resource.h>

using namespace qv;
using namespace qv::nfe;

namespace {

// Prints sample notes and receipts to PDF and times the splitting of a long text, all in memory
// and temporary folders, with no database. The printing benchmarks build their document once,
// outside the timed loop, so only printing is measured. Each points the data folder at its own
// temporary directory and resets it before that directory is deleted. The peak memory is a
// high-water mark of the whole process, so the order in which sizes run matters to it.
double PeakMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

// Starts from the sample note and replaces its items. The access key is built from the note's own
// fields, so the sample must be filled in first. Every fifth item carries an extra text line,
// which makes the row heights uneven.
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

// Adds numbered pieces until 5 000 characters are reached, then cuts to exactly that, usually in
// mid-piece.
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
    // The temporary directory goes when the function returns, so the setting must stop pointing at
    // it first.
    SetDataFolder(QString());
}
// The smaller note is registered first on purpose of the peak: after 990 items the figure could no
// longer show what 330 needed.
BENCHMARK(BM_PortraitPdf)
    ->Arg(bench::sized(330, 3))
    ->Arg(bench::sized(990, 9))
    ->Unit(benchmark::kMillisecond)
    ->Iterations(bench::runs(2));

// The box size is turned into pixels with Px and passed with the font, as the split depends on how
// much text fits at that size.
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
// One split is short, so a minimum time is set and the library chooses the number of runs.
BENCHMARK(BM_SplitAdditionalData)->Unit(benchmark::kMillisecond)->MinTime(bench::sized(0.5, 0.01));

static void BM_ReceiptPdf(benchmark::State& state) {
    QTemporaryDir dir;
    SetDataFolder(dir.path());
    TNFe nfe;
    samples::FillNFCe(nfe);
    nfe.det.Clear();
    // Every third item gets a long name, so the receipt mixes short and long descriptions.
    for (int i = 1; i <= int(state.range(0)); ++i)
        samples::AddItem(nfe, i, 10 + i % 90).prod.xProd =
            i % 3 ? QStringLiteral("ARMACAO ACETATO %1").arg(i)
                  : QStringLiteral("LENTE MULTIFOCAL ANTIRREFLEXO FILTRO AZUL %1").arg(i);
    nfe.infNFe.Id = QStringLiteral("NFe") +
                    BuildAccessKey(35, nfe.emit.CNPJ_CPF, 1, 65, nfe.ide.cNF, 1, 1, nfe.ide.dhEmi);
    // Built from the Id set just above, so it must follow it. OnlyDigits drops the NFe prefix and
    // leaves the key alone.
    nfe.infNFeSupl.qrCode = QStringLiteral("https://www.homologacao.nfce.fazenda.sp.gov.br/"
                                           "qrcode?p=%1|2|2|1|0123456789ABCDEF")
                                .arg(OnlyDigits(nfe.infNFe.Id));
    nfe.infNFeSupl.urlChave = QStringLiteral("https://www.homologacao.nfce.fazenda.sp.gov.br/");
    TQvNFeDANFCeFortes printer;
    // The second argument turns on exactly one of the two layouts: 1 gives true and false, 2 gives
    // false and true.
    printer.SetImprimeEmUmaLinha(state.range(1) == 1);
    printer.SetImprimeEmDuasLinhas(state.range(1) == 2);
    printer.SetPathPDF(dir.path() + QStringLiteral("/pdf/"));
    for (auto _ : state)
        printer.ImprimirDANFEPDF(&nfe);
    SetDataFolder(QString());
}
// Each layout runs at two sizes ten times apart, so times in step with the items should differ by
// about ten, less any fixed cost.
BENCHMARK(BM_ReceiptPdf)
    ->ArgNames({"items", "lines"})
    ->Args({bench::sized(50, 2), 1})
    ->Args({bench::sized(500, 5), 1})
    ->Args({bench::sized(50, 2), 2})
    ->Args({bench::sized(500, 5), 2})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(bench::runs(3));

int main(int argc, char** argv) {
    qv::bench::endIfListing(argc, argv);
    // Set without looking at the environment, so a platform chosen by the caller is overridden. It
    // must come before the application object, which loads the platform.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return qv::bench::runBenchmarks(argc, argv);
}
