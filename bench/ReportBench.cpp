// The run report against the outputs CSV, for a one-minute year (525,600 steps): writing the
// report, with its monthly table, findings and performance map, is to cost no more than
// writing the outputs CSV of the same steps. Both start from the computed steps and end with
// the file renamed into place. The built-in year's report size is shown as a counter.
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <optional>

#include "ComponentLibrary.h"
#include "Findings.h"
#include "LibraryProbe.h"
#include "MonthlyTable.h"
#include "Outputs.h"
#include "ReportSink.h"
#include "ScratchFiles.h"
#include "Series.h"
#include "Simulation.h"
#include "Summary.h"

namespace {

using namespace type274run;

constexpr std::size_t minutesPerYear = 525600;
constexpr double minutesPerHour = 60.0;
constexpr double twoPi = 6.283185307179586;

// A year of minutes with the seasons and days of the built-in year.
Series minuteYear() {
    Series series{"one-minute year", {}};
    series.steps.reserve(minutesPerYear);
    for (std::size_t minute = 1; minute <= minutesPerYear; ++minute) {
        const double time = static_cast<double>(minute) / minutesPerHour;
        const double load = 600.0 + 4200.0 * std::cos(twoPi * (time - 360.0) / 8760.0) +
                            1200.0 * std::cos(twoPi * (time - 4.0) / 24.0);
        const double entering = 13.0 - 8.0 * std::cos(twoPi * (time - 720.0) / 8760.0) +
                                0.4 * std::cos(twoPi * (time - 16.0) / 24.0);
        series.steps.push_back({time, load, entering});
    }
    return series;
}

struct ComputedRun {
    std::unique_ptr<bench::ScratchDirectory> scratch;
    std::unique_ptr<ComponentLibrary> library;
    Series series;
    SimulationRun run;
    UnitDeck deck;
};

ComputedRun computed(Series series) {
    ComputedRun computed;
    computed.scratch = std::make_unique<bench::ScratchDirectory>();
    computed.library = std::make_unique<ComponentLibrary>(TYPE274_LIBRARY_PATH);
    computed.series = std::move(series);
    const bench::StandardErrorToFile listing("listing.txt");
    computed.run = simulate(computed.library->exports(), computed.deck, computed.series);
    return computed;
}

// The report of the computed run, written as type274-run writes it; its size in bytes.
std::size_t writeReport(ComputedRun& computed, const std::filesystem::path& file) {
    PlausibilityFindings findings;
    MonthlyTable monthly;
    LibraryProbe probe(computed.library->exports(), computed.deck);
    const RunFigures figures = summarise(computed.series, computed.run, computed.deck);
    ReportSink report(file, ReportSources{&probe, &monthly, &findings,
                                          [&] {
                                              return summaryFigures(computed.library->file(), computed.series,
                                                                    computed.run, figures, findings.findings(), 0);
                                          },
                                          std::filesystem::path("listing.txt")});
    const std::array<ResultSink*, 3> sinks{&findings, &monthly, &report};
    const RunSetting setting{computed.library->file(), computed.run.protocolVersion, computed.series.description,
                             computed.deck, computed.series.steps.size(), computed.run.startTime,
                             computed.run.timeStep};
    for (ResultSink* sink : sinks) sink->begin(setting);
    const double firstEvaluated = computed.run.startTime + computed.run.timeStep * 0.5;
    for (std::size_t row = 0; row < computed.series.steps.size(); ++row) {
        const SeriesStep& step = computed.series.steps[row];
        const StepOutputs& out = computed.run.outputs[row];
        const StepResult result{row,
                                step.time,
                                stepLength(computed.series, row, computed.run.timeStep),
                                !(step.time < firstEvaluated),
                                {step.load, step.enteringTemperature},
                                {out.partLoadRatio, out.leavingTemperature, out.capacityToPower, out.power}};
        for (ResultSink* sink : sinks) sink->step(result);
    }
    const RunEnd end{computed.run.warnings, computed.run.errors, 0, std::filesystem::absolute("log")};
    for (ResultSink* sink : sinks) sink->finish(end);
    return report.page().size();
}

ComputedRun& minuteRun() {
    static ComputedRun run = computed(minuteYear());
    return run;
}

void outputsCsvOfMinuteYear(benchmark::State& state) {
    ComputedRun& computed = minuteRun();
    for (auto _ : state) {
        PendingOutputFile file("outputs.csv");
        file.commit(outputsCsv(computed.series, computed.run));
    }
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size("outputs.csv"));
}

void reportOfMinuteYear(benchmark::State& state) {
    ComputedRun& computed = minuteRun();
    std::size_t bytes = 0;
    for (auto _ : state) bytes = writeReport(computed, "report.html");
    state.counters["bytes"] = static_cast<double>(bytes);
}

void reportOfBuiltInYear(benchmark::State& state) {
    static ComputedRun computedYear = computed(builtInYear());
    std::size_t bytes = 0;
    for (auto _ : state) bytes = writeReport(computedYear, "year-report.html");
    state.counters["bytes"] = static_cast<double>(bytes);
}

BENCHMARK(outputsCsvOfMinuteYear)->Name("one-minute year/outputs CSV")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(reportOfMinuteYear)->Name("one-minute year/report")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(reportOfBuiltInYear)->Name("built-in year/report")->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
