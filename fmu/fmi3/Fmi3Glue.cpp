// The FMI 3.0 functions of an FMU, model exchange and co-simulation, around a model without
// states, events or clocks (FmuModel.h): the state machine of the standard, access to the
// variables by value reference, and reports through the importer's log callback.
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

#include "FmuModel.h"
#include "fmi3Functions.h"

namespace {

using fmu::Causality;
using fmu::ModelVariable;
using fmu::Variability;

enum class Interface { modelExchange, coSimulation };

// The states of both interfaces' state machines, as bits so that a function names every state
// in which it may be called.
enum State : unsigned {
    instantiated = 1u << 0,
    initializationMode = 1u << 1,
    eventMode = 1u << 2,
    continuousTimeMode = 1u << 3,
    stepMode = 1u << 4,
    terminated = 1u << 5,
    failed = 1u << 6,
};

constexpr unsigned anyState = instantiated | initializationMode | eventMode | continuousTimeMode | stepMode |
                              terminated | failed;
constexpr unsigned gettable = initializationMode | eventMode | continuousTimeMode | stepMode | terminated;
constexpr unsigned settable = instantiated | initializationMode | eventMode | continuousTimeMode | stepMode;
constexpr unsigned modelExchangeEvaluation = initializationMode | eventMode | continuousTimeMode | terminated;

constexpr const char* errorCategory = "logStatusError";
constexpr std::size_t messageCapacity = 512;

// Communication points that differ by less than this share of the time (or than this, near
// zero) are the same point.
constexpr double timeTolerance = 1e-9;

bool samePoint(double a, double b) {
    const double magnitude = std::fabs(b);
    return std::fabs(a - b) <= timeTolerance * (magnitude > 1.0 ? magnitude : 1.0);
}

struct Instance {
    fmi3LogMessageCallback logMessage;
    fmi3InstanceEnvironment environment;
    double* values;
    // For every value reference, the states in which the variable may be set.
    unsigned* settableStates;
    Interface kind;
    bool eventModeUsed;
    State state;
    bool loggingOn;
    bool outputsCurrent;
    bool stopTimeDefined;
    double stopTime;

    double& time() { return values[fmu::model.independentVariable]; }
    std::span<double> valueSpan() { return {values, fmu::model.variables.size()}; }
};

// Reports why a call failed (when logging is on) and leaves the instance in its error state,
// from which only fmi3Reset and fmi3FreeInstance lead on. Kept out of the callers' line, so
// that their checks stay short.
[[gnu::format(printf, 3, 4), gnu::cold, gnu::noinline]] fmi3Status fail(Instance& instance, const char* function, const char* format, ...) {
    instance.state = failed;
    if (instance.logMessage == nullptr || !instance.loggingOn) return fmi3Error;
    char text[messageCapacity];
    const int prefix = std::snprintf(text, sizeof text, "%s: ", function);
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text + prefix, sizeof text - prefix, format, arguments);
    va_end(arguments);
    instance.logMessage(instance.environment, fmi3Error, errorCategory, text);
    return fmi3Error;
}

// Counts in messages, in a form that every C runtime's formatter takes.
unsigned long long wide(size_t count) { return count; }

const char* stateName(State state) {
    switch (state) {
        case instantiated: return "Instantiated";
        case initializationMode: return "Initialization Mode";
        case eventMode: return "Event Mode";
        case continuousTimeMode: return "Continuous-Time Mode";
        case stepMode: return "Step Mode";
        case terminated: return "Terminated";
        case failed: return "error";
    }
    return "unknown";
}

[[gnu::cold, gnu::noinline]] fmi3Status refuseInState(Instance& instance, const char* function) {
    return fail(instance, function, "not allowed in state %s", stateName(instance.state));
}

[[gnu::cold, gnu::noinline]] fmi3Status refuseInterface(Instance& instance, const char* function, Interface kind) {
    return fail(instance, function, "only for a %s instance",
                kind == Interface::modelExchange ? "model exchange" : "co-simulation");
}

// The instance behind the handle when the call is allowed in its state; otherwise null, the
// refusal logged and the instance in its error state.
Instance* enter(fmi3Instance handle, const char* function, unsigned allowedStates) {
    auto* instance = static_cast<Instance*>(handle);
    if (instance == nullptr) return nullptr;
    if ((instance->state & allowedStates) == 0) {
        refuseInState(*instance, function);
        return nullptr;
    }
    return instance;
}

// The same for the calls of every step, whose refusals end the call at once.
bool allowedIn(const Instance& instance, unsigned allowedStates) { return (instance.state & allowedStates) != 0; }

Instance* enterAs(Interface kind, fmi3Instance handle, const char* function, unsigned allowedStates) {
    Instance* instance = enter(handle, function, allowedStates);
    if (instance != nullptr && instance->kind != kind) {
        refuseInterface(*instance, function, kind);
        return nullptr;
    }
    return instance;
}

void startOver(Instance& instance) {
    instance.state = instantiated;
    fmu::setStartValues(instance.valueSpan());
    instance.time() = fmu::model.defaultExperiment.startTime;
    instance.outputsCurrent = false;
    instance.stopTimeDefined = false;
    instance.stopTime = 0.0;
}

// Whether a variable may be set in the instance's state: a fixed parameter until the end of
// initialisation, an input until the instance terminates, the time and the outputs never.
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

// The states in which a variable may be set, as one mask.
unsigned settableStatesOf(const ModelVariable& variable) {
    unsigned states = 0;
    for (unsigned state = instantiated; state <= failed; state <<= 1) {
        if (canSet(variable, static_cast<State>(state))) states |= state;
    }
    return states;
}

// Why fmi3SetFloat64 refused a value reference.
[[gnu::cold, gnu::noinline]] fmi3Status refuseToSet(Instance& instance, fmi3ValueReference reference) {
    const char* function = "fmi3SetFloat64";
    const ModelVariable* variable = fmu::findVariable(reference);
    if (variable == nullptr) return fail(instance, function, "unknown value reference %u", reference);
    return fail(instance, function, "variable '%.*s' (value reference %u) cannot be set in state %s",
                static_cast<int>(variable->name.size()), variable->name.data(), reference, stateName(instance.state));
}

[[gnu::cold, gnu::noinline]] fmi3Status refuseUnknown(Instance& instance, const char* function,
                                                      fmi3ValueReference reference) {
    return fail(instance, function, "unknown value reference %u", reference);
}

void evaluateOutputs(Instance& instance) {
    fmu::evaluateModel(instance.valueSpan());
    instance.outputsCurrent = true;
}

// The values of the references copied out, each reference checked against the model's count.
fmi3Status copyFloat64s(Instance& instance, const fmi3ValueReference valueReferences[], size_t nValueReferences,
                        fmi3Float64 values[]) {
    const size_t variableCount = fmu::model.variables.size();
    // The instance's fields read once: the compiler cannot tell the values from them.
    const double* const current = instance.values;
    for (size_t i = 0; i < nValueReferences; ++i) {
        const fmi3ValueReference reference = valueReferences[i];
        if (reference >= variableCount) [[unlikely]] return refuseUnknown(instance, "fmi3GetFloat64", reference);
        values[i] = current[reference];
    }
    return fmi3OK;
}

// fmi3GetFloat64 while the outputs are not current: every reference checked before the model is
// evaluated, and the model evaluated only when an output is asked for.
[[gnu::noinline]] fmi3Status getFloat64Evaluating(Instance& instance, const fmi3ValueReference valueReferences[],
                                                  size_t nValueReferences, fmi3Float64 values[]) {
    bool outputAsked = false;
    for (size_t i = 0; i < nValueReferences; ++i) {
        const ModelVariable* variable = fmu::findVariable(valueReferences[i]);
        if (variable == nullptr) return refuseUnknown(instance, "fmi3GetFloat64", valueReferences[i]);
        outputAsked = outputAsked || variable->causality == Causality::output;
    }
    if (outputAsked) evaluateOutputs(instance);
    return copyFloat64s(instance, valueReferences, nValueReferences, values);
}

bool arraysWrong(size_t nValueReferences, const fmi3ValueReference valueReferences[], const void* values,
                 size_t nValues) {
    return (nValueReferences > 0 && (valueReferences == nullptr || values == nullptr)) || nValues != nValueReferences;
}

[[gnu::cold, gnu::noinline]] fmi3Status checkArrays(Instance& instance, const char* function, size_t nValueReferences,
                                                    const fmi3ValueReference valueReferences[], const void* values,
                                                    size_t nValues) {
    if (nValueReferences > 0 && (valueReferences == nullptr || values == nullptr)) {
        return fail(instance, function, "null array for %llu value references", wide(nValueReferences));
    }
    if (nValues != nValueReferences) {
        return fail(instance, function, "%llu values for %llu scalar variables", wide(nValues), wide(nValueReferences));
    }
    return fmi3OK;
}

// Getters and setters of the types the model has no variables of: any value reference is unknown.
fmi3Status noVariablesOfType(fmi3Instance handle, const char* function, unsigned allowedStates,
                             const fmi3ValueReference valueReferences[], size_t nValueReferences, const void* values,
                             size_t nValues, const char* typeName) {
    Instance* instance = enter(handle, function, allowedStates);
    if (instance == nullptr) return fmi3Error;
    if (checkArrays(*instance, function, nValueReferences, valueReferences, values, nValues) != fmi3OK) return fmi3Error;
    if (nValueReferences > 0) {
        return fail(*instance, function, "unknown value reference %u: the model has no %s variables",
                    valueReferences[0], typeName);
    }
    return fmi3OK;
}

// The model has no clocks: any value reference is unknown.
fmi3Status noClocks(fmi3Instance handle, const char* function, const fmi3ValueReference valueReferences[],
                    size_t nValueReferences) {
    Instance* instance = enter(handle, function, anyState);
    if (instance == nullptr) return fmi3Error;
    if (nValueReferences > 0 && valueReferences == nullptr) {
        return fail(*instance, function, "null array for %llu value references", wide(nValueReferences));
    }
    return fail(*instance, function, "the model has no clocks");
}

// The model has no continuous states and no event indicators: only empty arrays are right.
fmi3Status noStates(fmi3Instance handle, const char* function, unsigned allowedStates, size_t count) {
    Instance* instance = enterAs(Interface::modelExchange, handle, function, allowedStates);
    if (instance == nullptr) return fmi3Error;
    if (count != 0) return fail(*instance, function, "the model has no states or event indicators, %llu asked for", wide(count));
    return fmi3OK;
}

fmi3Status noneOf(fmi3Instance handle, const char* function, unsigned allowedStates, size_t* count) {
    Instance* instance = enterAs(Interface::modelExchange, handle, function, allowedStates);
    if (instance == nullptr) return fmi3Error;
    if (count == nullptr) return fail(*instance, function, "null result pointer");
    *count = 0;
    return fmi3OK;
}

fmi3Status notSupported(fmi3Instance handle, const char* function, const char* reason) {
    Instance* instance = enter(handle, function, anyState);
    if (instance == nullptr) return fmi3Error;
    return fail(*instance, function, "not supported: %s", reason);
}

// What an output depends on: the model's dependencies of that phase; other variables are not
// unknowns of the model structure.
std::span<const fmu::ValueReference> dependenciesOf(const Instance& instance, const ModelVariable& variable) {
    if (variable.causality != Causality::output) return {};
    return (instance.state & (instantiated | initializationMode)) != 0 ? fmu::model.initialDependencies
                                                                        : fmu::model.outputDependencies;
}

Instance* instantiate(Interface kind, const char* function, fmi3String instanceName, fmi3String instantiationToken,
                      fmi3Boolean loggingOn, fmi3InstanceEnvironment instanceEnvironment,
                      fmi3LogMessageCallback logMessage) {
    // A stand-in that reports why instantiation failed before there is an instance.
    Instance reporter{};
    reporter.logMessage = logMessage;
    reporter.environment = instanceEnvironment;
    reporter.loggingOn = loggingOn;
    if (instanceName == nullptr || instanceName[0] == '\0') {
        fail(reporter, function, "the instance name is null or empty");
        return nullptr;
    }
    const std::string_view token = fmu::model.instantiationToken;
    if (instantiationToken == nullptr || token != instantiationToken) {
        fail(reporter, function, "the instantiation token '%s' is not this FMU's, '%.*s'",
             instantiationToken == nullptr ? "(null)" : instantiationToken, static_cast<int>(token.size()),
             token.data());
        return nullptr;
    }
    // The C allocator, so that the binary needs no exception support of the C++ runtime.
    const std::size_t variableCount = fmu::model.variables.size();
    void* memory = std::calloc(1, sizeof(Instance));
    auto* values = static_cast<double*>(std::calloc(variableCount, sizeof(double)));
    auto* settableStates = static_cast<unsigned*>(std::calloc(variableCount, sizeof(unsigned)));
    if (memory == nullptr || values == nullptr || settableStates == nullptr) {
        std::free(memory);
        std::free(values);
        std::free(settableStates);
        fail(reporter, function, "out of memory");
        return nullptr;
    }
    auto* instance = new (memory) Instance{};
    instance->values = values;
    for (const ModelVariable& variable : fmu::model.variables) {
        settableStates[variable.valueReference] = settableStatesOf(variable);
    }
    instance->settableStates = settableStates;
    instance->logMessage = logMessage;
    instance->environment = instanceEnvironment;
    instance->kind = kind;
    instance->loggingOn = loggingOn;
    startOver(*instance);
    return instance;
}

}  // namespace

extern "C" {

const char* fmi3GetVersion(void) { return fmi3Version; }

fmi3Status fmi3SetDebugLogging(fmi3Instance instance, fmi3Boolean loggingOn, size_t nCategories,
                               const fmi3String categories[]) {
    const char* function = "fmi3SetDebugLogging";
    Instance* self = enter(instance, function, anyState);
    if (self == nullptr) return fmi3Error;
    if (nCategories > 0 && categories == nullptr) {
        return fail(*self, function, "null array for %llu categories", wide(nCategories));
    }
    for (size_t i = 0; i < nCategories; ++i) {
        if (categories[i] == nullptr || std::strcmp(categories[i], errorCategory) != 0) {
            return fail(*self, function, "unknown log category '%s'", categories[i] == nullptr ? "(null)" : categories[i]);
        }
    }
    // The one category is the reports of failed calls: naming it or naming none is the same.
    self->loggingOn = loggingOn;
    return fmi3OK;
}

fmi3Instance fmi3InstantiateModelExchange(fmi3String instanceName, fmi3String instantiationToken,
                                          fmi3String resourcePath, fmi3Boolean visible, fmi3Boolean loggingOn,
                                          fmi3InstanceEnvironment instanceEnvironment,
                                          fmi3LogMessageCallback logMessage) {
    (void)resourcePath;
    (void)visible;
    return instantiate(Interface::modelExchange, "fmi3InstantiateModelExchange", instanceName, instantiationToken,
                       loggingOn, instanceEnvironment, logMessage);
}

fmi3Instance fmi3InstantiateCoSimulation(fmi3String instanceName, fmi3String instantiationToken,
                                         fmi3String resourcePath, fmi3Boolean visible, fmi3Boolean loggingOn,
                                         fmi3Boolean eventModeUsed, fmi3Boolean earlyReturnAllowed,
                                         const fmi3ValueReference requiredIntermediateVariables[],
                                         size_t nRequiredIntermediateVariables,
                                         fmi3InstanceEnvironment instanceEnvironment,
                                         fmi3LogMessageCallback logMessage,
                                         fmi3IntermediateUpdateCallback intermediateUpdate) {
    (void)resourcePath;
    (void)visible;
    // Every step completes at its end, so an early return never happens and no intermediate
    // update is ever made.
    (void)earlyReturnAllowed;
    (void)intermediateUpdate;
    const char* function = "fmi3InstantiateCoSimulation";
    if (nRequiredIntermediateVariables > 0 && requiredIntermediateVariables == nullptr) {
        Instance reporter{};
        reporter.logMessage = logMessage;
        reporter.environment = instanceEnvironment;
        reporter.loggingOn = loggingOn;
        fail(reporter, function, "null array for %llu intermediate variables", wide(nRequiredIntermediateVariables));
        return nullptr;
    }
    Instance* instance = instantiate(Interface::coSimulation, function, instanceName, instantiationToken, loggingOn,
                                     instanceEnvironment, logMessage);
    if (instance != nullptr) instance->eventModeUsed = eventModeUsed;
    return instance;
}

fmi3Instance fmi3InstantiateScheduledExecution(fmi3String, fmi3String, fmi3String, fmi3Boolean, fmi3Boolean loggingOn,
                                               fmi3InstanceEnvironment instanceEnvironment,
                                               fmi3LogMessageCallback logMessage, fmi3ClockUpdateCallback,
                                               fmi3LockPreemptionCallback, fmi3UnlockPreemptionCallback) {
    Instance reporter{};
    reporter.logMessage = logMessage;
    reporter.environment = instanceEnvironment;
    reporter.loggingOn = loggingOn;
    fail(reporter, "fmi3InstantiateScheduledExecution", "the FMU has no scheduled execution interface");
    return nullptr;
}

void fmi3FreeInstance(fmi3Instance instance) {
    auto* self = static_cast<Instance*>(instance);
    if (self == nullptr) return;
    std::free(self->values);
    std::free(self->settableStates);
    self->~Instance();
    std::free(self);
}

fmi3Status fmi3EnterInitializationMode(fmi3Instance instance, fmi3Boolean toleranceDefined, fmi3Float64 tolerance,
                                       fmi3Float64 startTime, fmi3Boolean stopTimeDefined, fmi3Float64 stopTime) {
    (void)toleranceDefined;
    (void)tolerance;
    const char* function = "fmi3EnterInitializationMode";
    Instance* self = enter(instance, function, instantiated);
    if (self == nullptr) return fmi3Error;
    if (!std::isfinite(startTime)) return fail(*self, function, "the start time %g is not finite", startTime);
    if (stopTimeDefined && !(stopTime >= startTime)) {
        return fail(*self, function, "the stop time %g is before the start time %g", stopTime, startTime);
    }
    self->time() = startTime;
    self->stopTimeDefined = stopTimeDefined;
    self->stopTime = stopTime;
    self->state = initializationMode;
    return fmi3OK;
}

fmi3Status fmi3ExitInitializationMode(fmi3Instance instance) {
    Instance* self = enter(instance, "fmi3ExitInitializationMode", initializationMode);
    if (self == nullptr) return fmi3Error;
    const bool events = self->kind == Interface::modelExchange || self->eventModeUsed;
    self->state = events ? eventMode : stepMode;
    return fmi3OK;
}

fmi3Status fmi3EnterEventMode(fmi3Instance instance) {
    const char* function = "fmi3EnterEventMode";
    Instance* self = enter(instance, function, eventMode | continuousTimeMode | stepMode);
    if (self == nullptr) return fmi3Error;
    if (self->kind == Interface::coSimulation && !self->eventModeUsed) {
        return fail(*self, function, "the instance was made without event mode");
    }
    self->state = eventMode;
    return fmi3OK;
}

fmi3Status fmi3Terminate(fmi3Instance instance) {
    Instance* self = enter(instance, "fmi3Terminate", eventMode | continuousTimeMode | stepMode);
    if (self == nullptr) return fmi3Error;
    self->state = terminated;
    return fmi3OK;
}

fmi3Status fmi3Reset(fmi3Instance instance) {
    Instance* self = enter(instance, "fmi3Reset", anyState);
    if (self == nullptr) return fmi3Error;
    startOver(*self);
    return fmi3OK;
}

fmi3Status fmi3GetFloat64(fmi3Instance instance, const fmi3ValueReference valueReferences[], size_t nValueReferences,
                          fmi3Float64 values[], size_t nValues) {
    const char* function = "fmi3GetFloat64";
    auto* self = static_cast<Instance*>(instance);
    if (self == nullptr) return fmi3Error;
    if (!allowedIn(*self, gettable)) [[unlikely]] return refuseInState(*self, function);
    if (arraysWrong(nValueReferences, valueReferences, values, nValues)) [[unlikely]] {
        return checkArrays(*self, function, nValueReferences, valueReferences, values, nValues);
    }
    if (!self->outputsCurrent) return getFloat64Evaluating(*self, valueReferences, nValueReferences, values);
    return copyFloat64s(*self, valueReferences, nValueReferences, values);
}

fmi3Status fmi3SetFloat64(fmi3Instance instance, const fmi3ValueReference valueReferences[], size_t nValueReferences,
                          const fmi3Float64 values[], size_t nValues) {
    const char* function = "fmi3SetFloat64";
    auto* self = static_cast<Instance*>(instance);
    if (self == nullptr) return fmi3Error;
    if (!allowedIn(*self, settable)) [[unlikely]] return refuseInState(*self, function);
    if (arraysWrong(nValueReferences, valueReferences, values, nValues)) [[unlikely]] {
        return checkArrays(*self, function, nValueReferences, valueReferences, values, nValues);
    }
    const size_t variableCount = fmu::model.variables.size();
    // The instance's fields read once: the compiler cannot tell the values from them.
    const unsigned state = self->state;
    const unsigned* const settableStates = self->settableStates;
    double* const current = self->values;
    for (size_t i = 0; i < nValueReferences; ++i) {
        const fmi3ValueReference reference = valueReferences[i];
        if (reference >= variableCount || (settableStates[reference] & state) == 0) [[unlikely]] {
            return refuseToSet(*self, reference);
        }
        current[reference] = values[i];
    }
    if (nValueReferences > 0) self->outputsCurrent = false;
    return fmi3OK;
}

#define FMI3_NO_VARIABLES_OF_TYPE(TypeName, ValueType)                                                               \
    fmi3Status fmi3Get##TypeName(fmi3Instance instance, const fmi3ValueReference valueReferences[],                 \
                                 size_t nValueReferences, ValueType values[], size_t nValues) {                     \
        return noVariablesOfType(instance, "fmi3Get" #TypeName, gettable, valueReferences, nValueReferences, values, \
                                 nValues, #TypeName);                                                               \
    }                                                                                                               \
    fmi3Status fmi3Set##TypeName(fmi3Instance instance, const fmi3ValueReference valueReferences[],                 \
                                 size_t nValueReferences, const ValueType values[], size_t nValues) {               \
        return noVariablesOfType(instance, "fmi3Set" #TypeName, settable, valueReferences, nValueReferences, values, \
                                 nValues, #TypeName);                                                               \
    }

FMI3_NO_VARIABLES_OF_TYPE(Float32, fmi3Float32)
FMI3_NO_VARIABLES_OF_TYPE(Int8, fmi3Int8)
FMI3_NO_VARIABLES_OF_TYPE(UInt8, fmi3UInt8)
FMI3_NO_VARIABLES_OF_TYPE(Int16, fmi3Int16)
FMI3_NO_VARIABLES_OF_TYPE(UInt16, fmi3UInt16)
FMI3_NO_VARIABLES_OF_TYPE(Int32, fmi3Int32)
FMI3_NO_VARIABLES_OF_TYPE(UInt32, fmi3UInt32)
FMI3_NO_VARIABLES_OF_TYPE(Int64, fmi3Int64)
FMI3_NO_VARIABLES_OF_TYPE(UInt64, fmi3UInt64)
FMI3_NO_VARIABLES_OF_TYPE(Boolean, fmi3Boolean)
FMI3_NO_VARIABLES_OF_TYPE(String, fmi3String)
#undef FMI3_NO_VARIABLES_OF_TYPE

fmi3Status fmi3GetBinary(fmi3Instance instance, const fmi3ValueReference valueReferences[], size_t nValueReferences,
                         size_t valueSizes[], fmi3Binary values[], size_t nValues) {
    const char* function = "fmi3GetBinary";
    if (nValueReferences > 0 && valueSizes == nullptr && instance != nullptr) {
        return fail(*static_cast<Instance*>(instance), function, "null array of value sizes");
    }
    return noVariablesOfType(instance, function, gettable, valueReferences, nValueReferences, values, nValues,
                             "Binary");
}

fmi3Status fmi3SetBinary(fmi3Instance instance, const fmi3ValueReference valueReferences[], size_t nValueReferences,
                         const size_t valueSizes[], const fmi3Binary values[], size_t nValues) {
    const char* function = "fmi3SetBinary";
    if (nValueReferences > 0 && valueSizes == nullptr && instance != nullptr) {
        return fail(*static_cast<Instance*>(instance), function, "null array of value sizes");
    }
    return noVariablesOfType(instance, function, settable, valueReferences, nValueReferences, values, nValues,
                             "Binary");
}

fmi3Status fmi3GetClock(fmi3Instance instance, const fmi3ValueReference valueReferences[], size_t nValueReferences,
                        fmi3Clock[]) {
    return noClocks(instance, "fmi3GetClock", valueReferences, nValueReferences);
}

fmi3Status fmi3SetClock(fmi3Instance instance, const fmi3ValueReference valueReferences[], size_t nValueReferences,
                        const fmi3Clock[]) {
    return noClocks(instance, "fmi3SetClock", valueReferences, nValueReferences);
}

fmi3Status fmi3GetNumberOfVariableDependencies(fmi3Instance instance, fmi3ValueReference valueReference,
                                               size_t* nDependencies) {
    const char* function = "fmi3GetNumberOfVariableDependencies";
    Instance* self = enter(instance, function, instantiated | gettable);
    if (self == nullptr) return fmi3Error;
    if (nDependencies == nullptr) return fail(*self, function, "null result pointer");
    const ModelVariable* variable = fmu::findVariable(valueReference);
    if (variable == nullptr) return fail(*self, function, "unknown value reference %u", valueReference);
    if (variable->causality != Causality::output) {
        return fail(*self, function, "value reference %u is not an output", valueReference);
    }
    *nDependencies = dependenciesOf(*self, *variable).size();
    return fmi3OK;
}

fmi3Status fmi3GetVariableDependencies(fmi3Instance instance, fmi3ValueReference dependent,
                                       size_t elementIndicesOfDependent[], fmi3ValueReference independents[],
                                       size_t elementIndicesOfIndependents[], fmi3DependencyKind dependencyKinds[],
                                       size_t nDependencies) {
    const char* function = "fmi3GetVariableDependencies";
    Instance* self = enter(instance, function, instantiated | gettable);
    if (self == nullptr) return fmi3Error;
    const ModelVariable* variable = fmu::findVariable(dependent);
    if (variable == nullptr) return fail(*self, function, "unknown value reference %u", dependent);
    if (variable->causality != Causality::output) return fail(*self, function, "value reference %u is not an output", dependent);
    const auto dependencies = dependenciesOf(*self, *variable);
    if (nDependencies != dependencies.size()) {
        return fail(*self, function, "%llu dependencies asked for, the output has %llu", wide(nDependencies),
                    wide(dependencies.size()));
    }
    if (nDependencies > 0 && (elementIndicesOfDependent == nullptr || independents == nullptr ||
                              elementIndicesOfIndependents == nullptr || dependencyKinds == nullptr)) {
        return fail(*self, function, "null result array");
    }
    for (size_t i = 0; i < nDependencies; ++i) {
        // Scalars: the element index of a scalar variable is 0.
        elementIndicesOfDependent[i] = 0;
        independents[i] = dependencies[i];
        elementIndicesOfIndependents[i] = 0;
        dependencyKinds[i] = fmi3Dependent;
    }
    return fmi3OK;
}

fmi3Status fmi3GetFMUState(fmi3Instance instance, fmi3FMUState*) {
    return notSupported(instance, "fmi3GetFMUState", "the FMU declares canGetAndSetFMUState=\"false\"");
}

fmi3Status fmi3SetFMUState(fmi3Instance instance, fmi3FMUState) {
    return notSupported(instance, "fmi3SetFMUState", "the FMU declares canGetAndSetFMUState=\"false\"");
}

fmi3Status fmi3FreeFMUState(fmi3Instance instance, fmi3FMUState*) {
    return notSupported(instance, "fmi3FreeFMUState", "the FMU declares canGetAndSetFMUState=\"false\"");
}

fmi3Status fmi3SerializedFMUStateSize(fmi3Instance instance, fmi3FMUState, size_t*) {
    return notSupported(instance, "fmi3SerializedFMUStateSize", "the FMU declares canSerializeFMUState=\"false\"");
}

fmi3Status fmi3SerializeFMUState(fmi3Instance instance, fmi3FMUState, fmi3Byte[], size_t) {
    return notSupported(instance, "fmi3SerializeFMUState", "the FMU declares canSerializeFMUState=\"false\"");
}

fmi3Status fmi3DeserializeFMUState(fmi3Instance instance, const fmi3Byte[], size_t, fmi3FMUState*) {
    return notSupported(instance, "fmi3DeserializeFMUState", "the FMU declares canSerializeFMUState=\"false\"");
}

fmi3Status fmi3GetDirectionalDerivative(fmi3Instance instance, const fmi3ValueReference[], size_t,
                                        const fmi3ValueReference[], size_t, const fmi3Float64[], size_t,
                                        fmi3Float64[], size_t) {
    return notSupported(instance, "fmi3GetDirectionalDerivative",
                        "the FMU declares providesDirectionalDerivatives=\"false\"");
}

fmi3Status fmi3GetAdjointDerivative(fmi3Instance instance, const fmi3ValueReference[], size_t,
                                    const fmi3ValueReference[], size_t, const fmi3Float64[], size_t, fmi3Float64[],
                                    size_t) {
    return notSupported(instance, "fmi3GetAdjointDerivative", "the FMU declares providesAdjointDerivatives=\"false\"");
}

fmi3Status fmi3EnterConfigurationMode(fmi3Instance instance) {
    return notSupported(instance, "fmi3EnterConfigurationMode", "the model has no structural parameters");
}

fmi3Status fmi3ExitConfigurationMode(fmi3Instance instance) {
    return notSupported(instance, "fmi3ExitConfigurationMode", "the model has no structural parameters");
}

fmi3Status fmi3GetIntervalDecimal(fmi3Instance instance, const fmi3ValueReference valueReferences[],
                                  size_t nValueReferences, fmi3Float64[], fmi3IntervalQualifier[]) {
    return noClocks(instance, "fmi3GetIntervalDecimal", valueReferences, nValueReferences);
}

fmi3Status fmi3GetIntervalFraction(fmi3Instance instance, const fmi3ValueReference valueReferences[],
                                   size_t nValueReferences, fmi3UInt64[], fmi3UInt64[], fmi3IntervalQualifier[]) {
    return noClocks(instance, "fmi3GetIntervalFraction", valueReferences, nValueReferences);
}

fmi3Status fmi3GetShiftDecimal(fmi3Instance instance, const fmi3ValueReference valueReferences[],
                               size_t nValueReferences, fmi3Float64[]) {
    return noClocks(instance, "fmi3GetShiftDecimal", valueReferences, nValueReferences);
}

fmi3Status fmi3GetShiftFraction(fmi3Instance instance, const fmi3ValueReference valueReferences[],
                                size_t nValueReferences, fmi3UInt64[], fmi3UInt64[]) {
    return noClocks(instance, "fmi3GetShiftFraction", valueReferences, nValueReferences);
}

fmi3Status fmi3SetIntervalDecimal(fmi3Instance instance, const fmi3ValueReference valueReferences[],
                                  size_t nValueReferences, const fmi3Float64[]) {
    return noClocks(instance, "fmi3SetIntervalDecimal", valueReferences, nValueReferences);
}

fmi3Status fmi3SetIntervalFraction(fmi3Instance instance, const fmi3ValueReference valueReferences[],
                                   size_t nValueReferences, const fmi3UInt64[], const fmi3UInt64[]) {
    return noClocks(instance, "fmi3SetIntervalFraction", valueReferences, nValueReferences);
}

fmi3Status fmi3SetShiftDecimal(fmi3Instance instance, const fmi3ValueReference valueReferences[],
                               size_t nValueReferences, const fmi3Float64[]) {
    return noClocks(instance, "fmi3SetShiftDecimal", valueReferences, nValueReferences);
}

fmi3Status fmi3SetShiftFraction(fmi3Instance instance, const fmi3ValueReference valueReferences[],
                                size_t nValueReferences, const fmi3UInt64[], const fmi3UInt64[]) {
    return noClocks(instance, "fmi3SetShiftFraction", valueReferences, nValueReferences);
}

fmi3Status fmi3EvaluateDiscreteStates(fmi3Instance instance) {
    Instance* self = enter(instance, "fmi3EvaluateDiscreteStates", eventMode | continuousTimeMode | stepMode);
    return self == nullptr ? fmi3Error : fmi3OK;
}

fmi3Status fmi3UpdateDiscreteStates(fmi3Instance instance, fmi3Boolean* discreteStatesNeedUpdate,
                                    fmi3Boolean* terminateSimulation, fmi3Boolean* nominalsOfContinuousStatesChanged,
                                    fmi3Boolean* valuesOfContinuousStatesChanged, fmi3Boolean* nextEventTimeDefined,
                                    fmi3Float64* nextEventTime) {
    const char* function = "fmi3UpdateDiscreteStates";
    Instance* self = enter(instance, function, eventMode);
    if (self == nullptr) return fmi3Error;
    if (discreteStatesNeedUpdate == nullptr || terminateSimulation == nullptr ||
        nominalsOfContinuousStatesChanged == nullptr || valuesOfContinuousStatesChanged == nullptr ||
        nextEventTimeDefined == nullptr || nextEventTime == nullptr) {
        return fail(*self, function, "null result pointer");
    }
    *discreteStatesNeedUpdate = fmi3False;
    *terminateSimulation = fmi3False;
    *nominalsOfContinuousStatesChanged = fmi3False;
    *valuesOfContinuousStatesChanged = fmi3False;
    *nextEventTimeDefined = fmi3False;
    *nextEventTime = 0.0;
    return fmi3OK;
}

fmi3Status fmi3EnterContinuousTimeMode(fmi3Instance instance) {
    Instance* self = enterAs(Interface::modelExchange, instance, "fmi3EnterContinuousTimeMode", eventMode);
    if (self == nullptr) return fmi3Error;
    self->state = continuousTimeMode;
    return fmi3OK;
}

fmi3Status fmi3CompletedIntegratorStep(fmi3Instance instance, fmi3Boolean, fmi3Boolean* enterEventMode,
                                       fmi3Boolean* terminateSimulation) {
    const char* function = "fmi3CompletedIntegratorStep";
    Instance* self = enterAs(Interface::modelExchange, instance, function, continuousTimeMode);
    if (self == nullptr) return fmi3Error;
    if (enterEventMode == nullptr || terminateSimulation == nullptr) return fail(*self, function, "null result pointer");
    *enterEventMode = fmi3False;
    *terminateSimulation = fmi3False;
    return fmi3OK;
}

fmi3Status fmi3SetTime(fmi3Instance instance, fmi3Float64 time) {
    const char* function = "fmi3SetTime";
    Instance* self = enterAs(Interface::modelExchange, instance, function, eventMode | continuousTimeMode);
    if (self == nullptr) return fmi3Error;
    if (!std::isfinite(time)) return fail(*self, function, "the time %g is not finite", time);
    self->time() = time;
    return fmi3OK;
}

fmi3Status fmi3SetContinuousStates(fmi3Instance instance, const fmi3Float64[], size_t nContinuousStates) {
    return noStates(instance, "fmi3SetContinuousStates", continuousTimeMode, nContinuousStates);
}

fmi3Status fmi3GetContinuousStateDerivatives(fmi3Instance instance, fmi3Float64[], size_t nContinuousStates) {
    return noStates(instance, "fmi3GetContinuousStateDerivatives", modelExchangeEvaluation, nContinuousStates);
}

fmi3Status fmi3GetEventIndicators(fmi3Instance instance, fmi3Float64[], size_t nEventIndicators) {
    return noStates(instance, "fmi3GetEventIndicators", modelExchangeEvaluation, nEventIndicators);
}

fmi3Status fmi3GetContinuousStates(fmi3Instance instance, fmi3Float64[], size_t nContinuousStates) {
    return noStates(instance, "fmi3GetContinuousStates", modelExchangeEvaluation, nContinuousStates);
}

fmi3Status fmi3GetNominalsOfContinuousStates(fmi3Instance instance, fmi3Float64[], size_t nContinuousStates) {
    return noStates(instance, "fmi3GetNominalsOfContinuousStates", modelExchangeEvaluation, nContinuousStates);
}

fmi3Status fmi3GetNumberOfEventIndicators(fmi3Instance instance, size_t* nEventIndicators) {
    return noneOf(instance, "fmi3GetNumberOfEventIndicators", instantiated | modelExchangeEvaluation,
                  nEventIndicators);
}

fmi3Status fmi3GetNumberOfContinuousStates(fmi3Instance instance, size_t* nContinuousStates) {
    return noneOf(instance, "fmi3GetNumberOfContinuousStates", instantiated | modelExchangeEvaluation,
                  nContinuousStates);
}

fmi3Status fmi3EnterStepMode(fmi3Instance instance) {
    Instance* self = enterAs(Interface::coSimulation, instance, "fmi3EnterStepMode", eventMode);
    if (self == nullptr) return fmi3Error;
    self->state = stepMode;
    return fmi3OK;
}

fmi3Status fmi3GetOutputDerivatives(fmi3Instance instance, const fmi3ValueReference[], size_t, const fmi3Int32[],
                                    fmi3Float64[], size_t) {
    return notSupported(instance, "fmi3GetOutputDerivatives", "the FMU declares maxOutputDerivativeOrder=\"0\"");
}

// Flattened: the model's evaluation, from the model's own unit, inlined into the step.
[[gnu::flatten]] fmi3Status fmi3DoStep(fmi3Instance instance, fmi3Float64 currentCommunicationPoint,
                      fmi3Float64 communicationStepSize, fmi3Boolean noSetFMUStatePriorToCurrentPoint,
                      fmi3Boolean* eventHandlingNeeded, fmi3Boolean* terminateSimulation, fmi3Boolean* earlyReturn,
                      fmi3Float64* lastSuccessfulTime) {
    (void)noSetFMUStatePriorToCurrentPoint;
    const char* function = "fmi3DoStep";
    auto* self = static_cast<Instance*>(instance);
    if (self == nullptr) return fmi3Error;
    if (!allowedIn(*self, stepMode)) [[unlikely]] return refuseInState(*self, function);
    if (self->kind != Interface::coSimulation) [[unlikely]] {
        return refuseInterface(*self, function, Interface::coSimulation);
    }
    if (eventHandlingNeeded == nullptr || terminateSimulation == nullptr || earlyReturn == nullptr ||
        lastSuccessfulTime == nullptr) {
        return fail(*self, function, "null result pointer");
    }
    const double time = self->time();
    // Positive and finite, NaN excluded, in one comparison each way.
    if (!(communicationStepSize > 0.0 && communicationStepSize <= std::numeric_limits<double>::max())) {
        return fail(*self, function, "the communication step size %g is not positive and finite",
                    communicationStepSize);
    }
    // The master's time is most often the FMU's exactly: the tolerance only when it is not.
    if (currentCommunicationPoint != time && !samePoint(currentCommunicationPoint, time)) {
        return fail(*self, function, "the communication point %.17g is not the FMU's time %.17g",
                    currentCommunicationPoint, time);
    }
    const double next = currentCommunicationPoint + communicationStepSize;
    if (self->stopTimeDefined && next > self->stopTime && !samePoint(next, self->stopTime)) {
        return fail(*self, function, "the step to %.17g passes the stop time %.17g", next, self->stopTime);
    }
    self->time() = next;
    *eventHandlingNeeded = fmi3False;
    *terminateSimulation = fmi3False;
    *earlyReturn = fmi3False;
    *lastSuccessfulTime = next;
    // The outputs at the end of the step computed now, while the master's next calls proceed.
    if (!self->outputsCurrent) evaluateOutputs(*self);
    return fmi3OK;
}

fmi3Status fmi3ActivateModelPartition(fmi3Instance instance, fmi3ValueReference, fmi3Float64) {
    return notSupported(instance, "fmi3ActivateModelPartition", "the FMU has no scheduled execution interface");
}

}  // extern "C"
