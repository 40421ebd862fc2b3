// Loading a file of processed notes (nfeProc, each about 10 KB with its
// protocol) into the component's collection: 500 notes (about 5 MB) and
// 1,000, to show the time grows linearly with the text.
#include "bench/BenchRun.h"
#include "bench/BenchSize.h"
#include "nfe/services/component/TQvNFe.h"
#include "platform/files/DataFolder.h"
#include "tests/nfe/model/NFeSamples.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace qv::nfe;

namespace {

// One processed note of `items` items, number `number`.
QString ProcessedNote(int number, int items) {
    TNFe nfe;
    samples::FillNFe(nfe);
    nfe.ide.nNF = number;
    nfe.det.Clear();
    for (int i = 1; i <= items; ++i)
        samples::AddItem(nfe, i, 10 + i % 90).infAdProd =
            QStringLiteral("LENTE MULTIFOCAL COM TRATAMENTO ANTIRREFLEXO - PEDIDO %1").arg(i);
    samples::FillProtocol(nfe, QStringLiteral("1352400000%1").arg(number, 5, 10, QLatin1Char('0')));
    TNFeW writer(nfe);
    writer.WriteXml();
    return writer.Gerador.ArquivoFormatoXML;
}

} // namespace

static void BM_LoadNotesFromText(benchmark::State& state) {
    const int count = int(state.range(0));
    samples::UseStateTimeZones();
    QTemporaryDir dir;
    qv::SetDataFolder(dir.path());
    QString text;
    for (int i = 1; i <= count; ++i)
        text += ProcessedNote(i, 9) + QStringLiteral("\r\n");
    TQvNFe component;
    for (auto _ : state) {
        component.NotasFiscais.Clear();
        component.NotasFiscais.LoadNotesFromText(text);
        if (component.NotasFiscais.Count() != count)
            qv::bench::fail("notes lost");
    }
    state.SetComplexityN(count);
    state.counters["MB"] = double(text.toUtf8().size()) / 1e6;
    qv::SetDataFolder(QString());
}
BENCHMARK(BM_LoadNotesFromText)
    ->Arg(qv::bench::sized(500, 5))
    ->Arg(qv::bench::sized(1000, 10))
    ->MinTime(qv::bench::sized(0.5, 0.01))
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

int main(int argc, char** argv) {
    qv::bench::endIfListing(argc, argv);
    return qv::bench::runBenchmarks(argc, argv);
}
