// Type274-fmi3.fmu through its FMI 3.0 interface, as an importer drives it: the import tests of
// both versions through an adapter over the FMI 3.0 functions, and what only FMI 3.0 has: the
// counts of its value arrays, event mode in co-simulation, the variable dependencies, the start
// time of model exchange, its instantiation and its table of wrong calls.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <type_traits>
#include <vector>

#include "ImportTests.h"
#include "UnpackedFmu.h"
#include "fmi3Functions.h"

namespace import_tests {
namespace {

// The shared tests hold their references as ValueReference arrays and pass pointers to them
// straight into the FMI functions. A type that merely converts would not do for a pointer, so the
// two must be the same type.
static_assert(std::is_same_v<fmi3ValueReference, ValueReference>);

#if defined(_WIN32)
// FMI 3.0 names its binary folders by architecture and then system. On Windows the 32-bit binary
// is chosen, so the test process must be 32-bit too, or it cannot load the library.
constexpr const char* binaryPlatform = "x86-windows";
#else
constexpr const char* binaryPlatform = "x86_64-linux";
#endif

// The local static is built on the first call and shared by everything in this file, so the
// adapter, the function table and the tests all talk to the same loaded binary.
const UnpackedFmu& unpacked() {
    static const UnpackedFmu fmu(FMI3_FMU_FOLDER, binaryPlatform);
    return fmu;
}

// The environment must be the address of a std::vector<Message>, because the cast is unchecked; a
// null one would crash on the first message. Only fmi3Error sets the leading flag, so a warning or
// a fatal status is stored with false. The FMI 3.0 callback receives no instance name, which is
// why the last field stays empty.
void logMessage(fmi3InstanceEnvironment environment, fmi3Status status, fmi3String category, fmi3String message) {
    static_cast<std::vector<Message>*>(environment)->push_back({status == fmi3Error, category, message, {}});
}

// The default member initialisers look up each function while an Api is being built, so
// constructing one resolves the whole table. The decltype of each member takes only the signature
// from fmi3Functions.h, so a call with wrong argument types fails to compile. A new function needs
// one more member here, with the same name in both places of its line.
struct Api {
    decltype(&fmi3GetVersion) getVersion = FMU_FUNCTION(unpacked(), fmi3GetVersion);
    decltype(&fmi3SetDebugLogging) setDebugLogging = FMU_FUNCTION(unpacked(), fmi3SetDebugLogging);
    decltype(&fmi3InstantiateModelExchange) instantiateModelExchange =
        FMU_FUNCTION(unpacked(), fmi3InstantiateModelExchange);
    decltype(&fmi3InstantiateCoSimulation) instantiateCoSimulation =
        FMU_FUNCTION(unpacked(), fmi3InstantiateCoSimulation);
    decltype(&fmi3InstantiateScheduledExecution) instantiateScheduledExecution =
        FMU_FUNCTION(unpacked(), fmi3InstantiateScheduledExecution);
    decltype(&fmi3FreeInstance) freeInstance = FMU_FUNCTION(unpacked(), fmi3FreeInstance);
    decltype(&fmi3EnterInitializationMode) enterInitializationMode =
        FMU_FUNCTION(unpacked(), fmi3EnterInitializationMode);
    decltype(&fmi3ExitInitializationMode) exitInitializationMode = FMU_FUNCTION(unpacked(), fmi3ExitInitializationMode);
    decltype(&fmi3EnterEventMode) enterEventMode = FMU_FUNCTION(unpacked(), fmi3EnterEventMode);
    decltype(&fmi3Terminate) terminate = FMU_FUNCTION(unpacked(), fmi3Terminate);
    decltype(&fmi3Reset) reset = FMU_FUNCTION(unpacked(), fmi3Reset);
    decltype(&fmi3GetFloat64) getFloat64 = FMU_FUNCTION(unpacked(), fmi3GetFloat64);
    decltype(&fmi3SetFloat64) setFloat64 = FMU_FUNCTION(unpacked(), fmi3SetFloat64);
    decltype(&fmi3GetInt32) getInt32 = FMU_FUNCTION(unpacked(), fmi3GetInt32);
    decltype(&fmi3SetBoolean) setBoolean = FMU_FUNCTION(unpacked(), fmi3SetBoolean);
    decltype(&fmi3GetBinary) getBinary = FMU_FUNCTION(unpacked(), fmi3GetBinary);
    decltype(&fmi3GetClock) getClock = FMU_FUNCTION(unpacked(), fmi3GetClock);
    decltype(&fmi3GetNumberOfVariableDependencies) getNumberOfVariableDependencies =
        FMU_FUNCTION(unpacked(), fmi3GetNumberOfVariableDependencies);
    decltype(&fmi3GetVariableDependencies) getVariableDependencies =
        FMU_FUNCTION(unpacked(), fmi3GetVariableDependencies);
    decltype(&fmi3GetFMUState) getFMUState = FMU_FUNCTION(unpacked(), fmi3GetFMUState);
    decltype(&fmi3GetDirectionalDerivative) getDirectionalDerivative =
        FMU_FUNCTION(unpacked(), fmi3GetDirectionalDerivative);
    decltype(&fmi3EnterConfigurationMode) enterConfigurationMode = FMU_FUNCTION(unpacked(), fmi3EnterConfigurationMode);
    decltype(&fmi3UpdateDiscreteStates) updateDiscreteStates = FMU_FUNCTION(unpacked(), fmi3UpdateDiscreteStates);
    decltype(&fmi3EnterContinuousTimeMode) enterContinuousTimeMode =
        FMU_FUNCTION(unpacked(), fmi3EnterContinuousTimeMode);
    decltype(&fmi3CompletedIntegratorStep) completedIntegratorStep =
        FMU_FUNCTION(unpacked(), fmi3CompletedIntegratorStep);
    decltype(&fmi3SetTime) setTime = FMU_FUNCTION(unpacked(), fmi3SetTime);
    decltype(&fmi3GetContinuousStateDerivatives) getContinuousStateDerivatives =
        FMU_FUNCTION(unpacked(), fmi3GetContinuousStateDerivatives);
    decltype(&fmi3GetEventIndicators) getEventIndicators = FMU_FUNCTION(unpacked(), fmi3GetEventIndicators);
    decltype(&fmi3GetNumberOfContinuousStates) getNumberOfContinuousStates =
        FMU_FUNCTION(unpacked(), fmi3GetNumberOfContinuousStates);
    decltype(&fmi3GetNumberOfEventIndicators) getNumberOfEventIndicators =
        FMU_FUNCTION(unpacked(), fmi3GetNumberOfEventIndicators);
    decltype(&fmi3EnterStepMode) enterStepMode = FMU_FUNCTION(unpacked(), fmi3EnterStepMode);
    decltype(&fmi3GetOutputDerivatives) getOutputDerivatives = FMU_FUNCTION(unpacked(), fmi3GetOutputDerivatives);
    decltype(&fmi3DoStep) doStep = FMU_FUNCTION(unpacked(), fmi3DoStep);
    decltype(&fmi3ActivateModelPartition) activateModelPartition = FMU_FUNCTION(unpacked(), fmi3ActivateModelPartition);
};

// The table is resolved once, on the first call. Its construction calls unpacked(), whose static
// is therefore complete earlier and destroyed later, so the pointers do not outlive the object
// they came from.
const Api& api() {
    static const Api resolved;
    return resolved;
}

// The import tests' adapter over the FMI 3.0 functions.
class Fmi3 {
public:
    using Handle = fmi3Instance;
    using Status = fmi3Status;
    static constexpr Status ok = fmi3OK;
    static constexpr Status error = fmi3Error;
    // The FMI 3.0 log callback passes no instance name, so the shared tests cannot expect one in a
    // message.
    static constexpr bool namesInstance = false;
    static constexpr const char* folder = FMI3_FMU_FOLDER;
    static constexpr const char* platform = binaryPlatform;
    static const UnpackedFmu& fmu() { return unpacked(); }

    Fmi3() = default;
    // A copy would hold the same handles and free them a second time. The instances also keep the
    // address of this object's message list, so the object has to stay where it is.
    Fmi3(const Fmi3&) = delete;
    Fmi3& operator=(const Fmi3&) = delete;
    // The instances are freed in the body, before the members are destroyed, so a message logged
    // while freeing still finds messages_ alive. This also cleans up when a failed ASSERT leaves a
    // test early.
    ~Fmi3() {
        for (Handle instance : instances_) api().freeInstance(instance);
    }

    std::vector<Message>& messages() { return messages_; }
    // What the log callback is given as the instance environment.
    std::vector<Message>* environment() { return &messages_; }

    // The token is read from the model description, so it matches the FMU under test. Every kind
    // but modelExchange becomes a co-simulation instance, and the two co-simulation kinds differ
    // only in the event mode flag. Early return is off, and there are no intermediate variables
    // and no intermediate update callback.
    Handle instantiate(Kind kind, const char* name, bool loggingOn) {
        const std::string token = fmu().rootAttribute("instantiationToken");
        Handle instance =
            kind == Kind::modelExchange
                ? api().instantiateModelExchange(name, token.c_str(), nullptr, false, loggingOn, &messages_, logMessage)
                : api().instantiateCoSimulation(name, token.c_str(), nullptr, false, loggingOn,
                                                kind == Kind::coSimulationWithEventMode, false, nullptr, 0, &messages_,
                                                logMessage, nullptr);
        // A refused instantiation gives null, which is returned to the caller but kept out of the
        // list of instances to free.
        if (instance != nullptr) instances_.push_back(instance);
        return instance;
    }

    // The handle is also taken off the list, or the destructor would free it again.
    void free(Handle instance) {
        api().freeInstance(instance);
        std::erase(instances_, instance);
    }

    // The instance is given a start time but neither a tolerance nor a stop time: both "defined"
    // flags are false, and the 0.0 beside each is only a filler.
    Status enterInitialisation(Handle instance, double startTime) {
        return api().enterInitializationMode(instance, false, 0.0, startTime, false, 0.0);
    }
    Status exitInitialisation(Handle instance) { return api().exitInitializationMode(instance); }
    // FMI 3.0 counts references and values separately because a variable may be an array. The
    // variables here are scalars, so one count serves for both: two inputs are sent as 2
    // references and 2 values. A mismatch has to be tried through api() directly, as the table of
    // wrong calls does.
    Status setReals(Handle instance, const fmi3ValueReference* references, size_t count, const double* values) {
        return api().setFloat64(instance, references, count, values, count);
    }
    Status getReals(Handle instance, const fmi3ValueReference* references, size_t count, double* values) {
        return api().getFloat64(instance, references, count, values, count);
    }

    // One step, and what it says of itself: an OK step asks for nothing and ends where asked.
    Status doStep(Handle instance, double time, double step) {
        // The flags start as true, the opposite of what is expected, so a step that returns OK
        // without writing them fails the checks below.
        fmi3Boolean eventHandlingNeeded = true, terminateSimulation = true, earlyReturn = true;
        fmi3Float64 lastSuccessfulTime = 0.0;
        const Status status = api().doStep(instance, time, step, true, &eventHandlingNeeded, &terminateSimulation,
                                           &earlyReturn, &lastSuccessfulTime);
        // The results are checked only after an OK, since the wrong calls also come through here
        // and a refused step need not write them.
        if (status == fmi3OK) {
            EXPECT_FALSE(eventHandlingNeeded);
            EXPECT_FALSE(terminateSimulation);
            EXPECT_FALSE(earlyReturn);
            // The comparison is exact. A step from 100.0 of length 1.0 must report 101.0, with no
            // tolerance for an end time reached by other arithmetic.
            EXPECT_EQ(lastSuccessfulTime, time + step);
        }
        return status;
    }
    Status reset(Handle instance) { return api().reset(instance); }
    Status terminate(Handle instance) { return api().terminate(instance); }
    Status setTime(Handle instance, double time) { return api().setTime(instance, time); }
    // No categories are named, which in FMI means that the switch applies to all of them.
    Status setLogging(Handle instance, bool on) { return api().setDebugLogging(instance, on, 0, nullptr); }
    Status getDerivatives(Handle instance, double* derivatives, size_t count) {
        return api().getContinuousStateDerivatives(instance, derivatives, count);
    }
    Status getEventIndicators(Handle instance, double* indicators, size_t count) {
        return api().getEventIndicators(instance, indicators, count);
    }

    // An update of the discrete states that finds nothing to update and no event ahead.
    Status updateDiscreteStates(Handle instance) {
        // As in doStep, the flags start as true so that one left unwritten is noticed. They are
        // checked together, so a failure says that one of the five is set but not which.
        fmi3Boolean needUpdate = true, terminate = true, nominalsChanged = true, valuesChanged = true,
                    nextTimeDefined = true;
        fmi3Float64 nextTime = 0.0;
        const Status status = api().updateDiscreteStates(instance, &needUpdate, &terminate, &nominalsChanged,
                                                         &valuesChanged, &nextTimeDefined, &nextTime);
        if (status == fmi3OK) {
            EXPECT_FALSE(needUpdate || terminate || nominalsChanged || valuesChanged || nextTimeDefined);
        }
        return status;
    }

    Status enterContinuousTime(Handle instance) {
        // A model exchange instance leaves initialisation in event mode, and its discrete states
        // are updated before continuous time is entered. If the update fails, its status is
        // returned and the mode change is not tried, so the caller sees the first failure.
        const Status status = updateDiscreteStates(instance);
        return status == fmi3OK ? api().enterContinuousTimeMode(instance) : status;
    }

    // A completed integrator step that asks for no event and no end.
    Status completedIntegratorStep(Handle instance) {
        // Both flags start as true and are checked whatever the status is, so this is for calls
        // that are expected to succeed. A refusal that leaves them untouched fails the check as
        // well.
        fmi3Boolean enterEventMode = true, terminateSimulation = true;
        const Status status = api().completedIntegratorStep(instance, true, &enterEventMode, &terminateSimulation);
        EXPECT_FALSE(enterEventMode || terminateSimulation);
        return status;
    }
    // The two result pointers are null on purpose. Nothing is checked here, and the calling test
    // judges the status.
    Status completedIntegratorStepWithoutResults(Handle instance) {
        return api().completedIntegratorStep(instance, true, nullptr, nullptr);
    }

    // An instance of a binary loaded on its own, made and freed through that binary's functions.
    bool instantiateAndFreeFrom(const UnpackedFmu& loaded) {
        // The token comes from the shared FMU, so the binary passed in must belong to the same FMU
        // or it will refuse the instantiation.
        const std::string token = fmu().rootAttribute("instantiationToken");
        Handle instance = FMU_FUNCTION(loaded, fmi3InstantiateCoSimulation)(
            "cycle", token.c_str(), nullptr, false, true, false, false, nullptr, 0, &messages_, logMessage, nullptr);
        if (instance == nullptr) return false;
        // The instance is not entered in instances_, because the destructor would free it through
        // the shared binary instead of the one that made it. It has to be freed here, while that
        // binary is still loaded.
        FMU_FUNCTION(loaded, fmi3FreeInstance)(instance);
        return true;
    }

private:
    // Its address is handed to each instance made by instantiate() as the environment, so the
    // vector object itself must outlive them. Its contents may be cleared at any time.
    std::vector<Message> messages_;
    // The instances this adapter still has to free, without nulls and without those already given
    // to free().
    std::vector<Handle> instances_;
};

// Runs the shared typed tests with this adapter. What they use of it must exist in Fmi3 under the
// same name and with a fitting signature, or the build stops here.
INSTANTIATE_TYPED_TEST_SUITE_P(Fmi3, ImportTest, Fmi3);

using Fmi3Test = ImportTest<Fmi3>;

// The version can be asked for without an instance. The binary and the model description are
// checked separately because each states the version for itself.
TEST_F(Fmi3Test, VersionIsTheStandardOne) {
    EXPECT_STREQ(api().getVersion(), "3.0");
    EXPECT_EQ(fmu().rootAttribute("fmiVersion"), "3.0");
    EXPECT_NE(fmu().modelDescription().find("causality=\"independent\""), std::string::npos);
}

TEST_F(Fmi3Test, CoSimulationWithEventModeGoesThroughEventModeFirst) {
    const auto& year = referenceYear();
    fmi3Instance instance = initialised(Kind::coSimulationWithEventMode, year.front().time);
    // With event mode in use the instance leaves initialisation in event mode, so it has to update
    // its discrete states and enter step mode before the first doStep.
    EXPECT_EQ(fmi.updateDiscreteStates(instance), fmi3OK);
    ASSERT_EQ(api().enterStepMode(instance), fmi3OK);
    int mismatches = 0;
    // The outputs are compared at each point before stepping on to the next, so n points take n -
    // 1 steps: three points give compare, step, compare, step, compare. The step length is the
    // distance between neighbouring points, which need not be constant.
    for (std::size_t i = 0; i < year.size(); ++i) {
        expectOutputsOf(instance, year[i], mismatches);
        if (i + 1 < year.size()) {
            ASSERT_EQ(fmi.doStep(instance, year[i].time, year[i + 1].time - year[i].time), fmi3OK);
        }
    }
    // Mismatches are gathered over the whole year and judged once.
    EXPECT_EQ(mismatches, 0);
    EXPECT_TRUE(fmi.messages().empty());
}

TEST_F(Fmi3Test, ModelExchangeHasNoContinuousStatesAndNoEventIndicators) {
    fmi3Instance instance = initialised(Kind::modelExchange, 0.0);
    // The count starts at a value other than the expected 0, so a function that returns OK without
    // writing it is caught. It is set again before the second call for the same reason.
    size_t count = 7;
    ASSERT_EQ(api().getNumberOfContinuousStates(instance, &count), fmi3OK);
    EXPECT_EQ(count, 0u);
    count = 7;
    ASSERT_EQ(api().getNumberOfEventIndicators(instance, &count), fmi3OK);
    EXPECT_EQ(count, 0u);
    EXPECT_TRUE(fmi.messages().empty());
}

// A time before the start of the experiment is a caller's error in model exchange.
TEST_F(Fmi3Test, ModelExchangeTimeBeforeTheStartTimeIsRefused) {
    const double start = 100.0;
    fmi3Instance instance = initialised(Kind::modelExchange, start);
    ASSERT_EQ(fmi.enterContinuousTime(instance), fmi3OK);
    EXPECT_EQ(api().setTime(instance, start), fmi3OK);
    // nextafter gives the largest double below 100.0, so the limit is tested with no tolerance:
    // 100.0 itself is accepted and its nearest lower neighbour is not.
    EXPECT_EQ(api().setTime(instance, std::nextafter(start, 0.0)), fmi3Error);
    ASSERT_EQ(fmi.messages().size(), 1u);
    EXPECT_NE(fmi.messages().front().text.find("start time"), std::string::npos) << fmi.messages().front().text;
    // The refusal has put the first instance into the error state, so a second one is needed. It
    // moves on to 101.0 first and is then sent back to 0.0, which shows that the start time still
    // holds as the limit after the time has advanced.
    fmi3Instance other = initialised(Kind::modelExchange, start);
    ASSERT_EQ(fmi.enterContinuousTime(other), fmi3OK);
    EXPECT_EQ(api().setTime(other, start + 1.0), fmi3OK);
    EXPECT_EQ(api().setTime(other, 0.0), fmi3Error);
    // The messages of both instances go to the same list, so the second refusal brings the total
    // to two.
    EXPECT_EQ(fmi.messages().size(), 2u);
}

TEST_F(Fmi3Test, NoVariableIsReadInTheErrorState) {
    fmi3Instance instance = initialised(Kind::coSimulation, startTime());
    ASSERT_EQ(fmi.doStep(instance, startTime(), 1.0), fmi3OK);
    double values[4];
    // This read succeeds first, so the later refusals of the same four outputs come from the error
    // state and not from the references or the counts.
    ASSERT_EQ(api().getFloat64(instance, variables().outputs.data(), 4, values, 4), fmi3OK);
    const double value = 1.0;
    // Setting the independent variable is the wrong call that puts the instance into the error
    // state.
    ASSERT_EQ(api().setFloat64(instance, &variables().time, 1, &value, 1), fmi3Error);
    EXPECT_EQ(api().getFloat64(instance, variables().inputs.data(), 1, values, 1), fmi3Error);
    EXPECT_EQ(api().getFloat64(instance, variables().outputs.data(), 4, values, 4), fmi3Error);
    // One message for the refused set and one for each of the two refused reads.
    EXPECT_EQ(fmi.messages().size(), 3u);
}

TEST_F(Fmi3Test, ANullInstanceIsAnErrorForTheBinaryGetterToo) {
    // Without an instance there is no log callback to report to, so the status is all that can be
    // checked.
    EXPECT_EQ(api().getBinary(nullptr, nullptr, 1, nullptr, nullptr, 1), fmi3Error);
}

TEST_F(Fmi3Test, OutputsDependOnTheInputsAndDuringInitialisationOnTheParametersToo) {
    fmi3Instance instance = fmi.instantiate(Kind::coSimulation, "unit", true);
    // The number of dependencies is asked for first and sizes the four arrays of the second call.
    // The checks are EXPECT because an ASSERT cannot be used in a lambda that returns a value. The
    // element indices are fetched but not compared.
    const auto dependencies = [&](fmi3ValueReference output) {
        size_t count = 0;
        EXPECT_EQ(api().getNumberOfVariableDependencies(instance, output, &count), fmi3OK);
        std::vector<size_t> dependentElements(count), independentElements(count);
        std::vector<fmi3ValueReference> independents(count);
        std::vector<fmi3DependencyKind> kinds(count);
        EXPECT_EQ(api().getVariableDependencies(instance, output, dependentElements.data(), independents.data(),
                                                independentElements.data(), kinds.data(), count),
                  fmi3OK);
        for (const fmi3DependencyKind kind : kinds) EXPECT_EQ(kind, fmi3Dependent);
        return independents;
    };
    // Vectors are compared in order, so the inputs must be reported before the parameters and each
    // pair in its own order.
    const std::vector<fmi3ValueReference> initial{variables().inputs[0], variables().inputs[1],
                                                  variables().parameters[0], variables().parameters[1]};
    const std::vector<fmi3ValueReference> inputs{variables().inputs.begin(), variables().inputs.end()};
    // The instance has not yet entered initialisation mode, and the parameters already count as
    // dependencies. After initialisation is left, the same query must give the inputs alone.
    for (const fmi3ValueReference output : variables().outputs) EXPECT_EQ(dependencies(output), initial);
    ASSERT_EQ(api().enterInitializationMode(instance, false, 0.0, 0.0, false, 0.0), fmi3OK);
    ASSERT_EQ(api().exitInitializationMode(instance), fmi3OK);
    for (const fmi3ValueReference output : variables().outputs) EXPECT_EQ(dependencies(output), inputs);
    // The model structure says the same.
    for (const fmi3ValueReference output : variables().outputs) {
        // This is a plain text search, so attribute order and spacing matter. For an output 5 that
        // depends on inputs 1 and 2, the text must read valueReference="5" dependencies="1 2".
        const std::string element = "<Output valueReference=\"" + std::to_string(output) + "\" dependencies=\"" +
                                    std::to_string(inputs[0]) + " " + std::to_string(inputs[1]) + "\"";
        EXPECT_NE(fmu().modelDescription().find(element), std::string::npos) << element;
    }
    size_t count = 0;
    // An input is not an output with dependencies to ask for, so the query is refused. The single
    // message also shows that none of the earlier queries logged anything.
    EXPECT_EQ(api().getNumberOfVariableDependencies(instance, variables().inputs[0], &count), fmi3Error);
    EXPECT_EQ(fmi.messages().size(), 1u);
}

TEST_F(Fmi3Test, BadInstantiationsGiveNoInstanceAndSayWhy) {
    // The calls go to api() directly, because the adapter always passes the right token and valid
    // arguments. The good token is used where something else is meant to be wrong.
    const std::string token = fmu().rootAttribute("instantiationToken");
    EXPECT_EQ(api().instantiateCoSimulation("unit", "{not-this-fmu}", nullptr, false, true, false, false, nullptr, 0,
                                            fmi.environment(), logMessage, nullptr),
              nullptr);
    EXPECT_EQ(
        api().instantiateModelExchange(nullptr, token.c_str(), nullptr, false, true, fmi.environment(), logMessage),
        nullptr);
    EXPECT_EQ(api().instantiateModelExchange("unit", nullptr, nullptr, false, true, fmi.environment(), logMessage),
              nullptr);
    // Three required intermediate variables are announced, but their array is null.
    EXPECT_EQ(api().instantiateCoSimulation("unit", token.c_str(), nullptr, false, true, false, false, nullptr, 3,
                                            fmi.environment(), logMessage, nullptr),
              nullptr);
    // Scheduled execution is refused even with a valid name and token.
    EXPECT_EQ(api().instantiateScheduledExecution("unit", token.c_str(), nullptr, false, true, fmi.environment(),
                                                  logMessage, nullptr, nullptr, nullptr),
              nullptr);
    EXPECT_EQ(fmi.messages().size(), 5u);
    // The sixth refusal has no log callback and no environment, so it must return null without
    // trying to log. It comes after the count, which covers the five calls that could report.
    EXPECT_EQ(api().instantiateModelExchange("unit", "{not-this-fmu}", nullptr, false, true, nullptr, nullptr),
              nullptr);
}

// Any one of a step's four result pointers null is refused, as all four are, with its reason.
TEST_F(Fmi3Test, AStepWithAnyOneResultPointerNullIsRefused) {
    constexpr std::size_t resultCount = 4;
    for (std::size_t missing = 0; missing < resultCount; ++missing) {
        // Each round needs a fresh instance, since the refused step leaves the last one in the
        // error state.
        fmi3Instance instance = initialised(Kind::coSimulation, startTime());
        fmi3Boolean flags[3] = {};
        fmi3Float64 lastSuccessfulTime = 0.0;
        // The pointers are held as void* so that one index can pick the one to drop, though three
        // point to flags and the last to a time. Each is cast back to its own type for the call.
        // When missing is 2, for example, only the early return pointer is null.
        std::array<void*, resultCount> results{&flags[0], &flags[1], &flags[2], &lastSuccessfulTime};
        results[missing] = nullptr;
        // Cleared for each round, so the expected count of one refers to this step alone.
        fmi.messages().clear();
        EXPECT_EQ(api().doStep(instance, startTime(), 1.0, true, static_cast<fmi3Boolean*>(results[0]),
                               static_cast<fmi3Boolean*>(results[1]), static_cast<fmi3Boolean*>(results[2]),
                               static_cast<fmi3Float64*>(results[3])),
                  fmi3Error)
            << "result " << missing;
        ASSERT_EQ(fmi.messages().size(), 1u) << "result " << missing;
        EXPECT_NE(fmi.messages().front().text.find("null result pointer"), std::string::npos)
            << fmi.messages().front().text;
    }
}

using Fmi3WrongCall = WrongCall<Fmi3>;
using Fmi3WrongCallTest = WrongCallTest<Fmi3>;

// Each table entry below becomes one test, in which the wrong call is handed to the shared check.
TEST_P(Fmi3WrongCallTest, IsRefusedWithAnErrorAndALoggedReasonAndTheInstanceStopsUntilReset) {
    expectRefusedUntilReset(GetParam().call);
}

// The calls in the table are lambdas outside the fixture, so they reach the variables through this
// free function.
const Variables& variables() { return variablesOf<Fmi3>(); }

// Each entry pairs a name with a lambda that returns the status of its wrong call. The name
// becomes part of the test's name, so it must be unique and made of letters and digits. A lambda
// should break a single rule, or the refusal does not show which one was enforced.
INSTANTIATE_TEST_SUITE_P(
    Calls, Fmi3WrongCallTest,
    ::testing::Values(
        Fmi3WrongCall{"GetFloat64OfAnUnknownValueReference",
                  [](Fmi3&, fmi3Instance c) {
                      double value;
                      return api().getFloat64(c, &unknownReference, 1, &value, 1);
                  }},
        Fmi3WrongCall{"GetFloat64OfAnUnknownValueReferenceAfterAStep",
                  [](Fmi3& fmi, fmi3Instance c) {
                      double value;
                      // If the preparing step fails, OK is returned on purpose. The test expects
                      // an error, so it then fails instead of passing on the wrong refusal.
                      if (fmi.doStep(c, startTime(), 1.0) != fmi3OK) return fmi3OK;
                      return api().getFloat64(c, &unknownReference, 1, &value, 1);
                  }},
        Fmi3WrongCall{"SetFloat64OfAnUnknownValueReference",
                  [](Fmi3&, fmi3Instance c) {
                      const double value = 1.0;
                      return api().setFloat64(c, &unknownReference, 1, &value, 1);
                  }},
        Fmi3WrongCall{"SetFloat64WithTooManyValues",
                  [](Fmi3&, fmi3Instance c) {
                      // Two references with three values: both arrays are valid, and only the
                      // counts disagree.
                      const double values[3] = {};
                      return api().setFloat64(c, variables().inputs.data(), 2, values, 3);
                  }},
        Fmi3WrongCall{"GetFloat64WithTooFewValues",
                  [](Fmi3&, fmi3Instance c) {
                      // Four references but a value count of 3. The array has room for all four,
                      // so even a getter that ignored the count would stay inside it.
                      double values[4];
                      return api().getFloat64(c, variables().outputs.data(), 4, values, 3);
                  }},
        Fmi3WrongCall{"SetFloat64OfAnOutput",
                  [](Fmi3&, fmi3Instance c) {
                      const double value = 1.0;
                      return api().setFloat64(c, &variables().outputs[0], 1, &value, 1);
                  }},
        Fmi3WrongCall{"SetFloat64OfTheTime",
                  [](Fmi3&, fmi3Instance c) {
                      const double value = 1.0;
                      return api().setFloat64(c, &variables().time, 1, &value, 1);
                  }},
        Fmi3WrongCall{"SetFloat64OfAFixedParameterAfterInitialisation",
                  [](Fmi3&, fmi3Instance c) {
                      // The value is an ordinary number, and the refusal is about the moment: this
                      // parameter can no longer be set once initialisation is over.
                      const double value = 500.0;
                      return api().setFloat64(c, &variables().parameters[0], 1, &value, 1);
                  }},
        Fmi3WrongCall{"GetFloat64WithANullReferenceArray",
                  [](Fmi3&, fmi3Instance c) {
                      double values[4];
                      return api().getFloat64(c, nullptr, 4, values, 4);
                  }},
        Fmi3WrongCall{"SetFloat64WithANullValueArray",
                  [](Fmi3&, fmi3Instance c) { return api().setFloat64(c, variables().inputs.data(), 2, nullptr, 2); }},
        Fmi3WrongCall{"GetInt32OfAnyValueReference",
                  [](Fmi3&, fmi3Instance c) {
                      // The reference is known as a Float64 variable, so the type of the getter is
                      // what is wrong here, not the reference.
                      fmi3Int32 value;
                      return api().getInt32(c, &variables().inputs[0], 1, &value, 1);
                  }},
        Fmi3WrongCall{"SetBooleanOfAnyValueReference",
                  [](Fmi3&, fmi3Instance c) {
                      const fmi3Boolean value = true;
                      return api().setBoolean(c, &variables().inputs[0], 1, &value, 1);
                  }},
        Fmi3WrongCall{"GetBinaryWithNullSizes",
                  [](Fmi3&, fmi3Instance c) {
                      // The value array is present and only the array of sizes is null, so the
                      // getter must check the two separately.
                      fmi3Binary value;
                      return api().getBinary(c, &variables().inputs[0], 1, nullptr, &value, 1);
                  }},
        Fmi3WrongCall{"GetClock",
                  [](Fmi3&, fmi3Instance c) {
                      fmi3Clock value;
                      return api().getClock(c, &variables().inputs[0], 1, &value);
                  }},
        Fmi3WrongCall{"DoStepFromAnotherCommunicationPoint",
                  [](Fmi3& fmi, fmi3Instance c) { return fmi.doStep(c, startTime() + 5.0, 1.0); }},
        Fmi3WrongCall{"DoStepOfInfiniteLength",
                  [](Fmi3& fmi, fmi3Instance c) {
                      return fmi.doStep(c, startTime(), std::numeric_limits<double>::infinity());
                  }},
        Fmi3WrongCall{"DoStepFromANaNCommunicationPoint",
                  [](Fmi3& fmi, fmi3Instance c) {
                      // NaN compares false with every number, so a check written only as "less
                      // than" or "greater than" would let it through.
                      return fmi.doStep(c, std::numeric_limits<double>::quiet_NaN(), 1.0);
                  }},
        Fmi3WrongCall{"DoStepOfNegativeLength",
                  [](Fmi3& fmi, fmi3Instance c) { return fmi.doStep(c, startTime(), -1.0); }},
        Fmi3WrongCall{"DoStepWithNullResults",
                  [](Fmi3&, fmi3Instance c) {
                      // The adapter's doStep always passes its own result variables, so null ones
                      // have to go through api().
                      return api().doStep(c, startTime(), 1.0, true, nullptr, nullptr, nullptr,
                                          nullptr);
                  }},
        Fmi3WrongCall{"EnterInitializationModeAgain",
                  [](Fmi3&, fmi3Instance c) { return api().enterInitializationMode(c, false, 0.0, 0.0, false, 0.0); }},
        Fmi3WrongCall{"EnterEventModeWithoutEventMode", [](Fmi3&, fmi3Instance c) { return api().enterEventMode(c); }},
        Fmi3WrongCall{"ModelExchangeSetTimeOnACoSimulationInstance",
                  [](Fmi3&, fmi3Instance c) { return api().setTime(c, 1.0); }},
        Fmi3WrongCall{"GetFMUState",
                  [](Fmi3&, fmi3Instance c) {
                      fmi3FMUState state = nullptr;
                      return api().getFMUState(c, &state);
                  }},
        Fmi3WrongCall{"GetDirectionalDerivative",
                  [](Fmi3&, fmi3Instance c) {
                      // One output, one input, one seed and one result: the counts agree, so it is
                      // the function itself that is refused.
                      double seed = 1.0, result;
                      return api().getDirectionalDerivative(c, &variables().outputs[0], 1, &variables().inputs[0], 1,
                                                            &seed, 1, &result, 1);
                  }},
        Fmi3WrongCall{"GetOutputDerivatives",
                  [](Fmi3&, fmi3Instance c) {
                      // Order 1 asks for the first derivative, with arguments that are otherwise
                      // well formed.
                      const fmi3Int32 order = 1;
                      double value;
                      return api().getOutputDerivatives(c, &variables().outputs[0], 1, &order, &value, 1);
                  }},
        Fmi3WrongCall{"EnterConfigurationMode", [](Fmi3&, fmi3Instance c) { return api().enterConfigurationMode(c); }},
        Fmi3WrongCall{"ActivateModelPartition",
                  [](Fmi3&, fmi3Instance c) { return api().activateModelPartition(c, 0, 0.0); }},
        Fmi3WrongCall{"SetDebugLoggingOfAnUnknownCategory",
                  [](Fmi3&, fmi3Instance c) {
                      // One category is passed with a matching count of 1, so its name is the only
                      // thing wrong.
                      const fmi3String category = "logNoSuchThing";
                      return api().setDebugLogging(c, true, 1, &category);
                  }}),
    [](const ::testing::TestParamInfo<Fmi3WrongCall>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace import_tests
