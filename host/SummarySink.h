// The summary printed for the user, as a result sink: figures gathered step by step and
// written when the run ends.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

#include "FigureLines.h"
#include "Findings.h"
#include "ResultSink.h"

namespace type274run {

struct Destinations {
    std::string outputs;
    std::string listing;
    std::optional<std::string> report;
    std::optional<std::string> monthly;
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
    // The findings are fed the same steps; the summary gives a line to each.
    SummarySink(std::FILE* stream, Destinations destinations, std::chrono::steady_clock::time_point started,
                const PlausibilityFindings& findings);

    void begin(const RunSetting& setting) override;
    void step(const StepResult& result) override;
    // Writes the summary; throws RunError with fileError when it cannot be written.
    void finish(const RunEnd& end) override;

    // The summary's figures once every step is in, the same wherever the files went and
    // however long the run took. A line with an empty label is a note on the line before.
    FigureLines figures(const RunEnd& end) const;

private:
    std::FILE* stream_;
    Destinations destinations_;
    std::chrono::steady_clock::time_point started_;
    const PlausibilityFindings& findings_;
    RunSetting setting_;
    double capacityRate_ = 0.0;
    RunFigures figures_;
};

}  // namespace type274run
