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

ExitStatus simulate(const ComponentLibrary& library, const UnitDeck& deck, const Series& series,
                    std::span<ResultSink* const> sinks) {
    UnitSession session(library.exports(), deck);
    RunSetting setting{library.file(), &library.exports(), session.queryVersion(), series.description, deck,
                       series.steps.size()};
    session.initialise();
    setting.startTime = session.startTime();
    setting.timeStep = session.timeStep();
    for (ResultSink* sink : sinks) sink->begin(setting);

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
        for (ResultSink* sink : sinks) sink->step(result);
    }

    const SessionEnd end = session.finish();
    const std::filesystem::path log = std::filesystem::absolute(whereTheLogWent());
    const RunEnd runEnd{end.warnings, end.errors, noticesInLog(log), log};
    for (ResultSink* sink : sinks) sink->finish(runEnd);
    return end.errors > 0 ? errorsReported : completed;
}

}  // namespace type274run
