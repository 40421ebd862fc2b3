#pragma once
#include <benchmark/benchmark.h>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace qv::bench {

namespace detail {

// The wrong results found since the last report: the benchmark that runs
// now is the one reported next.
struct Failures {
    std::mutex lock;
    std::string pending;  // the first one's text
    bool watched = false; // runBenchmarks runs the benchmarks
    // Found by the program outside the library's runs: what found it, and
    // what it found.
    std::vector<std::pair<std::string, std::string>> outside;
    bool ended = false; // runBenchmarks gave the program's status

    // A program that recorded a wrong result and never reached the runner
    // would end as a success.
    ~Failures() {
        if (ended || outside.empty())
            return;
        for (const auto& [what, why] : outside)
            std::fprintf(stderr, "Resultado errado em %s: %s\n", what.c_str(), why.c_str());
        std::fflush(stderr);
        std::_Exit(1);
    }
};
inline Failures& failures() {
    static Failures f;
    return f;
}

// Whether the command line asks only for the list of the benchmarks the
// filter names (--benchmark_list_tests, alone or with a value the library
// takes as true; the last one given counts, as for the library).
inline bool listsOnly(int argc, char** argv) {
    const std::string flag = "--benchmark_list_tests";
    bool lists = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.compare(0, flag.size(), flag) != 0)
            continue;
        if (arg.size() == flag.size()) {
            lists = true;
            continue;
        }
        if (arg[flag.size()] != '=')
            continue;
        std::string value = arg.substr(flag.size() + 1);
        for (char& c : value)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        lists = !(value == "0" || value == "f" || value == "n" || value == "false" ||
                  value == "no" || value == "off");
    }
    return lists;
}

// The command line's own display (console, JSON or CSV), with the runs of a
// benchmark that found a wrong result shown as errors, under the text of
// the first one it found. Every error it shows, and any the library
// reported itself, is kept for the program's exit status.
class CheckedDisplay : public benchmark::BenchmarkReporter {
public:
    CheckedDisplay() : display(benchmark::CreateDefaultDisplayReporter()) {}

    bool ReportContext(const Context& context) override { return display->ReportContext(context); }
    void ReportRuns(const std::vector<Run>& reports) override {
        if (reports.empty())
            return;
        {
            Failures& f = failures();
            std::lock_guard<std::mutex> hold(f.lock);
            if (!f.pending.empty()) {
                failed[{reports.front().family_index, reports.front().per_family_instance_index}] =
                    f.pending;
                failedFamilies.insert(reports.front().family_index);
                f.pending.clear();
            }
        }
        std::vector<Run> shown = reports;
        for (Run& run : shown) {
            const auto found = failed.find({run.family_index, run.per_family_instance_index});
            if (!run.error_occurred && found != failed.end()) {
                run.error_occurred = true;
                run.error_message = found->second;
            } else if (!run.error_occurred && (run.report_big_o || run.report_rms) &&
                       failedFamilies.count(run.family_index)) {
                // A growth fitted over a wrong result is no figure either.
                run.error_occurred = true;
                run.error_message = "sem valor: um dos tamanhos deu resultado errado";
            }
            if (run.error_occurred)
                errors.emplace(run.benchmark_name(), run.error_message);
        }
        display->ReportRuns(shown);
    }
    void Finalize() override { display->Finalize(); }

    std::map<std::string, std::string> errors; // benchmark, what it found

private:
    std::unique_ptr<benchmark::BenchmarkReporter> display;
    std::map<std::pair<int64_t, int64_t>, std::string> failed;
    std::set<int64_t> failedFamilies;
};

} // namespace detail

// A wrong result found by a benchmark's own check (the next number, a
// refusal, items lost on reading): shown as the benchmark's error, and the
// program ends with status 1. The benchmark goes on to its end, as the
// library's own SkipWithError would break the complexity fit of a family
// whose every size failed (the program crashed).
inline void fail(const std::string& why) {
    detail::Failures& f = detail::failures();
    std::lock_guard<std::mutex> hold(f.lock);
    if (!f.watched) {
        // A program whose main is not runBenchmarks would end as a success.
        std::fprintf(stderr, "Resultado errado (fora de qv::bench::runBenchmarks): %s\n",
                     why.c_str());
        std::abort();
    }
    if (f.pending.empty())
        f.pending = why.empty() ? std::string("resultado errado") : why;
}

// A wrong result found by the program's own check outside the library's
// runs (a figure measured before them, its own measures reconciled):
// named by `what`, and kept for the status runBenchmarks gives.
inline void failOutside(const std::string& what, const std::string& why) {
    detail::Failures& f = detail::failures();
    std::lock_guard<std::mutex> hold(f.lock);
    if (f.ended) {
        // After the runner's status nothing would report it.
        std::fprintf(stderr, "Resultado errado em %s (depois de qv::bench::runBenchmarks): %s\n",
                     what.c_str(), why.c_str());
        std::abort();
    }
    f.outside.emplace_back(what, why.empty() ? std::string("resultado errado") : why);
}

// The one end of every benchmark program: runs the benchmarks registered
// (none, for a program whose measures are all its own), with the command
// line's options, as the library's own main does, and gives the program's
// exit status: 1 when a benchmark or the program itself found a wrong
// result or the library reported an error, each named on the error output,
// so the bench command stops on it; and 1 when the library complained of
// the run itself. A run that only lists the benchmarks the filter names
// lists none when none matches, and that is its answer, not a complaint.
inline int runBenchmarks(int argc, char** argv) {
    const bool listing = detail::listsOnly(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    detail::CheckedDisplay display;
    // The library's own complaints, held to leave out the one that means
    // only that the program registers no benchmark.
    std::ostringstream complaints;
    display.SetErrorStream(&complaints);
    detail::failures().watched = true;
    const size_t ran = benchmark::RunSpecifiedBenchmarks(&display);
    detail::failures().watched = false;
    benchmark::Shutdown();
    const std::string filter = benchmark::GetBenchmarkFilter();
    // Any other complaint (a filter that matches none of the program's
    // benchmarks in a run, an output file it could not write) is a run that
    // did not measure what was asked: said, and the program does not end as
    // a success.
    const bool noneMatched =
        ran == 0 && complaints.str().rfind("Failed to match any benchmarks", 0) == 0;
    const bool complained =
        !complaints.str().empty() &&
        !(noneMatched && (listing || filter.empty() || filter == "." || filter == "all"));
    if (complained)
        std::fputs(complaints.str().c_str(), stderr);
    detail::Failures& f = detail::failures();
    std::lock_guard<std::mutex> hold(f.lock);
    f.ended = true;
    for (const auto& [what, why] : f.outside)
        std::fprintf(stderr, "Resultado errado em %s: %s\n", what.c_str(), why.c_str());
    for (const auto& [name, why] : display.errors)
        std::fprintf(stderr, "Resultado errado em %s: %s\n", name.c_str(), why.c_str());
    return display.errors.empty() && f.outside.empty() && !complained ? 0 : 1;
}

// The first step of every benchmark program's main, before its set-up (the
// database it seeds, the measures of its own): a run that only lists the
// benchmarks the filter names (--benchmark_list_tests) needs none of it,
// and the program ends here with the runner's status, listing no line when
// none of its benchmarks matches. The bench command asks every program so
// before it runs those that hold a benchmark its filter names.
inline void endIfListing(int argc, char** argv) {
    if (detail::listsOnly(argc, argv))
        std::exit(runBenchmarks(argc, argv));
}

} // namespace qv::bench
