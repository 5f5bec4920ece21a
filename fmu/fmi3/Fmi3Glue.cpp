// The FMI 3.0 functions of an FMU, model exchange and co-simulation, mapped onto the instance
// core (FmuInstance.h): the standard's types and the calls only FMI 3.0 has (the value counts
// of its getters and setters, clocks, variable dependencies, step mode), and its log callback.
#include <cstddef>
#include <cstdlib>
#include <span>

#include "FmuInstance.h"
#include "fmi3Functions.h"

namespace {

using fmu::Causality;
using fmu::Interface;
using fmu::ModelVariable;
using fmu::Status;

// The casts in status() and the tests against fmi3OK rest on equal numbers. FMI 3.0 has its own
// enumeration, so it needs its own check at compile time.
static_assert(static_cast<int>(Status::ok) == fmi3OK && static_cast<int>(Status::error) == fmi3Error);

// The text is passed as it stands, with no doubling of '%', because the FMI 3.0 callback takes a
// finished message and not a format string. It has no parameter for the instance name either, so
// the environment pointer is what lets the importer tell its instances apart.
void sendToLogMessage(const fmu::Instance& instance, const char* text) {
    const auto logMessage = reinterpret_cast<fmi3LogMessageCallback>(instance.logger);
    logMessage(instance.environment, fmi3Error, fmu::errorCategory, text);
}

// Unlike the FMI 2.0 set, this one leaves out the error state: after a failure the getters are
// refused. The dependency inquiries add the instantiated state back for themselves.
constexpr unsigned gettable = fmu::anyState & ~(fmu::instantiated | fmu::failed);

// The FMI 3.0 counterpart of the fmi2 table, filled by position, so the order has to follow the
// fields of fmu::Version. Its gettable is the same set that the getters of the other types pass
// themselves, which keeps fmi3GetFloat64 in step with them.
constexpr fmu::Version fmi3{
    sendToLogMessage,
    {"Instantiated", "Initialization Mode", "Event Mode", "Continuous-Time Mode", "Step Mode", "Terminated", "error"},
    "instantiation token",
    true,
    gettable,
};

fmi3Status status(Status core) { return static_cast<fmi3Status>(core); }

// The common start of the three instantiation functions. The callback is stored under the core's
// pointer type and cast back in sendToLogMessage. fmi3Boolean is a real bool, so loggingOn needs
// no comparison with fmi3False.
fmu::Importer importer(fmi3Boolean loggingOn, fmi3InstanceEnvironment environment, fmi3LogMessageCallback logMessage) {
    // The C allocator, so that the binary needs no exception support of the C++ runtime.
    return {&fmi3, reinterpret_cast<fmu::ImporterLogger>(logMessage), environment, loggingOn, std::calloc, std::free};
}

// The quick test for a getter or setter, which only says that something is wrong; refuseArrays
// finds out what. All variables are scalars, so there has to be one value for each reference: 3
// references with 4 values are wrong.
bool arraysWrong(size_t nValueReferences, const fmi3ValueReference valueReferences[], const void* values,
                 size_t nValues) {
    return fmu::nullArrays(nValueReferences, valueReferences, values) || nValues != nValueReferences;
}

// To be called only when arraysWrong holds. With sound arrays and equal counts it would still end
// in the message about the counts. It is kept cold and out of line so that the message code stays
// away from the normal path.
[[gnu::cold, gnu::noinline]] fmi3Status refuseArrays(fmu::Instance& instance, const char* function,
                                                     size_t nValueReferences,
                                                     const fmi3ValueReference valueReferences[], const void* values,
                                                     size_t nValues) {
    // The same order as in arraysWrong, so a null array is reported as such even when the counts
    // differ as well.
    if (fmu::nullArrays(nValueReferences, valueReferences, values)) {
        return status(fmu::refuseNullArrays(instance, function, nValueReferences));
    }
    // fmu::wide brings a size_t to the type that %llu expects, whatever its width on the platform.
    // For 3 references and 4 values the log reads "4 values for 3 scalar variables".
    return status(fmu::fail(instance, function, "%llu values for %llu scalar variables", fmu::wide(nValues),
                            fmu::wide(nValueReferences)));
}

// A getter or setter whose count of values is not its count of value references, refused with
// the first reason in the order of the checks: the state, the arrays, the counts.
[[gnu::cold, gnu::noinline]] fmi3Status refuseCounts(fmi3Instance handle, const char* function,
                                                     unsigned allowedStates, size_t nValueReferences,
                                                     const fmi3ValueReference valueReferences[], const void* values,
                                                     size_t nValues) {
    // The callers compare the counts before anything else. Entering here first restores the order,
    // so a call in a wrong state with wrong counts is refused for its state.
    fmu::Instance* instance = fmu::enter(handle, function, allowedStates);
    if (instance == nullptr) return fmi3Error;
    // The counts are known to differ at this point, so refuseArrays has a true reason to give even
    // when no array is null.
    return refuseArrays(*instance, function, nValueReferences, valueReferences, values, nValues);
}

// Getters and setters of the types the model has no variables of: any value reference is unknown.
fmi3Status noVariablesOfType(fmi3Instance handle, const char* function, unsigned allowedStates,
                             const fmi3ValueReference valueReferences[], size_t nValueReferences, const void* values,
                             size_t nValues, const char* typeName) {
    // Serves both directions, since the values are tested for null but never read or written. The
    // state is checked first because later refusals are logged through the instance.
    fmu::Instance* instance = fmu::enter(handle, function, allowedStates);
    if (instance == nullptr) return fmi3Error;
    if (arraysWrong(nValueReferences, valueReferences, values, nValues)) {
        return refuseArrays(*instance, function, nValueReferences, valueReferences, values, nValues);
    }
    // From here the two counts are equal, so the core needs only the number of references.
    return status(fmu::noVariablesOfType(*instance, function, valueReferences, nValueReferences, typeName));
}

// The model has no clocks: any value reference is unknown.
fmi3Status noClocks(fmi3Instance handle, const char* function, const fmi3ValueReference valueReferences[],
                    size_t nValueReferences) {
    // There is no set of allowed states to pass in: a clock function is refused in each state, and
    // any state is accepted here so that the message names the missing clocks.
    fmu::Instance* instance = fmu::enter(handle, function, fmu::anyState);
    if (instance == nullptr) return fmi3Error;
    // Only the references are tested, since the callers don't hand over their clock, interval or
    // shift arrays. A null pointer with a count of 0 passes this test.
    if (nValueReferences > 0 && valueReferences == nullptr) {
        return status(fmu::refuseNullArrays(*instance, function, nValueReferences));
    }
    // Reached with a count of 0 as well, so even an empty inquiry ends in this refusal.
    return status(fmu::fail(*instance, function, "the model has no clocks"));
}

// Answers an inquiry for the number of something that the model has none of. It is open to model
// exchange only, and the caller's count is written only after both the state and the pointer have
// been accepted.
fmi3Status noneOf(fmi3Instance handle, const char* function, unsigned allowedStates, size_t* count) {
    fmu::Instance* instance = fmu::enterAs(Interface::modelExchange, handle, function, allowedStates);
    if (instance == nullptr) return fmi3Error;
    if (count == nullptr) return status(fmu::fail(*instance, function, "null result pointer"));
    *count = 0;
    return fmi3OK;
}

// What an output depends on: the model's dependencies of that phase; other variables are not
// unknowns of the model structure.
std::span<const fmu::ValueReference> dependenciesOf(const fmu::Instance& instance, const ModelVariable& variable) {
    // Both callers get their variable from outputOf, which lets only outputs through. The empty
    // result keeps the function well defined for other variables.
    if (variable.causality != Causality::output) return {};
    // The state at the time of the call picks the list: the initial one up to the end of
    // initialization mode, the other one afterwards. The number and the list of dependencies
    // should therefore be asked for in the same phase, as the two lists may differ in length.
    return fmu::allowedIn(instance, fmu::instantiated | fmu::initializationMode) ? fmu::model.initialDependencies
                                                                                 : fmu::model.outputDependencies;
}

// The output behind a value reference of a dependency inquiry, or null with the refusal logged.
const ModelVariable* outputOf(fmu::Instance& instance, const char* function, fmi3ValueReference valueReference) {
    // The refusals are logged here, so the callers return fmi3Error on null without a message of
    // their own. Unknown references are sorted out first, because the causality can only be read
    // from a variable that was found.
    const ModelVariable* variable = fmu::findVariable(valueReference);
    if (variable == nullptr) {
        fmu::fail(instance, function, "unknown value reference %u", valueReference);
        return nullptr;
    }
    // Inputs and parameters are refused, not answered with zero dependencies, so the importer can
    // tell a wrong question from an output that depends on nothing.
    if (variable->causality != Causality::output) {
        fmu::fail(instance, function, "value reference %u is not an output", valueReference);
        return nullptr;
    }
    return variable;
}

// Every step completes at its end, with no event and no request to terminate.
void writeStepResults(double end, fmi3Boolean* eventHandlingNeeded, fmi3Boolean* terminateSimulation,
                      fmi3Boolean* earlyReturn, fmi3Float64* lastSuccessfulTime) {
    *eventHandlingNeeded = fmi3False;
    *terminateSimulation = fmi3False;
    *earlyReturn = fmi3False;
    *lastSuccessfulTime = end;
}

// A step that is not usual or lacks the instance or a result pointer: the instance, the state,
// the pointers and the step checked in turn, each refusal with its reason, and the results
// written after a step made. Never cloned, so that its arguments stay in the registers of
// fmi3DoStep's and reaching it is a plain jump.
[[gnu::cold, gnu::noinline, gnu::noclone]] fmi3Status checkedStep(
    fmu::Instance* self, const char* function, double communicationPoint, double stepSize,
    fmi3Boolean* eventHandlingNeeded, fmi3Boolean* terminateSimulation, fmi3Boolean* earlyReturn,
    fmi3Float64* lastSuccessfulTime) {
    // Without an instance there is no logger, so this is the one refusal here that leaves no
    // message.
    if (self == nullptr) return fmi3Error;
    fmu::Instance& instance = *self;
    // fmi3DoStep has already cast the handle, so the state is tested directly. The kind needs no
    // test of its own: in these functions only a co-simulation instance is ever put into step
    // mode.
    if (!fmu::allowedIn(instance, fmu::stepMode)) return status(fmu::refuseInState(instance, function));
    // Tested before the step, so that a call whose results can't be delivered doesn't move the
    // instance forward.
    if (eventHandlingNeeded == nullptr || terminateSimulation == nullptr || earlyReturn == nullptr ||
        lastSuccessfulTime == nullptr) {
        return status(fmu::fail(instance, function, "null result pointer"));
    }
    // A refused step returns before the results are written, so the importer's variables keep
    // their old values. The reason has been left to the core to log.
    if (fmu::advanceChecked(instance, function, communicationPoint, stepSize) != Status::ok) return fmi3Error;
    // The time is read back from the instance after the step, whereas the usual path in fmi3DoStep
    // works out the end itself and writes the results beforehand.
    writeStepResults(instance.time(), eventHandlingNeeded, terminateSimulation, earlyReturn, lastSuccessfulTime);
    return fmi3OK;
}

}  // namespace

extern "C" {

const char* fmi3GetVersion(void) { return fmi3Version; }

fmi3Status fmi3SetDebugLogging(fmi3Instance instance, fmi3Boolean loggingOn, size_t nCategories,
                               const fmi3String categories[]) {
    const char* function = "fmi3SetDebugLogging";
    // Any state is accepted, the error state included, so logging can still be switched after a
    // failure.
    fmu::Instance* self = fmu::enter(instance, function, fmu::anyState);
    if (self == nullptr) return fmi3Error;
    return status(fmu::setLogging(*self, function, loggingOn, nCategories, categories));
}

fmi3Instance fmi3InstantiateModelExchange(fmi3String instanceName, fmi3String instantiationToken,
                                          fmi3String resourcePath, fmi3Boolean visible, fmi3Boolean loggingOn,
                                          fmi3InstanceEnvironment instanceEnvironment,
                                          fmi3LogMessageCallback logMessage) {
    (void)resourcePath;
    (void)visible;
    // Everything that can be wrong with the name or the token is left to the core, which gets the
    // function's name for its messages. The importer is passed as a temporary.
    return fmu::instantiate(importer(loggingOn, instanceEnvironment, logMessage), Interface::modelExchange,
                            "fmi3InstantiateModelExchange", instanceName, instantiationToken);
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
    // Kept in a variable because it is used twice: by the temporary reporter on refusal, and by
    // the real instantiation.
    const fmu::Importer from = importer(loggingOn, instanceEnvironment, logMessage);
    // The variables themselves are not used, since no intermediate update takes place; only a
    // count without an array is refused. A null array with a count of 0 is the normal way to ask
    // for none.
    if (nRequiredIntermediateVariables > 0 && requiredIntermediateVariables == nullptr) {
        // There is no instance yet, so a temporary one on the stack takes the message to the
        // importer's callback. It ends with this block.
        fmu::Instance reporter = fmu::reporter(from, instanceName);
        fmu::fail(reporter, function, "null array for %llu intermediate variables",
                  fmu::wide(nRequiredIntermediateVariables));
        return nullptr;
    }
    fmu::Instance* instance =
        fmu::instantiate(from, Interface::coSimulation, function, instanceName, instantiationToken);
    // The core's instantiation doesn't take this choice, so it is stored afterwards, before the
    // importer gets the handle. It decides where fmi3ExitInitializationMode leads and whether
    // fmi3EnterEventMode is accepted. The guard covers a failed instantiation.
    if (instance != nullptr) instance->eventModeUsed = eventModeUsed;
    return instance;
}

fmi3Instance fmi3InstantiateScheduledExecution(fmi3String instanceName, fmi3String, fmi3String, fmi3Boolean,
                                               fmi3Boolean loggingOn, fmi3InstanceEnvironment instanceEnvironment,
                                               fmi3LogMessageCallback logMessage, fmi3ClockUpdateCallback,
                                               fmi3LockPreemptionCallback, fmi3UnlockPreemptionCallback) {
    // The function has to exist for importers that look up all FMI 3.0 names, but it only reports
    // and returns null. The temporary instance is needed for the log callback alone; the clock and
    // preemption callbacks are left unused.
    fmu::Instance reporter = fmu::reporter(importer(loggingOn, instanceEnvironment, logMessage), instanceName);
    fmu::fail(reporter, "fmi3InstantiateScheduledExecution", "the FMU has no scheduled execution interface");
    return nullptr;
}

void fmi3FreeInstance(fmi3Instance instance) { fmu::freeInstance(instance); }

fmi3Status fmi3EnterInitializationMode(fmi3Instance instance, fmi3Boolean toleranceDefined, fmi3Float64 tolerance,
                                       fmi3Float64 startTime, fmi3Boolean stopTimeDefined, fmi3Float64 stopTime) {
    (void)toleranceDefined;
    (void)tolerance;
    const char* function = "fmi3EnterInitializationMode";
    fmu::Instance* self = fmu::enter(instance, function, fmu::instantiated);
    if (self == nullptr) return fmi3Error;
    // FMI 3.0 has no separate setup call, so the start and stop times arrive here. They have to be
    // accepted before the state changes: after a refusal, initialization mode is not entered.
    if (fmu::setExperiment(*self, function, startTime, stopTimeDefined, stopTime) != Status::ok) return fmi3Error;
    fmu::enterState(*self, fmu::initializationMode);
    return fmi3OK;
}

fmi3Status fmi3ExitInitializationMode(fmi3Instance instance) {
    fmu::Instance* self = fmu::enter(instance, "fmi3ExitInitializationMode", fmu::initializationMode);
    if (self == nullptr) return fmi3Error;
    // Model exchange starts in event mode whatever the flag says. A co-simulation instance does so
    // only if it was made with eventModeUsed; otherwise it goes straight to step mode and can take
    // its first step.
    const bool events = self->kind == Interface::modelExchange || self->eventModeUsed;
    fmu::enterState(*self, events ? fmu::eventMode : fmu::stepMode);
    return fmi3OK;
}

fmi3Status fmi3EnterEventMode(fmi3Instance instance) {
    const char* function = "fmi3EnterEventMode";
    // Step mode is among the states because FMI 3.0 lets co-simulation handle events between
    // steps. Event mode is accepted from itself, with no further effect than entering it again.
    fmu::Instance* self = fmu::enter(instance, function, fmu::eventMode | fmu::continuousTimeMode | fmu::stepMode);
    if (self == nullptr) return fmi3Error;
    // The state alone can't settle this: a co-simulation instance in step mode passes the entry
    // check whether or not it was made for events. Without this test it could reach event mode
    // against the importer's own choice.
    if (self->kind == Interface::coSimulation && !self->eventModeUsed) {
        return status(fmu::fail(*self, function, "the instance was made without event mode"));
    }
    fmu::enterState(*self, fmu::eventMode);
    return fmi3OK;
}

fmi3Status fmi3Terminate(fmi3Instance instance) {
    // Covers both interfaces with one set of states. An instance that is still initialising,
    // already terminated or in the error state is refused.
    fmu::Instance* self =
        fmu::enter(instance, "fmi3Terminate", fmu::eventMode | fmu::continuousTimeMode | fmu::stepMode);
    if (self == nullptr) return fmi3Error;
    fmu::enterState(*self, fmu::terminated);
    return fmi3OK;
}

fmi3Status fmi3Reset(fmi3Instance instance) {
    // The error state is accepted, which matters more here than in FMI 2.0: the getters are closed
    // after a failure, and a reset opens the way to a new run.
    fmu::Instance* self = fmu::enter(instance, "fmi3Reset", fmu::anyState);
    if (self == nullptr) return fmi3Error;
    fmu::startOver(*self);
    return fmi3OK;
}

fmi3Status fmi3GetFloat64(fmi3Instance instance, const fmi3ValueReference valueReferences[], size_t nValueReferences,
                          fmi3Float64 values[], size_t nValues) {
    const char* function = "fmi3GetFloat64";
    // One comparison is all that the extra count costs the normal call. The state and the arrays
    // are not looked at yet, so refuseCounts goes through them again in the proper order to find
    // the first reason.
    if (nValues != nValueReferences) [[unlikely]] {
        return refuseCounts(instance, function, gettable, nValueReferences, valueReferences, values, nValues);
    }
    // The counts are equal from here on, so one of them is enough for the core, which shares this
    // path with FMI 2.0. The handle is passed unentered, and its checks are left to the core.
    return status(fmu::getReals(instance, function, valueReferences, nValueReferences, values));
}

fmi3Status fmi3SetFloat64(fmi3Instance instance, const fmi3ValueReference valueReferences[], size_t nValueReferences,
                          const fmi3Float64 values[], size_t nValues) {
    const char* function = "fmi3SetFloat64";
    // The same early test as in fmi3GetFloat64, but with the states for setters, so the reason
    // logged fits the function that was called.
    if (nValues != nValueReferences) [[unlikely]] {
        return refuseCounts(instance, function, fmu::settable, nValueReferences, valueReferences, values, nValues);
    }
    return status(fmu::setReals(instance, function, valueReferences, nValueReferences, values));
}

// Each use defines a getter and a setter. The type name is pasted into the function's name and
// also turned into text: Int32 gives fmi3GetInt32 and fmi3SetInt32, the same names for the
// messages, and "Int32" as the type. The types differ only in the signatures, since
// noVariablesOfType takes the values untyped.
#define FMI3_NO_VARIABLES_OF_TYPE(TypeName, ValueType)                                                               \
    fmi3Status fmi3Get##TypeName(fmi3Instance instance, const fmi3ValueReference valueReferences[],                 \
                                 size_t nValueReferences, ValueType values[], size_t nValues) {                     \
        return noVariablesOfType(instance, "fmi3Get" #TypeName, gettable, valueReferences, nValueReferences, values, \
                                 nValues, #TypeName);                                                               \
    }                                                                                                               \
    fmi3Status fmi3Set##TypeName(fmi3Instance instance, const fmi3ValueReference valueReferences[],                 \
                                 size_t nValueReferences, const ValueType values[], size_t nValues) {               \
        return noVariablesOfType(instance, "fmi3Set" #TypeName, fmu::settable, valueReferences, nValueReferences,  \
                                 values, nValues, #TypeName);                                                       \
    }

// Float64 is missing from the list because it is the type with variables. Binary and Clock are
// written out by hand, since their functions have other parameters. The macro is undefined after
// the last use to keep it out of the rest of the unit.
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
    // The sizes are an extra array that noVariablesOfType doesn't know, so they are tested here,
    // ahead of the state. A null handle can't be dereferenced for the message; it skips this test
    // and is left to the entry check below.
    if (nValueReferences > 0 && valueSizes == nullptr && instance != nullptr) {
        return status(fmu::fail(*static_cast<fmu::Instance*>(instance), function, "null array of value sizes"));
    }
    // The sizes are not passed on: no value is ever delivered, so none of them is written.
    return noVariablesOfType(instance, function, gettable, valueReferences, nValueReferences, values, nValues,
                             "Binary");
}

fmi3Status fmi3SetBinary(fmi3Instance instance, const fmi3ValueReference valueReferences[], size_t nValueReferences,
                         const size_t valueSizes[], const fmi3Binary values[], size_t nValues) {
    const char* function = "fmi3SetBinary";
    // As in fmi3GetBinary, missing sizes are reported before a wrong state, and only when there is
    // an instance to report through.
    if (nValueReferences > 0 && valueSizes == nullptr && instance != nullptr) {
        return status(fmu::fail(*static_cast<fmu::Instance*>(instance), function, "null array of value sizes"));
    }
    // The setter's states apply here, and neither the sizes nor the binary values are read.
    return noVariablesOfType(instance, function, fmu::settable, valueReferences, nValueReferences, values, nValues,
                             "Binary");
}

fmi3Status fmi3GetClock(fmi3Instance instance, const fmi3ValueReference valueReferences[], size_t nValueReferences,
                        fmi3Clock[]) {
    // The clock array is not passed on and stays unwritten, so its contents mean nothing after the
    // call.
    return noClocks(instance, "fmi3GetClock", valueReferences, nValueReferences);
}

fmi3Status fmi3SetClock(fmi3Instance instance, const fmi3ValueReference valueReferences[], size_t nValueReferences,
                        const fmi3Clock[]) {
    return noClocks(instance, "fmi3SetClock", valueReferences, nValueReferences);
}

fmi3Status fmi3GetNumberOfVariableDependencies(fmi3Instance instance, fmi3ValueReference valueReference,
                                               size_t* nDependencies) {
    const char* function = "fmi3GetNumberOfVariableDependencies";
    // Adding the instantiated state to gettable leaves only the error state out. The inquiry is
    // thus open before initialisation, when an importer may want to sort its equations.
    fmu::Instance* self = fmu::enter(instance, function, fmu::instantiated | gettable);
    if (self == nullptr) return fmi3Error;
    if (nDependencies == nullptr) return status(fmu::fail(*self, function, "null result pointer"));
    // A null result has already been logged with its reason, so the bare error below is enough.
    // The count is written only for an output.
    const ModelVariable* variable = outputOf(*self, function, valueReference);
    if (variable == nullptr) return fmi3Error;
    *nDependencies = dependenciesOf(*self, *variable).size();
    return fmi3OK;
}

fmi3Status fmi3GetVariableDependencies(fmi3Instance instance, fmi3ValueReference dependent,
                                       size_t elementIndicesOfDependent[], fmi3ValueReference independents[],
                                       size_t elementIndicesOfIndependents[], fmi3DependencyKind dependencyKinds[],
                                       size_t nDependencies) {
    const char* function = "fmi3GetVariableDependencies";
    fmu::Instance* self = fmu::enter(instance, function, fmu::instantiated | gettable);
    if (self == nullptr) return fmi3Error;
    const ModelVariable* variable = outputOf(*self, function, dependent);
    if (variable == nullptr) return fmi3Error;
    // Looked up afresh: nothing is remembered from fmi3GetNumberOfVariableDependencies. If the
    // instance has left initialization mode in between, this may be the other list.
    const auto dependencies = dependenciesOf(*self, *variable);
    // The count has to match exactly, neither cutting nor padding the list. If the output has 2
    // dependencies and the caller asks for 3, the log reads "3 dependencies asked for, the output
    // has 2". The loop below relies on this equality for its index.
    if (nDependencies != dependencies.size()) {
        return status(fmu::fail(*self, function, "%llu dependencies asked for, the output has %llu",
                                fmu::wide(nDependencies), fmu::wide(dependencies.size())));
    }
    // An output without dependencies needs no arrays, so null pointers are accepted for a count of
    // 0. Otherwise all four are required, since the loop writes to each of them.
    if (nDependencies > 0 && (elementIndicesOfDependent == nullptr || independents == nullptr ||
                              elementIndicesOfIndependents == nullptr || dependencyKinds == nullptr)) {
        return status(fmu::fail(*self, function, "null result array"));
    }
    for (size_t i = 0; i < nDependencies; ++i) {
        // Scalars: the element index of a scalar variable is 0.
        elementIndicesOfDependent[i] = 0;
        // The independents are given by value reference, in the order of the model's list.
        independents[i] = dependencies[i];
        elementIndicesOfIndependents[i] = 0;
        // The most general kind: it states that there is a dependency and promises nothing more,
        // such as a constant or fixed factor.
        dependencyKinds[i] = fmi3Dependent;
    }
    return fmi3OK;
}

fmi3Status fmi3GetFMUState(fmi3Instance instance, fmi3FMUState*) {
    // The importer's state pointer is not touched, here or in the five functions that follow, so
    // it must not be used as a result after the refusal.
    return status(fmu::notSupported(instance, "fmi3GetFMUState", "the FMU declares canGetAndSetFMUState=\"false\""));
}

fmi3Status fmi3SetFMUState(fmi3Instance instance, fmi3FMUState) {
    return status(fmu::notSupported(instance, "fmi3SetFMUState", "the FMU declares canGetAndSetFMUState=\"false\""));
}

fmi3Status fmi3FreeFMUState(fmi3Instance instance, fmi3FMUState*) {
    return status(fmu::notSupported(instance, "fmi3FreeFMUState", "the FMU declares canGetAndSetFMUState=\"false\""));
}

fmi3Status fmi3SerializedFMUStateSize(fmi3Instance instance, fmi3FMUState, size_t*) {
    // The size is not written, so an importer has to look at the status before it allocates a
    // buffer from it.
    return status(fmu::notSupported(instance, "fmi3SerializedFMUStateSize",
                                    "the FMU declares canSerializeFMUState=\"false\""));
}

fmi3Status fmi3SerializeFMUState(fmi3Instance instance, fmi3FMUState, fmi3Byte[], size_t) {
    return status(fmu::notSupported(instance, "fmi3SerializeFMUState",
                                    "the FMU declares canSerializeFMUState=\"false\""));
}

fmi3Status fmi3DeserializeFMUState(fmi3Instance instance, const fmi3Byte[], size_t, fmi3FMUState*) {
    return status(fmu::notSupported(instance, "fmi3DeserializeFMUState",
                                    "the FMU declares canSerializeFMUState=\"false\""));
}

fmi3Status fmi3GetDirectionalDerivative(fmi3Instance instance, const fmi3ValueReference[], size_t,
                                        const fmi3ValueReference[], size_t, const fmi3Float64[], size_t,
                                        fmi3Float64[], size_t) {
    // The parameters have no names because none is used: the seeds are not read and the
    // sensitivities not written, whatever the counts say.
    return status(fmu::notSupported(instance, "fmi3GetDirectionalDerivative",
                                    "the FMU declares providesDirectionalDerivatives=\"false\""));
}

fmi3Status fmi3GetAdjointDerivative(fmi3Instance instance, const fmi3ValueReference[], size_t,
                                    const fmi3ValueReference[], size_t, const fmi3Float64[], size_t, fmi3Float64[],
                                    size_t) {
    return status(fmu::notSupported(instance, "fmi3GetAdjointDerivative",
                                    "the FMU declares providesAdjointDerivatives=\"false\""));
}

fmi3Status fmi3EnterConfigurationMode(fmi3Instance instance) {
    // There is no configuration state among the names in the fmi3 table, so neither this call nor
    // its counterpart changes the state.
    return status(fmu::notSupported(instance, "fmi3EnterConfigurationMode", "the model has no structural parameters"));
}

fmi3Status fmi3ExitConfigurationMode(fmi3Instance instance) {
    return status(fmu::notSupported(instance, "fmi3ExitConfigurationMode", "the model has no structural parameters"));
}

fmi3Status fmi3GetIntervalDecimal(fmi3Instance instance, const fmi3ValueReference valueReferences[],
                                  size_t nValueReferences, fmi3Float64[], fmi3IntervalQualifier[]) {
    // Neither the intervals nor their qualifiers are written. The eight interval and shift
    // functions all end in noClocks and differ only in the name that is logged.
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
    // The new intervals are not read; the call is refused for the missing clocks, as the getters
    // are.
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
    // The entry check is all the work there is: nothing is evaluated, and the state stays as it
    // was. The call succeeds so that an importer following the general sequence of FMI 3.0 isn't
    // stopped.
    fmu::Instance* self =
        fmu::enter(instance, "fmi3EvaluateDiscreteStates", fmu::eventMode | fmu::continuousTimeMode | fmu::stepMode);
    return self == nullptr ? fmi3Error : fmi3OK;
}

fmi3Status fmi3UpdateDiscreteStates(fmi3Instance instance, fmi3Boolean* discreteStatesNeedUpdate,
                                    fmi3Boolean* terminateSimulation, fmi3Boolean* nominalsOfContinuousStatesChanged,
                                    fmi3Boolean* valuesOfContinuousStatesChanged, fmi3Boolean* nextEventTimeDefined,
                                    fmi3Float64* nextEventTime) {
    const char* function = "fmi3UpdateDiscreteStates";
    // Not bound to one interface: a co-simulation instance made with event mode also comes here
    // between its steps.
    fmu::Instance* self = fmu::enter(instance, function, fmu::eventMode);
    if (self == nullptr) return fmi3Error;
    // All six pointers are tested before the first write, so a refused call leaves no partly
    // written results.
    if (discreteStatesNeedUpdate == nullptr || terminateSimulation == nullptr ||
        nominalsOfContinuousStatesChanged == nullptr || valuesOfContinuousStatesChanged == nullptr ||
        nextEventTimeDefined == nullptr || nextEventTime == nullptr) {
        return status(fmu::fail(*self, function, "null result pointer"));
    }
    *discreteStatesNeedUpdate = fmi3False;
    *terminateSimulation = fmi3False;
    *nominalsOfContinuousStatesChanged = fmi3False;
    *valuesOfContinuousStatesChanged = fmi3False;
    *nextEventTimeDefined = fmi3False;
    *nextEventTime = 0.0;
    // With discreteStatesNeedUpdate false the importer's event iteration ends after one call. The
    // instance remains in event mode; fmi3EnterContinuousTimeMode or fmi3EnterStepMode leads out
    // of it.
    return fmi3OK;
}

fmi3Status fmi3EnterContinuousTimeMode(fmi3Instance instance) {
    return status(fmu::enterContinuousTimeMode(instance, "fmi3EnterContinuousTimeMode"));
}

fmi3Status fmi3CompletedIntegratorStep(fmi3Instance instance, fmi3Boolean, fmi3Boolean* enterEventMode,
                                       fmi3Boolean* terminateSimulation) {
    // Both result pointers are checked by the core on entry, so the writes below are reached only
    // with a non-null return. The instance is of no further use here.
    if (fmu::enterCompletedIntegratorStep(instance, "fmi3CompletedIntegratorStep", enterEventMode,
                                          terminateSimulation) == nullptr) {
        return fmi3Error;
    }
    *enterEventMode = fmi3False;
    *terminateSimulation = fmi3False;
    return fmi3OK;
}

fmi3Status fmi3SetTime(fmi3Instance instance, fmi3Float64 time) {
    return status(fmu::setTime(instance, "fmi3SetTime", time));
}

fmi3Status fmi3SetContinuousStates(fmi3Instance instance, const fmi3Float64[], size_t nContinuousStates) {
    // Only the count is checked, since there are no states to copy from the array. Setting is
    // limited to continuous-time mode, and the readers below take the wider evaluation states.
    return status(fmu::noStates(instance, "fmi3SetContinuousStates", fmu::continuousTimeMode, nContinuousStates));
}

fmi3Status fmi3GetContinuousStateDerivatives(fmi3Instance instance, fmi3Float64[], size_t nContinuousStates) {
    // The error state is not added here or in the readers that follow, in contrast to the FMI 2.0
    // functions, which add it to the same core set.
    return status(fmu::noStates(instance, "fmi3GetContinuousStateDerivatives", fmu::modelExchangeEvaluation,
                                nContinuousStates));
}

fmi3Status fmi3GetEventIndicators(fmi3Instance instance, fmi3Float64[], size_t nEventIndicators) {
    return status(
        fmu::noStates(instance, "fmi3GetEventIndicators", fmu::modelExchangeEvaluation, nEventIndicators));
}

fmi3Status fmi3GetContinuousStates(fmi3Instance instance, fmi3Float64[], size_t nContinuousStates) {
    return status(
        fmu::noStates(instance, "fmi3GetContinuousStates", fmu::modelExchangeEvaluation, nContinuousStates));
}

fmi3Status fmi3GetNominalsOfContinuousStates(fmi3Instance instance, fmi3Float64[], size_t nContinuousStates) {
    // Also unlike FMI 2.0, the instantiated state is not accepted, so nominal values can be read
    // only once the instance is in an evaluation state.
    return status(fmu::noStates(instance, "fmi3GetNominalsOfContinuousStates", fmu::modelExchangeEvaluation,
                                nContinuousStates));
}

fmi3Status fmi3GetNumberOfEventIndicators(fmi3Instance instance, size_t* nEventIndicators) {
    // The instantiated state is added so that an importer can learn the sizes of its arrays before
    // it initialises the instance.
    return noneOf(instance, "fmi3GetNumberOfEventIndicators", fmu::instantiated | fmu::modelExchangeEvaluation,
                  nEventIndicators);
}

fmi3Status fmi3GetNumberOfContinuousStates(fmi3Instance instance, size_t* nContinuousStates) {
    return noneOf(instance, "fmi3GetNumberOfContinuousStates", fmu::instantiated | fmu::modelExchangeEvaluation,
                  nContinuousStates);
}

fmi3Status fmi3EnterStepMode(fmi3Instance instance) {
    // Accepted from event mode alone. eventModeUsed needs no test here, because a co-simulation
    // instance made without it never gets into event mode: both functions that could put it there
    // look at the flag.
    fmu::Instance* self = fmu::enterAs(Interface::coSimulation, instance, "fmi3EnterStepMode", fmu::eventMode);
    if (self == nullptr) return fmi3Error;
    fmu::enterState(*self, fmu::stepMode);
    return fmi3OK;
}

fmi3Status fmi3GetOutputDerivatives(fmi3Instance instance, const fmi3ValueReference[], size_t, const fmi3Int32[],
                                    fmi3Float64[], size_t) {
    return status(fmu::notSupported(instance, "fmi3GetOutputDerivatives",
                                    "the FMU declares maxOutputDerivativeOrder=\"0\""));
}

// Flattened: the model's evaluation, from the model's own unit, inlined into the step.
[[gnu::flatten]] fmi3Status fmi3DoStep(fmi3Instance instance, fmi3Float64 currentCommunicationPoint,
                                       fmi3Float64 communicationStepSize, fmi3Boolean noSetFMUStatePriorToCurrentPoint,
                                       fmi3Boolean* eventHandlingNeeded, fmi3Boolean* terminateSimulation,
                                       fmi3Boolean* earlyReturn, fmi3Float64* lastSuccessfulTime) {
    (void)noSetFMUStatePriorToCurrentPoint;
    // A plain cast with no check, to keep the usual step short. The pointer may still be null, so
    // the order of the condition below matters: usualStep dereferences it and runs only after
    // noneNull has held.
    auto* self = static_cast<fmu::Instance*>(instance);
    // The instance tested with the result pointers, in the one test of their common bits.
    if (!fmu::noneNull(self, eventHandlingNeeded, terminateSimulation, earlyReturn, lastSuccessfulTime) ||
        !fmu::usualStep(*self, currentCommunicationPoint, communicationStepSize)) [[unlikely]] {
        // Not only for errors: a step that is merely unusual can still be made there, with its
        // results written. The arguments are passed on in full because nothing has been written or
        // changed yet.
        return checkedStep(self, "fmi3DoStep", currentCommunicationPoint, communicationStepSize, eventHandlingNeeded,
                           terminateSimulation, earlyReturn, lastSuccessfulTime);
    }
    // The results written first: a usual step cannot fail, and the pointers are then free before
    // the model's evaluation.
    const double end = currentCommunicationPoint + communicationStepSize;
    // The end is worked out once and used twice, so the time reported and the time given to
    // completeStep are the same number. A step of 0.25 from 1.5 reports 1.75 and completes at
    // 1.75.
    writeStepResults(end, eventHandlingNeeded, terminateSimulation, earlyReturn, lastSuccessfulTime);
    fmu::completeStep(*self, end);
    return fmi3OK;
}

fmi3Status fmi3ActivateModelPartition(fmi3Instance instance, fmi3ValueReference, fmi3Float64) {
    // No partition could ever be activated, since fmi3InstantiateScheduledExecution makes no
    // instance. The call is answered for handles of the other two interfaces.
    return status(fmu::notSupported(instance, "fmi3ActivateModelPartition",
                                    "the FMU has no scheduled execution interface"));
}

}  // extern "C"
