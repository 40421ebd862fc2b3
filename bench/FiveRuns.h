#pragma once
#include "bench/BenchSize.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <vector>

namespace qv::bench {

// One run a repetition, five repetitions in real time (what the operator
// waits for, the server's share too), reported as their mean, median, min
// and max; one repetition at the tiny size. CPU is the whole process's,
// threads reading ahead included.
inline void fiveRuns(benchmark::internal::Benchmark* b) {
    b->Iterations(1)
        ->Repetitions(runs(5))
        ->ReportAggregatesOnly(true)
        ->UseRealTime()
        ->MeasureProcessCPUTime()
        ->ComputeStatistics(
            "min",
            [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); })
        ->ComputeStatistics("max", [](const std::vector<double>& v) {
            return *std::max_element(v.begin(), v.end());
        });
}

} // namespace qv::bench
