#include "Simulation.h"

#include <array>
#include <span>
#include <vector>

#include "RunFiles.h"
#include "UnitSession.h"

namespace type274run {

namespace {

// Enough steps that a product's call and checks per block are small beside its steps, few
// enough that the block stays in the nearest cache.
constexpr std::size_t stepsPerBlock = 128;

// Every step of the series through the session, the steps handed to the statistics and the
// products a block at a time, each computed in place in the block.
void runSteps(Series& series, UnitSession& session, const RunSetting& setting, RunStatistics& statistics,
              std::span<ResultSink* const> followers) {
    // The component gives zero outputs before the start time plus half a time step.
    const double firstEvaluatedTime = setting.startTime + setting.timeStep * 0.5;
    std::array<StepResult, stepsPerBlock> block;
    const auto handOver = [&](std::size_t count) {
        const std::span<const StepResult> computed(block.data(), count);
        statistics.add(computed);
        for (ResultSink* product : followers) product->steps(computed);
    };
    std::size_t filled = 0;
    const SeriesStep* step = series.next();
    if (step == nullptr) return;
    // The time a step stands for: the time since the step before; for the first step the time
    // to the next, and for a lone step the library's time step.
    const SeriesStep* second = series.following();
    double length = second != nullptr ? second->time - step->time : setting.timeStep;
    for (std::uint64_t index = 0;; ++index) {
        StepResult& result = block[filled];
        result.index = index;
        result.length = length;
        result.time = step->time;
        result.evaluated = !(step->time < firstEvaluatedTime);
        result.inputs = step->inputs;
        session.step(step->time, result.inputs, result.outputs);
        if (++filled == block.size()) {
            handOver(filled);
            filled = 0;
        }
        if ((step = series.next()) == nullptr) break;
        length = step->time - result.time;
    }
    handOver(filled);
}

}  // namespace

RunRecord simulate(const ComponentLibrary& library, const UnitDeck& deck, Series& series,
                   std::span<ResultSink* const> products) {
    UnitSession session(library.exports(), deck);
    RunSetting setting{library.file(), session.queryVersion(), series.description(), series.units(), deck};
    session.initialise();
    setting.startTime = session.startTime();
    setting.timeStep = session.timeStep();
    RunStatistics statistics(setting);
    for (ResultSink* product : products) product->begin(setting);
    std::vector<ResultSink*> followers;
    for (ResultSink* product : products) {
        if (product->followsSteps()) followers.push_back(product);
    }

    runSteps(series, session, setting, statistics, followers);
    statistics.close();

    // Ordinary calls of the same unit, still inside the simulation the log is about to close.
    std::optional<PerformanceMap> map;
    for (const ResultSink* product : products) {
        if (product->needsPerformanceMap()) {
            map = performanceMap(session, statistics.enteringTemperatures());
            break;
        }
    }
    const SessionEnd end = session.finish();
    const std::filesystem::path log = whereTheLogWent();
    RunRecord record{setting, std::move(statistics), std::move(map),
                           LibraryEnd{end.warnings, end.errors, noticesInLog(log), log}};
    for (ResultSink* product : products) product->finish(record);
    return record;
}

}  // namespace type274run
