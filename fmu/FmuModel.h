// What the generic FMI glue and the model description writer ask of a model: its identity, its
// variables by value reference, the dependencies of its outputs and the function that computes
// the outputs. A model without states or events; every variable is a 64-bit real.
#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string_view>

namespace fmu {

using ValueReference = std::uint32_t;

enum class Causality { independent, parameter, input, output };
enum class Variability { fixed, continuous };

struct ModelVariable {
    ValueReference valueReference;
    std::string_view name;
    std::string_view description;
    Causality causality;
    Variability variability;
    std::optional<double> start;  // none for the independent variable and the outputs
    bool positive = false;        // takes only positive finite values (positiveRule)
};

// What a variable marked positive takes, as its description and the refusal of a value say it.
inline constexpr std::string_view positiveRule = "must be positive and finite";

inline bool acceptable(const ModelVariable& variable, double value) {
    return !variable.positive || (value > 0.0 && value <= std::numeric_limits<double>::max());
}

struct DefaultExperiment {
    double startTime;
    double stopTime;
    double stepSize;
};

struct ModelDescription {
    std::string_view modelName;
    std::string_view modelIdentifier;  // the base name of the binaries
    std::string_view instantiationToken;  // the GUID of an FMI 2.0 FMU
    std::string_view description;
    std::string_view generationTool;
    // The value reference of variable i is i.
    std::span<const ModelVariable> variables;
    ValueReference independentVariable;
    // The inputs, whose value references follow one another from the first.
    ValueReference firstInput;
    ValueReference inputCount;
    // The outputs, whose value references follow every other variable's from the first.
    ValueReference firstOutput;
    // What every output depends on at communication points and evaluations, and what it
    // depends on during initialisation.
    std::span<const ValueReference> outputDependencies;
    std::span<const ValueReference> initialDependencies;
    DefaultExperiment defaultExperiment;
    // Paragraphs of the FMU's documentation page, in plain text.
    std::span<const std::string_view> documentation;
};

extern const ModelDescription model;

// The variable with this value reference, or null.
inline const ModelVariable* findVariable(ValueReference valueReference) {
    return valueReference < model.variables.size() ? &model.variables[valueReference] : nullptr;
}

// Every variable with a start value set to it; the others are left alone.
void setStartValues(std::span<double> values);

// Computes the outputs in `values` (indexed by value reference) from the inputs and parameters.
void evaluateModel(std::span<double> values);

}  // namespace fmu
