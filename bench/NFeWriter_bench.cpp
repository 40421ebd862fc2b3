// Writing the XML of an NF-e with many items (ICMS00, PIS, COFINS and an
// additional product text each): 99 and 990 items, to show the time grows
// linearly with the items.
#include "bench/BenchRun.h"
#include "bench/BenchSize.h"
#include "nfe/model/TNFeW.h"
#include "tests/nfe/model/NFeSamples.h"

#include <benchmark/benchmark.h>

using namespace qv::nfe;

static void BM_WriteNFe(benchmark::State& state) {
    samples::UseStateTimeZones();
    TNFe nfe;
    samples::FillNFe(nfe);
    nfe.det.Clear();
    const int items = int(state.range(0));
    for (int i = 1; i <= items; ++i)
        samples::AddItem(nfe, i, 10 + i % 90).infAdProd =
            QStringLiteral("LENTE MULTIFOCAL COM TRATAMENTO ANTIRREFLEXO - PEDIDO %1").arg(i);
    TNFeW writer(nfe);
    for (auto _ : state) {
        const bool ok = writer.WriteXml();
        benchmark::DoNotOptimize(ok);
        benchmark::DoNotOptimize(writer.Gerador.ArquivoFormatoXML.size());
    }
    state.SetComplexityN(items);
    state.counters["bytes"] = double(writer.Gerador.ArquivoFormatoXML.size());
}
BENCHMARK(BM_WriteNFe)
    ->Arg(qv::bench::sized(99, 3))
    ->Arg(qv::bench::sized(990, 9))
    ->MinTime(qv::bench::sized(0.5, 0.01))
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

int main(int argc, char** argv) {
    qv::bench::endIfListing(argc, argv);
    return qv::bench::runBenchmarks(argc, argv);
}
