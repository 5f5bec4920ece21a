#include "FmuInstance.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <limits>
#include <new>
#include <string_view>

namespace fmu {

namespace {

constexpr std::size_t messageCapacity = 512;
constexpr double largestFinite = std::numeric_limits<double>::max();

// Communication points that differ by less than this share of the time (or than this, near
// zero) are the same point.
constexpr double timeTolerance = 1e-9;

bool samePoint(double a, double b) {
    const double magnitude = std::fabs(b);
    return std::fabs(a - b) <= timeTolerance * (magnitude > 1.0 ? magnitude : 1.0);
}

const char* stateName(const Instance& instance) {
    for (std::size_t bit = 0; bit < stateCount; ++bit) {
        if (instance.state == 1u << bit) return instance.version->stateNames[bit];
    }
    return "unknown";
}

// Whether a variable may be set in a state: a fixed parameter until the end of initialisation,
// an input until the instance terminates, the time and the outputs never.
bool canSet(const ModelVariable& variable, State state) {
    switch (variable.causality) {
        case Causality::parameter:
            return variable.variability == Variability::fixed ? (state & (instantiated | initializationMode)) != 0
                                                              : (state & settable) != 0;
        case Causality::input: return (state & settable) != 0;
        case Causality::independent:
        case Causality::output: return false;
    }
    return false;
}

// Whether every input may be set in a state without a check of its value.
bool inputsUncheckedIn(State state) {
    for (ValueReference input = model.firstInput; input < model.firstInput + model.inputCount; ++input) {
        const ModelVariable& variable = model.variables[input];
        if (!canSet(variable, state) || variable.positive) return false;
    }
    return true;
}

// The step limit in step mode: the stop time when there is one, the largest finite time at most.
double experimentLimit(const Instance& instance) {
    return instance.stopTimeDefined && instance.stopTime < largestFinite ? instance.stopTime : largestFinite;
}

[[gnu::cold, gnu::noinline]] Status refuseUnknown(Instance& instance, const char* function, ValueReference reference) {
    return fail(instance, function, "unknown value reference %u", reference);
}

bool outputsCurrent(const Instance& instance) { return instance.uncheckedGetCounts == everyCount; }

// The outputs computed, in a state in which variables are read: then every variable reads unchecked.
void evaluateOutputs(Instance& instance) {
    evaluateModel({instance.values(), model.variables.size()});
    instance.uncheckedGetCounts = everyCount;
}

// The outputs no longer those of the inputs and parameters: the getter checks them.
void outputsChanged(Instance& instance) { instance.uncheckedGetCounts = 0; }

// The values of the references copied out, each reference checked against the model's count.
Status copyReals(Instance& instance, const char* function, const ValueReference references[], std::size_t count,
                 double values[]) {
    const std::size_t variableCount = model.variables.size();
    // The instance's fields read once: the compiler cannot tell the values from them.
    const double* const current = instance.values();
    for (std::size_t i = 0; i < count; ++i) {
        const ValueReference reference = references[i];
        if (reference >= variableCount) [[unlikely]] return refuseUnknown(instance, function, reference);
        values[i] = current[reference];
    }
    return Status::ok;
}

// A getter that the quick test did not let through: the state and the arrays checked, every
// reference checked before the model is evaluated, and the model evaluated only when an output
// is asked for.
[[gnu::cold, gnu::noinline]] Status getRealsChecked(Instance& instance, const char* function,
                                                    const ValueReference references[], std::size_t count,
                                                    double values[]) {
    if (!allowedIn(instance, instance.version->readableStates)) return refuseInState(instance, function);
    if (nullArrays(count, references, values)) return refuseNullArrays(instance, function, count);
    if (outputsCurrent(instance)) return copyReals(instance, function, references, count, values);
    bool outputAsked = false;
    for (std::size_t i = 0; i < count; ++i) {
        const ModelVariable* variable = findVariable(references[i]);
        if (variable == nullptr) return refuseUnknown(instance, function, references[i]);
        outputAsked = outputAsked || variable->causality == Causality::output;
    }
    if (outputAsked) evaluateOutputs(instance);
    return copyReals(instance, function, references, count, values);
}

// A setter that the quick test did not let through: each reference checked in full, its value
// too where the model restricts it. Values that the quick test let through are set again, to
// the same.
[[gnu::cold, gnu::noinline]] Status setRealsChecked(Instance& instance, const char* function,
                                                    const ValueReference references[], std::size_t count,
                                                    const double values[]) {
    if (!allowedIn(instance, settable)) return refuseInState(instance, function);
    if (nullArrays(count, references, values)) return refuseNullArrays(instance, function, count);
    for (std::size_t i = 0; i < count; ++i) {
        const ValueReference reference = references[i];
        const ModelVariable* variable = findVariable(reference);
        if (variable == nullptr) return refuseUnknown(instance, function, reference);
        const auto name = static_cast<int>(variable->name.size());
        if (!canSet(*variable, instance.state)) {
            return fail(instance, function, "variable '%.*s' (value reference %u) cannot be set in state %s", name,
                        variable->name.data(), reference, stateName(instance));
        }
        if (!acceptable(*variable, values[i])) {
            return fail(instance, function, "variable '%.*s' (value reference %u) %.*s, not %g", name,
                        variable->name.data(), reference, static_cast<int>(positiveRule.size()), positiveRule.data(),
                        values[i]);
        }
        instance.values()[reference] = values[i];
    }
    if (count > 0) outputsChanged(instance);
    return Status::ok;
}

}  // namespace

// Every check in turn, and the step when they all pass (from a point within the tolerance of
// the FMU's time, or to the stop time).
Status advanceChecked(Instance& instance, const char* function, double communicationPoint, double stepSize) {
    if (!allowedIn(instance, stepMode)) return refuseInState(instance, function);
    // Positive and finite, NaN excluded, in one comparison each way.
    if (!(stepSize > 0.0 && stepSize <= largestFinite)) {
        return fail(instance, function, "the communication step size %g is not positive and finite", stepSize);
    }
    if (!samePoint(communicationPoint, instance.time())) {
        return fail(instance, function, "the communication point %.17g is not the FMU's time %.17g",
                    communicationPoint, instance.time());
    }
    const double end = communicationPoint + stepSize;
    if (!(end <= largestFinite)) {
        return fail(instance, function, "the step of %g from %g ends at a time that is not finite", stepSize,
                    communicationPoint);
    }
    if (instance.stopTimeDefined && end > instance.stopTime && !samePoint(end, instance.stopTime)) {
        return fail(instance, function, "the step to %.17g passes the stop time %.17g", end, instance.stopTime);
    }
    completeStep(instance, end);
    return Status::ok;
}

Status fail(Instance& instance, const char* function, const char* format, ...) {
    enterState(instance, failed);
    outputsChanged(instance);
    if (instance.logger == nullptr || !instance.loggingOn) return Status::error;
    char text[messageCapacity];
    const int prefix = std::snprintf(text, sizeof text, "%s: ", function);
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text + prefix, sizeof text - prefix, format, arguments);
    va_end(arguments);
    instance.version->send(instance, text);
    return Status::error;
}

Instance reporter(const Importer& importer, const char* instanceName) {
    Instance stand{};
    stand.version = importer.version;
    stand.logger = importer.logger;
    stand.environment = importer.environment;
    stand.name = instanceName != nullptr ? instanceName : "";
    stand.loggingOn = importer.loggingOn;
    return stand;
}

Instance* instantiate(const Importer& importer, Interface kind, const char* function, const char* instanceName,
                      const char* token) {
    Instance stand = reporter(importer, instanceName);
    if (instanceName == nullptr || instanceName[0] == '\0') {
        fail(stand, function, "the instance name is null or empty");
        return nullptr;
    }
    const std::string_view expected = model.instantiationToken;
    if (token == nullptr || expected != token) {
        fail(stand, function, "the %s '%s' is not this FMU's, '%.*s'", importer.version->tokenName,
             token == nullptr ? "(null)" : token, static_cast<int>(expected.size()), expected.data());
        return nullptr;
    }
    const std::size_t nameSize = std::strlen(instanceName) + 1;
    const std::size_t variableCount = model.variables.size();
    void* memory = importer.allocate(1, sizeof(Instance) + variableCount * sizeof(double));
    auto* name = static_cast<char*>(importer.allocate(nameSize, 1));
    if (memory == nullptr || name == nullptr) {
        importer.release(memory);
        importer.release(name);
        fail(stand, function, "out of memory");
        return nullptr;
    }
    std::memcpy(name, instanceName, nameSize);
    auto* instance = new (memory) Instance(stand);
    instance->name = name;
    instance->release = importer.release;
    instance->kind = kind;
    startOver(*instance);
    return instance;
}

void freeInstance(void* handle) {
    auto* instance = static_cast<Instance*>(handle);
    if (instance == nullptr) return;
    const Release release = instance->release;
    release(const_cast<char*>(instance->name));
    instance->~Instance();
    release(instance);
}

void enterState(Instance& instance, State state) {
    const bool current = outputsCurrent(instance);
    instance.state = state;
    // Inputs are set unchecked only where variables are read, so that the setter marks the
    // outputs changed with one store.
    const bool readable = allowedIn(instance, instance.version->readableStates);
    instance.uncheckedSetCounts = uncheckedCounts(readable && inputsUncheckedIn(state));
    instance.uncheckedGetCounts = uncheckedCounts(readable && current);
    instance.stepLimit = state == stepMode ? experimentLimit(instance) : -std::numeric_limits<double>::infinity();
}

void startOver(Instance& instance) {
    enterState(instance, instantiated);
    setStartValues({instance.values(), model.variables.size()});
    instance.time() = model.defaultExperiment.startTime;
    outputsChanged(instance);
    instance.startTime = model.defaultExperiment.startTime;
    instance.stopTimeDefined = false;
    instance.stopTime = 0.0;
}

Status refuseInState(Instance& instance, const char* function) {
    return fail(instance, function, "not allowed in state %s", stateName(instance));
}

Status refuseInterface(Instance& instance, const char* function, Interface wanted) {
    return fail(instance, function, "only for a %s instance",
                wanted == Interface::modelExchange ? "model exchange" : "co-simulation");
}

Instance* enter(void* handle, const char* function, unsigned allowedStates) {
    auto* instance = static_cast<Instance*>(handle);
    if (instance == nullptr) return nullptr;
    if (!allowedIn(*instance, allowedStates)) {
        refuseInState(*instance, function);
        return nullptr;
    }
    return instance;
}

Instance* enterAs(Interface kind, void* handle, const char* function, unsigned allowedStates) {
    Instance* instance = enter(handle, function, allowedStates);
    if (instance != nullptr && instance->kind != kind) {
        refuseInterface(*instance, function, kind);
        return nullptr;
    }
    return instance;
}

Status setLogging(Instance& instance, const char* function, bool loggingOn, std::size_t categoryCount,
                  const char* const categories[]) {
    if (categoryCount > 0 && categories == nullptr) {
        return fail(instance, function, "null array for %llu categories", wide(categoryCount));
    }
    for (std::size_t i = 0; i < categoryCount; ++i) {
        if (categories[i] == nullptr || std::strcmp(categories[i], errorCategory) != 0) {
            return fail(instance, function, "unknown log category '%s'",
                        categories[i] == nullptr ? "(null)" : categories[i]);
        }
    }
    // The one category is the reports of failed calls: naming it or naming none is the same.
    instance.loggingOn = loggingOn;
    return Status::ok;
}

Status setExperiment(Instance& instance, const char* function, double startTime, bool stopTimeDefined,
                     double stopTime) {
    if (!std::isfinite(startTime)) return fail(instance, function, "the start time %g is not finite", startTime);
    if (stopTimeDefined && !(stopTime >= startTime)) {
        return fail(instance, function, "the stop time %g is before the start time %g", stopTime, startTime);
    }
    instance.startTime = startTime;
    instance.time() = startTime;
    instance.stopTimeDefined = stopTimeDefined;
    instance.stopTime = stopTime;
    return Status::ok;
}

Status setTime(void* handle, const char* function, double time) {
    Instance* instance = enterAs(Interface::modelExchange, handle, function, eventMode | continuousTimeMode);
    if (instance == nullptr) return Status::error;
    if (!std::isfinite(time)) return fail(*instance, function, "the time %g is not finite", time);
    if (instance->version->timeFromStart && time < instance->startTime) {
        return fail(*instance, function, "the time %.17g is before the start time %.17g", time, instance->startTime);
    }
    instance->time() = time;
    return Status::ok;
}

Status enterContinuousTimeMode(void* handle, const char* function) {
    Instance* instance = enterAs(Interface::modelExchange, handle, function, eventMode);
    if (instance == nullptr) return Status::error;
    enterState(*instance, continuousTimeMode);
    return Status::ok;
}

Instance* enterCompletedIntegratorStep(void* handle, const char* function, const void* enterEventMode,
                                       const void* terminateSimulation) {
    Instance* instance = enterAs(Interface::modelExchange, handle, function, continuousTimeMode);
    if (instance != nullptr && (enterEventMode == nullptr || terminateSimulation == nullptr)) {
        fail(*instance, function, "null result pointer");
        return nullptr;
    }
    return instance;
}

Status refuseNullArrays(Instance& instance, const char* function, std::size_t count) {
    return fail(instance, function, "null array for %llu value references", wide(count));
}

Status getReals(void* handle, const char* function, const ValueReference references[], std::size_t count,
                double values[]) {
    auto* instance = static_cast<Instance*>(handle);
    if (instance == nullptr) return Status::error;
    // The state, whether the outputs are current and a call without references in one test.
    if (count - 1 >= instance->uncheckedGetCounts || !noneNull(references, values)) [[unlikely]] {
        return getRealsChecked(*instance, function, references, count, values);
    }
    // Each reference compared with the model's count, a constant, so that no register holds a bound.
    const std::size_t variableCount = model.variables.size();
    const double* const current = instance->values();
    for (std::size_t i = 0; i < count; ++i) {
        const ValueReference reference = references[i];
        if (reference >= variableCount) [[unlikely]] {
            return getRealsChecked(*instance, function, references, count, values);
        }
        values[i] = current[reference];
    }
    return Status::ok;
}

Status setReals(void* handle, const char* function, const ValueReference references[], std::size_t count,
                const double values[]) {
    auto* instance = static_cast<Instance*>(handle);
    if (instance == nullptr) return Status::error;
    // The state and a call without references in one test.
    if (count - 1 >= instance->uncheckedSetCounts || !noneNull(references, values)) [[unlikely]] {
        return setRealsChecked(*instance, function, references, count, values);
    }
    // Each reference compared with the inputs' count, a constant, so that no register holds a bound.
    double* const inputs = instance->values() + model.firstInput;
    for (std::size_t i = 0; i < count; ++i) {
        // One comparison: below the first input, the offset wraps round past the inputs.
        const ValueReference offset = references[i] - model.firstInput;
        if (offset >= model.inputCount) [[unlikely]] {
            return setRealsChecked(*instance, function, references, count, values);
        }
        inputs[offset] = values[i];
    }
    // Unchecked inputs mean a state in which variables are read: the getter checks the outputs.
    outputsChanged(*instance);
    return Status::ok;
}

Status noVariablesOfType(Instance& instance, const char* function, const ValueReference references[],
                         std::size_t count, const char* typeName) {
    if (count > 0) {
        return fail(instance, function, "unknown value reference %u: the model has no %s variables", references[0],
                    typeName);
    }
    return Status::ok;
}

Status noStates(void* handle, const char* function, unsigned allowedStates, std::size_t count) {
    Instance* instance = enterAs(Interface::modelExchange, handle, function, allowedStates);
    if (instance == nullptr) return Status::error;
    if (count != 0) {
        return fail(*instance, function, "the model has no states or event indicators, %llu asked for", wide(count));
    }
    return Status::ok;
}

Status notSupported(void* handle, const char* function, const char* reason) {
    Instance* instance = enter(handle, function, anyState);
    if (instance == nullptr) return Status::error;
    return fail(*instance, function, "not supported: %s", reason);
}

void completeStep(Instance& instance, double end) {
    instance.time() = end;
    // The outputs at the end of the step computed now, while the master's next calls proceed;
    // always, since a test of whether they are current costs a step more than it saves.
    evaluateOutputs(instance);
}

Status advance(Instance& instance, const char* function, double communicationPoint, double stepSize) {
    if (!usualStep(instance, communicationPoint, stepSize)) [[unlikely]] {
        return advanceChecked(instance, function, communicationPoint, stepSize);
    }
    completeStep(instance, communicationPoint + stepSize);
    return Status::ok;
}

}  // namespace fmu
