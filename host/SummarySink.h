// The summary printed for the user, as a result sink: figures gathered step by step and
// written when the run ends.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>

#include "ResultSink.h"

namespace type274run {

struct Destinations {
    std::string outputs;
    std::string listing;
};

struct RunFigures {
    std::uint64_t steps = 0;
    std::uint64_t stepsBeforeStart = 0;  // zero outputs by the component's rule; left out below
    std::uint64_t heatingSteps = 0;      // load >= 0
    std::uint64_t coolingSteps = 0;      // load < 0
    double firstTime = 0.0;
    double lastTime = 0.0;
    double lowestPartLoadRatio = 0.0;  // NaN when no step was evaluated
    double highestPartLoadRatio = 0.0;
    double heatingCapacityToPowerSum = 0.0;
    double coolingCapacityToPowerSum = 0.0;
    // Heat-capacity rate x |entering - leaving| x step: drawn when the fluid leaves colder.
    double energyDrawnFromLoop = 0.0;
    double energyRejectedToLoop = 0.0;
};

class SummarySink : public ResultSink {
public:
    SummarySink(std::FILE* stream, Destinations destinations, std::chrono::steady_clock::time_point started);

    void begin(const RunSetting& setting) override;
    void step(const StepResult& result) override;
    // Writes the summary; throws RunError with fileError when it cannot be written.
    void finish(const RunEnd& end) override;

private:
    std::FILE* stream_;
    Destinations destinations_;
    std::chrono::steady_clock::time_point started_;
    RunSetting setting_;
    double capacityRate_ = 0.0;
    RunFigures figures_;
};

}  // namespace type274run
