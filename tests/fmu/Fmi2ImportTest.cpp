// Type274.fmu through its FMI 2.0 interface, as an importer drives it: the import tests of both
// versions through an adapter over the FMI 2.0 functions, the memory that the FMU takes through
// the importer's callbacks, and what only FMI 2.0 has: its platform, its instantiation and its
// table of wrong calls.
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include <type_traits>
#include <vector>

#include "ImportTests.h"
#include "UnpackedFmu.h"
#include "fmi2Functions.h"

namespace import_tests {
namespace {

// Drives the FMU's binary through function addresses looked up once and kept in Api. The class
// Fmi2 wraps them in the form the shared import tests expect, keeps the instances it made and
// frees those left over when it is destroyed. The callbacks it hands to the FMU record messages
// and live allocations in its Environment. Tests particular to FMI 2.0 call api() directly, and
// the table of wrong calls supplies one refused call per test. The assertion lets arrays of value
// references pass between the shared tests and the FMU without conversion.
static_assert(std::is_same_v<fmi2ValueReference, ValueReference>);

#if defined(_WIN32)
// FMI 2.0 names the binaries' folders by system and word size; win32 is 32-bit Windows.
constexpr const char* binaryPlatform = "win32";
#else
constexpr const char* binaryPlatform = "linux64";
#endif

const UnpackedFmu& unpacked() {
    // Constructed at the first use and then shared by all tests of the process.
    static const UnpackedFmu fmu(FMI2_FMU_FOLDER, binaryPlatform);
    return fmu;
}

// Each pointer takes its type from the declaration in the FMI header and its address from the
// unpacked binary, so the compiler checks the calls although nothing is linked. The addresses are
// looked up while an Api is being constructed.
struct Api {
    decltype(&fmi2GetTypesPlatform) getTypesPlatform = FMU_FUNCTION(unpacked(), fmi2GetTypesPlatform);
    decltype(&fmi2GetVersion) getVersion = FMU_FUNCTION(unpacked(), fmi2GetVersion);
    decltype(&fmi2SetDebugLogging) setDebugLogging = FMU_FUNCTION(unpacked(), fmi2SetDebugLogging);
    decltype(&fmi2Instantiate) instantiate = FMU_FUNCTION(unpacked(), fmi2Instantiate);
    decltype(&fmi2FreeInstance) freeInstance = FMU_FUNCTION(unpacked(), fmi2FreeInstance);
    decltype(&fmi2SetupExperiment) setupExperiment = FMU_FUNCTION(unpacked(), fmi2SetupExperiment);
    decltype(&fmi2EnterInitializationMode) enterInitializationMode =
        FMU_FUNCTION(unpacked(), fmi2EnterInitializationMode);
    decltype(&fmi2ExitInitializationMode) exitInitializationMode = FMU_FUNCTION(unpacked(), fmi2ExitInitializationMode);
    decltype(&fmi2Terminate) terminate = FMU_FUNCTION(unpacked(), fmi2Terminate);
    decltype(&fmi2Reset) reset = FMU_FUNCTION(unpacked(), fmi2Reset);
    decltype(&fmi2GetReal) getReal = FMU_FUNCTION(unpacked(), fmi2GetReal);
    decltype(&fmi2GetInteger) getInteger = FMU_FUNCTION(unpacked(), fmi2GetInteger);
    decltype(&fmi2SetReal) setReal = FMU_FUNCTION(unpacked(), fmi2SetReal);
    decltype(&fmi2SetString) setString = FMU_FUNCTION(unpacked(), fmi2SetString);
    decltype(&fmi2GetFMUstate) getFMUstate = FMU_FUNCTION(unpacked(), fmi2GetFMUstate);
    decltype(&fmi2GetDirectionalDerivative) getDirectionalDerivative =
        FMU_FUNCTION(unpacked(), fmi2GetDirectionalDerivative);
    decltype(&fmi2NewDiscreteStates) newDiscreteStates = FMU_FUNCTION(unpacked(), fmi2NewDiscreteStates);
    decltype(&fmi2EnterContinuousTimeMode) enterContinuousTimeMode =
        FMU_FUNCTION(unpacked(), fmi2EnterContinuousTimeMode);
    decltype(&fmi2CompletedIntegratorStep) completedIntegratorStep =
        FMU_FUNCTION(unpacked(), fmi2CompletedIntegratorStep);
    decltype(&fmi2SetTime) setTime = FMU_FUNCTION(unpacked(), fmi2SetTime);
    decltype(&fmi2GetDerivatives) getDerivatives = FMU_FUNCTION(unpacked(), fmi2GetDerivatives);
    decltype(&fmi2GetEventIndicators) getEventIndicators = FMU_FUNCTION(unpacked(), fmi2GetEventIndicators);
    decltype(&fmi2SetRealInputDerivatives) setRealInputDerivatives =
        FMU_FUNCTION(unpacked(), fmi2SetRealInputDerivatives);
    decltype(&fmi2DoStep) doStep = FMU_FUNCTION(unpacked(), fmi2DoStep);
    decltype(&fmi2CancelStep) cancelStep = FMU_FUNCTION(unpacked(), fmi2CancelStep);
    decltype(&fmi2GetRealStatus) getRealStatus = FMU_FUNCTION(unpacked(), fmi2GetRealStatus);
};

const Api& api() {
    // A local static puts the lookup off until a test first needs it, and does it once.
    static const Api resolved;
    return resolved;
}

// What the FMU handed to the logger, and the memory it holds through the callbacks.
struct Environment {
    std::vector<Message> messages;
    // Raised by allocate and lowered by release. It is signed, so memory given back too often
    // shows as a negative number and not as a huge one.
    long liveAllocations = 0;
};

// The callbacks count allocations into the environment of the running test.
Environment* currentEnvironment = nullptr;

// The environment is the pointer stored in the callbacks record, so messages reach the adapter
// that made the instance without going through currentEnvironment.
void logger(fmi2ComponentEnvironment environment, fmi2String instanceName, fmi2Status status, fmi2String category,
            fmi2String message, ...) {
    char text[1024];
    va_list arguments;
    va_start(arguments, message);
    // The message is a printf format with arguments. Text beyond 1023 characters is cut off, and
    // the result stays terminated.
    std::vsnprintf(text, sizeof text, message, arguments);
    va_end(arguments);
    // The first field is true for fmi2Error alone; a warning or a fatal status gives false.
    static_cast<Environment*>(environment)->messages.push_back({status == fmi2Error, category, text, instanceName});
}

// FMI 2.0 passes no environment to its memory callbacks, which is why they need
// currentEnvironment; it is set only while an adapter exists.
void* allocate(size_t count, size_t size) {
    ++currentEnvironment->liveAllocations;
    // calloc, because FMI 2.0 promises the FMU memory that is set to zero.
    return std::calloc(count, size);
}

void release(void* memory) {
    // Releasing null is allowed, as with free, and must not lower the count because no allocation
    // stands behind it.
    if (memory != nullptr) --currentEnvironment->liveAllocations;
    std::free(memory);
}

// The import tests' adapter over the FMI 2.0 functions.
class Fmi2 {
public:
    using Handle = fmi2Component;
    using Status = fmi2Status;
    static constexpr Status ok = fmi2OK;
    static constexpr Status error = fmi2Error;
    // FMI 2.0 gives the logger the instance's name, so the messages recorded here can carry it.
    static constexpr bool namesInstance = true;
    static constexpr const char* folder = FMI2_FMU_FOLDER;
    static constexpr const char* platform = binaryPlatform;
    static const UnpackedFmu& fmu() { return unpacked(); }

    // From here on the memory callbacks count for this adapter. There is one such pointer, so
    // adapters must not overlap in time.
    Fmi2() { currentEnvironment = &environment_; }
    // Not copyable: callbacks_ and currentEnvironment hold the address of this object's
    // environment_, and a copy would free the same instances again.
    Fmi2(const Fmi2&) = delete;
    Fmi2& operator=(const Fmi2&) = delete;
    ~Fmi2() {
        // The order matters: freeing calls release, which needs currentEnvironment, and the count
        // can be zero only after the last instance is gone.
        for (Handle instance : instances_) api().freeInstance(instance);
        EXPECT_EQ(environment_.liveAllocations, 0) << "memory taken through allocateMemory and not given back";
        currentEnvironment = nullptr;
    }

    std::vector<Message>& messages() { return environment_.messages; }
    const fmi2CallbackFunctions& callbacks() const { return callbacks_; }
    Environment& environment() { return environment_; }

    // Any kind but model exchange becomes co-simulation. The guid is read from the FMU's own
    // description, so it matches the binary. A null result is returned to the test but not
    // recorded, so the destructor has no null to free.
    Handle instantiate(Kind kind, const char* name, bool loggingOn) {
        const fmi2Type type = kind == Kind::modelExchange ? fmi2ModelExchange : fmi2CoSimulation;
        Handle instance = api().instantiate(name, type, fmu().rootAttribute("guid").c_str(), "", &callbacks_,
                                            fmi2False, loggingOn ? fmi2True : fmi2False);
        if (instance != nullptr) instances_.push_back(instance);
        return instance;
    }

    // Freed; once no instance is left, every allocation it took has been given back.
    void free(Handle instance) {
        api().freeInstance(instance);
        // Forgotten here so that the destructor does not free it a second time.
        std::erase(instances_, instance);
        // The count covers all instances together, so it says nothing about one of them while
        // others still hold memory.
        if (instances_.empty()) {
            EXPECT_EQ(environment_.liveAllocations, 0);
        }
    }

    Status enterInitialisation(Handle instance, double startTime) {
        // FMI 2.0 wants the experiment set up before initialisation mode is entered. Neither a
        // tolerance nor a stop time is given: both flags are false, and the zeros beside them have
        // no meaning. If the setup fails, its status is returned and the mode is not entered.
        const Status setUp = api().setupExperiment(instance, fmi2False, 0.0, startTime, fmi2False, 0.0);
        return setUp == fmi2OK ? api().enterInitializationMode(instance) : setUp;
    }
    Status exitInitialisation(Handle instance) { return api().exitInitializationMode(instance); }
    Status setReals(Handle instance, const fmi2ValueReference* references, size_t count, const double* values) {
        return api().setReal(instance, references, count, values);
    }
    Status getReals(Handle instance, const fmi2ValueReference* references, size_t count, double* values) {
        return api().getReal(instance, references, count, values);
    }
    // The last argument promises that the importer will not go back to a state before this point.
    Status doStep(Handle instance, double time, double step) { return api().doStep(instance, time, step, fmi2True); }
    Status reset(Handle instance) { return api().reset(instance); }
    Status terminate(Handle instance) { return api().terminate(instance); }
    Status setTime(Handle instance, double time) { return api().setTime(instance, time); }
    Status setLogging(Handle instance, bool on) {
        // With zero categories the switch applies to all of them, so the list may be null.
        return api().setDebugLogging(instance, on ? fmi2True : fmi2False, 0, nullptr);
    }
    Status getDerivatives(Handle instance, double* derivatives, size_t count) {
        return api().getDerivatives(instance, derivatives, count);
    }
    Status getEventIndicators(Handle instance, double* indicators, size_t count) {
        return api().getEventIndicators(instance, indicators, count);
    }

    // From event mode after initialisation into continuous-time mode: no new discrete states,
    // no event ahead.
    Status enterContinuousTime(Handle instance) {
        fmi2EventInfo eventInfo{};
        // Starts as the opposite of the expected answer, so the check below passes only if the FMU
        // has written the field.
        eventInfo.newDiscreteStatesNeeded = fmi2True;
        const Status status = api().newDiscreteStates(instance, &eventInfo);
        EXPECT_EQ(eventInfo.newDiscreteStatesNeeded, fmi2False);
        EXPECT_EQ(eventInfo.nextEventTimeDefined, fmi2False);
        // One call is enough, as the FMU must ask for no further round. The failed expectations do
        // not end the function; only the status decides whether the mode is entered.
        return status == fmi2OK ? api().enterContinuousTimeMode(instance) : status;
    }

    // A completed integrator step that asks for no event and no end.
    Status completedIntegratorStep(Handle instance) {
        // Both flags start true for the same reason as in enterContinuousTime: an FMU that leaves
        // them untouched fails the checks.
        fmi2Boolean enterEventMode = fmi2True;
        fmi2Boolean terminateSimulation = fmi2True;
        const Status status = api().completedIntegratorStep(instance, fmi2True, &enterEventMode, &terminateSimulation);
        EXPECT_EQ(enterEventMode, fmi2False);
        EXPECT_EQ(terminateSimulation, fmi2False);
        return status;
    }
    Status completedIntegratorStepWithoutResults(Handle instance) {
        // Passes null for both results and leaves it to the calling test to judge the status.
        return api().completedIntegratorStep(instance, fmi2True, nullptr, nullptr);
    }

    // An instance of a binary loaded on its own, made and freed through that binary's functions.
    bool instantiateAndFreeFrom(const UnpackedFmu& loaded) {
        // The guid comes from the shared FMU, so `loaded` must hold the same model.
        const std::string guid = fmu().rootAttribute("guid");
        // Not added to instances_: those are freed through api(), which belongs to another loaded
        // binary. Its memory still counts in this environment, because the callbacks are the same.
        Handle instance = FMU_FUNCTION(loaded, fmi2Instantiate)("cycle", fmi2CoSimulation, guid.c_str(), "",
                                                                &callbacks_, fmi2False, fmi2True);
        if (instance == nullptr) return false;
        // An instance has to be freed by the binary that made it, and before that binary is
        // unloaded.
        FMU_FUNCTION(loaded, fmi2FreeInstance)(instance);
        return true;
    }

private:
    Environment environment_;
    // In the order of the FMI record: logger, allocate, free, step finished, environment. The null
    // means that no step may finish asynchronously. The record is a member, so it lives as long as
    // the instances that use it.
    const fmi2CallbackFunctions callbacks_{logger, allocate, release, nullptr, &environment_};
    // Instances made by instantiate and not yet freed.
    std::vector<Handle> instances_;
};

// Runs the shared typed tests with this adapter as their type.
INSTANTIATE_TYPED_TEST_SUITE_P(Fmi2, ImportTest, Fmi2);

using Fmi2Test = ImportTest<Fmi2>;

TEST_F(Fmi2Test, PlatformAndVersionAreTheStandardOnes) {
    EXPECT_STREQ(api().getTypesPlatform(), "default");
    EXPECT_STREQ(api().getVersion(), "2.0");
    // The description must name the same version as the binary reports.
    EXPECT_EQ(fmu().rootAttribute("fmiVersion"), "2.0");
}

// Each call spoils one argument and leaves the rest valid, so a refusal can be put down to that
// argument. The tests call api() directly, so nothing here enters the adapter's list of instances.
TEST_F(Fmi2Test, BadInstantiationsGiveNoInstanceAndSayWhy) {
    const std::string guid = fmu().rootAttribute("guid");
    const fmi2CallbackFunctions& callbacks = fmi.callbacks();
    EXPECT_EQ(api().instantiate("unit", fmi2CoSimulation, "{not-this-fmu}", "", &callbacks, fmi2False, fmi2True),
              nullptr);
    EXPECT_EQ(api().instantiate(nullptr, fmi2CoSimulation, guid.c_str(), "", &callbacks, fmi2False, fmi2True), nullptr);
    EXPECT_EQ(api().instantiate("", fmi2CoSimulation, guid.c_str(), "", &callbacks, fmi2False, fmi2True), nullptr);
    // 7 is neither of the two values of fmi2Type, so it needs the cast.
    EXPECT_EQ(api().instantiate("unit", static_cast<fmi2Type>(7), guid.c_str(), "", &callbacks, fmi2False, fmi2True),
              nullptr);
    EXPECT_EQ(api().instantiate("unit", fmi2CoSimulation, nullptr, "", &callbacks, fmi2False, fmi2True), nullptr);
    // Has a logger but no memory functions, so the refusal can still be explained.
    const fmi2CallbackFunctions noMemory{logger, nullptr, nullptr, nullptr, &fmi.environment()};
    EXPECT_EQ(api().instantiate("unit", fmi2CoSimulation, guid.c_str(), "", &noMemory, fmi2False, fmi2True), nullptr);
    // One message for each of the six refusals above: wrong guid, null name, empty name, unknown
    // type, null guid and no memory functions. It is checked before the next two calls, which have
    // no logger to report to.
    EXPECT_EQ(fmi.messages().size(), 6u);
    EXPECT_EQ(api().instantiate("unit", fmi2CoSimulation, guid.c_str(), "", nullptr, fmi2False, fmi2True), nullptr);
    // The wrong guid gives the FMU something to report while the logger is null; it must return
    // null without calling it.
    const fmi2CallbackFunctions noLogger{nullptr, allocate, release, nullptr, nullptr};
    EXPECT_EQ(api().instantiate("unit", fmi2CoSimulation, "{not-this-fmu}", "", &noLogger, fmi2False, fmi2True),
              nullptr);
}

using Fmi2WrongCall = WrongCall<Fmi2>;
using Fmi2WrongCallTest = WrongCallTest<Fmi2>;

// Runs once for each row of the table below. The row supplies only the call; what counts as a
// refusal is decided in the shared WrongCallTest.
TEST_P(Fmi2WrongCallTest, IsRefusedWithAnErrorAndALoggedReasonAndTheInstanceStopsUntilReset) {
    expectRefusedUntilReset(GetParam().call);
}

// Spares the rows the template argument.
const Variables& variables() { return variablesOf<Fmi2>(); }

// A row is a name and a function that makes one wrong call on the given instance and returns its
// status. The name becomes part of the test's name, so it must be unique and keep to letters and
// digits. The rows count on a co-simulation instance that is past initialisation and stands at
// startTime().
INSTANTIATE_TEST_SUITE_P(
    Calls, Fmi2WrongCallTest,
    ::testing::Values(
        Fmi2WrongCall{"GetRealOfAnUnknownValueReference",
                  [](Fmi2&, fmi2Component c) {
                      double value;
                      return api().getReal(c, &unknownReference, 1, &value);
                  }},
        Fmi2WrongCall{"GetRealOfAnUnknownValueReferenceAfterAStep",
                  [](Fmi2&, fmi2Component c) {
                      double value;
                      // If the step itself fails, the row returns fmi2OK, which is not a refusal,
                      // so the test fails. Passing on the step's error would look like the refusal
                      // that is wanted.
                      if (api().doStep(c, startTime(), 1.0, fmi2True) != fmi2OK) return fmi2OK;
                      return api().getReal(c, &unknownReference, 1, &value);
                  }},
        Fmi2WrongCall{"SetRealOfAnUnknownValueReference",
                  [](Fmi2&, fmi2Component c) {
                      const double value = 1.0;
                      return api().setReal(c, &unknownReference, 1, &value);
                  }},
        Fmi2WrongCall{"SetRealOfAnOutput",
                  [](Fmi2&, fmi2Component c) {
                      const double value = 1.0;
                      // The reference exists and can be read, so what must be refused is writing
                      // to it.
                      return api().setReal(c, &variables().outputs[0], 1, &value);
                  }},
        Fmi2WrongCall{"SetRealOfTheTime",
                  [](Fmi2&, fmi2Component c) {
                      const double value = 1.0;
                      return api().setReal(c, &variables().time, 1, &value);
                  }},
        Fmi2WrongCall{"SetRealOfAFixedParameterAfterInitialisation",
                  [](Fmi2&, fmi2Component c) {
                      const double value = 500.0;
                      // A fixed parameter can be set up to the end of initialisation, so the same
                      // call would be in order earlier.
                      return api().setReal(c, &variables().parameters[0], 1, &value);
                  }},
        Fmi2WrongCall{"SetRealWithANullValueArray",
                  [](Fmi2&, fmi2Component c) { return api().setReal(c, variables().inputs.data(), 2, nullptr); }},
        Fmi2WrongCall{"GetRealWithANullReferenceArray",
                  [](Fmi2&, fmi2Component c) {
                      // Room for the two values asked for, so the null reference array is the only
                      // thing wrong.
                      double values[2];
                      return api().getReal(c, nullptr, 2, values);
                  }},
        Fmi2WrongCall{"GetIntegerOfAnyValueReference",
                  [](Fmi2&, fmi2Component c) {
                      fmi2Integer value;
                      // An input's reference is known to the FMU as a Real, so the refusal is
                      // about the type and not about an unknown number.
                      return api().getInteger(c, &variables().inputs[0], 1, &value);
                  }},
        Fmi2WrongCall{"SetStringOfAnyValueReference",
                  [](Fmi2&, fmi2Component c) {
                      const fmi2String value = "x";
                      // Also a known Real reference, here used with the wrong type for writing.
                      return api().setString(c, &variables().inputs[0], 1, &value);
                  }},
        Fmi2WrongCall{"DoStepFromAnotherCommunicationPoint",
                  [](Fmi2&, fmi2Component c) { return api().doStep(c, startTime() + 5.0, 1.0, fmi2True); }},
        Fmi2WrongCall{"DoStepOfInfiniteLength",
                  [](Fmi2&, fmi2Component c) {
                      return api().doStep(c, startTime(), std::numeric_limits<double>::infinity(), fmi2True);
                  }},
        Fmi2WrongCall{"DoStepFromANaNCommunicationPoint",
                  [](Fmi2&, fmi2Component c) {
                      // NaN makes every ordered comparison false, so a test such as "differs by
                      // more than a tolerance" would let it through; the FMU has to catch it in
                      // another way.
                      return api().doStep(c, std::numeric_limits<double>::quiet_NaN(), 1.0, fmi2True);
                  }},
        Fmi2WrongCall{"DoStepOfZeroLength",
                  [](Fmi2&, fmi2Component c) { return api().doStep(c, startTime(), 0.0, fmi2True); }},
        Fmi2WrongCall{"SetupExperimentAfterInitialisation",
                  [](Fmi2&, fmi2Component c) { return api().setupExperiment(c, fmi2False, 0.0, 0.0, fmi2False, 0.0); }},
        Fmi2WrongCall{"EnterInitializationModeTwice",
                  [](Fmi2&, fmi2Component c) { return api().enterInitializationMode(c); }},
        Fmi2WrongCall{"ModelExchangeSetTimeOnACoSimulationInstance",
                  [](Fmi2&, fmi2Component c) { return api().setTime(c, 1.0); }},
        Fmi2WrongCall{"CancelStepWithNoStepPending", [](Fmi2&, fmi2Component c) { return api().cancelStep(c); }},
        Fmi2WrongCall{"GetStatusWithANullResult",
                  [](Fmi2&, fmi2Component c) { return api().getRealStatus(c, fmi2LastSuccessfulTime, nullptr); }},
        Fmi2WrongCall{"GetFMUstate",
                  [](Fmi2&, fmi2Component c) {
                      fmi2FMUstate state = nullptr;
                      // The place for the state is valid, so the refusal concerns the function
                      // itself.
                      return api().getFMUstate(c, &state);
                  }},
        Fmi2WrongCall{"GetDirectionalDerivative",
                  [](Fmi2&, fmi2Component c) {
                      // Output, input, seed and result are all valid, so only the request for a
                      // derivative is left to refuse.
                      double seed = 1.0, result;
                      return api().getDirectionalDerivative(c, &variables().outputs[0], 1, &variables().inputs[0], 1,
                                                            &seed, &result);
                  }},
        Fmi2WrongCall{"SetRealInputDerivatives",
                  [](Fmi2&, fmi2Component c) {
                      // Order 1, the first derivative, is the lowest that FMI 2.0 allows, so the
                      // order gives no reason to refuse.
                      const fmi2Integer order = 1;
                      const double value = 1.0;
                      return api().setRealInputDerivatives(c, &variables().inputs[0], 1, &order, &value);
                  }},
        Fmi2WrongCall{"SetDebugLoggingOfAnUnknownCategory",
                  [](Fmi2&, fmi2Component c) {
                      const fmi2String category = "logNoSuchThing";
                      // The count of 1 makes the FMU look at the category's name; with 0, as in
                      // setLogging, it would have none to check.
                      return api().setDebugLogging(c, fmi2True, 1, &category);
                  }}),
    [](const ::testing::TestParamInfo<Fmi2WrongCall>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace import_tests
