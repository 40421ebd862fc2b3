// Signing and validating NF-e of 100 items (the schema parsed by the first
// note, the rest reuse it), and 20 SOAP sends over one TLS connection to
// the fake tax authority.
#include "bench/BenchRun.h"
#include "bench/BenchSize.h"
#include "nfe/services/security/TDFeSSL.h"
#include "tests/nfe/services/security/SecuritySamples.h"
#include "tests/support/nfe/AuthorityChecks.h"
#include "tests/support/nfe/FakeAuthority.h"

#include <benchmark/benchmark.h>

#include <chrono>

using namespace qv::nfe;

static void BM_SignAndValidateNFe100Items(benchmark::State& state) {
    auto ssl = samples::MakeSsl();
    const QString xml = samples::NFeXml(qv::bench::sized(98, 2));
    const QString schema =
        qv::test::AuthorityChecks::SchemasFolder() + QStringLiteral("/PL_009_V4/nfe_v4.00.xsd");
    // One call signs the unsigned text afresh and validates the result, so no pass reuses an
    // earlier signature. A schema error ends up in message, which is handed to fail.
    const auto signAndValidate = [&] {
        const QString signedXml =
            ssl->SignXml(xml, QStringLiteral("NFe"), QStringLiteral("infNFe"));
        QString message;
        if (!ssl->ValidateSchema(signedXml, schema, message))
            qv::bench::fail(message.toStdString());
        return signedXml.size();
    };
    // The first call is timed by hand, outside the state loop, so its one-time costs appear in
    // first_note_ms and do not raise the average of the later passes.
    const auto start = std::chrono::steady_clock::now();
    signAndValidate(); // the first note: certificate loaded, schema parsed
    state.counters["first_note_ms"] =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    for (auto _ : state)
        benchmark::DoNotOptimize(signAndValidate());
    // Counts the UTF-8 bytes of the note before signing.
    state.counters["bytes"] = double(xml.toUtf8().size());
}
BENCHMARK(BM_SignAndValidateNFe100Items)
    ->Iterations(qv::bench::runs(50))
    ->Unit(benchmark::kMillisecond);

static void BM_TwentySends(benchmark::State& state) {
    for (auto _ : state) {
        // The server start and the certificate load are kept out of the time. Both ends are made
        // anew in each pass, so each pass has to open its own connection.
        state.PauseTiming();
        qv::test::FakeAuthority authority;
        authority.Answer(QStringLiteral("/ws/NFeStatusServico4.asmx"),
                         qv::test::ScriptedAnswer{200, "<retConsStatServ/>"});
        auto ssl = samples::MakeSsl();
        ssl->EnsureCertificateLoaded();
        const QString url = authority.Url(QStringLiteral("/ws/NFeStatusServico4.asmx"));
        state.ResumeTiming();
        for (int i = 0; i < qv::bench::sized(20, 2); ++i) {
            // The text is made again for each send, so every send starts from the same request
            // whatever the call does with its argument.
            QString xml = QStringLiteral("<consStatServ/>");
            benchmark::DoNotOptimize(ssl->Send(xml, url, QStringLiteral("urn:status")));
        }
        state.PauseTiming();
        // Read before the server is stopped and overwritten in each pass, so the report shows the
        // handshakes of the last one.
        state.counters["handshakes"] = authority.Handshakes();
        authority.Stop();
        // The clock must be running when the pass ends, because the next one begins by pausing it.
        state.ResumeTiming();
    }
}
// The time reported is for the whole series of sends in a pass, not for one send.
BENCHMARK(BM_TwentySends)->Iterations(qv::bench::runs(5))->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    qv::bench::endIfListing(argc, argv);
    return qv::bench::runBenchmarks(argc, argv);
}
