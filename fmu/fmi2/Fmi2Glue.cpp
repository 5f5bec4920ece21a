// The FMI 2.0 functions of an FMU, both interfaces, mapped onto the instance core
// (FmuInstance.h): the standard's types and the calls only FMI 2.0 has, its status inquiries
// and its logger, which formats the message it is given.
#include <cstddef>

#include "FmuInstance.h"
#include "fmi2Functions.h"

namespace {

using fmu::Interface;
using fmu::Status;

// The helper status() turns a core status into fmi2Status by its number alone, so the two values
// it relies on are compared at compile time. Renumbering either side breaks the build here instead
// of returning wrong codes to the importer.
static_assert(static_cast<int>(Status::ok) == fmi2OK && static_cast<int>(Status::error) == fmi2Error);

// Size of the escaped text in bytes, its terminator included. A longer message is cut, not
// refused.
constexpr std::size_t escapedCapacity = 1024;

// The message as the logger's format string: every '%' doubled, since the logger formats it.
void sendToLogger(const fmu::Instance& instance, const char* text) {
    // A buffer on the stack, so that reporting a failure needs no memory from the importer.
    // Neither the text nor the logger is tested for null in this function, so both have to be set
    // when it is called.
    char escaped[escapedCapacity];
    std::size_t length = 0;
    // One pass writes up to two characters and the terminator needs a third place, hence length +
    // 2. With 1024 bytes the last pass starts at length 1021 and leaves at most 1023, the index of
    // the terminator. A text without '%' is cut after 1022 characters.
    for (const char* c = text; *c != '\0' && length + 2 < sizeof escaped; ++c) {
        // Both characters of a pair are written in the same pass, so a cut can't leave a single
        // '%' at the end. The text "50% done" is passed on as "50%% done", which the logger prints
        // as "50% done".
        if (*c == '%') escaped[length++] = '%';
        escaped[length++] = *c;
    }
    escaped[length] = '\0';
    // fmi2Instantiate stored the logger under the core's common pointer type. It has to be cast
    // back to its real type before the call, since calling a function through another type is
    // undefined.
    const auto logger = reinterpret_cast<fmi2CallbackLogger>(instance.logger);
    logger(instance.environment, instance.name, fmi2Error, fmu::errorCategory, escaped);
}

// Getters may be called from initialisation on, in the error state too.
constexpr unsigned afterInitialisation = fmu::anyState & ~fmu::instantiated;

// What the core has to know of this version, in the order of the fields of fmu::Version: how to
// log, the names of the states, the name of the identifying string and the states that allow
// getters. Importers hold a pointer to this object, so it has to stay at namespace scope, where it
// outlives the instances.
constexpr fmu::Version fmi2{
    sendToLogger,
    {"instantiated", "initialization mode", "event mode", "continuous-time mode", "step complete", "terminated",
     "error"},
    "GUID",
    false,
    afterInitialisation,
};

// The model exchange evaluations, in the error state too.
constexpr unsigned evaluation = fmu::modelExchangeEvaluation | fmu::failed;
// The error state is included so that an importer can still ask for the last successful time after
// a step has failed.
constexpr unsigned coSimulationStatus = fmu::stepMode | fmu::terminated | fmu::failed;

// Only ok and error are covered by the assertion above. A further core status would pass through
// with its number unchecked.
fmi2Status status(Status core) { return static_cast<fmi2Status>(core); }

// Shared by the getters and setters of Integer, Boolean and String, which differ in their states
// and type name. The values are only tested for null and never read or written, which is why one
// untyped pointer serves both directions.
fmi2Status noVariablesOfType(fmi2Component c, const char* function, unsigned allowedStates,
                             const fmi2ValueReference vr[], size_t nvr, const void* values, const char* typeName) {
    fmu::Instance* instance = fmu::enter(c, function, allowedStates);
    if (instance == nullptr) return fmi2Error;
    if (fmu::nullArrays(nvr, vr, values)) return status(fmu::refuseNullArrays(*instance, function, nvr));
    // The qualified name selects the core's function, which takes an instance already entered. It
    // comes last, after the state and the arrays have been accepted.
    return status(fmu::noVariablesOfType(*instance, function, vr, nvr, typeName));
}

// A status inquiry of a co-simulation instance with its result pointer.
fmu::Instance* enterStatus(fmi2Component c, const char* function, const void* value) {
    fmu::Instance* instance = fmu::enterAs(Interface::coSimulation, c, function, coSimulationStatus);
    // The pointer is tested after the instance, because the refusal is logged through the
    // instance.
    if (instance != nullptr && value == nullptr) {
        fmu::fail(*instance, function, "null result pointer");
        // A missing result pointer and a refused instance look the same to the callers, so one
        // null test in each of them is enough before they write the result.
        return nullptr;
    }
    return instance;
}

}  // namespace

extern "C" {

const char* fmi2GetTypesPlatform(void) { return fmi2TypesPlatform; }

const char* fmi2GetVersion(void) { return fmi2Version; }

// Accepted in any state. An fmi2Boolean is an integer, so it is compared with fmi2False instead of
// fmi2True: a value of 2 also switches logging on.
fmi2Status fmi2SetDebugLogging(fmi2Component c, fmi2Boolean loggingOn, size_t nCategories,
                               const fmi2String categories[]) {
    const char* function = "fmi2SetDebugLogging";
    fmu::Instance* instance = fmu::enter(c, function, fmu::anyState);
    if (instance == nullptr) return fmi2Error;
    return status(fmu::setLogging(*instance, function, loggingOn != fmi2False, nCategories, categories));
}

fmi2Component fmi2Instantiate(fmi2String instanceName, fmi2Type fmuType, fmi2String fmuGUID,
                              fmi2String fmuResourceLocation, const fmi2CallbackFunctions* functions,
                              fmi2Boolean visible, fmi2Boolean loggingOn) {
    (void)fmuResourceLocation;
    (void)visible;
    // Without the callbacks there is no logger to report through, so this refusal is the one made
    // silently in this function.
    if (functions == nullptr) return nullptr;
    const char* function = "fmi2Instantiate";
    // Built before the remaining checks, because their messages need its logger and environment.
    // The members are copied out one by one, so the importer's structure itself is not kept here.
    const fmu::Importer importer{&fmi2,
                                 reinterpret_cast<fmu::ImporterLogger>(functions->logger),
                                 functions->componentEnvironment,
                                 loggingOn != fmi2False,
                                 functions->allocateMemory,
                                 functions->freeMemory};
    if (functions->allocateMemory == nullptr || functions->freeMemory == nullptr) {
        // No real instance exists yet, so a temporary one carries the message to the logger. It
        // lives on the stack and must not be handed out as the component.
        fmu::Instance reporter = fmu::reporter(importer, instanceName);
        fmu::fail(reporter, function, "the callback functions lack allocateMemory or freeMemory");
        return nullptr;
    }
    // A C enumeration can arrive with a number outside its enumerators. Without this test the
    // choice below would take each such number for co-simulation. A type of 7 is logged as
    // "unknown FMU type 7".
    if (fmuType != fmi2ModelExchange && fmuType != fmi2CoSimulation) {
        fmu::Instance reporter = fmu::reporter(importer, instanceName);
        fmu::fail(reporter, function, "unknown FMU type %d", static_cast<int>(fmuType));
        return nullptr;
    }
    const Interface kind = fmuType == fmi2ModelExchange ? Interface::modelExchange : Interface::coSimulation;
    return fmu::instantiate(importer, kind, function, instanceName, fmuGUID);
}

void fmi2FreeInstance(fmi2Component c) { fmu::freeInstance(c); }

fmi2Status fmi2SetupExperiment(fmi2Component c, fmi2Boolean toleranceDefined, fmi2Real tolerance,
                               fmi2Real startTime, fmi2Boolean stopTimeDefined, fmi2Real stopTime) {
    (void)toleranceDefined;
    (void)tolerance;
    const char* function = "fmi2SetupExperiment";
    fmu::Instance* instance = fmu::enter(c, function, fmu::instantiated);
    if (instance == nullptr) return fmi2Error;
    // The state stays instantiated: initialization mode is entered by a call of its own. The stop
    // time is passed on even when it is undefined, with the flag beside it telling the core
    // whether it counts.
    return status(fmu::setExperiment(*instance, function, startTime, stopTimeDefined != fmi2False, stopTime));
}

fmi2Status fmi2EnterInitializationMode(fmi2Component c) {
    fmu::Instance* instance = fmu::enter(c, "fmi2EnterInitializationMode", fmu::instantiated);
    if (instance == nullptr) return fmi2Error;
    // Leaving the instantiated state closes fmi2SetupExperiment and this function itself until a
    // reset, since both accept that state alone.
    fmu::enterState(*instance, fmu::initializationMode);
    return fmi2OK;
}

fmi2Status fmi2ExitInitializationMode(fmi2Component c) {
    fmu::Instance* instance = fmu::enter(c, "fmi2ExitInitializationMode", fmu::initializationMode);
    if (instance == nullptr) return fmi2Error;
    // Model exchange starts in event mode, from which the importer goes on to continuous-time
    // mode. Co-simulation has no event mode in FMI 2.0 and is ready for fmi2DoStep at once.
    fmu::enterState(*instance, instance->kind == Interface::modelExchange ? fmu::eventMode : fmu::stepMode);
    return fmi2OK;
}

fmi2Status fmi2Terminate(fmi2Component c) {
    // Initialization mode is not among the states, so it has to be left first. The terminated
    // state is missing too, so a second call is refused.
    fmu::Instance* instance =
        fmu::enter(c, "fmi2Terminate", fmu::eventMode | fmu::continuousTimeMode | fmu::stepMode);
    if (instance == nullptr) return fmi2Error;
    fmu::enterState(*instance, fmu::terminated);
    return fmi2OK;
}

fmi2Status fmi2Reset(fmi2Component c) {
    // The error state is accepted as well, which makes a reset the way to use an instance again
    // after a failure.
    fmu::Instance* instance = fmu::enter(c, "fmi2Reset", fmu::anyState);
    if (instance == nullptr) return fmi2Error;
    fmu::startOver(*instance);
    return fmi2OK;
}

fmi2Status fmi2GetReal(fmi2Component c, const fmi2ValueReference vr[], size_t nvr, fmi2Real value[]) {
    // The handle goes to the core unentered, unlike in the getters below, so the tests of the
    // state and the arrays are left to the core. The states for getters reach it through the fmi2
    // table.
    return status(fmu::getReals(c, "fmi2GetReal", vr, nvr, value));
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
    return status(fmu::setReals(c, "fmi2SetReal", vr, nvr, value));
}

fmi2Status fmi2SetInteger(fmi2Component c, const fmi2ValueReference vr[], size_t nvr, const fmi2Integer value[]) {
    // Setters are bound to the core's settable states, not to the wider set of the getters, so a
    // call can be refused for its state before its references are looked at.
    return noVariablesOfType(c, "fmi2SetInteger", fmu::settable, vr, nvr, value, "Integer");
}

fmi2Status fmi2SetBoolean(fmi2Component c, const fmi2ValueReference vr[], size_t nvr, const fmi2Boolean value[]) {
    return noVariablesOfType(c, "fmi2SetBoolean", fmu::settable, vr, nvr, value, "Boolean");
}

fmi2Status fmi2SetString(fmi2Component c, const fmi2ValueReference vr[], size_t nvr, const fmi2String value[]) {
    return noVariablesOfType(c, "fmi2SetString", fmu::settable, vr, nvr, value, "String");
}

fmi2Status fmi2GetFMUstate(fmi2Component c, fmi2FMUstate*) {
    // The state pointer is left untouched, here and in the other state functions, so the importer
    // must not read a result after the refusal.
    return status(fmu::notSupported(c, "fmi2GetFMUstate", "the FMU declares canGetAndSetFMUstate=\"false\""));
}

fmi2Status fmi2SetFMUstate(fmi2Component c, fmi2FMUstate) {
    return status(fmu::notSupported(c, "fmi2SetFMUstate", "the FMU declares canGetAndSetFMUstate=\"false\""));
}

fmi2Status fmi2FreeFMUstate(fmi2Component c, fmi2FMUstate*) {
    return status(fmu::notSupported(c, "fmi2FreeFMUstate", "the FMU declares canGetAndSetFMUstate=\"false\""));
}

fmi2Status fmi2SerializedFMUstateSize(fmi2Component c, fmi2FMUstate, size_t*) {
    return status(
        fmu::notSupported(c, "fmi2SerializedFMUstateSize", "the FMU declares canSerializeFMUstate=\"false\""));
}

fmi2Status fmi2SerializeFMUstate(fmi2Component c, fmi2FMUstate, fmi2Byte[], size_t) {
    return status(fmu::notSupported(c, "fmi2SerializeFMUstate", "the FMU declares canSerializeFMUstate=\"false\""));
}

fmi2Status fmi2DeSerializeFMUstate(fmi2Component c, const fmi2Byte[], size_t, fmi2FMUstate*) {
    return status(
        fmu::notSupported(c, "fmi2DeSerializeFMUstate", "the FMU declares canSerializeFMUstate=\"false\""));
}

fmi2Status fmi2GetDirectionalDerivative(fmi2Component c, const fmi2ValueReference[], size_t,
                                        const fmi2ValueReference[], size_t, const fmi2Real[], fmi2Real[]) {
    return status(fmu::notSupported(c, "fmi2GetDirectionalDerivative",
                                    "the FMU declares providesDirectionalDerivative=\"false\""));
}

fmi2Status fmi2EnterEventMode(fmi2Component c) {
    // Event mode is accepted from itself, because an instance is already in it after
    // fmi2ExitInitializationMode.
    fmu::Instance* instance = fmu::enterAs(Interface::modelExchange, c, "fmi2EnterEventMode",
                                           fmu::eventMode | fmu::continuousTimeMode);
    if (instance == nullptr) return fmi2Error;
    fmu::enterState(*instance, fmu::eventMode);
    return fmi2OK;
}

fmi2Status fmi2NewDiscreteStates(fmi2Component c, fmi2EventInfo* fmi2eventInfo) {
    const char* function = "fmi2NewDiscreteStates";
    fmu::Instance* instance = fmu::enterAs(Interface::modelExchange, c, function, fmu::eventMode);
    if (instance == nullptr) return fmi2Error;
    // Tested before the whole structure is overwritten. The first field, newDiscreteStatesNeeded,
    // is then false, so the importer's event iteration ends after one call. The instance stays in
    // event mode until the importer leaves it.
    if (fmi2eventInfo == nullptr) return status(fmu::fail(*instance, function, "null event info"));
    *fmi2eventInfo = {fmi2False, fmi2False, fmi2False, fmi2False, fmi2False, 0.0};
    return fmi2OK;
}

fmi2Status fmi2EnterContinuousTimeMode(fmi2Component c) {
    return status(fmu::enterContinuousTimeMode(c, "fmi2EnterContinuousTimeMode"));
}

fmi2Status fmi2CompletedIntegratorStep(fmi2Component c, fmi2Boolean, fmi2Boolean* enterEventMode,
                                       fmi2Boolean* terminateSimulation) {
    // The core is given both result pointers and checks them on entry. Only a non-null return
    // allows the two writes below; the instance itself isn't needed further.
    if (fmu::enterCompletedIntegratorStep(c, "fmi2CompletedIntegratorStep", enterEventMode, terminateSimulation) ==
        nullptr) {
        return fmi2Error;
    }
    *enterEventMode = fmi2False;
    *terminateSimulation = fmi2False;
    return fmi2OK;
}

fmi2Status fmi2SetTime(fmi2Component c, fmi2Real time) { return status(fmu::setTime(c, "fmi2SetTime", time)); }

fmi2Status fmi2SetContinuousStates(fmi2Component c, const fmi2Real[], size_t nx) {
    // The array has no name since there is nothing to copy; only the count is checked by the core.
    // Setting needs continuous-time mode, while the reading functions below accept the wider
    // evaluation states.
    return status(fmu::noStates(c, "fmi2SetContinuousStates", fmu::continuousTimeMode, nx));
}

fmi2Status fmi2GetDerivatives(fmi2Component c, fmi2Real[], size_t nx) {
    return status(fmu::noStates(c, "fmi2GetDerivatives", evaluation, nx));
}

fmi2Status fmi2GetEventIndicators(fmi2Component c, fmi2Real[], size_t ni) {
    return status(fmu::noStates(c, "fmi2GetEventIndicators", evaluation, ni));
}

fmi2Status fmi2GetContinuousStates(fmi2Component c, fmi2Real[], size_t nx) {
    return status(fmu::noStates(c, "fmi2GetContinuousStates", evaluation, nx));
}

fmi2Status fmi2GetNominalsOfContinuousStates(fmi2Component c, fmi2Real[], size_t nx) {
    // The instantiated state is added, so nominal values can be asked for before initialisation,
    // unlike the states and derivatives.
    return status(fmu::noStates(c, "fmi2GetNominalsOfContinuousStates", fmu::instantiated | evaluation, nx));
}

fmi2Status fmi2SetRealInputDerivatives(fmi2Component c, const fmi2ValueReference[], size_t, const fmi2Integer[],
                                       const fmi2Real[]) {
    return status(
        fmu::notSupported(c, "fmi2SetRealInputDerivatives", "the FMU declares canInterpolateInputs=\"false\""));
}

fmi2Status fmi2GetRealOutputDerivatives(fmi2Component c, const fmi2ValueReference[], size_t, const fmi2Integer[],
                                        fmi2Real[]) {
    return status(
        fmu::notSupported(c, "fmi2GetRealOutputDerivatives", "the FMU declares maxOutputDerivativeOrder=\"0\""));
}

// Flattened: the model's evaluation, from the model's own unit, inlined into the step.
[[gnu::flatten]] fmi2Status fmi2DoStep(fmi2Component c, fmi2Real currentCommunicationPoint,
                                       fmi2Real communicationStepSize, fmi2Boolean noSetFMUStatePriorToCurrentPoint) {
    (void)noSetFMUStatePriorToCurrentPoint;
    const char* function = "fmi2DoStep";
    // The handle is cast without the usual entry call, which leaves the state to fmu::advance.
    // Null has to be caught here, before the dereference, and is refused without a message for
    // want of a logger.
    auto* instance = static_cast<fmu::Instance*>(c);
    if (instance == nullptr) return fmi2Error;
    return status(fmu::advance(*instance, function, currentCommunicationPoint, communicationStepSize));
}

fmi2Status fmi2CancelStep(fmi2Component c) {
    const char* function = "fmi2CancelStep";
    // Any state is accepted so that a co-simulation instance gets the real reason, not a complaint
    // about its state.
    fmu::Instance* instance = fmu::enterAs(Interface::coSimulation, c, function, fmu::anyState);
    if (instance == nullptr) return fmi2Error;
    return status(fmu::fail(*instance, function, "no step is pending: every step completes within fmi2DoStep"));
}

fmi2Status fmi2GetStatus(fmi2Component c, const fmi2StatusKind s, fmi2Status* value) {
    const char* function = "fmi2GetStatus";
    fmu::Instance* instance = enterStatus(c, function, value);
    if (instance == nullptr) return fmi2Error;
    // No kind has an answer here, so the result is never written. For fmi2DoStepStatus, which is
    // 0, the log reads "status kind 0: no step is ever pending".
    return status(fmu::fail(*instance, function, "status kind %d: no step is ever pending", static_cast<int>(s)));
}

fmi2Status fmi2GetRealStatus(fmi2Component c, const fmi2StatusKind s, fmi2Real* value) {
    const char* function = "fmi2GetRealStatus";
    fmu::Instance* instance = enterStatus(c, function, value);
    if (instance == nullptr) return fmi2Error;
    // The last successful time is the one kind with a real value. Asking for fmi2Terminated, which
    // is 3, is logged as "status kind 3 is not a real status" and leaves the result unwritten.
    if (s != fmi2LastSuccessfulTime) {
        return status(fmu::fail(*instance, function, "status kind %d is not a real status", static_cast<int>(s)));
    }
    *value = instance->time();
    return fmi2OK;
}

fmi2Status fmi2GetIntegerStatus(fmi2Component c, const fmi2StatusKind s, fmi2Integer* value) {
    const char* function = "fmi2GetIntegerStatus";
    fmu::Instance* instance = enterStatus(c, function, value);
    if (instance == nullptr) return fmi2Error;
    return status(fmu::fail(*instance, function, "status kind %d is not an integer status", static_cast<int>(s)));
}

fmi2Status fmi2GetBooleanStatus(fmi2Component c, const fmi2StatusKind s, fmi2Boolean* value) {
    const char* function = "fmi2GetBooleanStatus";
    fmu::Instance* instance = enterStatus(c, function, value);
    if (instance == nullptr) return fmi2Error;
    // The answer is false in the terminated state too: this kind tells whether the FMU itself asks
    // to end the simulation, which it doesn't do.
    if (s != fmi2Terminated) {
        return status(fmu::fail(*instance, function, "status kind %d is not a boolean status", static_cast<int>(s)));
    }
    *value = fmi2False;
    return fmi2OK;
}

fmi2Status fmi2GetStringStatus(fmi2Component c, const fmi2StatusKind s, fmi2String* value) {
    const char* function = "fmi2GetStringStatus";
    fmu::Instance* instance = enterStatus(c, function, value);
    if (instance == nullptr) return fmi2Error;
    return status(fmu::fail(*instance, function, "status kind %d: no step is ever pending", static_cast<int>(s)));
}

}  // extern "C"
