#include "Simulation.h"

#include "RunFiles.h"
#include "UnitSession.h"

namespace type274run {

namespace {

// The time a step stands for: the time since the step before; for the first step the time to
// the next, and for a lone step the library's time step.
double stepLength(const StepTable& steps, std::uint64_t index, double libraryTimeStep) {
    if (index > 0) return steps[index].time - steps[index - 1].time;
    if (steps.size() > 1) return steps[1].time - steps[0].time;
    return libraryTimeStep;
}

}  // namespace

RunRecord simulate(const ComponentLibrary& library, const UnitDeck& deck, const Series& series,
                   std::span<ResultSink* const> products) {
    UnitSession session(library.exports(), deck);
    RunSetting setting{library.file(), session.queryVersion(), series.description, deck};
    session.initialise();
    setting.startTime = session.startTime();
    setting.timeStep = session.timeStep();
    RunStatistics statistics(setting);
    for (ResultSink* product : products) product->begin(setting);

    // The component gives zero outputs before the start time plus half a time step.
    const double firstEvaluatedTime = setting.startTime + setting.timeStep * 0.5;
    StepResult result;
    for (std::uint64_t index = 0; index < series.steps.size(); ++index) {
        const SeriesStep& step = series.steps[index];
        result.index = index;
        result.time = step.time;
        result.length = stepLength(series.steps, index, setting.timeStep);
        result.evaluated = !(step.time < firstEvaluatedTime);
        result.inputs = step.inputs;
        result.outputs = session.step(step.time, step.inputs);
        statistics.add(result);
        for (ResultSink* product : products) product->step(result);
    }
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
