// One unit of type 274 driven through the host protocol, step by step.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "ComponentLibrary.h"
#include "ResultSink.h"
#include "Series.h"

namespace type274run {

struct StepOutputs {
    double partLoadRatio = 0.0;
    double leavingTemperature = 0.0;
    double capacityToPower = 0.0;
    double power = 0.0;
};

struct SimulationRun {
    std::int32_t protocolVersion = 0;
    std::vector<StepOutputs> outputs;  // one for each step of the series
    // The library's start time and time step: steps before start + step / 2 give zero outputs.
    double startTime = 0.0;
    double timeStep = 0.0;
    std::int32_t warnings = 0;
    std::int32_t errors = 0;
};

inline constexpr std::int32_t heatPumpType = 274;

// Writes the headers (-1000), asks the protocol version, initialises the unit, calls it for
// every step and writes the closing summary of the log: -500, or -400 when errors were counted.
SimulationRun simulate(const ComponentExports& library, const UnitDeck& deck, const Series& series);

}  // namespace type274run
