// Reading back the XML of an NF-e with many items (ICMS00, PIS, COFINS and an
// additional product text each), and writing it with the TXT output on: 99
// and 990 items, to show the time grows linearly with the items.
#include "bench/BenchRun.h"
#include "bench/BenchSize.h"
#include "nfe/model/TNFeR.h"
#include "nfe/model/TNFeW.h"
#include "tests/nfe/model/NFeSamples.h"

#include <benchmark/benchmark.h>

using namespace qv::nfe;

namespace {

void FillManyItems(TNFe& nfe, int items) {
    samples::UseStateTimeZones();
    samples::FillNFe(nfe);
    // The sample's own items are dropped so that the note holds exactly the number asked for,
    // which BM_ReadNFe checks after each read.
    nfe.det.Clear();
    // The second argument cycles through 10 to 99: item 89 gets 99 and item 90 starts again at 10.
    // The number in the text makes each item's infAdProd different.
    for (int i = 1; i <= items; ++i)
        samples::AddItem(nfe, i, 10 + i % 90).infAdProd =
            QStringLiteral("LENTE MULTIFOCAL COM TRATAMENTO ANTIRREFLEXO - PEDIDO %1").arg(i);
}

} // namespace

static void BM_ReadNFe(benchmark::State& state) {
    const int items = int(state.range(0));
    TNFe source;
    FillManyItems(source, items);
    TNFeW writer(source);
    writer.WriteXml();
    // remove takes out every occurrence of the attribute, so the reader is given tags without the
    // namespace. This happens before the loop and is not timed.
    const QString xml = writer.Gerador.ArquivoFormatoXML.remove(
        QStringLiteral(" xmlns=\"http://www.portalfiscal.inf.br/nfe\""));
    for (auto _ : state) {
        // Each pass reads into an empty note, so the item count cannot be met by items left from
        // the pass before.
        TNFe nfe;
        TNFeR reader(nfe);
        reader.Leitor.Arquivo = xml;
        reader.ReadXml();
        if (nfe.det.Count() != items)
            qv::bench::fail("items lost");
        benchmark::DoNotOptimize(nfe.det.Count());
    }
    state.SetComplexityN(items);
    state.counters["bytes"] = double(xml.size());
}
BENCHMARK(BM_ReadNFe)
    ->Arg(qv::bench::sized(99, 3))
    ->Arg(qv::bench::sized(990, 9))
    ->MinTime(qv::bench::sized(0.5, 0.01))
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

static void BM_WriteNFeWithTxt(benchmark::State& state) {
    const int items = int(state.range(0));
    TNFe nfe;
    FillManyItems(nfe, items);
    // One writer serves all passes, so making it is not timed, unlike the reader above, which is
    // made anew in each pass.
    TNFeW writer(nfe);
    writer.Opcoes.GerarTXTSimultaneamente = true;
    for (auto _ : state) {
        writer.WriteXml();
        benchmark::DoNotOptimize(writer.Gerador.ArquivoFormatoTXT.size());
    }
    state.SetComplexityN(items);
    // Read after the loop, this is the size of the TXT left by the last pass.
    state.counters["txt_bytes"] = double(writer.Gerador.ArquivoFormatoTXT.size());
}
BENCHMARK(BM_WriteNFeWithTxt)
    ->Arg(qv::bench::sized(99, 3))
    ->Arg(qv::bench::sized(990, 9))
    ->MinTime(qv::bench::sized(0.5, 0.01))
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

int main(int argc, char** argv) {
    qv::bench::endIfListing(argc, argv);
    return qv::bench::runBenchmarks(argc, argv);
}
