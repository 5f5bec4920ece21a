// The heat pump as an FMU model: the variables of the component descriptor in the order time,
// inputs, parameters, outputs (their value references are their positions), and the same
// performance model that TYPE274 evaluates.
#include <array>
#include <cstddef>

#include "FmuModel.h"
#include "HeatPumpModel.h"
#include "Type274Descriptor.h"

namespace fmu {

namespace {

namespace descriptor = zodira::heatpump;

constexpr ValueReference timeReference = 0;
constexpr ValueReference firstInput = timeReference + 1;
constexpr ValueReference firstParameter = firstInput + descriptor::inputs.size();
constexpr ValueReference firstOutput = firstParameter + descriptor::parameters.size();
constexpr std::size_t variableCount = firstOutput + descriptor::outputs.size();

// Positions in the descriptor's arrays, which are those of the component's arrays.
constexpr ValueReference load = firstInput + 0;
constexpr ValueReference enteringTemperature = firstInput + 1;
constexpr ValueReference flowRate = firstParameter + 0;
constexpr ValueReference specificHeat = firstParameter + 1;
constexpr ValueReference partLoadRatio = firstOutput + 0;
constexpr ValueReference leavingTemperature = firstOutput + 1;
constexpr ValueReference capacityToPower = firstOutput + 2;
constexpr ValueReference power = firstOutput + 3;

constexpr std::array<ModelVariable, variableCount> variables = [] {
    std::array<ModelVariable, variableCount> table{};
    table[timeReference] = {timeReference, descriptor::time.name, descriptor::time.meaning, Causality::independent,
                            Variability::continuous, std::nullopt};
    for (std::size_t i = 0; i < descriptor::inputs.size(); ++i) {
        const ValueReference vr = firstInput + i;
        table[vr] = {vr, descriptor::inputs[i].name, descriptor::inputs[i].meaning, Causality::input,
                     Variability::continuous, descriptor::inputs[i].start};
    }
    for (std::size_t i = 0; i < descriptor::parameters.size(); ++i) {
        const ValueReference vr = firstParameter + i;
        table[vr] = {vr, descriptor::parameters[i].name, descriptor::parameters[i].meaning, Causality::parameter,
                     Variability::fixed, descriptor::parameters[i].start};
    }
    for (std::size_t i = 0; i < descriptor::outputs.size(); ++i) {
        const ValueReference vr = firstOutput + i;
        table[vr] = {vr, descriptor::outputs[i].name, descriptor::outputs[i].meaning, Causality::output,
                     Variability::continuous, std::nullopt};
    }
    return table;
}();

// The outputs follow the inputs directly; during initialisation the parameters count too.
constexpr std::array<ValueReference, 2> outputDependencies{load, enteringTemperature};
constexpr std::array<ValueReference, 4> initialDependencies{load, enteringTemperature, flowRate, specificHeat};

// The host's built-in year: hourly steps from hour 0 to hour 8760.
constexpr DefaultExperiment builtInYear{0.0, 8760.0, 1.0};

constexpr std::array<std::string_view, 4> documentation{
    "A ground-source heat pump described by fixed linear fits of its heating and cooling capacity and power "
    "against the temperature of the fluid entering from the ground loop. A load of zero or more heats, a "
    "negative load cools. The outputs are the part-load ratio, the temperature of the fluid leaving to the "
    "ground loop, the ratio of capacity to power and the power of the active mode.",
    "The outputs follow the inputs directly: the model has no states and no events. At every communication "
    "point and every evaluation the outputs are exactly the numbers that the component TYPE274 of the "
    "Type274 library gives for the same inputs and parameters.",
    "The component TYPE274 yields zeros on the first time step of a simulation. That rule belongs to the "
    "host's calling protocol, not to the model, and this FMU does not apply it: it evaluates the model at "
    "every time, the first one included.",
    descriptor::unitsNote,
};

}  // namespace

const ModelDescription model{
    FMU_MODEL_IDENTIFIER,
    FMU_MODEL_IDENTIFIER,
    "{d85c53c4-631e-45c3-9604-4879bbd873ad}",
    "Ground-source heat pump (TYPE 274): part-load ratio, leaving temperature, capacity-to-power ratio and "
    "power from the load and the entering fluid temperature",
    FMU_GENERATION_TOOL,
    variables,
    timeReference,
    outputDependencies,
    initialDependencies,
    builtInYear,
    documentation,
};

void setStartValues(std::span<double> values) {
    for (const ModelVariable& variable : variables) {
        if (variable.start) values[variable.valueReference] = *variable.start;
    }
}

void evaluateModel(std::span<double> values) {
    // The capacity rate as TYPE274 forms it: specific heat times flow rate.
    const auto result = zodira::heatpump::heatPumpPerformance(values[load], values[enteringTemperature],
                                                              values[specificHeat] * values[flowRate]);
    values[partLoadRatio] = result.partLoadRatio;
    values[leavingTemperature] = result.leavingTemperature;
    values[capacityToPower] = result.capacityToPower;
    values[power] = result.power;
}

}  // namespace fmu
