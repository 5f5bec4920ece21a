#include "Simulation.h"

#include <vector>

#include "RunFiles.h"
#include "UnitSession.h"

namespace type274run {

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

    // The component gives zero outputs before the start time plus half a time step.
    const double firstEvaluatedTime = setting.startTime + setting.timeStep * 0.5;
    StepResult result;
    for (const SeriesStep* step; (step = series.next()) != nullptr; ++result.index) {
        // The time a step stands for: the time since the step before; for the first step the
        // time to the next, and for a lone step the library's time step.
        if (result.index > 0) {
            result.length = step->time - result.time;
        } else {
            const SeriesStep* second = series.following();
            result.length = second != nullptr ? second->time - step->time : setting.timeStep;
        }
        result.time = step->time;
        result.evaluated = !(step->time < firstEvaluatedTime);
        result.inputs = step->inputs;
        result.outputs = session.step(step->time, step->inputs);
        statistics.add(result);
        for (ResultSink* product : followers) product->step(result);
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
