// The run report against the outputs CSV, for a one-minute year (525,600 steps): writing the
// report, with its performance map (whose calls of the library the driver makes only for a
// report) and its monthly table, is to cost little more than writing the outputs CSV of the
// same steps. Both are fed the same computed steps and end with their file renamed into place;
// the run's statistics, which the driver gathers for every product, are not counted.
// The built-in year's report size is shown too.
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <span>
#include <vector>

#include "ComponentLibrary.h"
#include "OutputsCsvSink.h"
#include "PerformanceMap.h"
#include "ReportSink.h"
#include "ScratchFiles.h"
#include "Series.h"
#include "UnitSession.h"

namespace {

using namespace type274run;

constexpr std::uint64_t minutesPerYear = 525600;
constexpr double minutesPerHour = 60.0;
constexpr double hoursPerDay = 24.0;
constexpr double twoPi = 6.283185307179586;

// A year of minutes with the seasons and days of the built-in year.
class MinuteYear : public StepSource {
public:
    bool read(SeriesStep& step) override {
        if (minute_ == minutesPerYear) return false;
        ++minute_;
        const double time = static_cast<double>(minute_) / minutesPerHour;
        step.time = time;
        step.inputs[heatpump::input::load] = 600.0 + 4200.0 * std::cos(twoPi * (time - 360.0) / hoursPerYear) +
                                             1200.0 * std::cos(twoPi * (time - 4.0) / hoursPerDay);
        step.inputs[heatpump::input::enteringTemperature] =
            13.0 - 8.0 * std::cos(twoPi * (time - 720.0) / hoursPerYear) +
            0.4 * std::cos(twoPi * (time - 16.0) / hoursPerDay);
        return true;
    }

private:
    std::uint64_t minute_ = 0;
};

Series minuteYear() { return Series("one-minute year", std::make_unique<MinuteYear>()); }

// The steps of a series as the run computes them, kept so that each sink is fed the same, and
// the unit's session kept open for the performance map of each report.
struct ComputedRun {
    std::unique_ptr<bench::ScratchDirectory> scratch = std::make_unique<bench::ScratchDirectory>();
    std::unique_ptr<ComponentLibrary> library = std::make_unique<ComponentLibrary>(TYPE274_LIBRARY_PATH);
    UnitDeck deck;
    std::unique_ptr<UnitSession> session;
    RunSetting setting;
    std::vector<StepResult> steps;
    std::unique_ptr<RunRecord> record;  // without a performance map
};

std::unique_ptr<ComputedRun> computed(Series series) {
    auto run = std::make_unique<ComputedRun>();
    const bench::StandardErrorToFile listing("listing.txt");
    run->session = std::make_unique<UnitSession>(run->library->exports(), run->deck);
    UnitSession& session = *run->session;
    run->setting.libraryFile = run->library->file();
    run->setting.protocolVersion = session.queryVersion();
    run->setting.seriesDescription = series.description();
    run->setting.deck = run->deck;
    session.initialise();
    run->setting.startTime = session.startTime();
    run->setting.timeStep = session.timeStep();
    const double firstEvaluated = run->setting.startTime + run->setting.timeStep * 0.5;
    RunStatistics statistics(run->setting);
    for (const SeriesStep* step; (step = series.next()) != nullptr;) {
        const std::uint64_t index = run->steps.size();
        const double length = index > 0 ? step->time - run->steps.back().time : series.following()->time - step->time;
        run->steps.push_back({index, step->time, length, !(step->time < firstEvaluated), step->inputs,
                              session.step(step->time, step->inputs)});
        statistics.add(run->steps.back());
    }
    statistics.close();
    // The session stays open for the maps, so the library's end is taken from the store's
    // counters as they stand now; a run of this unit reports no message.
    const ComponentExports& exports = run->library->exports();
    run->record = std::make_unique<RunRecord>(
        RunRecord{run->setting, std::move(statistics), std::nullopt,
                  {exports.numberOfWarnings(), exports.numberOfErrors(), 0, std::filesystem::absolute("log")}});
    return run;
}

void feed(const ComputedRun& run, std::span<ResultSink* const> sinks, const RunRecord& record) {
    for (ResultSink* sink : sinks) sink->begin(run.setting);
    for (const StepResult& step : run.steps) {
        for (ResultSink* sink : sinks) sink->step(step);
    }
    for (ResultSink* sink : sinks) sink->finish(record);
}

// Writes the report of the run as type274-run does, its performance map made for it; returns
// its size in bytes.
std::uint64_t writeReport(const ComputedRun& run, const std::filesystem::path& file) {
    PendingOutputs products;
    ReportSink report(products.open(file, "report"), std::filesystem::path("listing.txt"));
    const std::array<ResultSink*, 1> sinks{&report};
    RunRecord record = *run.record;
    record.performanceMap = performanceMap(*run.session, record.statistics.enteringTemperatures());
    feed(run, sinks, record);
    products.commit();
    return report.bytesWritten();
}

const ComputedRun& minuteRun() {
    static const std::unique_ptr<ComputedRun> run = computed(minuteYear());
    return *run;
}

void outputsCsvOfMinuteYear(benchmark::State& state) {
    const ComputedRun& run = minuteRun();
    for (auto _ : state) {
        PendingOutputs products;
        OutputsCsvSink outputs(&products.open("outputs.csv", "output file"));
        const std::array<ResultSink*, 1> sinks{&outputs};
        feed(run, sinks, *run.record);
        products.commit();
    }
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size("outputs.csv"));
}

void reportOfMinuteYear(benchmark::State& state) {
    const ComputedRun& run = minuteRun();
    std::uint64_t bytes = 0;
    for (auto _ : state) bytes = writeReport(run, "report.html");
    state.counters["bytes"] = static_cast<double>(bytes);
}

void reportOfBuiltInYear(benchmark::State& state) {
    static const std::unique_ptr<ComputedRun> run = computed(builtInYear());
    std::uint64_t bytes = 0;
    for (auto _ : state) bytes = writeReport(*run, "year-report.html");
    state.counters["bytes"] = static_cast<double>(bytes);
}

BENCHMARK(outputsCsvOfMinuteYear)->Name("one-minute year/outputs CSV")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(reportOfMinuteYear)->Name("one-minute year/report")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(reportOfBuiltInYear)->Name("built-in year/report")->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
