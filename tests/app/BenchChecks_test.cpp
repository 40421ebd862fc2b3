// A benchmark program whose own check finds a wrong result ends with status
// 1, naming the benchmark and what it found, so the bench command stops on
// it: also in a family that reports how its time grows with the size, whose
// every size failing once crashed the library's fit, and when the library's
// own error call records it. A run whose checks all pass ends with 0. A
// wrong result the program finds outside the library's runs (a figure
// measured before them, a soak's books) ends it the same way, also in a
// program that registers no benchmark; and every benchmark program ends
// through that one runner.
#include "BuildSettings.h"
#include "bench/BenchRun.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <algorithm>
#include <cstdlib>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

enum class Check { Fail, LibraryError };

// A family of two sizes, 3 and 9, whose check finds a wrong result at the
// sizes in `wrong`, run as a benchmark program's main runs it.
int runFamily(const std::vector<int>& wrong, bool complexity, Check check) {
    benchmark::ClearRegisteredBenchmarks();
    benchmark::internal::Benchmark* family =
        benchmark::RegisterBenchmark("BM_Leitura", [wrong, check](benchmark::State& state) {
            for (auto _ : state) {
                if (std::count(wrong.begin(), wrong.end(), state.range(0)) == 0)
                    continue;
                if (check == Check::Fail)
                    qv::bench::fail("itens perdidos");
                else
                    state.SkipWithError("itens perdidos");
            }
            state.SetComplexityN(state.range(0));
        });
    family->Arg(3)->Arg(9)->Iterations(2);
    if (complexity)
        family->Complexity(benchmark::oN);
    char program[] = "BenchChecks";
    char* argv[] = {program, nullptr};
    return qv::bench::runBenchmarks(1, argv);
}

// A command-line option of the library, "--<name><value>", built by
// appending: GCC 12 warns falsely (-Warray-bounds) on a string literal's
// std::string plus a text moved into a local.
std::string option(const char* name, const char* value) {
    std::string text = "--";
    text += name;
    text += value;
    return text;
}

// One benchmark, run with a filter, as a benchmark program's main runs it.
int runFiltered(const char* pattern) {
    benchmark::ClearRegisteredBenchmarks();
    benchmark::RegisterBenchmark("BM_Leitura", [](benchmark::State& state) {
        for (auto _ : state) {
        }
    })->Iterations(1);
    char program[] = "BenchChecks";
    std::string filter = option("benchmark_filter=", pattern);
    char* argv[] = {program, filter.data(), nullptr};
    return qv::bench::runBenchmarks(2, argv);
}

TEST(BenchChecks, AWrongResultEndsTheProgramNamingTheBenchmark) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    using ::testing::HasSubstr;
    using ::testing::Not;
    const auto said = [](int size) {
        return HasSubstr("Resultado errado em BM_Leitura/" + std::to_string(size) +
                         "/iterations:2: itens perdidos");
    };
    const struct {
        const char* what;
        std::vector<int> wrong;
        bool complexity;
        Check check;
    } failing[] = {
        {"every size of a family that fits its growth", {3, 9}, true, Check::Fail},
        {"one size of a family that fits its growth", {9}, true, Check::Fail},
        {"one size", {9}, false, Check::Fail},
        {"recorded through the library", {9}, false, Check::LibraryError},
    };
    for (const auto& c : failing) {
        SCOPED_TRACE(c.what);
        EXPECT_EXIT(std::exit(runFamily(c.wrong, c.complexity, c.check)),
                    ::testing::ExitedWithCode(1), said(9));
    }
    EXPECT_EXIT(std::exit(runFamily({3, 9}, true, Check::Fail)), ::testing::ExitedWithCode(1),
                said(3));
    EXPECT_EXIT(std::exit(runFamily({9}, false, Check::Fail)), ::testing::ExitedWithCode(1),
                Not(said(3)));
    // Nothing wrong: the program ends as it did.
    EXPECT_EXIT(std::exit(runFamily({}, true, Check::Fail)), ::testing::ExitedWithCode(0),
                Not(HasSubstr("Resultado errado")));
    // A filter that matches none of its benchmarks measured nothing that
    // was asked: the library's complaint is shown and the program fails.
    EXPECT_EXIT(std::exit(runFiltered("BM_Escrita")), ::testing::ExitedWithCode(1),
                HasSubstr("Failed to match any benchmarks"));
}

// A benchmark program's main asked only for the list of the benchmarks
// `pattern` names, its output shown on the error output: it ends before its
// set-up, which here says "preparado" and ends with 7.
[[noreturn]] void listFiltered(const char* pattern, const char* list) {
    dup2(STDERR_FILENO, STDOUT_FILENO);
    benchmark::ClearRegisteredBenchmarks();
    benchmark::RegisterBenchmark("BM_Leitura", [](benchmark::State& state) {
        for (auto _ : state) {
        }
    });
    char program[] = "BenchChecks";
    std::string listing = option("benchmark_list_tests", list);
    std::string filter = option("benchmark_filter=", pattern);
    char* argv[] = {program, listing.data(), filter.data(), nullptr};
    qv::bench::endIfListing(3, argv);
    std::fputs("preparado\n", stderr);
    std::exit(7);
}

// The bench command asks each program which of its benchmarks a filter
// names before it runs any: the program answers before its set-up, with
// the names, or with none and a success when none matches, which is an
// answer and no complaint. A run that lists nothing goes on to its set-up.
TEST(BenchChecks, AListingOfTheBenchmarksAFilterNamesEndsBeforeTheSetUp) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    using ::testing::AllOf;
    using ::testing::HasSubstr;
    using ::testing::Not;
    const auto listedOnly = [](const char* listed) {
        return AllOf(HasSubstr(listed), Not(HasSubstr("preparado")),
                     Not(HasSubstr("Failed to match")));
    };
    for (const char* list : {"", "=true", "=1"}) {
        SCOPED_TRACE(list);
        EXPECT_EXIT(listFiltered("Leit", list), ::testing::ExitedWithCode(0),
                    listedOnly("BM_Leitura\n"));
        EXPECT_EXIT(listFiltered("BM_Escrita", list), ::testing::ExitedWithCode(0),
                    AllOf(listedOnly(""), Not(HasSubstr("BM_Leitura"))));
    }
    // Asked not to list, the program goes on.
    for (const char* list : {"=false", "=0"}) {
        SCOPED_TRACE(list);
        EXPECT_EXIT(listFiltered("Leit", list), ::testing::ExitedWithCode(7),
                    HasSubstr("preparado"));
    }
}

// A program whose measures are its own (no benchmark registered), whose
// check finds a wrong result when `wrong`, ended as such a main ends.
int runOwnMeasures(bool wrong) {
    benchmark::ClearRegisteredBenchmarks();
    if (wrong)
        qv::bench::failOutside("soak straight to the server", "os livros não conferem");
    char program[] = "BenchChecks";
    char* argv[] = {program, nullptr};
    return qv::bench::runBenchmarks(1, argv);
}

TEST(BenchChecks, AWrongResultOutsideTheRunsEndsTheProgramNamingIt) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    using ::testing::AllOf;
    using ::testing::AnyOf;
    using ::testing::HasSubstr;
    using ::testing::Not;
    const auto said =
        HasSubstr("Resultado errado em soak straight to the server: os livros não conferem");
    // With no benchmark registered the library's word that none matched is
    // no news.
    EXPECT_EXIT(std::exit(runOwnMeasures(true)), ::testing::ExitedWithCode(1),
                AllOf(said, Not(HasSubstr("Failed to match"))));
    EXPECT_EXIT(std::exit(runOwnMeasures(false)), ::testing::ExitedWithCode(0),
                Not(AnyOf(HasSubstr("Resultado errado"), HasSubstr("Failed to match"))));
    // Beside a benchmark's own wrong result, both named.
    EXPECT_EXIT(
        {
            qv::bench::failOutside("upgrade (register keyed by series)", "números errados");
            std::exit(runFamily({9}, false, Check::Fail));
        },
        ::testing::ExitedWithCode(1),
        AllOf(HasSubstr("Resultado errado em upgrade (register keyed by series): números errados"),
              HasSubstr("Resultado errado em BM_Leitura/9/iterations:2: itens perdidos")));
    // A program that found one and never reached the runner does not end
    // as a success.
    EXPECT_EXIT(
        {
            qv::bench::failOutside("upgrade", "números errados");
            std::exit(0);
        },
        ::testing::ExitedWithCode(1), HasSubstr("Resultado errado em upgrade: números errados"));
}

// Every benchmark program's main ends with the runner's status: none with
// the library's own main, its own run of the benchmarks or a status of its
// own, which would end a wrong result as a success. And it starts with the
// runner's answer to a listing, before any set-up of its own.
TEST(BenchChecks, EveryBenchmarkProgramStartsAndEndsThroughTheRunner) {
    const QDir bench(QString::fromLatin1(qv::build::kSourceDir) + QStringLiteral("/bench"));
    const QStringList programs = bench.entryList({QStringLiteral("*_bench.cpp")}, QDir::Files);
    ASSERT_FALSE(programs.isEmpty());
    for (const QString& name : programs) {
        SCOPED_TRACE(name.toStdString());
        QFile f(bench.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(f.readAll());
        EXPECT_FALSE(text.contains(QStringLiteral("RunSpecifiedBenchmarks")));
        EXPECT_FALSE(text.contains(QRegularExpression(QStringLiteral("(^|[^_])BENCHMARK_MAIN"))));
        const qsizetype main = text.indexOf(QStringLiteral("int main("));
        ASSERT_GE(main, 0);
        const QString ending = text.mid(main);
        EXPECT_TRUE(ending.contains(QRegularExpression(QStringLiteral(
            "^int main\\(int argc, char\\*\\* argv\\) \\{\\s*(qv::)?bench::endIfListing\\(argc, "
            "argv\\);"))));
        EXPECT_TRUE(ending.contains(QStringLiteral("bench::runBenchmarks(argc, argv)")));
        EXPECT_FALSE(ending.contains(QRegularExpression(QStringLiteral("return [0-9]"))));
    }
}

} // namespace
