// The benchmark programs' main: Google Benchmark's own, with every console row saying what it
// timed warm. A case that times a fresh process or a first call says so in its label; a row
// without one timed calls in this process, which Google Benchmark repeats after runs of its own
// (warm) unless the case fixed a few iterations, when the case's first call is in the mean.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

class WarmthReporter : public benchmark::ConsoleReporter {
public:
    explicit WarmthReporter(OutputOptions o) : ConsoleReporter(o) {}
    void ReportRuns(const std::vector<Run>& reports) override {
        std::vector<Run> runs = reports;
        for (Run& r : runs) {
            if (!r.report_label.empty() || r.run_type != Run::RT_Iteration) continue;
            r.report_label = r.iterations >= 10 ? "warm: calls repeated in this process"
                                                : "in this process, the case's first call counted";
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

// The value of a flag given as --NAME=VALUE, or "true" for a bare --NAME; null when not given.
const char* flag_value(int argc, char** argv, const char* name) {
    const size_t n = std::strlen(name);
    const char* value = nullptr;
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], name, n) == 0 && (argv[i][n] == '=' || argv[i][n] == '\0'))
            value = argv[i][n] == '=' ? argv[i] + n + 1 : "true";
    return value;
}

bool flag_true(const char* v) {
    return std::strcmp(v, "true") == 0 || std::strcmp(v, "yes") == 0 || std::strcmp(v, "1") == 0;
}

}  // namespace

int main(int argc, char** argv) {
    // Another format asked for (json, csv) is Google Benchmark's own, unchanged; the console's
    // colours and table follow its flags as its own reporter's do.
    const char* format = flag_value(argc, argv, "--benchmark_format");
    const char* color = flag_value(argc, argv, "--benchmark_color");
    const char* tabular = flag_value(argc, argv, "--benchmark_counters_tabular");
    int options = benchmark::ConsoleReporter::OO_None;
    if (color ? flag_true(color) : ::isatty(STDOUT_FILENO) != 0) options |= benchmark::ConsoleReporter::OO_Color;
    if (tabular && flag_true(tabular)) options |= benchmark::ConsoleReporter::OO_Tabular;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    if (!format || std::strcmp(format, "console") == 0) {
        WarmthReporter reporter(static_cast<benchmark::ConsoleReporter::OutputOptions>(options));
        benchmark::RunSpecifiedBenchmarks(&reporter);
    } else {
        benchmark::RunSpecifiedBenchmarks();
    }
    benchmark::Shutdown();
    return 0;
}
