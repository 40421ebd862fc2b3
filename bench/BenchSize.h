#pragma once
#include <cstdlib>
#include <cstring>

namespace qv::bench {

// The size a benchmark runs at: full unless QV_BENCH_SIZE is "tiny". The
// ctest entries labelled "bench" run every benchmark tiny, the same paths on
// a few rows and one run each, in seconds, so a benchmark that breaks fails
// the suite; scripts/bench.sh runs them full. Read when the benchmarks are
// registered, before main, hence a variable rather than an argument.
inline bool tiny() {
    static const bool value = [] {
        const char* size = std::getenv("QV_BENCH_SIZE");
        return size && std::strcmp(size, "tiny") == 0;
    }();
    return value;
}

// `full` at the full size, `small` at the tiny one.
template <typename T> T sized(T full, T small) {
    return tiny() ? small : full;
}

// A count of runs: `full` at the full size, one at the tiny one.
inline int runs(int full) {
    return tiny() ? 1 : full;
}

} // namespace qv::bench
