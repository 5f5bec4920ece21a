// Type274.fmu through its FMI 2.0 interface, as an importer drives it: both interfaces over the
// host's built-in year against TYPE274's outputs, the refusals of wrong calls, repeated
// instantiation and instances side by side.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "ScratchDirectory.h"
#include "UnpackedFmu.h"
#include "fmi2Functions.h"

namespace {

#if defined(_WIN32)
constexpr const char* platform = "win32";
#else
constexpr const char* platform = "linux64";
#endif

const UnpackedFmu& fmu() {
    static const UnpackedFmu unpacked(FMI2_FMU_FOLDER, platform);
    return unpacked;
}

const std::vector<ReferenceStep>& referenceYear() {
    static const std::vector<ReferenceStep> steps = readReferenceRun(REFERENCE_YEAR_CSV);
    return steps;
}

const std::vector<ReferenceStep>& otherParametersYear() {
    static const std::vector<ReferenceStep> steps = readReferenceRun(OTHER_PARAMETERS_YEAR_CSV);
    return steps;
}

// What the FMU handed to the logger, and the memory it holds through the callbacks.
struct Environment {
    struct Message {
        std::string instance;
        fmi2Status status;
        std::string category;
        std::string text;
    };
    std::vector<Message> messages;
    long liveAllocations = 0;
};

Environment* currentEnvironment = nullptr;

void logger(fmi2ComponentEnvironment environment, fmi2String instanceName, fmi2Status status, fmi2String category,
            fmi2String message, ...) {
    char text[1024];
    va_list arguments;
    va_start(arguments, message);
    std::vsnprintf(text, sizeof text, message, arguments);
    va_end(arguments);
    static_cast<Environment*>(environment)->messages.push_back({instanceName, status, category, text});
}

void* allocate(size_t count, size_t size) {
    ++currentEnvironment->liveAllocations;
    return std::calloc(count, size);
}

void release(void* memory) {
    if (memory != nullptr) --currentEnvironment->liveAllocations;
    std::free(memory);
}

struct Api {
    decltype(&fmi2GetTypesPlatform) getTypesPlatform = FMU_FUNCTION(fmu(), fmi2GetTypesPlatform);
    decltype(&fmi2GetVersion) getVersion = FMU_FUNCTION(fmu(), fmi2GetVersion);
    decltype(&fmi2SetDebugLogging) setDebugLogging = FMU_FUNCTION(fmu(), fmi2SetDebugLogging);
    decltype(&fmi2Instantiate) instantiate = FMU_FUNCTION(fmu(), fmi2Instantiate);
    decltype(&fmi2FreeInstance) freeInstance = FMU_FUNCTION(fmu(), fmi2FreeInstance);
    decltype(&fmi2SetupExperiment) setupExperiment = FMU_FUNCTION(fmu(), fmi2SetupExperiment);
    decltype(&fmi2EnterInitializationMode) enterInitializationMode = FMU_FUNCTION(fmu(), fmi2EnterInitializationMode);
    decltype(&fmi2ExitInitializationMode) exitInitializationMode = FMU_FUNCTION(fmu(), fmi2ExitInitializationMode);
    decltype(&fmi2Terminate) terminate = FMU_FUNCTION(fmu(), fmi2Terminate);
    decltype(&fmi2Reset) reset = FMU_FUNCTION(fmu(), fmi2Reset);
    decltype(&fmi2GetReal) getReal = FMU_FUNCTION(fmu(), fmi2GetReal);
    decltype(&fmi2GetInteger) getInteger = FMU_FUNCTION(fmu(), fmi2GetInteger);
    decltype(&fmi2GetBoolean) getBoolean = FMU_FUNCTION(fmu(), fmi2GetBoolean);
    decltype(&fmi2GetString) getString = FMU_FUNCTION(fmu(), fmi2GetString);
    decltype(&fmi2SetReal) setReal = FMU_FUNCTION(fmu(), fmi2SetReal);
    decltype(&fmi2SetInteger) setInteger = FMU_FUNCTION(fmu(), fmi2SetInteger);
    decltype(&fmi2SetBoolean) setBoolean = FMU_FUNCTION(fmu(), fmi2SetBoolean);
    decltype(&fmi2SetString) setString = FMU_FUNCTION(fmu(), fmi2SetString);
    decltype(&fmi2GetFMUstate) getFMUstate = FMU_FUNCTION(fmu(), fmi2GetFMUstate);
    decltype(&fmi2SetFMUstate) setFMUstate = FMU_FUNCTION(fmu(), fmi2SetFMUstate);
    decltype(&fmi2FreeFMUstate) freeFMUstate = FMU_FUNCTION(fmu(), fmi2FreeFMUstate);
    decltype(&fmi2SerializedFMUstateSize) serializedFMUstateSize = FMU_FUNCTION(fmu(), fmi2SerializedFMUstateSize);
    decltype(&fmi2SerializeFMUstate) serializeFMUstate = FMU_FUNCTION(fmu(), fmi2SerializeFMUstate);
    decltype(&fmi2DeSerializeFMUstate) deSerializeFMUstate = FMU_FUNCTION(fmu(), fmi2DeSerializeFMUstate);
    decltype(&fmi2GetDirectionalDerivative) getDirectionalDerivative =
        FMU_FUNCTION(fmu(), fmi2GetDirectionalDerivative);
    decltype(&fmi2EnterEventMode) enterEventMode = FMU_FUNCTION(fmu(), fmi2EnterEventMode);
    decltype(&fmi2NewDiscreteStates) newDiscreteStates = FMU_FUNCTION(fmu(), fmi2NewDiscreteStates);
    decltype(&fmi2EnterContinuousTimeMode) enterContinuousTimeMode = FMU_FUNCTION(fmu(), fmi2EnterContinuousTimeMode);
    decltype(&fmi2CompletedIntegratorStep) completedIntegratorStep = FMU_FUNCTION(fmu(), fmi2CompletedIntegratorStep);
    decltype(&fmi2SetTime) setTime = FMU_FUNCTION(fmu(), fmi2SetTime);
    decltype(&fmi2SetContinuousStates) setContinuousStates = FMU_FUNCTION(fmu(), fmi2SetContinuousStates);
    decltype(&fmi2GetDerivatives) getDerivatives = FMU_FUNCTION(fmu(), fmi2GetDerivatives);
    decltype(&fmi2GetEventIndicators) getEventIndicators = FMU_FUNCTION(fmu(), fmi2GetEventIndicators);
    decltype(&fmi2GetContinuousStates) getContinuousStates = FMU_FUNCTION(fmu(), fmi2GetContinuousStates);
    decltype(&fmi2GetNominalsOfContinuousStates) getNominalsOfContinuousStates =
        FMU_FUNCTION(fmu(), fmi2GetNominalsOfContinuousStates);
    decltype(&fmi2SetRealInputDerivatives) setRealInputDerivatives = FMU_FUNCTION(fmu(), fmi2SetRealInputDerivatives);
    decltype(&fmi2GetRealOutputDerivatives) getRealOutputDerivatives =
        FMU_FUNCTION(fmu(), fmi2GetRealOutputDerivatives);
    decltype(&fmi2DoStep) doStep = FMU_FUNCTION(fmu(), fmi2DoStep);
    decltype(&fmi2CancelStep) cancelStep = FMU_FUNCTION(fmu(), fmi2CancelStep);
    decltype(&fmi2GetStatus) getStatus = FMU_FUNCTION(fmu(), fmi2GetStatus);
    decltype(&fmi2GetRealStatus) getRealStatus = FMU_FUNCTION(fmu(), fmi2GetRealStatus);
    decltype(&fmi2GetIntegerStatus) getIntegerStatus = FMU_FUNCTION(fmu(), fmi2GetIntegerStatus);
    decltype(&fmi2GetBooleanStatus) getBooleanStatus = FMU_FUNCTION(fmu(), fmi2GetBooleanStatus);
    decltype(&fmi2GetStringStatus) getStringStatus = FMU_FUNCTION(fmu(), fmi2GetStringStatus);
};

const Api& api() {
    static const Api resolved;
    return resolved;
}

struct Variables {
    fmi2ValueReference time = fmu().valueReference("time");
    std::array<fmi2ValueReference, 2> inputs{fmu().valueReference("load"), fmu().valueReference("entering_temperature")};
    std::array<fmi2ValueReference, 2> parameters{fmu().valueReference("flow_rate"), fmu().valueReference("specific_heat")};
    std::array<fmi2ValueReference, 4> outputs{fmu().valueReference("part_load_ratio"),
                                             fmu().valueReference("leaving_temperature"),
                                             fmu().valueReference("capacity_to_power"), fmu().valueReference("power")};
};

const Variables& variables() {
    static const Variables named;
    return named;
}

class Fmi2Test : public ::testing::Test {
protected:
    void SetUp() override { currentEnvironment = &environment; }
    void TearDown() override {
        for (fmi2Component instance : instances) api().freeInstance(instance);
        EXPECT_EQ(environment.liveAllocations, 0) << "memory taken through allocateMemory and not given back";
        currentEnvironment = nullptr;
    }

    fmi2Component instantiate(fmi2Type type, const char* name = "unit", bool loggingOn = true) {
        fmi2Component instance = api().instantiate(name, type, fmu().rootAttribute("guid").c_str(), "", &callbacks,
                                                   fmi2False, loggingOn ? fmi2True : fmi2False);
        if (instance != nullptr) instances.push_back(instance);
        return instance;
    }

    void free(fmi2Component instance) {
        api().freeInstance(instance);
        std::erase(instances, instance);
    }

    // Instantiated, set up from `startTime` and initialised, with the given parameters.
    fmi2Component initialised(fmi2Type type, double startTime, std::array<double, 2> parameters = {1000.0, 4.19}) {
        fmi2Component instance = instantiate(type);
        EXPECT_NE(instance, nullptr);
        EXPECT_EQ(api().setupExperiment(instance, fmi2False, 0.0, startTime, fmi2False, 0.0), fmi2OK);
        EXPECT_EQ(api().setReal(instance, variables().parameters.data(), 2, parameters.data()), fmi2OK);
        EXPECT_EQ(api().enterInitializationMode(instance), fmi2OK);
        EXPECT_EQ(api().exitInitializationMode(instance), fmi2OK);
        return instance;
    }

    // Sets the step's inputs and compares the outputs with TYPE274's, bit for bit.
    static void expectOutputsOf(fmi2Component instance, const ReferenceStep& step, int& mismatches) {
        setInputsOf(instance, step);
        expectOutputs(instance, step, mismatches);
    }

    static void setInputsOf(fmi2Component instance, const ReferenceStep& step) {
        const std::array<double, 2> inputs{step.load, step.enteringTemperature};
        ASSERT_EQ(api().setReal(instance, variables().inputs.data(), 2, inputs.data()), fmi2OK);
    }

    static void expectOutputs(fmi2Component instance, const ReferenceStep& step, int& mismatches) {
        std::array<double, 4> outputs{};
        ASSERT_EQ(api().getReal(instance, variables().outputs.data(), 4, outputs.data()), fmi2OK);
        for (int i = 0; i < 4; ++i) {
            if (bits(outputs[i]) != bits(step.outputs[i]) && mismatches++ < 5) {
                ADD_FAILURE() << "time " << step.time << ", output " << i + 1 << ": FMU " << outputs[i]
                              << ", TYPE274 " << step.outputs[i];
            }
        }
    }

    Environment environment;
    const fmi2CallbackFunctions callbacks{logger, allocate, release, nullptr, &environment};
    std::vector<fmi2Component> instances;
};

TEST_F(Fmi2Test, PlatformAndVersionAreTheStandardOnes) {
    EXPECT_STREQ(api().getTypesPlatform(), "default");
    EXPECT_STREQ(api().getVersion(), "2.0");
    EXPECT_EQ(fmu().rootAttribute("fmiVersion"), "2.0");
}

TEST_F(Fmi2Test, CoSimulationOverTheBuiltInYearGivesTheOutputsOfType274) {
    const auto& year = referenceYear();
    ASSERT_EQ(year.size(), 8760u);
    fmi2Component instance = initialised(fmi2CoSimulation, year.front().time);
    int mismatches = 0;
    for (std::size_t i = 0; i < year.size(); ++i) {
        expectOutputsOf(instance, year[i], mismatches);
        if (i + 1 < year.size()) {
            ASSERT_EQ(api().doStep(instance, year[i].time, year[i + 1].time - year[i].time, fmi2True), fmi2OK);
        }
    }
    EXPECT_EQ(mismatches, 0);
    double time = 0.0;
    ASSERT_EQ(api().getReal(instance, &variables().time, 1, &time), fmi2OK);
    EXPECT_EQ(time, year.back().time);
    EXPECT_EQ(api().terminate(instance), fmi2OK);
    EXPECT_TRUE(environment.messages.empty());
}

// As many masters step: the inputs set, the step, the outputs read; read twice, since a second
// read finds the outputs already computed.
TEST_F(Fmi2Test, OutputsReadAfterAStepAreThoseOfTheInputsSetBeforeIt) {
    const auto& year = referenceYear();
    fmi2Component instance = initialised(fmi2CoSimulation, year.front().time);
    int mismatches = 0;
    for (std::size_t i = 0; i + 1 < year.size(); ++i) {
        setInputsOf(instance, year[i]);
        ASSERT_EQ(api().doStep(instance, year[i].time, year[i + 1].time - year[i].time, fmi2True), fmi2OK);
        expectOutputs(instance, year[i], mismatches);
        expectOutputs(instance, year[i], mismatches);
    }
    EXPECT_EQ(mismatches, 0);
}

TEST_F(Fmi2Test, ModelExchangeOverTheBuiltInYearGivesTheOutputsOfType274) {
    const auto& year = referenceYear();
    fmi2Component instance = initialised(fmi2ModelExchange, year.front().time);
    fmi2EventInfo eventInfo{};
    eventInfo.newDiscreteStatesNeeded = fmi2True;
    ASSERT_EQ(api().newDiscreteStates(instance, &eventInfo), fmi2OK);
    EXPECT_EQ(eventInfo.newDiscreteStatesNeeded, fmi2False);
    EXPECT_EQ(eventInfo.nextEventTimeDefined, fmi2False);
    ASSERT_EQ(api().enterContinuousTimeMode(instance), fmi2OK);
    EXPECT_EQ(api().getDerivatives(instance, nullptr, 0), fmi2OK);
    EXPECT_EQ(api().getEventIndicators(instance, nullptr, 0), fmi2OK);
    int mismatches = 0;
    for (const ReferenceStep& step : year) {
        ASSERT_EQ(api().setTime(instance, step.time), fmi2OK);
        expectOutputsOf(instance, step, mismatches);
        fmi2Boolean enterEventMode = fmi2True;
        fmi2Boolean terminateSimulation = fmi2True;
        ASSERT_EQ(api().completedIntegratorStep(instance, fmi2True, &enterEventMode, &terminateSimulation), fmi2OK);
        ASSERT_EQ(enterEventMode, fmi2False);
        ASSERT_EQ(terminateSimulation, fmi2False);
    }
    EXPECT_EQ(mismatches, 0);
    EXPECT_EQ(api().terminate(instance), fmi2OK);
    EXPECT_TRUE(environment.messages.empty());
}

TEST_F(Fmi2Test, TwoInstancesWithDifferentParametersRunSideBySide) {
    const auto& year = referenceYear();
    const auto& other = otherParametersYear();
    ASSERT_EQ(other.size(), year.size());
    fmi2Component first = initialised(fmi2CoSimulation, year.front().time);
    fmi2Component second = initialised(fmi2CoSimulation, year.front().time, {OTHER_FLOW_RATE, OTHER_SPECIFIC_HEAT});
    int mismatches = 0;
    for (std::size_t i = 0; i < year.size(); ++i) {
        expectOutputsOf(first, year[i], mismatches);
        expectOutputsOf(second, other[i], mismatches);
        if (i + 1 < year.size()) {
            const double step = year[i + 1].time - year[i].time;
            ASSERT_EQ(api().doStep(first, year[i].time, step, fmi2True), fmi2OK);
            ASSERT_EQ(api().doStep(second, year[i].time, step, fmi2True), fmi2OK);
        }
    }
    EXPECT_EQ(mismatches, 0);
}

TEST_F(Fmi2Test, AThousandInstantiationsAndFreesLeaveNothingBehind) {
    const ReferenceStep& step = referenceYear()[100];
    int mismatches = 0;
    for (int cycle = 0; cycle < 1000; ++cycle) {
        const fmi2Type type = cycle % 2 == 0 ? fmi2CoSimulation : fmi2ModelExchange;
        fmi2Component instance = initialised(type, step.time);
        ASSERT_NE(instance, nullptr) << "cycle " << cycle;
        expectOutputsOf(instance, step, mismatches);
        free(instance);
        ASSERT_EQ(environment.liveAllocations, 0) << "cycle " << cycle;
    }
    EXPECT_EQ(mismatches, 0);
}

TEST_F(Fmi2Test, ResetStartsOverFromTheStartValues) {
    fmi2Component instance = initialised(fmi2CoSimulation, 0.0, {250.0, 3.5});
    ASSERT_EQ(api().reset(instance), fmi2OK);
    ASSERT_EQ(api().enterInitializationMode(instance), fmi2OK);
    std::array<double, 4> values{};
    const std::array<fmi2ValueReference, 4> references{variables().inputs[0], variables().inputs[1],
                                                        variables().parameters[0], variables().parameters[1]};
    ASSERT_EQ(api().getReal(instance, references.data(), 4, values.data()), fmi2OK);
    EXPECT_EQ(values, (std::array<double, 4>{0.0, 10.0, 1000.0, 4.19}));
}

// A wrong call: what it does to an initialised co-simulation instance.
struct WrongCall {
    const char* name;
    std::function<fmi2Status(fmi2Component)> call;
};

// Named in test output by its name.
void PrintTo(const WrongCall& wrongCall, std::ostream* out) { *out << wrongCall.name; }

class Fmi2WrongCallTest : public Fmi2Test, public ::testing::WithParamInterface<WrongCall> {};

TEST_P(Fmi2WrongCallTest, IsRefusedWithAnErrorAndALoggedReasonAndTheInstanceStopsUntilReset) {
    const auto& year = referenceYear();
    fmi2Component instance = initialised(fmi2CoSimulation, year.front().time);
    ASSERT_TRUE(environment.messages.empty());
    EXPECT_EQ(GetParam().call(instance), fmi2Error);
    ASSERT_EQ(environment.messages.size(), 1u);
    const auto& message = environment.messages.front();
    EXPECT_EQ(message.status, fmi2Error);
    EXPECT_EQ(message.category, "logStatusError");
    EXPECT_EQ(message.instance, "unit");
    EXPECT_FALSE(message.text.empty());
    // The simulation cannot go on with this instance until it is reset.
    EXPECT_EQ(api().doStep(instance, year.front().time, 1.0, fmi2True), fmi2Error);
    ASSERT_EQ(api().reset(instance), fmi2OK);
    ASSERT_EQ(api().setupExperiment(instance, fmi2False, 0.0, year.front().time, fmi2False, 0.0), fmi2OK);
    ASSERT_EQ(api().enterInitializationMode(instance), fmi2OK);
    ASSERT_EQ(api().exitInitializationMode(instance), fmi2OK);
    int mismatches = 0;
    expectOutputsOf(instance, year.front(), mismatches);
    EXPECT_EQ(mismatches, 0);
}

const fmi2ValueReference unknownReference = 9999;

INSTANTIATE_TEST_SUITE_P(
    Calls, Fmi2WrongCallTest,
    ::testing::Values(
        WrongCall{"GetRealOfAnUnknownValueReference",
                  [](fmi2Component c) {
                      double value;
                      return api().getReal(c, &unknownReference, 1, &value);
                  }},
        WrongCall{"GetRealOfAnUnknownValueReferenceAfterAStep",
                  [](fmi2Component c) {
                      const double time = referenceYear().front().time;
                      double value;
                      if (api().doStep(c, time, 1.0, fmi2True) != fmi2OK) return fmi2OK;
                      return api().getReal(c, &unknownReference, 1, &value);
                  }},
        WrongCall{"SetRealOfAnUnknownValueReference",
                  [](fmi2Component c) {
                      const double value = 1.0;
                      return api().setReal(c, &unknownReference, 1, &value);
                  }},
        WrongCall{"SetRealOfAnOutput",
                  [](fmi2Component c) {
                      const double value = 1.0;
                      return api().setReal(c, &variables().outputs[0], 1, &value);
                  }},
        WrongCall{"SetRealOfTheTime",
                  [](fmi2Component c) {
                      const double value = 1.0;
                      return api().setReal(c, &variables().time, 1, &value);
                  }},
        WrongCall{"SetRealOfAFixedParameterAfterInitialisation",
                  [](fmi2Component c) {
                      const double value = 500.0;
                      return api().setReal(c, &variables().parameters[0], 1, &value);
                  }},
        WrongCall{"SetRealWithANullValueArray",
                  [](fmi2Component c) { return api().setReal(c, variables().inputs.data(), 2, nullptr); }},
        WrongCall{"GetRealWithANullReferenceArray",
                  [](fmi2Component c) {
                      double values[2];
                      return api().getReal(c, nullptr, 2, values);
                  }},
        WrongCall{"GetIntegerOfAnyValueReference",
                  [](fmi2Component c) {
                      fmi2Integer value;
                      return api().getInteger(c, &variables().inputs[0], 1, &value);
                  }},
        WrongCall{"SetStringOfAnyValueReference",
                  [](fmi2Component c) {
                      const fmi2String value = "x";
                      return api().setString(c, &variables().inputs[0], 1, &value);
                  }},
        WrongCall{"DoStepFromAnotherCommunicationPoint",
                  [](fmi2Component c) { return api().doStep(c, referenceYear().front().time + 5.0, 1.0, fmi2True); }},
        WrongCall{"DoStepOfInfiniteLength",
                  [](fmi2Component c) {
                      return api().doStep(c, referenceYear().front().time, std::numeric_limits<double>::infinity(),
                                          fmi2True);
                  }},
        WrongCall{"DoStepFromANaNCommunicationPoint",
                  [](fmi2Component c) {
                      return api().doStep(c, std::numeric_limits<double>::quiet_NaN(), 1.0, fmi2True);
                  }},
        WrongCall{"DoStepOfZeroLength",
                  [](fmi2Component c) { return api().doStep(c, referenceYear().front().time, 0.0, fmi2True); }},
        WrongCall{"SetupExperimentAfterInitialisation",
                  [](fmi2Component c) { return api().setupExperiment(c, fmi2False, 0.0, 0.0, fmi2False, 0.0); }},
        WrongCall{"EnterInitializationModeTwice", [](fmi2Component c) { return api().enterInitializationMode(c); }},
        WrongCall{"ModelExchangeSetTimeOnACoSimulationInstance",
                  [](fmi2Component c) { return api().setTime(c, 1.0); }},
        WrongCall{"CancelStepWithNoStepPending", [](fmi2Component c) { return api().cancelStep(c); }},
        WrongCall{"GetStatusWithANullResult",
                  [](fmi2Component c) { return api().getRealStatus(c, fmi2LastSuccessfulTime, nullptr); }},
        WrongCall{"GetFMUstate",
                  [](fmi2Component c) {
                      fmi2FMUstate state = nullptr;
                      return api().getFMUstate(c, &state);
                  }},
        WrongCall{"GetDirectionalDerivative",
                  [](fmi2Component c) {
                      double seed = 1.0, result;
                      return api().getDirectionalDerivative(c, &variables().outputs[0], 1, &variables().inputs[0], 1,
                                                            &seed, &result);
                  }},
        WrongCall{"SetRealInputDerivatives",
                  [](fmi2Component c) {
                      const fmi2Integer order = 1;
                      const double value = 1.0;
                      return api().setRealInputDerivatives(c, &variables().inputs[0], 1, &order, &value);
                  }},
        WrongCall{"SetDebugLoggingOfAnUnknownCategory",
                  [](fmi2Component c) {
                      const fmi2String category = "logNoSuchThing";
                      return api().setDebugLogging(c, fmi2True, 1, &category);
                  }}),
    [](const ::testing::TestParamInfo<WrongCall>& info) { return std::string(info.param.name); });

TEST_F(Fmi2Test, ModelExchangeCallsOutOfOrderOrWithStatesAreRefused) {
    fmi2Component instance = initialised(fmi2ModelExchange, 0.0);
    double derivative = 0.0;
    EXPECT_EQ(api().getDerivatives(instance, &derivative, 1), fmi2Error);
    fmi2Component other = initialised(fmi2ModelExchange, 0.0);
    EXPECT_EQ(api().completedIntegratorStep(other, fmi2True, nullptr, nullptr), fmi2Error);
    fmi2Component third = initialised(fmi2ModelExchange, 0.0);
    EXPECT_EQ(api().doStep(third, 0.0, 1.0, fmi2True), fmi2Error);
    EXPECT_EQ(environment.messages.size(), 3u);
}

TEST_F(Fmi2Test, CallsBeforeInitialisationAreRefused) {
    fmi2Component instance = instantiate(fmi2CoSimulation);
    double value = 0.0;
    EXPECT_EQ(api().getReal(instance, &variables().outputs[0], 1, &value), fmi2Error);
    fmi2Component other = instantiate(fmi2CoSimulation, "other");
    EXPECT_EQ(api().doStep(other, 0.0, 1.0, fmi2True), fmi2Error);
    ASSERT_EQ(environment.messages.size(), 2u);
    EXPECT_EQ(environment.messages[1].instance, "other");
}

TEST_F(Fmi2Test, WithLoggingOffAnErrorIsReturnedAndNothingLogged) {
    fmi2Component instance = instantiate(fmi2CoSimulation, "quiet", false);
    double value = 0.0;
    EXPECT_EQ(api().getReal(instance, &unknownReference, 1, &value), fmi2Error);
    EXPECT_TRUE(environment.messages.empty());
}

TEST_F(Fmi2Test, LoggingTurnedOnLaterReportsTheNextError) {
    fmi2Component instance = instantiate(fmi2CoSimulation, "late", false);
    ASSERT_EQ(api().setDebugLogging(instance, fmi2True, 0, nullptr), fmi2OK);
    EXPECT_EQ(api().doStep(instance, 0.0, 1.0, fmi2True), fmi2Error);
    EXPECT_EQ(environment.messages.size(), 1u);
}

TEST_F(Fmi2Test, BadInstantiationsGiveNoInstanceAndSayWhy) {
    const std::string guid = fmu().rootAttribute("guid");
    EXPECT_EQ(api().instantiate("unit", fmi2CoSimulation, "{not-this-fmu}", "", &callbacks, fmi2False, fmi2True),
              nullptr);
    EXPECT_EQ(api().instantiate(nullptr, fmi2CoSimulation, guid.c_str(), "", &callbacks, fmi2False, fmi2True), nullptr);
    EXPECT_EQ(api().instantiate("", fmi2CoSimulation, guid.c_str(), "", &callbacks, fmi2False, fmi2True), nullptr);
    EXPECT_EQ(api().instantiate("unit", static_cast<fmi2Type>(7), guid.c_str(), "", &callbacks, fmi2False, fmi2True),
              nullptr);
    EXPECT_EQ(api().instantiate("unit", fmi2CoSimulation, nullptr, "", &callbacks, fmi2False, fmi2True), nullptr);
    const fmi2CallbackFunctions noMemory{logger, nullptr, nullptr, nullptr, &environment};
    EXPECT_EQ(api().instantiate("unit", fmi2CoSimulation, guid.c_str(), "", &noMemory, fmi2False, fmi2True), nullptr);
    EXPECT_EQ(environment.messages.size(), 6u);
    EXPECT_EQ(api().instantiate("unit", fmi2CoSimulation, guid.c_str(), "", nullptr, fmi2False, fmi2True), nullptr);
    const fmi2CallbackFunctions noLogger{nullptr, allocate, release, nullptr, nullptr};
    EXPECT_EQ(api().instantiate("unit", fmi2CoSimulation, "{not-this-fmu}", "", &noLogger, fmi2False, fmi2True),
              nullptr);
}

TEST_F(Fmi2Test, ANullInstanceIsAnErrorEverywhere) {
    double value = 0.0;
    EXPECT_EQ(api().getReal(nullptr, &variables().outputs[0], 1, &value), fmi2Error);
    EXPECT_EQ(api().setReal(nullptr, &variables().inputs[0], 1, &value), fmi2Error);
    EXPECT_EQ(api().doStep(nullptr, 0.0, 1.0, fmi2True), fmi2Error);
    EXPECT_EQ(api().setTime(nullptr, 0.0), fmi2Error);
    EXPECT_EQ(api().reset(nullptr), fmi2Error);
    EXPECT_EQ(api().setDebugLogging(nullptr, fmi2True, 0, nullptr), fmi2Error);
    api().freeInstance(nullptr);
}

// More cycles than a process has thread-local storage indexes, which a binary that took one
// on each load would run out of.
TEST_F(Fmi2Test, TheBinaryLoadsAndUnloadsFifteenHundredTimes) {
    const std::string guid = fmu().rootAttribute("guid");
    for (int cycle = 0; cycle < 1500; ++cycle) {
        const UnpackedFmu loaded(FMI2_FMU_FOLDER, platform);
        auto* instantiate = FMU_FUNCTION(loaded, fmi2Instantiate);
        fmi2Component instance = instantiate("cycle", fmi2CoSimulation, guid.c_str(), "", &callbacks, fmi2False, fmi2True);
        ASSERT_NE(instance, nullptr) << "cycle " << cycle;
        FMU_FUNCTION(loaded, fmi2FreeInstance)(instance);
    }
    EXPECT_TRUE(environment.messages.empty());
}

TEST_F(Fmi2Test, ARunWritesNoFiles) {
    // Everything read from the working directory before it changes.
    const auto& year = referenceYear();
    api();
    variables();
    const ScratchDirectory scratch;
    fmi2Component instance = initialised(fmi2CoSimulation, year.front().time);
    int mismatches = 0;
    for (std::size_t i = 0; i < 100; ++i) {
        expectOutputsOf(instance, year[i], mismatches);
        ASSERT_EQ(api().doStep(instance, year[i].time, 1.0, fmi2True), fmi2OK);
    }
    EXPECT_EQ(api().doStep(instance, 0.0, 1.0, fmi2True), fmi2Error);
    free(instance);
    EXPECT_EQ(mismatches, 0);
    EXPECT_TRUE(std::filesystem::is_empty(scratch.path()));
}

TEST_F(Fmi2Test, TheModelDescriptionNamesEveryVariableOnceWithItsOwnValueReference) {
    std::vector<fmi2ValueReference> references;
    for (const auto& [name, reference] : fmu().valueReferences()) references.push_back(reference);
    std::sort(references.begin(), references.end());
    EXPECT_EQ(std::adjacent_find(references.begin(), references.end()), references.end());
    EXPECT_EQ(references.size(), 9u);
    EXPECT_FALSE(fmu().rootAttribute("generationTool").empty());
    EXPECT_FALSE(fmu().rootAttribute("generationDateAndTime").empty());
    EXPECT_EQ(fmu().modelDescription().find("unit="), std::string::npos) << "the model fixes no units";
    EXPECT_TRUE(std::filesystem::exists(fmu().folder() / "documentation" / "index.html"));
}

}  // namespace
