// What the heat pump component is to whoever drives it: its TYPE number and the names,
// meanings and usual values of its inputs, parameters and outputs, in the order of its arrays.
// Every form that shows or takes these (CSV columns, options, summaries, reports, the FMU)
// reads them from here.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace zodira::heatpump {

struct Variable {
    std::string_view name;     // an identifier: CSV column, FMU variable, option stem
    std::string_view meaning;  // one line
    double start;              // the value used when none is given
};

inline constexpr std::int32_t typeNumber = 274;
inline constexpr std::int32_t derivativeCount = 0;

// The independent variable of a run; the model does not depend on it.
inline constexpr Variable time{"time", "simulation time", 0.0};

// The position of each variable in its array, named once: the component, the host, the FMU
// and the tests index the arrays with these, and each list's `count` sizes it.
namespace input {
enum : std::size_t { load, enteringTemperature, count };
}
namespace parameter {
enum : std::size_t { flowRate, specificHeat, count };
}
namespace output {
enum : std::size_t { partLoadRatio, leavingTemperature, capacityToPower, power, count };
}

inline constexpr std::array<Variable, input::count> inputs{{
    {"load", "heat load asked of the heat pump; zero or positive heats, negative cools", 0.0},
    {"entering_temperature", "temperature of the fluid entering the heat pump from the ground loop", 10.0},
}};

inline constexpr std::array<Variable, parameter::count> parameters{{
    {"flow_rate", "flow rate of the ground-loop fluid; only its product with the specific heat is used", 1000.0},
    {"specific_heat", "specific heat of the ground-loop fluid; only its product with the flow rate is used",
     4.19},
}};

inline constexpr std::array<Variable, output::count> outputs{{
    {"part_load_ratio", "part-load ratio: load divided by capacity", 0.0},
    {"leaving_temperature", "temperature of the fluid leaving to the ground loop", 0.0},
    {"capacity_to_power",
     "capacity divided by power of the active mode; a coefficient of performance only when both are in one unit",
     0.0},
    {"power", "power of the active mode", 0.0},
}};

static_assert(inputs[input::load].name == "load" && inputs[input::enteringTemperature].name == "entering_temperature");
static_assert(parameters[parameter::flowRate].name == "flow_rate" &&
              parameters[parameter::specificHeat].name == "specific_heat");
static_assert(outputs[output::partLoadRatio].name == "part_load_ratio" &&
              outputs[output::leavingTemperature].name == "leaving_temperature" &&
              outputs[output::capacityToPower].name == "capacity_to_power" && outputs[output::power].name == "power");

// The model fixes no units: its fits fix only the numbers.
inline constexpr std::string_view unitsNote =
    "The model fixes no units: its fits fix only the numbers, so the units are those of the data.";

}  // namespace zodira::heatpump
