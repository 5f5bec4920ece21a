// Type274-fmi3.fmu through its FMI 3.0 interface, as an importer drives it: both interfaces
// over the host's built-in year against TYPE274's outputs, the refusals of wrong calls, the
// dependencies, repeated instantiation and instances side by side.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "ScratchDirectory.h"
#include "UnpackedFmu.h"
#include "fmi3Functions.h"

namespace {

#if defined(_WIN32)
constexpr const char* platform = "x86-windows";
#else
constexpr const char* platform = "x86_64-linux";
#endif

const UnpackedFmu& fmu() {
    static const UnpackedFmu unpacked(FMI3_FMU_FOLDER, platform);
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

struct Message {
    fmi3Status status;
    std::string category;
    std::string text;
};

void logMessage(fmi3InstanceEnvironment environment, fmi3Status status, fmi3String category, fmi3String message) {
    static_cast<std::vector<Message>*>(environment)->push_back({status, category, message});
}

struct Api {
    decltype(&fmi3GetVersion) getVersion = FMU_FUNCTION(fmu(), fmi3GetVersion);
    decltype(&fmi3SetDebugLogging) setDebugLogging = FMU_FUNCTION(fmu(), fmi3SetDebugLogging);
    decltype(&fmi3InstantiateModelExchange) instantiateModelExchange =
        FMU_FUNCTION(fmu(), fmi3InstantiateModelExchange);
    decltype(&fmi3InstantiateCoSimulation) instantiateCoSimulation = FMU_FUNCTION(fmu(), fmi3InstantiateCoSimulation);
    decltype(&fmi3InstantiateScheduledExecution) instantiateScheduledExecution =
        FMU_FUNCTION(fmu(), fmi3InstantiateScheduledExecution);
    decltype(&fmi3FreeInstance) freeInstance = FMU_FUNCTION(fmu(), fmi3FreeInstance);
    decltype(&fmi3EnterInitializationMode) enterInitializationMode = FMU_FUNCTION(fmu(), fmi3EnterInitializationMode);
    decltype(&fmi3ExitInitializationMode) exitInitializationMode = FMU_FUNCTION(fmu(), fmi3ExitInitializationMode);
    decltype(&fmi3EnterEventMode) enterEventMode = FMU_FUNCTION(fmu(), fmi3EnterEventMode);
    decltype(&fmi3Terminate) terminate = FMU_FUNCTION(fmu(), fmi3Terminate);
    decltype(&fmi3Reset) reset = FMU_FUNCTION(fmu(), fmi3Reset);
    decltype(&fmi3GetFloat64) getFloat64 = FMU_FUNCTION(fmu(), fmi3GetFloat64);
    decltype(&fmi3SetFloat64) setFloat64 = FMU_FUNCTION(fmu(), fmi3SetFloat64);
    decltype(&fmi3GetInt32) getInt32 = FMU_FUNCTION(fmu(), fmi3GetInt32);
    decltype(&fmi3SetBoolean) setBoolean = FMU_FUNCTION(fmu(), fmi3SetBoolean);
    decltype(&fmi3GetBinary) getBinary = FMU_FUNCTION(fmu(), fmi3GetBinary);
    decltype(&fmi3GetClock) getClock = FMU_FUNCTION(fmu(), fmi3GetClock);
    decltype(&fmi3GetNumberOfVariableDependencies) getNumberOfVariableDependencies =
        FMU_FUNCTION(fmu(), fmi3GetNumberOfVariableDependencies);
    decltype(&fmi3GetVariableDependencies) getVariableDependencies = FMU_FUNCTION(fmu(), fmi3GetVariableDependencies);
    decltype(&fmi3GetFMUState) getFMUState = FMU_FUNCTION(fmu(), fmi3GetFMUState);
    decltype(&fmi3GetDirectionalDerivative) getDirectionalDerivative =
        FMU_FUNCTION(fmu(), fmi3GetDirectionalDerivative);
    decltype(&fmi3EnterConfigurationMode) enterConfigurationMode = FMU_FUNCTION(fmu(), fmi3EnterConfigurationMode);
    decltype(&fmi3UpdateDiscreteStates) updateDiscreteStates = FMU_FUNCTION(fmu(), fmi3UpdateDiscreteStates);
    decltype(&fmi3EnterContinuousTimeMode) enterContinuousTimeMode = FMU_FUNCTION(fmu(), fmi3EnterContinuousTimeMode);
    decltype(&fmi3CompletedIntegratorStep) completedIntegratorStep = FMU_FUNCTION(fmu(), fmi3CompletedIntegratorStep);
    decltype(&fmi3SetTime) setTime = FMU_FUNCTION(fmu(), fmi3SetTime);
    decltype(&fmi3GetContinuousStateDerivatives) getContinuousStateDerivatives =
        FMU_FUNCTION(fmu(), fmi3GetContinuousStateDerivatives);
    decltype(&fmi3GetEventIndicators) getEventIndicators = FMU_FUNCTION(fmu(), fmi3GetEventIndicators);
    decltype(&fmi3GetNumberOfContinuousStates) getNumberOfContinuousStates =
        FMU_FUNCTION(fmu(), fmi3GetNumberOfContinuousStates);
    decltype(&fmi3GetNumberOfEventIndicators) getNumberOfEventIndicators =
        FMU_FUNCTION(fmu(), fmi3GetNumberOfEventIndicators);
    decltype(&fmi3EnterStepMode) enterStepMode = FMU_FUNCTION(fmu(), fmi3EnterStepMode);
    decltype(&fmi3GetOutputDerivatives) getOutputDerivatives = FMU_FUNCTION(fmu(), fmi3GetOutputDerivatives);
    decltype(&fmi3DoStep) doStep = FMU_FUNCTION(fmu(), fmi3DoStep);
    decltype(&fmi3ActivateModelPartition) activateModelPartition = FMU_FUNCTION(fmu(), fmi3ActivateModelPartition);
};

const Api& api() {
    static const Api resolved;
    return resolved;
}

struct Variables {
    fmi3ValueReference time = fmu().valueReference("time");
    std::array<fmi3ValueReference, 2> inputs{fmu().valueReference("load"), fmu().valueReference("entering_temperature")};
    std::array<fmi3ValueReference, 2> parameters{fmu().valueReference("flow_rate"), fmu().valueReference("specific_heat")};
    std::array<fmi3ValueReference, 4> outputs{fmu().valueReference("part_load_ratio"),
                                             fmu().valueReference("leaving_temperature"),
                                             fmu().valueReference("capacity_to_power"), fmu().valueReference("power")};
};

const Variables& variables() {
    static const Variables named;
    return named;
}

struct StepResults {
    fmi3Boolean eventHandlingNeeded = true;
    fmi3Boolean terminateSimulation = true;
    fmi3Boolean earlyReturn = true;
    fmi3Float64 lastSuccessfulTime = 0.0;
};

// One step, and what it says of itself: an OK step asks for nothing and ends where asked.
fmi3Status doStep(fmi3Instance instance, double time, double step) {
    StepResults results;
    const fmi3Status status = api().doStep(instance, time, step, true, &results.eventHandlingNeeded,
                                           &results.terminateSimulation, &results.earlyReturn,
                                           &results.lastSuccessfulTime);
    if (status == fmi3OK) {
        EXPECT_FALSE(results.eventHandlingNeeded);
        EXPECT_FALSE(results.terminateSimulation);
        EXPECT_FALSE(results.earlyReturn);
        EXPECT_EQ(results.lastSuccessfulTime, time + step);
    }
    return status;
}

enum class Kind { modelExchange, coSimulation, coSimulationWithEventMode };

class Fmi3Test : public ::testing::Test {
protected:
    void TearDown() override {
        for (fmi3Instance instance : instances) api().freeInstance(instance);
    }

    fmi3Instance instantiate(Kind kind, bool loggingOn = true) {
        const std::string token = fmu().rootAttribute("instantiationToken");
        fmi3Instance instance =
            kind == Kind::modelExchange
                ? api().instantiateModelExchange("unit", token.c_str(), nullptr, false, loggingOn, &messages, logMessage)
                : api().instantiateCoSimulation("unit", token.c_str(), nullptr, false, loggingOn,
                                                kind == Kind::coSimulationWithEventMode, false, nullptr, 0, &messages,
                                                logMessage, nullptr);
        if (instance != nullptr) instances.push_back(instance);
        return instance;
    }

    fmi3Instance initialised(Kind kind, double startTime, std::array<double, 2> parameters = {1000.0, 4.19}) {
        fmi3Instance instance = instantiate(kind);
        EXPECT_NE(instance, nullptr);
        EXPECT_EQ(api().setFloat64(instance, variables().parameters.data(), 2, parameters.data(), 2), fmi3OK);
        EXPECT_EQ(api().enterInitializationMode(instance, false, 0.0, startTime, false, 0.0), fmi3OK);
        EXPECT_EQ(api().exitInitializationMode(instance), fmi3OK);
        return instance;
    }

    static void expectOutputsOf(fmi3Instance instance, const ReferenceStep& step, int& mismatches) {
        setInputsOf(instance, step);
        expectOutputs(instance, step, mismatches);
    }

    static void setInputsOf(fmi3Instance instance, const ReferenceStep& step) {
        const std::array<double, 2> inputs{step.load, step.enteringTemperature};
        ASSERT_EQ(api().setFloat64(instance, variables().inputs.data(), 2, inputs.data(), 2), fmi3OK);
    }

    static void expectOutputs(fmi3Instance instance, const ReferenceStep& step, int& mismatches) {
        std::array<double, 4> outputs{};
        ASSERT_EQ(api().getFloat64(instance, variables().outputs.data(), 4, outputs.data(), 4), fmi3OK);
        for (int i = 0; i < 4; ++i) {
            if (bits(outputs[i]) != bits(step.outputs[i]) && mismatches++ < 5) {
                ADD_FAILURE() << "time " << step.time << ", output " << i + 1 << ": FMU " << outputs[i]
                              << ", TYPE274 " << step.outputs[i];
            }
        }
    }

    static fmi3Status updateDiscreteStates(fmi3Instance instance) {
        fmi3Boolean needUpdate = true, terminate = true, nominalsChanged = true, valuesChanged = true,
                    nextTimeDefined = true;
        fmi3Float64 nextTime = 0.0;
        const fmi3Status status = api().updateDiscreteStates(instance, &needUpdate, &terminate, &nominalsChanged,
                                                             &valuesChanged, &nextTimeDefined, &nextTime);
        if (status == fmi3OK) {
            EXPECT_FALSE(needUpdate || terminate || nominalsChanged || valuesChanged || nextTimeDefined);
        }
        return status;
    }

    void runCoSimulationYear(fmi3Instance instance) {
        const auto& year = referenceYear();
        int mismatches = 0;
        for (std::size_t i = 0; i < year.size(); ++i) {
            expectOutputsOf(instance, year[i], mismatches);
            if (i + 1 < year.size()) {
                ASSERT_EQ(doStep(instance, year[i].time, year[i + 1].time - year[i].time), fmi3OK);
            }
        }
        EXPECT_EQ(mismatches, 0);
    }

    std::vector<Message> messages;
    std::vector<fmi3Instance> instances;
};

TEST_F(Fmi3Test, VersionIsTheStandardOne) {
    EXPECT_STREQ(api().getVersion(), "3.0");
    EXPECT_EQ(fmu().rootAttribute("fmiVersion"), "3.0");
}

TEST_F(Fmi3Test, CoSimulationOverTheBuiltInYearGivesTheOutputsOfType274) {
    const auto& year = referenceYear();
    ASSERT_EQ(year.size(), 8760u);
    fmi3Instance instance = initialised(Kind::coSimulation, year.front().time);
    runCoSimulationYear(instance);
    EXPECT_EQ(api().terminate(instance), fmi3OK);
    EXPECT_TRUE(messages.empty());
}

TEST_F(Fmi3Test, CoSimulationWithEventModeGoesThroughEventModeFirst) {
    fmi3Instance instance = initialised(Kind::coSimulationWithEventMode, referenceYear().front().time);
    EXPECT_EQ(updateDiscreteStates(instance), fmi3OK);
    ASSERT_EQ(api().enterStepMode(instance), fmi3OK);
    runCoSimulationYear(instance);
    EXPECT_TRUE(messages.empty());
}

// As many masters step: the inputs set, the step, the outputs read; read twice, since a second
// read finds the outputs already computed.
TEST_F(Fmi3Test, OutputsReadAfterAStepAreThoseOfTheInputsSetBeforeIt) {
    const auto& year = referenceYear();
    fmi3Instance instance = initialised(Kind::coSimulation, year.front().time);
    int mismatches = 0;
    for (std::size_t i = 0; i + 1 < year.size(); ++i) {
        setInputsOf(instance, year[i]);
        ASSERT_EQ(doStep(instance, year[i].time, year[i + 1].time - year[i].time), fmi3OK);
        expectOutputs(instance, year[i], mismatches);
        expectOutputs(instance, year[i], mismatches);
    }
    EXPECT_EQ(mismatches, 0);
}

TEST_F(Fmi3Test, ModelExchangeOverTheBuiltInYearGivesTheOutputsOfType274) {
    const auto& year = referenceYear();
    fmi3Instance instance = initialised(Kind::modelExchange, year.front().time);
    size_t count = 7;
    ASSERT_EQ(api().getNumberOfContinuousStates(instance, &count), fmi3OK);
    EXPECT_EQ(count, 0u);
    count = 7;
    ASSERT_EQ(api().getNumberOfEventIndicators(instance, &count), fmi3OK);
    EXPECT_EQ(count, 0u);
    ASSERT_EQ(updateDiscreteStates(instance), fmi3OK);
    ASSERT_EQ(api().enterContinuousTimeMode(instance), fmi3OK);
    EXPECT_EQ(api().getContinuousStateDerivatives(instance, nullptr, 0), fmi3OK);
    EXPECT_EQ(api().getEventIndicators(instance, nullptr, 0), fmi3OK);
    int mismatches = 0;
    for (const ReferenceStep& step : year) {
        ASSERT_EQ(api().setTime(instance, step.time), fmi3OK);
        expectOutputsOf(instance, step, mismatches);
        fmi3Boolean enterEventMode = true, terminateSimulation = true;
        ASSERT_EQ(api().completedIntegratorStep(instance, true, &enterEventMode, &terminateSimulation), fmi3OK);
        ASSERT_FALSE(enterEventMode || terminateSimulation);
    }
    EXPECT_EQ(mismatches, 0);
    EXPECT_EQ(api().terminate(instance), fmi3OK);
    EXPECT_TRUE(messages.empty());
}

TEST_F(Fmi3Test, TwoInstancesWithDifferentParametersRunSideBySide) {
    const auto& year = referenceYear();
    const auto& other = otherParametersYear();
    ASSERT_EQ(other.size(), year.size());
    fmi3Instance first = initialised(Kind::coSimulation, year.front().time);
    fmi3Instance second = initialised(Kind::coSimulation, year.front().time, {OTHER_FLOW_RATE, OTHER_SPECIFIC_HEAT});
    int mismatches = 0;
    for (std::size_t i = 0; i < year.size(); ++i) {
        expectOutputsOf(first, year[i], mismatches);
        expectOutputsOf(second, other[i], mismatches);
        if (i + 1 < year.size()) {
            const double step = year[i + 1].time - year[i].time;
            ASSERT_EQ(doStep(first, year[i].time, step), fmi3OK);
            ASSERT_EQ(doStep(second, year[i].time, step), fmi3OK);
        }
    }
    EXPECT_EQ(mismatches, 0);
}

TEST_F(Fmi3Test, AThousandInstantiationsAndFreesEachWorkAfresh) {
    const ReferenceStep& step = referenceYear()[100];
    int mismatches = 0;
    for (int cycle = 0; cycle < 1000; ++cycle) {
        fmi3Instance instance = initialised(cycle % 2 == 0 ? Kind::coSimulation : Kind::modelExchange, step.time);
        ASSERT_NE(instance, nullptr) << "cycle " << cycle;
        expectOutputsOf(instance, step, mismatches);
        api().freeInstance(instance);
        instances.pop_back();
    }
    EXPECT_EQ(mismatches, 0);
}

TEST_F(Fmi3Test, OutputsDependOnTheInputsAndDuringInitialisationOnTheParametersToo) {
    fmi3Instance instance = instantiate(Kind::coSimulation);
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
    const std::vector<fmi3ValueReference> initial{variables().inputs[0], variables().inputs[1],
                                                  variables().parameters[0], variables().parameters[1]};
    const std::vector<fmi3ValueReference> inputs{variables().inputs.begin(), variables().inputs.end()};
    for (const fmi3ValueReference output : variables().outputs) EXPECT_EQ(dependencies(output), initial);
    ASSERT_EQ(api().enterInitializationMode(instance, false, 0.0, 0.0, false, 0.0), fmi3OK);
    ASSERT_EQ(api().exitInitializationMode(instance), fmi3OK);
    for (const fmi3ValueReference output : variables().outputs) EXPECT_EQ(dependencies(output), inputs);
    // The model structure says the same.
    for (const fmi3ValueReference output : variables().outputs) {
        const std::string element = "<Output valueReference=\"" + std::to_string(output) + "\" dependencies=\"" +
                                    std::to_string(inputs[0]) + " " + std::to_string(inputs[1]) + "\"";
        EXPECT_NE(fmu().modelDescription().find(element), std::string::npos) << element;
    }
    size_t count = 0;
    EXPECT_EQ(api().getNumberOfVariableDependencies(instance, variables().inputs[0], &count), fmi3Error);
    EXPECT_EQ(messages.size(), 1u);
}

struct WrongCall {
    const char* name;
    std::function<fmi3Status(fmi3Instance)> call;
};

// Named in test output by its name.
void PrintTo(const WrongCall& wrongCall, std::ostream* out) { *out << wrongCall.name; }

class Fmi3WrongCallTest : public Fmi3Test, public ::testing::WithParamInterface<WrongCall> {};

TEST_P(Fmi3WrongCallTest, IsRefusedWithAnErrorAndALoggedReasonAndTheInstanceStopsUntilReset) {
    const auto& year = referenceYear();
    fmi3Instance instance = initialised(Kind::coSimulation, year.front().time);
    ASSERT_TRUE(messages.empty());
    EXPECT_EQ(GetParam().call(instance), fmi3Error);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages.front().status, fmi3Error);
    EXPECT_EQ(messages.front().category, "logStatusError");
    EXPECT_FALSE(messages.front().text.empty());
    EXPECT_EQ(doStep(instance, year.front().time, 1.0), fmi3Error);
    ASSERT_EQ(api().reset(instance), fmi3OK);
    ASSERT_EQ(api().enterInitializationMode(instance, false, 0.0, year.front().time, false, 0.0), fmi3OK);
    ASSERT_EQ(api().exitInitializationMode(instance), fmi3OK);
    int mismatches = 0;
    expectOutputsOf(instance, year.front(), mismatches);
    EXPECT_EQ(mismatches, 0);
}

const fmi3ValueReference unknownReference = 9999;

INSTANTIATE_TEST_SUITE_P(
    Calls, Fmi3WrongCallTest,
    ::testing::Values(
        WrongCall{"GetFloat64OfAnUnknownValueReference",
                  [](fmi3Instance c) {
                      double value;
                      return api().getFloat64(c, &unknownReference, 1, &value, 1);
                  }},
        WrongCall{"GetFloat64OfAnUnknownValueReferenceAfterAStep",
                  [](fmi3Instance c) {
                      double value;
                      if (doStep(c, referenceYear().front().time, 1.0) != fmi3OK) return fmi3OK;
                      return api().getFloat64(c, &unknownReference, 1, &value, 1);
                  }},
        WrongCall{"SetFloat64OfAnUnknownValueReference",
                  [](fmi3Instance c) {
                      const double value = 1.0;
                      return api().setFloat64(c, &unknownReference, 1, &value, 1);
                  }},
        WrongCall{"SetFloat64WithTooManyValues",
                  [](fmi3Instance c) {
                      const double values[3] = {};
                      return api().setFloat64(c, variables().inputs.data(), 2, values, 3);
                  }},
        WrongCall{"GetFloat64WithTooFewValues",
                  [](fmi3Instance c) {
                      double values[4];
                      return api().getFloat64(c, variables().outputs.data(), 4, values, 3);
                  }},
        WrongCall{"SetFloat64OfAnOutput",
                  [](fmi3Instance c) {
                      const double value = 1.0;
                      return api().setFloat64(c, &variables().outputs[0], 1, &value, 1);
                  }},
        WrongCall{"SetFloat64OfTheTime",
                  [](fmi3Instance c) {
                      const double value = 1.0;
                      return api().setFloat64(c, &variables().time, 1, &value, 1);
                  }},
        WrongCall{"SetFloat64OfAFixedParameterAfterInitialisation",
                  [](fmi3Instance c) {
                      const double value = 500.0;
                      return api().setFloat64(c, &variables().parameters[0], 1, &value, 1);
                  }},
        WrongCall{"SetFloat64WithANullValueArray",
                  [](fmi3Instance c) { return api().setFloat64(c, variables().inputs.data(), 2, nullptr, 2); }},
        WrongCall{"GetInt32OfAnyValueReference",
                  [](fmi3Instance c) {
                      fmi3Int32 value;
                      return api().getInt32(c, &variables().inputs[0], 1, &value, 1);
                  }},
        WrongCall{"SetBooleanOfAnyValueReference",
                  [](fmi3Instance c) {
                      const fmi3Boolean value = true;
                      return api().setBoolean(c, &variables().inputs[0], 1, &value, 1);
                  }},
        WrongCall{"GetBinaryWithNullSizes",
                  [](fmi3Instance c) {
                      fmi3Binary value;
                      return api().getBinary(c, &variables().inputs[0], 1, nullptr, &value, 1);
                  }},
        WrongCall{"GetClock",
                  [](fmi3Instance c) {
                      fmi3Clock value;
                      return api().getClock(c, &variables().inputs[0], 1, &value);
                  }},
        WrongCall{"DoStepFromAnotherCommunicationPoint",
                  [](fmi3Instance c) { return doStep(c, referenceYear().front().time + 5.0, 1.0); }},
        WrongCall{"DoStepOfInfiniteLength",
                  [](fmi3Instance c) {
                      return doStep(c, referenceYear().front().time, std::numeric_limits<double>::infinity());
                  }},
        WrongCall{"DoStepFromANaNCommunicationPoint",
                  [](fmi3Instance c) { return doStep(c, std::numeric_limits<double>::quiet_NaN(), 1.0); }},
        WrongCall{"DoStepOfNegativeLength", [](fmi3Instance c) { return doStep(c, referenceYear().front().time, -1.0); }},
        WrongCall{"DoStepWithNullResults",
                  [](fmi3Instance c) {
                      return api().doStep(c, referenceYear().front().time, 1.0, true, nullptr, nullptr, nullptr,
                                          nullptr);
                  }},
        WrongCall{"EnterInitializationModeAgain",
                  [](fmi3Instance c) { return api().enterInitializationMode(c, false, 0.0, 0.0, false, 0.0); }},
        WrongCall{"EnterEventModeWithoutEventMode", [](fmi3Instance c) { return api().enterEventMode(c); }},
        WrongCall{"ModelExchangeSetTimeOnACoSimulationInstance", [](fmi3Instance c) { return api().setTime(c, 1.0); }},
        WrongCall{"GetFMUState",
                  [](fmi3Instance c) {
                      fmi3FMUState state = nullptr;
                      return api().getFMUState(c, &state);
                  }},
        WrongCall{"GetDirectionalDerivative",
                  [](fmi3Instance c) {
                      double seed = 1.0, result;
                      return api().getDirectionalDerivative(c, &variables().outputs[0], 1, &variables().inputs[0], 1,
                                                            &seed, 1, &result, 1);
                  }},
        WrongCall{"GetOutputDerivatives",
                  [](fmi3Instance c) {
                      const fmi3Int32 order = 1;
                      double value;
                      return api().getOutputDerivatives(c, &variables().outputs[0], 1, &order, &value, 1);
                  }},
        WrongCall{"EnterConfigurationMode", [](fmi3Instance c) { return api().enterConfigurationMode(c); }},
        WrongCall{"ActivateModelPartition", [](fmi3Instance c) { return api().activateModelPartition(c, 0, 0.0); }},
        WrongCall{"SetDebugLoggingOfAnUnknownCategory",
                  [](fmi3Instance c) {
                      const fmi3String category = "logNoSuchThing";
                      return api().setDebugLogging(c, true, 1, &category);
                  }}),
    [](const ::testing::TestParamInfo<WrongCall>& info) { return std::string(info.param.name); });

TEST_F(Fmi3Test, ModelExchangeCallsWithStatesOrOutOfOrderAreRefused) {
    fmi3Instance instance = initialised(Kind::modelExchange, 0.0);
    double derivative = 0.0;
    EXPECT_EQ(api().getContinuousStateDerivatives(instance, &derivative, 1), fmi3Error);
    fmi3Instance other = initialised(Kind::modelExchange, 0.0);
    EXPECT_EQ(api().completedIntegratorStep(other, true, nullptr, nullptr), fmi3Error);
    fmi3Instance third = initialised(Kind::modelExchange, 0.0);
    EXPECT_EQ(doStep(third, 0.0, 1.0), fmi3Error);
    fmi3Instance fourth = instantiate(Kind::modelExchange);
    double value = 0.0;
    EXPECT_EQ(api().getFloat64(fourth, &variables().outputs[0], 1, &value, 1), fmi3Error);
    EXPECT_EQ(messages.size(), 4u);
}

TEST_F(Fmi3Test, WithLoggingOffAnErrorIsReturnedAndNothingLogged) {
    fmi3Instance instance = instantiate(Kind::coSimulation, false);
    double value = 0.0;
    EXPECT_EQ(api().getFloat64(instance, &unknownReference, 1, &value, 1), fmi3Error);
    EXPECT_TRUE(messages.empty());
    ASSERT_EQ(api().reset(instance), fmi3OK);
    ASSERT_EQ(api().setDebugLogging(instance, true, 0, nullptr), fmi3OK);
    EXPECT_EQ(api().getFloat64(instance, &unknownReference, 1, &value, 1), fmi3Error);
    EXPECT_EQ(messages.size(), 1u);
}

TEST_F(Fmi3Test, BadInstantiationsGiveNoInstanceAndSayWhy) {
    const std::string token = fmu().rootAttribute("instantiationToken");
    EXPECT_EQ(api().instantiateCoSimulation("unit", "{not-this-fmu}", nullptr, false, true, false, false, nullptr, 0,
                                            &messages, logMessage, nullptr),
              nullptr);
    EXPECT_EQ(api().instantiateModelExchange(nullptr, token.c_str(), nullptr, false, true, &messages, logMessage),
              nullptr);
    EXPECT_EQ(api().instantiateModelExchange("unit", nullptr, nullptr, false, true, &messages, logMessage), nullptr);
    EXPECT_EQ(api().instantiateCoSimulation("unit", token.c_str(), nullptr, false, true, false, false, nullptr, 3,
                                            &messages, logMessage, nullptr),
              nullptr);
    EXPECT_EQ(api().instantiateScheduledExecution("unit", token.c_str(), nullptr, false, true, &messages, logMessage,
                                                  nullptr, nullptr, nullptr),
              nullptr);
    EXPECT_EQ(messages.size(), 5u);
    EXPECT_EQ(api().instantiateModelExchange("unit", "{not-this-fmu}", nullptr, false, true, nullptr, nullptr), nullptr);
}

TEST_F(Fmi3Test, ANullInstanceIsAnErrorEverywhere) {
    double value = 0.0;
    EXPECT_EQ(api().getFloat64(nullptr, &variables().outputs[0], 1, &value, 1), fmi3Error);
    EXPECT_EQ(api().setFloat64(nullptr, &variables().inputs[0], 1, &value, 1), fmi3Error);
    EXPECT_EQ(doStep(nullptr, 0.0, 1.0), fmi3Error);
    EXPECT_EQ(api().reset(nullptr), fmi3Error);
    EXPECT_EQ(api().getBinary(nullptr, nullptr, 1, nullptr, nullptr, 1), fmi3Error);
    api().freeInstance(nullptr);
}

// More cycles than a process has thread-local storage indexes, which a binary that took one
// on each load would run out of.
TEST_F(Fmi3Test, TheBinaryLoadsAndUnloadsFifteenHundredTimes) {
    const std::string token = fmu().rootAttribute("instantiationToken");
    for (int cycle = 0; cycle < 1500; ++cycle) {
        const UnpackedFmu loaded(FMI3_FMU_FOLDER, platform);
        fmi3Instance instance = FMU_FUNCTION(loaded, fmi3InstantiateCoSimulation)(
            "cycle", token.c_str(), nullptr, false, true, false, false, nullptr, 0, &messages, logMessage, nullptr);
        ASSERT_NE(instance, nullptr) << "cycle " << cycle;
        FMU_FUNCTION(loaded, fmi3FreeInstance)(instance);
    }
    EXPECT_TRUE(messages.empty());
}

TEST_F(Fmi3Test, ARunWritesNoFiles) {
    // Everything read from the working directory before it changes.
    const auto& year = referenceYear();
    api();
    variables();
    const ScratchDirectory scratch;
    fmi3Instance instance = initialised(Kind::coSimulation, year.front().time);
    int mismatches = 0;
    for (std::size_t i = 0; i < 100; ++i) {
        expectOutputsOf(instance, year[i], mismatches);
        ASSERT_EQ(doStep(instance, year[i].time, 1.0), fmi3OK);
    }
    EXPECT_EQ(doStep(instance, 0.0, 1.0), fmi3Error);
    api().freeInstance(instance);
    instances.pop_back();
    EXPECT_EQ(mismatches, 0);
    EXPECT_TRUE(std::filesystem::is_empty(scratch.path()));
}

TEST_F(Fmi3Test, TheModelDescriptionNamesEveryVariableOnceWithItsOwnValueReference) {
    std::vector<fmi3ValueReference> references;
    for (const auto& [name, reference] : fmu().valueReferences()) references.push_back(reference);
    std::sort(references.begin(), references.end());
    EXPECT_EQ(std::adjacent_find(references.begin(), references.end()), references.end());
    EXPECT_EQ(references.size(), 9u);
    EXPECT_FALSE(fmu().rootAttribute("generationTool").empty());
    EXPECT_FALSE(fmu().rootAttribute("generationDateAndTime").empty());
    EXPECT_EQ(fmu().modelDescription().find("unit="), std::string::npos) << "the model fixes no units";
    EXPECT_NE(fmu().modelDescription().find("causality=\"independent\""), std::string::npos);
    EXPECT_TRUE(std::filesystem::exists(fmu().folder() / "documentation" / "index.html"));
}

}  // namespace
