// The FMI 2.0 functions of an FMU, both interfaces, around a model without states or events
// (FmuModel.h): the state machine of the standard, access to the variables by value reference,
// and reports through the importer's logger.
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <limits>
#include <new>

#include "FmuModel.h"
#include "fmi2Functions.h"

namespace {

using fmu::Causality;
using fmu::ModelVariable;
using fmu::Variability;

// The states of both interfaces' state machines, as bits so that a function names every state
// in which it may be called.
enum State : unsigned {
    instantiated = 1u << 0,
    initializationMode = 1u << 1,
    eventMode = 1u << 2,
    continuousTimeMode = 1u << 3,
    stepComplete = 1u << 4,
    stepFailed = 1u << 5,
    stepCanceled = 1u << 6,
    terminated = 1u << 7,
    failed = 1u << 8,
};

constexpr unsigned anyState = instantiated | initializationMode | eventMode | continuousTimeMode | stepComplete |
                              stepFailed | stepCanceled | terminated | failed;
constexpr unsigned afterInitialisation = initializationMode | eventMode | continuousTimeMode | stepComplete |
                                         stepFailed | stepCanceled | terminated | failed;
constexpr unsigned settable = instantiated | initializationMode | eventMode | continuousTimeMode | stepComplete;
constexpr unsigned modelExchangeEvaluation = initializationMode | eventMode | continuousTimeMode | terminated | failed;
constexpr unsigned coSimulationStatus = stepComplete | stepFailed | stepCanceled | terminated | failed;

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
    fmi2CallbackLogger logger;
    fmi2CallbackFreeMemory freeMemory;
    fmi2ComponentEnvironment environment;
    char* name;
    double* values;
    // For every value reference, the states in which the variable may be set.
    unsigned* settableStates;
    fmi2Type type;
    State state;
    bool loggingOn;
    bool outputsCurrent;
    double startTime;
    bool stopTimeDefined;
    double stopTime;

    double& time() { return values[fmu::model.independentVariable]; }
};

// The message as the logger's format string: every '%' doubled, since the logger formats it.
void sendToLogger(const Instance& instance, fmi2Status status, const char* text) {
    char escaped[2 * messageCapacity];
    std::size_t length = 0;
    for (const char* c = text; *c != '\0' && length + 2 < sizeof escaped; ++c) {
        if (*c == '%') escaped[length++] = '%';
        escaped[length++] = *c;
    }
    escaped[length] = '\0';
    instance.logger(instance.environment, instance.name, status, errorCategory, escaped);
}

// Reports why a call failed (when logging is on) and leaves the instance in its error state,
// from which only getters, fmi2Reset and fmi2FreeInstance lead on. Kept out of the callers'
// line, so that their checks stay short.
[[gnu::format(printf, 3, 4), gnu::cold, gnu::noinline]] fmi2Status fail(Instance& instance, const char* function, const char* format, ...) {
    instance.state = failed;
    if (instance.logger == nullptr || !instance.loggingOn) return fmi2Error;
    char text[messageCapacity];
    const int prefix = std::snprintf(text, sizeof text, "%s: ", function);
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text + prefix, sizeof text - prefix, format, arguments);
    va_end(arguments);
    sendToLogger(instance, fmi2Error, text);
    return fmi2Error;
}

// Counts in messages, in a form that every C runtime's formatter takes.
unsigned long long wide(size_t count) { return count; }

const char* stateName(State state) {
    switch (state) {
        case instantiated: return "instantiated";
        case initializationMode: return "initialization mode";
        case eventMode: return "event mode";
        case continuousTimeMode: return "continuous-time mode";
        case stepComplete: return "step complete";
        case stepFailed: return "step failed";
        case stepCanceled: return "step canceled";
        case terminated: return "terminated";
        case failed: return "error";
    }
    return "unknown";
}

[[gnu::cold, gnu::noinline]] fmi2Status refuseInState(Instance& instance, const char* function) {
    return fail(instance, function, "not allowed in state %s", stateName(instance.state));
}

// The instance behind the handle when the call is allowed in its state; otherwise null, the
// refusal logged and the instance in its error state.
Instance* enter(fmi2Component component, const char* function, unsigned allowedStates) {
    auto* instance = static_cast<Instance*>(component);
    if (instance == nullptr) return nullptr;
    if ((instance->state & allowedStates) == 0) {
        refuseInState(*instance, function);
        return nullptr;
    }
    return instance;
}

// The same for the calls of every step, whose refusals end the call at once.
bool allowedIn(const Instance& instance, unsigned allowedStates) { return (instance.state & allowedStates) != 0; }

[[gnu::cold, gnu::noinline]] fmi2Status refuseInterface(Instance& instance, const char* function) {
    return fail(instance, function, instance.type == fmi2ModelExchange ? "only for a co-simulation instance"
                                                                       : "only for a model exchange instance");
}

Instance* enterInterface(fmi2Type type, fmi2Component component, const char* function, unsigned allowedStates) {
    Instance* instance = enter(component, function, allowedStates);
    if (instance != nullptr && instance->type != type) {
        refuseInterface(*instance, function);
        return nullptr;
    }
    return instance;
}

Instance* enterModelExchange(fmi2Component component, const char* function, unsigned allowedStates) {
    return enterInterface(fmi2ModelExchange, component, function, allowedStates);
}

Instance* enterCoSimulation(fmi2Component component, const char* function, unsigned allowedStates) {
    return enterInterface(fmi2CoSimulation, component, function, allowedStates);
}

void startOver(Instance& instance) {
    instance.state = instantiated;
    fmu::setStartValues({instance.values, fmu::model.variables.size()});
    instance.time() = fmu::model.defaultExperiment.startTime;
    instance.outputsCurrent = false;
    instance.startTime = fmu::model.defaultExperiment.startTime;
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

// Why fmi2SetReal refused a value reference.
[[gnu::cold, gnu::noinline]] fmi2Status refuseToSet(Instance& instance, fmi2ValueReference reference) {
    const char* function = "fmi2SetReal";
    const ModelVariable* variable = fmu::findVariable(reference);
    if (variable == nullptr) return fail(instance, function, "unknown value reference %u", reference);
    return fail(instance, function, "variable '%.*s' (value reference %u) cannot be set in state %s",
                static_cast<int>(variable->name.size()), variable->name.data(), reference, stateName(instance.state));
}

void evaluateOutputs(Instance& instance) {
    fmu::evaluateModel({instance.values, fmu::model.variables.size()});
    instance.outputsCurrent = true;
}

bool nullArrays(size_t count, const void* references, const void* values) {
    return count > 0 && (references == nullptr || values == nullptr);
}

[[gnu::cold, gnu::noinline]] fmi2Status refuseNullArrays(Instance& instance, const char* function, size_t count) {
    return fail(instance, function, "null array for %llu value references", wide(count));
}

[[gnu::cold, gnu::noinline]] fmi2Status refuseUnknown(Instance& instance, const char* function,
                                                      fmi2ValueReference reference) {
    return fail(instance, function, "unknown value reference %u", reference);
}

// The values of the references copied out, each reference checked against the model's count.
fmi2Status copyReals(Instance& instance, const fmi2ValueReference vr[], size_t nvr, fmi2Real value[]) {
    const size_t variableCount = fmu::model.variables.size();
    // The instance's fields read once: the compiler cannot tell the values from them.
    const double* const values = instance.values;
    for (size_t i = 0; i < nvr; ++i) {
        const fmi2ValueReference reference = vr[i];
        if (reference >= variableCount) [[unlikely]] return refuseUnknown(instance, "fmi2GetReal", reference);
        value[i] = values[reference];
    }
    return fmi2OK;
}

// fmi2GetReal while the outputs are not current: every reference checked before the model is
// evaluated, and the model evaluated only when an output is asked for.
[[gnu::noinline]] fmi2Status getRealEvaluating(Instance& instance, const fmi2ValueReference vr[], size_t nvr,
                                               fmi2Real value[]) {
    bool outputAsked = false;
    for (size_t i = 0; i < nvr; ++i) {
        const ModelVariable* variable = fmu::findVariable(vr[i]);
        if (variable == nullptr) return refuseUnknown(instance, "fmi2GetReal", vr[i]);
        outputAsked = outputAsked || variable->causality == Causality::output;
    }
    if (outputAsked) evaluateOutputs(instance);
    return copyReals(instance, vr, nvr, value);
}

// Getters and setters of the types the model has no variables of: any value reference is unknown.
fmi2Status noVariablesOfType(fmi2Component component, const char* function, unsigned allowedStates,
                             const fmi2ValueReference vr[], size_t nvr, const void* values, const char* typeName) {
    Instance* instance = enter(component, function, allowedStates);
    if (instance == nullptr) return fmi2Error;
    if (nullArrays(nvr, vr, values)) return refuseNullArrays(*instance, function, nvr);
    if (nvr > 0) return fail(*instance, function, "unknown value reference %u: the model has no %s variables", vr[0], typeName);
    return fmi2OK;
}

// The model has no continuous states and no event indicators: only empty arrays are right.
fmi2Status noStates(fmi2Component component, const char* function, unsigned allowedStates, size_t count) {
    Instance* instance = enterModelExchange(component, function, allowedStates);
    if (instance == nullptr) return fmi2Error;
    if (count != 0) return fail(*instance, function, "the model has no states or event indicators, %llu asked for", wide(count));
    return fmi2OK;
}

fmi2Status notSupported(fmi2Component component, const char* function, const char* capability) {
    Instance* instance = enter(component, function, anyState);
    if (instance == nullptr) return fmi2Error;
    return fail(*instance, function, "not supported: the FMU declares %s", capability);
}

}  // namespace

extern "C" {

const char* fmi2GetTypesPlatform(void) { return fmi2TypesPlatform; }

const char* fmi2GetVersion(void) { return fmi2Version; }

fmi2Status fmi2SetDebugLogging(fmi2Component c, fmi2Boolean loggingOn, size_t nCategories,
                               const fmi2String categories[]) {
    Instance* instance = enter(c, "fmi2SetDebugLogging", anyState);
    if (instance == nullptr) return fmi2Error;
    if (nCategories > 0 && categories == nullptr) {
        return fail(*instance, "fmi2SetDebugLogging", "null array for %llu categories", wide(nCategories));
    }
    for (size_t i = 0; i < nCategories; ++i) {
        if (categories[i] == nullptr || std::strcmp(categories[i], errorCategory) != 0) {
            return fail(*instance, "fmi2SetDebugLogging", "unknown log category '%s'",
                        categories[i] == nullptr ? "(null)" : categories[i]);
        }
    }
    // The one category is the reports of failed calls: naming it or naming none is the same.
    instance->loggingOn = loggingOn != fmi2False;
    return fmi2OK;
}

fmi2Component fmi2Instantiate(fmi2String instanceName, fmi2Type fmuType, fmi2String fmuGUID,
                              fmi2String fmuResourceLocation, const fmi2CallbackFunctions* functions,
                              fmi2Boolean visible, fmi2Boolean loggingOn) {
    (void)fmuResourceLocation;
    (void)visible;
    if (functions == nullptr) return nullptr;
    // A stand-in that reports why instantiation failed before there is an instance.
    Instance reporter{};
    reporter.logger = functions->logger;
    reporter.environment = functions->componentEnvironment;
    reporter.name = const_cast<char*>(instanceName != nullptr ? instanceName : "");
    reporter.loggingOn = loggingOn != fmi2False;
    const char* function = "fmi2Instantiate";
    if (functions->allocateMemory == nullptr || functions->freeMemory == nullptr) {
        fail(reporter, function, "the callback functions lack allocateMemory or freeMemory");
        return nullptr;
    }
    if (instanceName == nullptr || instanceName[0] == '\0') {
        fail(reporter, function, "the instance name is null or empty");
        return nullptr;
    }
    if (fmuType != fmi2ModelExchange && fmuType != fmi2CoSimulation) {
        fail(reporter, function, "unknown FMU type %d", static_cast<int>(fmuType));
        return nullptr;
    }
    const std::string_view guid = fmu::model.instantiationToken;
    if (fmuGUID == nullptr || guid != fmuGUID) {
        fail(reporter, function, "the GUID '%s' is not this FMU's, '%.*s'", fmuGUID == nullptr ? "(null)" : fmuGUID,
             static_cast<int>(guid.size()), guid.data());
        return nullptr;
    }

    const std::size_t nameSize = std::strlen(instanceName) + 1;
    const std::size_t variableCount = fmu::model.variables.size();
    void* memory = functions->allocateMemory(1, sizeof(Instance));
    auto* name = static_cast<char*>(functions->allocateMemory(nameSize, 1));
    auto* values = static_cast<double*>(functions->allocateMemory(variableCount, sizeof(double)));
    auto* settableStates = static_cast<unsigned*>(functions->allocateMemory(variableCount, sizeof(unsigned)));
    if (memory == nullptr || name == nullptr || values == nullptr || settableStates == nullptr) {
        functions->freeMemory(memory);
        functions->freeMemory(name);
        functions->freeMemory(values);
        functions->freeMemory(settableStates);
        fail(reporter, function, "out of memory");
        return nullptr;
    }
    std::memcpy(name, instanceName, nameSize);
    auto* instance = new (memory) Instance{};
    instance->logger = functions->logger;
    instance->freeMemory = functions->freeMemory;
    instance->environment = functions->componentEnvironment;
    instance->name = name;
    instance->values = values;
    for (const ModelVariable& variable : fmu::model.variables) {
        settableStates[variable.valueReference] = settableStatesOf(variable);
    }
    instance->settableStates = settableStates;
    instance->type = fmuType;
    instance->loggingOn = loggingOn != fmi2False;
    startOver(*instance);
    return instance;
}

void fmi2FreeInstance(fmi2Component c) {
    auto* instance = static_cast<Instance*>(c);
    if (instance == nullptr) return;
    const fmi2CallbackFreeMemory freeMemory = instance->freeMemory;
    freeMemory(instance->values);
    freeMemory(instance->settableStates);
    freeMemory(instance->name);
    instance->~Instance();
    freeMemory(instance);
}

fmi2Status fmi2SetupExperiment(fmi2Component c, fmi2Boolean toleranceDefined, fmi2Real tolerance,
                               fmi2Real startTime, fmi2Boolean stopTimeDefined, fmi2Real stopTime) {
    (void)toleranceDefined;
    (void)tolerance;
    const char* function = "fmi2SetupExperiment";
    Instance* instance = enter(c, function, instantiated);
    if (instance == nullptr) return fmi2Error;
    if (!std::isfinite(startTime)) return fail(*instance, function, "the start time %g is not finite", startTime);
    if (stopTimeDefined != fmi2False && !(stopTime >= startTime)) {
        return fail(*instance, function, "the stop time %g is before the start time %g", stopTime, startTime);
    }
    instance->startTime = startTime;
    instance->time() = startTime;
    instance->stopTimeDefined = stopTimeDefined != fmi2False;
    instance->stopTime = stopTime;
    return fmi2OK;
}

fmi2Status fmi2EnterInitializationMode(fmi2Component c) {
    Instance* instance = enter(c, "fmi2EnterInitializationMode", instantiated);
    if (instance == nullptr) return fmi2Error;
    instance->state = initializationMode;
    return fmi2OK;
}

fmi2Status fmi2ExitInitializationMode(fmi2Component c) {
    Instance* instance = enter(c, "fmi2ExitInitializationMode", initializationMode);
    if (instance == nullptr) return fmi2Error;
    instance->state = instance->type == fmi2ModelExchange ? eventMode : stepComplete;
    return fmi2OK;
}

fmi2Status fmi2Terminate(fmi2Component c) {
    Instance* instance = enter(c, "fmi2Terminate", eventMode | continuousTimeMode | stepComplete | stepFailed);
    if (instance == nullptr) return fmi2Error;
    instance->state = terminated;
    return fmi2OK;
}

fmi2Status fmi2Reset(fmi2Component c) {
    Instance* instance = enter(c, "fmi2Reset", anyState);
    if (instance == nullptr) return fmi2Error;
    startOver(*instance);
    return fmi2OK;
}

fmi2Status fmi2GetReal(fmi2Component c, const fmi2ValueReference vr[], size_t nvr, fmi2Real value[]) {
    const char* function = "fmi2GetReal";
    auto* instance = static_cast<Instance*>(c);
    if (instance == nullptr) return fmi2Error;
    if (!allowedIn(*instance, afterInitialisation)) [[unlikely]] return refuseInState(*instance, function);
    if (nullArrays(nvr, vr, value)) return refuseNullArrays(*instance, function, nvr);
    if (!instance->outputsCurrent) return getRealEvaluating(*instance, vr, nvr, value);
    return copyReals(*instance, vr, nvr, value);
}

fmi2Status fmi2GetInteger(fmi2Component c, const fmi2ValueReference vr[], size_t nvr, fmi2Integer value[]) {
    return noVariablesOfType(c, "fmi2GetInteger", afterInitialisation, vr, nvr, value, "Integer");
}

fmi2Status fmi2GetBoolean(fmi2Component c, const fmi2ValueReference vr[], size_t nvr, fmi2Boolean value[]) {
    return noVariablesOfType(c, "fmi2GetBoolean", afterInitialisation, vr, nvr, value, "Boolean");
}

fmi2Status fmi2GetString(fmi2Component c, const fmi2ValueReference vr[], size_t nvr, fmi2String value[]) {
    return noVariablesOfType(c, "fmi2GetString", afterInitialisation, vr, nvr, value, "String");
}

fmi2Status fmi2SetReal(fmi2Component c, const fmi2ValueReference vr[], size_t nvr, const fmi2Real value[]) {
    const char* function = "fmi2SetReal";
    auto* instance = static_cast<Instance*>(c);
    if (instance == nullptr) return fmi2Error;
    if (!allowedIn(*instance, settable)) [[unlikely]] return refuseInState(*instance, function);
    if (nullArrays(nvr, vr, value)) return refuseNullArrays(*instance, function, nvr);
    const size_t variableCount = fmu::model.variables.size();
    // The instance's fields read once: the compiler cannot tell the values from them.
    const unsigned state = instance->state;
    const unsigned* const settableStates = instance->settableStates;
    double* const values = instance->values;
    for (size_t i = 0; i < nvr; ++i) {
        const fmi2ValueReference reference = vr[i];
        if (reference >= variableCount || (settableStates[reference] & state) == 0) [[unlikely]] {
            return refuseToSet(*instance, reference);
        }
        values[reference] = value[i];
    }
    if (nvr > 0) instance->outputsCurrent = false;
    return fmi2OK;
}

fmi2Status fmi2SetInteger(fmi2Component c, const fmi2ValueReference vr[], size_t nvr, const fmi2Integer value[]) {
    return noVariablesOfType(c, "fmi2SetInteger", settable, vr, nvr, value, "Integer");
}

fmi2Status fmi2SetBoolean(fmi2Component c, const fmi2ValueReference vr[], size_t nvr, const fmi2Boolean value[]) {
    return noVariablesOfType(c, "fmi2SetBoolean", settable, vr, nvr, value, "Boolean");
}

fmi2Status fmi2SetString(fmi2Component c, const fmi2ValueReference vr[], size_t nvr, const fmi2String value[]) {
    return noVariablesOfType(c, "fmi2SetString", settable, vr, nvr, value, "String");
}

fmi2Status fmi2GetFMUstate(fmi2Component c, fmi2FMUstate*) {
    return notSupported(c, "fmi2GetFMUstate", "canGetAndSetFMUstate=\"false\"");
}

fmi2Status fmi2SetFMUstate(fmi2Component c, fmi2FMUstate) {
    return notSupported(c, "fmi2SetFMUstate", "canGetAndSetFMUstate=\"false\"");
}

fmi2Status fmi2FreeFMUstate(fmi2Component c, fmi2FMUstate*) {
    return notSupported(c, "fmi2FreeFMUstate", "canGetAndSetFMUstate=\"false\"");
}

fmi2Status fmi2SerializedFMUstateSize(fmi2Component c, fmi2FMUstate, size_t*) {
    return notSupported(c, "fmi2SerializedFMUstateSize", "canSerializeFMUstate=\"false\"");
}

fmi2Status fmi2SerializeFMUstate(fmi2Component c, fmi2FMUstate, fmi2Byte[], size_t) {
    return notSupported(c, "fmi2SerializeFMUstate", "canSerializeFMUstate=\"false\"");
}

fmi2Status fmi2DeSerializeFMUstate(fmi2Component c, const fmi2Byte[], size_t, fmi2FMUstate*) {
    return notSupported(c, "fmi2DeSerializeFMUstate", "canSerializeFMUstate=\"false\"");
}

fmi2Status fmi2GetDirectionalDerivative(fmi2Component c, const fmi2ValueReference[], size_t,
                                        const fmi2ValueReference[], size_t, const fmi2Real[], fmi2Real[]) {
    return notSupported(c, "fmi2GetDirectionalDerivative", "providesDirectionalDerivative=\"false\"");
}

fmi2Status fmi2EnterEventMode(fmi2Component c) {
    Instance* instance = enterModelExchange(c, "fmi2EnterEventMode", eventMode | continuousTimeMode);
    if (instance == nullptr) return fmi2Error;
    instance->state = eventMode;
    return fmi2OK;
}

fmi2Status fmi2NewDiscreteStates(fmi2Component c, fmi2EventInfo* fmi2eventInfo) {
    const char* function = "fmi2NewDiscreteStates";
    Instance* instance = enterModelExchange(c, function, eventMode);
    if (instance == nullptr) return fmi2Error;
    if (fmi2eventInfo == nullptr) return fail(*instance, function, "null event info");
    *fmi2eventInfo = {fmi2False, fmi2False, fmi2False, fmi2False, fmi2False, 0.0};
    return fmi2OK;
}

fmi2Status fmi2EnterContinuousTimeMode(fmi2Component c) {
    Instance* instance = enterModelExchange(c, "fmi2EnterContinuousTimeMode", eventMode);
    if (instance == nullptr) return fmi2Error;
    instance->state = continuousTimeMode;
    return fmi2OK;
}

fmi2Status fmi2CompletedIntegratorStep(fmi2Component c, fmi2Boolean, fmi2Boolean* enterEventMode,
                                       fmi2Boolean* terminateSimulation) {
    const char* function = "fmi2CompletedIntegratorStep";
    Instance* instance = enterModelExchange(c, function, continuousTimeMode);
    if (instance == nullptr) return fmi2Error;
    if (enterEventMode == nullptr || terminateSimulation == nullptr) return fail(*instance, function, "null result pointer");
    *enterEventMode = fmi2False;
    *terminateSimulation = fmi2False;
    return fmi2OK;
}

fmi2Status fmi2SetTime(fmi2Component c, fmi2Real time) {
    const char* function = "fmi2SetTime";
    Instance* instance = enterModelExchange(c, function, eventMode | continuousTimeMode);
    if (instance == nullptr) return fmi2Error;
    if (!std::isfinite(time)) return fail(*instance, function, "the time %g is not finite", time);
    instance->time() = time;
    return fmi2OK;
}

fmi2Status fmi2SetContinuousStates(fmi2Component c, const fmi2Real[], size_t nx) {
    return noStates(c, "fmi2SetContinuousStates", continuousTimeMode, nx);
}

fmi2Status fmi2GetDerivatives(fmi2Component c, fmi2Real[], size_t nx) {
    return noStates(c, "fmi2GetDerivatives", modelExchangeEvaluation, nx);
}

fmi2Status fmi2GetEventIndicators(fmi2Component c, fmi2Real[], size_t ni) {
    return noStates(c, "fmi2GetEventIndicators", modelExchangeEvaluation, ni);
}

fmi2Status fmi2GetContinuousStates(fmi2Component c, fmi2Real[], size_t nx) {
    return noStates(c, "fmi2GetContinuousStates", modelExchangeEvaluation, nx);
}

fmi2Status fmi2GetNominalsOfContinuousStates(fmi2Component c, fmi2Real[], size_t nx) {
    return noStates(c, "fmi2GetNominalsOfContinuousStates", instantiated | modelExchangeEvaluation, nx);
}

fmi2Status fmi2SetRealInputDerivatives(fmi2Component c, const fmi2ValueReference[], size_t, const fmi2Integer[],
                                       const fmi2Real[]) {
    return notSupported(c, "fmi2SetRealInputDerivatives", "canInterpolateInputs=\"false\"");
}

fmi2Status fmi2GetRealOutputDerivatives(fmi2Component c, const fmi2ValueReference[], size_t, const fmi2Integer[],
                                        fmi2Real[]) {
    return notSupported(c, "fmi2GetRealOutputDerivatives", "maxOutputDerivativeOrder=\"0\"");
}

// Flattened: the model's evaluation, from the model's own unit, inlined into the step.
[[gnu::flatten]] fmi2Status fmi2DoStep(fmi2Component c, fmi2Real currentCommunicationPoint, fmi2Real communicationStepSize,
                      fmi2Boolean noSetFMUStatePriorToCurrentPoint) {
    (void)noSetFMUStatePriorToCurrentPoint;
    const char* function = "fmi2DoStep";
    auto* instance = static_cast<Instance*>(c);
    if (instance == nullptr) return fmi2Error;
    if (!allowedIn(*instance, stepComplete)) [[unlikely]] return refuseInState(*instance, function);
    if (instance->type != fmi2CoSimulation) [[unlikely]] return refuseInterface(*instance, function);
    const double time = instance->time();
    // Positive and finite, NaN excluded, in one comparison each way.
    if (!(communicationStepSize > 0.0 && communicationStepSize <= std::numeric_limits<double>::max())) {
        return fail(*instance, function, "the communication step size %g is not positive and finite",
                    communicationStepSize);
    }
    // The master's time is most often the FMU's exactly: the tolerance only when it is not.
    if (currentCommunicationPoint != time && !samePoint(currentCommunicationPoint, time)) {
        return fail(*instance, function, "the communication point %.17g is not the FMU's time %.17g",
                    currentCommunicationPoint, time);
    }
    const double next = currentCommunicationPoint + communicationStepSize;
    if (instance->stopTimeDefined && next > instance->stopTime && !samePoint(next, instance->stopTime)) {
        return fail(*instance, function, "the step to %.17g passes the stop time %.17g", next, instance->stopTime);
    }
    instance->time() = next;
    // The outputs at the end of the step computed now, while the master's next calls proceed.
    if (!instance->outputsCurrent) evaluateOutputs(*instance);
    return fmi2OK;
}

fmi2Status fmi2CancelStep(fmi2Component c) {
    Instance* instance = enterCoSimulation(c, "fmi2CancelStep", anyState);
    if (instance == nullptr) return fmi2Error;
    return fail(*instance, "fmi2CancelStep", "no step is pending: every step completes within fmi2DoStep");
}

fmi2Status fmi2GetStatus(fmi2Component c, const fmi2StatusKind s, fmi2Status* value) {
    const char* function = "fmi2GetStatus";
    Instance* instance = enterCoSimulation(c, function, coSimulationStatus);
    if (instance == nullptr) return fmi2Error;
    if (value == nullptr) return fail(*instance, function, "null result pointer");
    return fail(*instance, function, "status kind %d: no step is ever pending", static_cast<int>(s));
}

fmi2Status fmi2GetRealStatus(fmi2Component c, const fmi2StatusKind s, fmi2Real* value) {
    const char* function = "fmi2GetRealStatus";
    Instance* instance = enterCoSimulation(c, function, coSimulationStatus);
    if (instance == nullptr) return fmi2Error;
    if (value == nullptr) return fail(*instance, function, "null result pointer");
    if (s != fmi2LastSuccessfulTime) return fail(*instance, function, "status kind %d is not a real status", static_cast<int>(s));
    *value = instance->time();
    return fmi2OK;
}

fmi2Status fmi2GetIntegerStatus(fmi2Component c, const fmi2StatusKind s, fmi2Integer* value) {
    const char* function = "fmi2GetIntegerStatus";
    Instance* instance = enterCoSimulation(c, function, coSimulationStatus);
    if (instance == nullptr) return fmi2Error;
    if (value == nullptr) return fail(*instance, function, "null result pointer");
    return fail(*instance, function, "status kind %d is not an integer status", static_cast<int>(s));
}

fmi2Status fmi2GetBooleanStatus(fmi2Component c, const fmi2StatusKind s, fmi2Boolean* value) {
    const char* function = "fmi2GetBooleanStatus";
    Instance* instance = enterCoSimulation(c, function, coSimulationStatus);
    if (instance == nullptr) return fmi2Error;
    if (value == nullptr) return fail(*instance, function, "null result pointer");
    if (s != fmi2Terminated) return fail(*instance, function, "status kind %d is not a boolean status", static_cast<int>(s));
    *value = fmi2False;
    return fmi2OK;
}

fmi2Status fmi2GetStringStatus(fmi2Component c, const fmi2StatusKind s, fmi2String* value) {
    const char* function = "fmi2GetStringStatus";
    Instance* instance = enterCoSimulation(c, function, coSimulationStatus);
    if (instance == nullptr) return fmi2Error;
    if (value == nullptr) return fail(*instance, function, "null result pointer");
    return fail(*instance, function, "status kind %d: no step is ever pending", static_cast<int>(s));
}

}  // extern "C"
