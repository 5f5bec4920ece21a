// The figures of a run and the summary printed for the user.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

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

// The notices that the closing summary of the log counts, or nothing when it has none.
std::optional<long> noticesInLog(const std::filesystem::path& log);

struct Destinations {
    std::string outputs;
    std::string listing;
    std::string log;
};

std::string summaryText(const std::filesystem::path& library, const Series& series, const SimulationRun& run,
                        const RunFigures& figures, std::optional<long> notices, const Destinations& destinations,
                        double secondsTaken);

}  // namespace type274run
