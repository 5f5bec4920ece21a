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
namespace input = descriptor::input;
namespace parameter = descriptor::parameter;
namespace output = descriptor::output;

// Each list of the descriptor after the time, in its own order.
constexpr ValueReference timeReference = 0;
// Each first reference is the end of the list before it, so a longer list in the descriptor shifts
// all references after it. With two inputs, for instance, they take 1 and 2 and the parameters
// begin at 3.
constexpr ValueReference firstInput = timeReference + 1;
constexpr ValueReference firstParameter = firstInput + input::count;
constexpr ValueReference firstOutput = firstParameter + parameter::count;
constexpr std::size_t variableCount = firstOutput + output::count;

// Built at compile time, with every entry stored at the index equal to its own value reference.
// findVariable looks a variable up by that index, so an entry must not be stored anywhere else.
constexpr std::array<ModelVariable, variableCount> variables = [] {
    std::array<ModelVariable, variableCount> table{};
    table[timeReference] = {timeReference, descriptor::time.name, descriptor::time.meaning, Causality::independent,
                            Variability::continuous, std::nullopt};
    // The positive mark keeps its default of false here, so acceptable() takes any value of an
    // input, a negative load for cooling included.
    for (std::size_t i = 0; i < input::count; ++i) {
        const ValueReference vr = firstInput + i;
        table[vr] = {vr, descriptor::inputs[i].name, descriptor::inputs[i].meaning, Causality::input,
                     Variability::continuous, descriptor::inputs[i].start};
    }
    // The closing true marks each parameter positive, so acceptable() refuses zero, negative
    // values, infinities and NaN for it.
    for (std::size_t i = 0; i < parameter::count; ++i) {
        const ValueReference vr = firstParameter + i;
        // Their product is the capacity rate, which the leaving temperature is divided by.
        table[vr] = {vr,
                     descriptor::parameters[i].name,
                     descriptor::parameters[i].meaning,
                     Causality::parameter,
                     Variability::fixed,
                     descriptor::parameters[i].start,
                     true};
    }
    // Without a start value, setStartValues passes the outputs by; their numbers come from
    // evaluateModel.
    for (std::size_t i = 0; i < output::count; ++i) {
        const ValueReference vr = firstOutput + i;
        table[vr] = {vr, descriptor::outputs[i].name, descriptor::outputs[i].meaning, Causality::output,
                     Variability::continuous, std::nullopt};
    }
    return table;
}();

// The outputs follow the inputs directly; during initialisation the parameters count too.
constexpr std::array<ValueReference, input::count> outputDependencies{firstInput + input::load,
                                                                      firstInput + input::enteringTemperature};
// The size comes from the descriptor's counts but the entries are written by hand, here and in
// outputDependencies. An input or parameter added to the descriptor must be listed too: an element
// left out is zero, which is the time's reference.
constexpr std::array<ValueReference, std::size_t{input::count} + parameter::count> initialDependencies{
    firstInput + input::load, firstInput + input::enteringTemperature, firstParameter + parameter::flowRate,
    firstParameter + parameter::specificHeat};

// The host's built-in year: hourly steps from hour 0 to hour 8760.
constexpr DefaultExperiment builtInYear{0.0, 8760.0, 1.0};

// Plain text, escaped when the page is written. Adjacent literals join into one paragraph, so only
// the commas separate the paragraphs.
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

// The initialisers go by position and must keep the member order of ModelDescription. The name and
// the identifier are the same build macro. The spans point at the constant arrays above, which
// live as long as the program.
const ModelDescription model{
    FMU_MODEL_IDENTIFIER,
    FMU_MODEL_IDENTIFIER,
    "{d85c53c4-631e-45c3-9604-4879bbd873ad}",
    "Ground-source heat pump (TYPE 274): part-load ratio, leaving temperature, capacity-to-power ratio and "
    "power from the load and the entering fluid temperature",
    FMU_GENERATION_TOOL,
    variables,
    timeReference,
    firstInput,
    input::count,
    firstOutput,
    outputDependencies,
    initialDependencies,
    builtInYear,
    documentation,
};

// The span must reach the last parameter at least. The time and the outputs keep what they held,
// so the caller has to give them values separately.
void setStartValues(std::span<double> values) {
    for (const ModelVariable& variable : variables) {
        if (variable.start) values[variable.valueReference] = *variable.start;
    }
}

// The three blocks lie one after another in the same array, each in the descriptor's order, so a
// pointer to the first of each is enough. The span's size is not checked and must cover all
// variables. The time is not passed on, so it has no influence through this call.
void evaluateModel(std::span<double> values) {
    descriptor::evaluateUnit(values.data() + firstInput, values.data() + firstParameter, values.data() + firstOutput);
}

}  // namespace fmu
