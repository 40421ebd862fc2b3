// Many terminals at once: N threads, each with its own connection, run the
// seeded mix of the counter's, the cashier's and the books' commands, first
// straight to the private server and then through a relay that holds each
// packet 10 ms each way (20 ms a round trip). Prints the commands per
// second and the 50th and 99th percentile time per kind of command, then
// reconciles the books. QV_SOAK_TERMINALS and QV_SOAK_COMMANDS change the
// default 8 terminals of 2,000 commands.
#include "bench/BenchRun.h"
#include "bench/BenchSize.h"
#include "tests/soak/SoakMix.h"
#include "tests/support/DelayRelay.h"
#include "tests/support/TestDatabase.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>

using namespace qv;

namespace {

int setting(const char* name, int fallback) {
    const char* v = std::getenv(name);
    return v ? std::atoi(v) : fallback;
}

double percentile(std::vector<double> v, double p) {
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t i = std::min(v.size() - 1, static_cast<size_t>(p * double(v.size() - 1) + 0.5));
    return v[i];
}

// False when the books disagree afterwards.
bool soakOnce(const char* title, bool slowLink, int terminals, int commands) {
    test::TestDatabase database;
    {
        Connection c;
        c.setSettings(database.settings());
        soak::seedShop(c, terminals);
    }
    std::unique_ptr<test::DelayRelay> relay;
    ConnectionSettings settings = database.settings();
    if (slowLink) {
        relay = std::make_unique<test::DelayRelay>(settings.host, settings.port);
        settings = relay->through(settings);
    }
    const auto start = std::chrono::steady_clock::now();
    const std::vector<soak::Tally> tallies =
        soak::runTerminals(settings, terminals, commands, 20250305u);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    std::map<int, std::vector<double>> times;
    int done = 0, refused = 0, failed = 0;
    for (const soak::Tally& t : tallies) {
        for (const auto& [kind, ms] : t.millis)
            times[kind].insert(times[kind].end(), ms.begin(), ms.end());
        done += t.done;
        refused += t.refused;
        failed += static_cast<int>(t.errors.size());
    }
    std::printf("\n%s: %d terminals x %d commands in %.1f s: %.1f commands/s "
                "(%d done, %d with nothing to do, %d failed)\n",
                title, terminals, commands, seconds, terminals * commands / seconds, done, refused,
                failed);
    std::printf("  %-32s %7s %9s %9s\n", "command", "count", "p50 ms", "p99 ms");
    for (const auto& [kind, ms] : times)
        std::printf("  %-32s %7zu %9.1f %9.1f\n", soak::nameOf(static_cast<soak::Command>(kind)),
                    ms.size(), percentile(ms, 0.5), percentile(ms, 0.99));
    Connection c;
    c.setSettings(database.settings());
    const QStringList problems = soak::reconcile(c, tallies);
    std::printf("  reconciliation: %s\n",
                problems.isEmpty() ? "the books agree"
                                   : problems.join(QStringLiteral("; ")).toUtf8().constData());
    return problems.isEmpty();
}

} // namespace

int main(int argc, char** argv) {
    bench::endIfListing(argc, argv);
    QCoreApplication app(argc, argv);
    soak::YesToAll yes;
    dialogs::install(&yes);
    session().setUserName(QStringLiteral("ADMIN"));
    const int terminals = setting("QV_SOAK_TERMINALS", bench::sized(8, 2));
    const int commands = setting("QV_SOAK_COMMANDS", bench::sized(2000, 20));
    for (const auto& [title, slowLink] :
         {std::pair{"straight to the server", false}, std::pair{"through the 20 ms relay", true}})
        if (!soakOnce(title, slowLink, terminals, commands))
            bench::failOutside(std::string("soak ") + title,
                               "os livros não conferem (veja a conciliação acima)");
    dialogs::install(nullptr);
    return bench::runBenchmarks(argc, argv);
}
