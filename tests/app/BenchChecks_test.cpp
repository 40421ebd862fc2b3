// A benchmark program whose own check finds a wrong result ends with status
// 1, naming the benchmark and what it found, so the bench command stops on
// it: also in a family that reports how its time grows with the size, whose
// every size failing once crashed the library's fit, and when the library's
// own error call records it. A run whose checks all pass ends with 0.
#include "bench/BenchRun.h"

#include <algorithm>
#include <cstdlib>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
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
}

} // namespace
