// The figures of a run and the summary printed for the user.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

#include "FigureLines.h"
#include "Findings.h"
#include "Simulation.h"

namespace type274run {

struct RunFigures {
    std::size_t steps = 0;
    std::size_t stepsBeforeStart = 0;  // zero outputs by the component's rule; left out below
    std::size_t heatingSteps = 0;      // load >= 0
    std::size_t coolingSteps = 0;      // load < 0
    double lowestPartLoadRatio = 0.0;  // NaN when no step was evaluated
    double highestPartLoadRatio = 0.0;
    double meanHeatingCapacityToPower = 0.0;  // NaN without a heating step
    double meanCoolingCapacityToPower = 0.0;
    // Heat-capacity rate x |entering - leaving| x step: drawn when the fluid leaves colder.
    double energyDrawnFromLoop = 0.0;
    double energyRejectedToLoop = 0.0;
};

RunFigures summarise(const Series& series, const SimulationRun& run, const UnitDeck& deck);

// The step a row stands for: the time since the row before; for the first row the time to
// the next, and for a lone row the library's time step.
double stepLength(const Series& series, std::size_t row, double libraryTimeStep);

// The notices that the closing summary of the log counts, or nothing when it has none.
std::optional<long> noticesInLog(const std::filesystem::path& log);

// The summary's figures, the same wherever the files went and however long the run took. A
// line with an empty label is a note on the line before it.
FigureLines summaryFigures(const std::filesystem::path& library, const Series& series, const SimulationRun& run,
                           const RunFigures& figures, const std::array<Finding, 3>& findings,
                           std::optional<long> notices);

struct Destinations {
    std::string outputs;
    std::string listing;
    std::string log;
    std::optional<std::string> report;
    std::optional<std::string> monthly;
};

std::string summaryText(const FigureLines& figures, const Destinations& destinations, double secondsTaken);

}  // namespace type274run
