// What a run is told before its first step (the setting) and at each step (the result), as
// the driver hands them to the statistics and to every product.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>

#include "Type274Descriptor.h"

namespace type274run {

namespace heatpump = zodira::heatpump;

// What the deck says about the unit, with the parameters the run passes.
struct UnitDeck {
    std::int32_t unit = 1;
    std::int32_t inputs = static_cast<std::int32_t>(heatpump::inputs.size());
    std::int32_t parameters = static_cast<std::int32_t>(heatpump::parameters.size());
    std::int32_t derivatives = heatpump::derivativeCount;
    std::array<double, heatpump::parameter::count> parameterValues{
        heatpump::parameters[heatpump::parameter::flowRate].start,
        heatpump::parameters[heatpump::parameter::specificHeat].start};
};

// The units a series' header gives its columns, time first and then the inputs; empty where
// it gives none.
using ColumnUnits = std::array<std::string, 1 + heatpump::input::count>;

struct RunSetting {
    std::filesystem::path libraryFile;
    std::int32_t protocolVersion = 0;
    std::string seriesDescription;  // the built-in year, or where the series was read from
    ColumnUnits columnUnits;
    UnitDeck deck;
    // The library's start time and time step: steps before start + step / 2 give zero outputs.
    double startTime = 0.0;
    double timeStep = 0.0;
};

// The range of a series' values; NaN while there is none.
struct ValueRange {
    double lowest;
    double highest;
};

struct StepResult {
    std::uint64_t index = 0;  // from 0
    double time = 0.0;
    double length = 0.0;  // the time the step stands for
    bool evaluated = false;  // false on the steps before start + step / 2
    std::array<double, heatpump::input::count> inputs{};
    std::array<double, heatpump::output::count> outputs{};
};

}  // namespace type274run
