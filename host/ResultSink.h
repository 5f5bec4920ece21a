// The seam between a run and what it produces: every result sink is told the run's setting
// once, each step as it is computed, and the run's end. The outputs CSV, the summary and any
// later product (a report, a monthly table) are sinks.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "ComponentLibrary.h"
#include "Type274Descriptor.h"

namespace type274run {

// What the deck says about the unit, with the parameters the run passes.
struct UnitDeck {
    std::int32_t unit = 1;
    std::int32_t inputs = static_cast<std::int32_t>(zodira::heatpump::inputs.size());
    std::int32_t parameters = static_cast<std::int32_t>(zodira::heatpump::parameters.size());
    std::int32_t derivatives = zodira::heatpump::derivativeCount;
    std::array<double, zodira::heatpump::parameters.size()> parameterValues{
        zodira::heatpump::parameters[0].start, zodira::heatpump::parameters[1].start};
};

// The position of a variable in the descriptor's list, found by its name when compiled.
template <std::size_t count>
consteval std::size_t indexOf(const std::array<zodira::heatpump::Variable, count>& variables, std::string_view name) {
    for (std::size_t index = 0; index < count; ++index) {
        if (variables[index].name == name) return index;
    }
    throw "no such variable";
}

// Where each variable stands in a step's inputs and outputs.
namespace slot {
inline constexpr std::size_t load = indexOf(zodira::heatpump::inputs, "load");
inline constexpr std::size_t enteringTemperature = indexOf(zodira::heatpump::inputs, "entering_temperature");
inline constexpr std::size_t partLoadRatio = indexOf(zodira::heatpump::outputs, "part_load_ratio");
inline constexpr std::size_t leavingTemperature = indexOf(zodira::heatpump::outputs, "leaving_temperature");
inline constexpr std::size_t capacityToPower = indexOf(zodira::heatpump::outputs, "capacity_to_power");
inline constexpr std::size_t power = indexOf(zodira::heatpump::outputs, "power");
}  // namespace slot

struct RunSetting {
    std::filesystem::path libraryFile;
    const ComponentExports* library = nullptr;  // the loaded library, for a sink that asks it more
    std::int32_t protocolVersion = 0;
    std::string seriesDescription;  // the built-in year, or where the series was read from
    UnitDeck deck;
    std::uint64_t stepCount = 0;
    // The library's start time and time step: steps before start + step / 2 give zero outputs.
    double startTime = 0.0;
    double timeStep = 0.0;
};

struct StepResult {
    std::uint64_t index = 0;  // from 0
    double time = 0.0;
    double length = 0.0;  // the time the step stands for
    bool evaluated = false;  // false on the steps before start + step / 2
    std::array<double, zodira::heatpump::inputs.size()> inputs{};
    std::array<double, zodira::heatpump::outputs.size()> outputs{};
};

struct RunEnd {
    std::int32_t warnings = 0;
    std::int32_t errors = 0;
    std::optional<std::int64_t> notices;  // as the log's closing summary counts them
    std::filesystem::path logFile;  // where the library's log lines really went, in full
};

class ResultSink {
public:
    virtual ~ResultSink() = default;
    virtual void begin(const RunSetting&) {}
    virtual void step(const StepResult& result) = 0;
    virtual void finish(const RunEnd&) {}
};

}  // namespace type274run
