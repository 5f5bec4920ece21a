// The import tests that the FMUs of both FMI versions pass, written once against an adapter
// that each version's test program defines over its own functions: both interfaces over the
// host's built-in year against TYPE274's outputs, what a master reads at a communication point,
// the refusals of wrong calls, repeated instantiation and loading, and instances side by side.
//
// An adapter `Fmi` gives its FMU (`Fmi::fmu()`), its handle and status types with `ok` and
// `error`, whether its logger names the instance, and as members the calls the tests make; it
// holds the messages logged and frees its instances when it goes.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cfloat>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <limits>
#include <regex>
#include <string>
#include <vector>

#include "ScratchDirectory.h"
#include "UnpackedFmu.h"

namespace import_tests {

using ValueReference = std::uint32_t;

// The interface that a test asks the adapter to instantiate. The shared tests below ask for plain
// co-simulation or model exchange.
enum class Kind { modelExchange, coSimulation, coSimulationWithEventMode };

// A message that the FMU handed to the importer's logger.
struct Message {
    // True for an error; the refusal tests want it together with the category "logStatusError".
    bool error;
    std::string category;
    std::string text;
    std::string instance;  // empty where the version's logger does not name it
};

// The file is parsed on the first call and the series kept until the process ends, so references
// to its steps stay valid across tests. If reading throws, the static stays uninitialised and the
// next call reads again.
inline const std::vector<ReferenceStep>& referenceYear() {
    static const std::vector<ReferenceStep> steps = readReferenceRun(REFERENCE_YEAR_CSV);
    return steps;
}

// The series for the flow rate OTHER_FLOW_RATE and the specific heat OTHER_SPECIFIC_HEAT, kept
// like `referenceYear`. The side-by-side test pairs the two series row by row, so they must be
// equally long.
inline const std::vector<ReferenceStep>& otherParametersYear() {
    static const std::vector<ReferenceStep> steps = readReferenceRun(OTHER_PARAMETERS_YEAR_CSV);
    return steps;
}

// The value references of the model's variables, by the names of its model description.
struct Variables {
    // Each lookup throws when the model description lacks the name, so a renamed variable stops
    // the tests here instead of giving a wrong reference later.
    explicit Variables(const UnpackedFmu& fmu)
        : time(fmu.valueReference("time")),
          inputs{fmu.valueReference("load"), fmu.valueReference("entering_temperature")},
          parameters{fmu.valueReference("flow_rate"), fmu.valueReference("specific_heat")},
          outputs{fmu.valueReference("part_load_ratio"), fmu.valueReference("leaving_temperature"),
                  fmu.valueReference("capacity_to_power"), fmu.valueReference("power")} {}
    ValueReference time;
    // Load, then entering temperature: the order in which `setInputsOf` lays out its values.
    std::array<ValueReference, 2> inputs;
    // Flow rate, then specific heat: the order of `usualParameters` and of the pair that
    // `initialised` takes.
    std::array<ValueReference, 2> parameters;
    // In the order of `ReferenceStep::outputs`, since `expectOutputs` compares the two arrays
    // index by index.
    std::array<ValueReference, 4> outputs;
};

// Each adapter type gets its own static, so the references of one version's FMU are not used with
// another's. The first call may load the FMU, as it calls `Fmi::fmu()`.
template <class Fmi>
const Variables& variablesOf() {
    static const Variables named(Fmi::fmu());
    return named;
}

// Where the experiments of the wrong calls start: the built-in year's first time.
inline double startTime() { return referenceYear().front().time; }

// Flow rate and specific heat. They are also the model's start values, as
// ResetStartsOverFromTheStartValues checks, so an instance that was reset gives the reference
// year's outputs without its parameters being set again.
inline constexpr std::array<double, 2> usualParameters{1000.0, 4.19};
// Must stay different from the value reference of each variable in the model, since the logging
// tests count on its being refused.
inline constexpr ValueReference unknownReference = 9999;
// What the model description says of a parameter that takes only positive finite values.
inline constexpr const char* positiveRule = "must be positive and finite";

// The description attribute of the variable named `name` in a model description.
inline std::string descriptionOf(const std::string& modelDescription, const std::string& name) {
    // The search goes in two stages: first the whole opening tag with this name, then the
    // description inside it. `[^>]*` cannot cross the end of a tag, so a variable without a
    // description gives "" and not the text of the next one. The name goes into the pattern as it
    // is and must hold no regex metacharacters.
    const std::regex element("<(ScalarVariable|Float64)\\s[^>]*name=\"" + name + "\"[^>]*>");
    std::smatch match;
    if (!std::regex_search(modelDescription, match, element)) return {};
    const std::regex description("\\sdescription=\"([^\"]*)\"");
    // A named copy, because `found` keeps iterators into the string searched; std::regex_search
    // does not accept a temporary with such a match.
    const std::string text = match.str();
    std::smatch found;
    return std::regex_search(text, found, description) ? found[1].str() : std::string();
}

// googletest builds a new fixture for each test, so each starts with its own adapter. Helpers that
// return a value use EXPECT, because ASSERT returns from the function without a value and so fits
// only void ones. A failed ASSERT in a void helper leaves that helper alone; the calling test runs
// on.
template <class Fmi>
class ImportTest : public ::testing::Test {
protected:
    using Handle = typename Fmi::Handle;
    using Status = typename Fmi::Status;

    static const UnpackedFmu& fmu() { return Fmi::fmu(); }
    static const Variables& variables() { return variablesOf<Fmi>(); }

    // Instantiated, its experiment starting at `startTime`, initialised with the parameters.
    Handle initialised(Kind kind, double startTime, std::array<double, 2> parameters = usualParameters) {
        // Logging is on so that refusals can be counted, and `expectRefusedUntilReset` looks for
        // the name "unit" in the message. The parameters are set before initialisation is entered,
        // so the first outputs already use them.
        const Handle instance = fmi.instantiate(kind, "unit", true);
        EXPECT_NE(instance, nullptr);
        EXPECT_EQ(fmi.setReals(instance, variables().parameters.data(), 2, parameters.data()), Fmi::ok);
        EXPECT_EQ(fmi.enterInitialisation(instance, startTime), Fmi::ok);
        EXPECT_EQ(fmi.exitInitialisation(instance), Fmi::ok);
        return instance;
    }

    void setInputsOf(Handle instance, const ReferenceStep& step) {
        // Same order as `Variables::inputs`; swapping the two would pass the load as a temperature
        // without any error status.
        const std::array<double, 2> inputs{step.load, step.enteringTemperature};
        ASSERT_EQ(fmi.setReals(instance, variables().inputs.data(), 2, inputs.data()), Fmi::ok);
    }

    // The outputs compared with TYPE274's at the step, bit for bit; the first few mismatches told.
    void expectOutputs(Handle instance, const ReferenceStep& step, int& mismatches) {
        std::array<double, 4> outputs{};
        ASSERT_EQ(fmi.getReals(instance, variables().outputs.data(), 4, outputs.data()), Fmi::ok);
        for (int i = 0; i < 4; ++i) {
            // `mismatches` goes up only when the bits differ, and its value before the increment
            // decides on the report: the counts 0 to 4 give five messages, later mismatches are
            // only counted. The caller keeps one counter over its whole run, so a wrong year of
            // 8760 steps with 4 outputs does not print 35040 failures, and must itself expect 0 at
            // the end.
            if (bits(outputs[i]) != bits(step.outputs[i]) && mismatches++ < 5) {
                ADD_FAILURE() << "time " << step.time << ", output " << i + 1 << ": FMU " << outputs[i]
                              << ", TYPE274 " << step.outputs[i];
            }
        }
    }

    // No step comes between setting and reading, so this relies on the outputs following the
    // inputs at once.
    void expectOutputsOf(Handle instance, const ReferenceStep& step, int& mismatches) {
        setInputsOf(instance, step);
        expectOutputs(instance, step, mismatches);
    }

    double timeOf(Handle instance) {
        // NaN equals no number, so if the read fails and leaves `time` untouched, the caller's
        // comparison fails too.
        double time = std::numeric_limits<double>::quiet_NaN();
        EXPECT_EQ(fmi.getReals(instance, &variables().time, 1, &time), Fmi::ok);
        return time;
    }

    // A wrong call on an initialised co-simulation instance: an error with one logged reason,
    // and the instance refuses to step until it is reset and initialised again.
    void expectRefusedUntilReset(const std::function<Status(Fmi&, Handle)>& call) {
        const auto& year = referenceYear();
        const Handle instance = initialised(Kind::coSimulation, year.front().time);
        // Initialisation must have logged nothing, or the single message counted below could not
        // be put down to the wrong call.
        ASSERT_TRUE(fmi.messages().empty());
        EXPECT_EQ(call(fmi, instance), Fmi::error);
        ASSERT_EQ(fmi.messages().size(), 1u);
        // Refers into the adapter's list, so it is examined before the step below, which may log
        // another message.
        const Message& message = fmi.messages().front();
        EXPECT_TRUE(message.error);
        EXPECT_EQ(message.category, "logStatusError");
        if constexpr (Fmi::namesInstance) {
            EXPECT_EQ(message.instance, "unit");
        }
        EXPECT_FALSE(message.text.empty());
        // The start time and the step are ordinary ones, so the error comes from the state that
        // the wrong call left behind.
        EXPECT_EQ(fmi.doStep(instance, year.front().time, 1.0), Fmi::error);
        // The order matters: the reset leaves the error state and restores the start values, then
        // initialisation is gone through again. The parameters are not set again, yet the first
        // row must match, which shows that the reset instance really computes.
        ASSERT_EQ(fmi.reset(instance), Fmi::ok);
        ASSERT_EQ(fmi.enterInitialisation(instance, year.front().time), Fmi::ok);
        ASSERT_EQ(fmi.exitInitialisation(instance), Fmi::ok);
        int mismatches = 0;
        expectOutputsOf(instance, year.front(), mismatches);
        EXPECT_EQ(mismatches, 0);
    }

    Fmi fmi;
};

// A type-parameterised suite: each version's program instantiates it with its own adapter, which
// the tests see as `TypeParam`. The base class depends on that type, so the tests reach its
// members through `this->`.
TYPED_TEST_SUITE_P(ImportTest);

TYPED_TEST_P(ImportTest, CoSimulationOverTheBuiltInYearGivesTheOutputsOfType274) {
    const auto& year = referenceYear();
    // Fixes the length, so that a shortened reference file cannot pass by giving the loop fewer
    // rows to compare.
    ASSERT_EQ(year.size(), 8760u);
    const auto instance = this->initialised(Kind::coSimulation, year.front().time);
    int mismatches = 0;
    for (std::size_t i = 0; i < year.size(); ++i) {
        this->expectOutputsOf(instance, year[i], mismatches);
        // The last row has no successor to step to: 8760 points take 8759 steps, and the instance
        // ends at the last row's time, as checked below.
        if (i + 1 < year.size()) {
            ASSERT_EQ(this->fmi.doStep(instance, year[i].time, year[i + 1].time - year[i].time), TypeParam::ok);
        }
    }
    EXPECT_EQ(mismatches, 0);
    EXPECT_EQ(this->timeOf(instance), year.back().time);
    EXPECT_EQ(this->fmi.terminate(instance), TypeParam::ok);
    EXPECT_TRUE(this->fmi.messages().empty());
}

// As many masters step: the inputs set, the step, the outputs read; read twice, since a second
// read finds the outputs already computed.
TYPED_TEST_P(ImportTest, OutputsReadAfterAStepAreThoseOfTheInputsSetBeforeIt) {
    const auto& year = referenceYear();
    const auto instance = this->initialised(Kind::coSimulation, year.front().time);
    int mismatches = 0;
    for (std::size_t i = 0; i + 1 < year.size(); ++i) {
        this->setInputsOf(instance, year[i]);
        ASSERT_EQ(this->fmi.doStep(instance, year[i].time, year[i + 1].time - year[i].time), TypeParam::ok);
        // Compared with row i although the instance has already moved to the time of row i + 1,
        // since the inputs are still those of row i.
        this->expectOutputs(instance, year[i], mismatches);
        this->expectOutputs(instance, year[i], mismatches);
    }
    EXPECT_EQ(mismatches, 0);
}

// The outputs follow the inputs directly. At a communication point, before the master sets that
// point's inputs, it reads the outputs of the inputs it set at the point before (held over the
// step); once it has set them, it reads, at the same point and before the step, the outputs of
// those inputs: TYPE274's outputs at that time.
TYPED_TEST_P(ImportTest, AtACommunicationPointTheOutputsFollowTheInputsSetThereBeforeTheStep) {
    const auto& year = referenceYear();
    const auto instance = this->initialised(Kind::coSimulation, year.front().time);
    // Two counters, so that a failure tells which of the two readings is wrong and each has its
    // own five reports.
    int heldMismatches = 0;
    int currentMismatches = 0;
    for (std::size_t i = 0; i + 1 < year.size(); ++i) {
        // The first point has no inputs from a point before. At i = 1 the outputs must be those of
        // row 0; after row 1's inputs are set, they must be those of row 1, still at row 1's time.
        if (i > 0) this->expectOutputs(instance, year[i - 1], heldMismatches);
        this->setInputsOf(instance, year[i]);
        ASSERT_EQ(this->timeOf(instance), year[i].time);
        this->expectOutputs(instance, year[i], currentMismatches);
        ASSERT_EQ(this->fmi.doStep(instance, year[i].time, year[i + 1].time - year[i].time), TypeParam::ok);
    }
    EXPECT_EQ(heldMismatches, 0) << "before the inputs of a point are set";
    EXPECT_EQ(currentMismatches, 0) << "after the inputs of a point are set";
}

TYPED_TEST_P(ImportTest, ModelExchangeOverTheBuiltInYearGivesTheOutputsOfType274) {
    const auto& year = referenceYear();
    const auto instance = this->initialised(Kind::modelExchange, year.front().time);
    ASSERT_EQ(this->fmi.enterContinuousTime(instance), TypeParam::ok);
    // The model has no continuous states and no event indicators, so a request for zero of them
    // succeeds even with a null array. Asking for one derivative is refused, as a later test
    // checks.
    EXPECT_EQ(this->fmi.getDerivatives(instance, nullptr, 0), TypeParam::ok);
    EXPECT_EQ(this->fmi.getEventIndicators(instance, nullptr, 0), TypeParam::ok);
    int mismatches = 0;
    for (const ReferenceStep& step : year) {
        // In model exchange the importer moves the time itself, so each row sets the time, then
        // the inputs, reads the outputs and reports the step completed; `doStep` is not called.
        ASSERT_EQ(this->fmi.setTime(instance, step.time), TypeParam::ok);
        this->expectOutputsOf(instance, step, mismatches);
        ASSERT_EQ(this->fmi.completedIntegratorStep(instance), TypeParam::ok);
    }
    EXPECT_EQ(mismatches, 0);
    EXPECT_EQ(this->fmi.terminate(instance), TypeParam::ok);
    EXPECT_TRUE(this->fmi.messages().empty());
}

TYPED_TEST_P(ImportTest, TwoInstancesWithDifferentParametersRunSideBySide) {
    const auto& year = referenceYear();
    const auto& other = otherParametersYear();
    ASSERT_EQ(other.size(), year.size());
    const auto first = this->initialised(Kind::coSimulation, year.front().time);
    const auto second =
        this->initialised(Kind::coSimulation, year.front().time, {OTHER_FLOW_RATE, OTHER_SPECIFIC_HEAT});
    int mismatches = 0;
    for (std::size_t i = 0; i < year.size(); ++i) {
        // The calls to the two instances alternate within each row, so a parameter, an input or a
        // computed output shared between them would show up as a mismatch in one of the series.
        this->expectOutputsOf(first, year[i], mismatches);
        this->expectOutputsOf(second, other[i], mismatches);
        if (i + 1 < year.size()) {
            // One step size serves both, taken from the first series.
            const double step = year[i + 1].time - year[i].time;
            ASSERT_EQ(this->fmi.doStep(first, year[i].time, step), TypeParam::ok);
            ASSERT_EQ(this->fmi.doStep(second, year[i].time, step), TypeParam::ok);
        }
    }
    EXPECT_EQ(mismatches, 0);
}

TYPED_TEST_P(ImportTest, AThousandInstantiationsAndFreesEachWorkAfresh) {
    const ReferenceStep& step = referenceYear()[100];
    int mismatches = 0;
    for (int cycle = 0; cycle < 1000; ++cycle) {
        // Even cycles make a co-simulation instance, odd ones a model exchange instance, 500 of
        // each. The latter is read straight after initialisation, without entering continuous
        // time.
        const auto instance =
            this->initialised(cycle % 2 == 0 ? Kind::coSimulation : Kind::modelExchange, step.time);
        ASSERT_NE(instance, nullptr) << "cycle " << cycle;
        this->expectOutputsOf(instance, step, mismatches);
        // Freed here and not left to the adapter, so that one instance at a time is alive and the
        // next starts after a real free.
        this->fmi.free(instance);
    }
    EXPECT_EQ(mismatches, 0);
}

TYPED_TEST_P(ImportTest, ResetStartsOverFromTheStartValues) {
    // Both parameters differ from their start values, 1000.0 and 4.19, so a reset that kept them
    // would be noticed.
    const auto instance = this->initialised(Kind::coSimulation, 0.0, {250.0, 3.5});
    ASSERT_EQ(this->fmi.reset(instance), TypeParam::ok);
    // Initialisation has to be entered before reading, because the FMU refuses to give values
    // before it.
    ASSERT_EQ(this->fmi.enterInitialisation(instance, 0.0), TypeParam::ok);
    const auto& variables = this->variables();
    const std::array<ValueReference, 4> references{variables.inputs[0], variables.inputs[1], variables.parameters[0],
                                                   variables.parameters[1]};
    std::array<double, 4> values{};
    ASSERT_EQ(this->fmi.getReals(instance, references.data(), 4, values.data()), TypeParam::ok);
    // In the order of `references`: load, entering temperature, flow rate and specific heat.
    EXPECT_EQ(values, (std::array<double, 4>{0.0, 10.0, 1000.0, 4.19}));
}

TYPED_TEST_P(ImportTest, AStepWhoseEndIsNotFiniteIsRefused) {
    // DBL_MAX is finite and accepted as a start time, but DBL_MAX + DBL_MAX overflows to infinity.
    // Both arguments of the step are therefore finite, and only their sum can be the reason for
    // the refusal.
    const auto instance = this->initialised(Kind::coSimulation, DBL_MAX);
    EXPECT_EQ(this->fmi.doStep(instance, DBL_MAX, DBL_MAX), TypeParam::error);
    ASSERT_EQ(this->fmi.messages().size(), 1u);
    EXPECT_NE(this->fmi.messages().front().text.find("not finite"), std::string::npos)
        << this->fmi.messages().front().text;
}

// The tool refuses these values of either parameter; the FMU does too, saying why.
TYPED_TEST_P(ImportTest, AParameterValueThatIsNotPositiveAndFiniteIsRefusedWithItsReason) {
    const double infinity = std::numeric_limits<double>::infinity();
    // -0.0 compares equal to 0.0 and is not less than it, and every ordered comparison with NaN is
    // false, so a check for `value < 0` would let both through.
    const std::array<double, 6> refused{0.0, -0.0, -1.0, std::numeric_limits<double>::quiet_NaN(), infinity,
                                        -infinity};
    const std::array<const char*, 2> names{"flow_rate", "specific_heat"};
    for (std::size_t parameter = 0; parameter < names.size(); ++parameter) {
        for (const double value : refused) {
            // Cleared for each value, so that the single message expected below belongs to this
            // one.
            this->fmi.messages().clear();
            // A new instance for each value, since one that has returned an error would go on
            // refusing and hide what the next value does.
            const auto instance = this->fmi.instantiate(Kind::coSimulation, "unit", true);
            EXPECT_EQ(this->fmi.setReals(instance, &this->variables().parameters[parameter], 1, &value),
                      TypeParam::error)
                << names[parameter] << " " << value;
            ASSERT_EQ(this->fmi.messages().size(), 1u) << names[parameter] << " " << value;
            const std::string& text = this->fmi.messages().front().text;
            EXPECT_NE(text.find(names[parameter]), std::string::npos) << text;
            EXPECT_NE(text.find(positiveRule), std::string::npos) << text;
            this->fmi.free(instance);
        }
    }
}

TYPED_TEST_P(ImportTest, TheSmallestAndLargestPositiveParametersAreTaken) {
    // `denorm_min` is the smallest positive double, below the smallest normal one, so a check that
    // took subnormal numbers for zero would fail here. DBL_MAX is the largest finite value.
    const std::array<double, 2> extremes{std::numeric_limits<double>::denorm_min(), DBL_MAX};
    for (const double value : extremes) {
        const auto instance = this->fmi.instantiate(Kind::coSimulation, "unit", true);
        const std::array<double, 2> parameters{value, value};
        EXPECT_EQ(this->fmi.setReals(instance, this->variables().parameters.data(), 2, parameters.data()),
                  TypeParam::ok);
        this->fmi.free(instance);
    }
    EXPECT_TRUE(this->fmi.messages().empty());
}

TYPED_TEST_P(ImportTest, ModelExchangeCallsOutOfOrderOrWithStatesAreRefused) {
    // Each wrong call gets its own instance: after the first error an instance may refuse the next
    // call for that reason alone.
    const auto instance = this->initialised(Kind::modelExchange, 0.0);
    double derivative = 0.0;
    // The array is valid and has room for one value, so it is the count that is refused.
    EXPECT_EQ(this->fmi.getDerivatives(instance, &derivative, 1), TypeParam::error);
    const auto other = this->initialised(Kind::modelExchange, 0.0);
    EXPECT_EQ(this->fmi.completedIntegratorStepWithoutResults(other), TypeParam::error);
    const auto third = this->initialised(Kind::modelExchange, 0.0);
    EXPECT_EQ(this->fmi.doStep(third, 0.0, 1.0), TypeParam::error);
    // One message for each refusal, and none from the three initialisations.
    EXPECT_EQ(this->fmi.messages().size(), 3u);
}

TYPED_TEST_P(ImportTest, CallsBeforeInitialisationAreRefused) {
    // Five instances for five calls, so that each refusal stems from the missing initialisation
    // and not from an error before it.
    const auto instance = this->fmi.instantiate(Kind::coSimulation, "unit", true);
    double value = 0.0;
    EXPECT_EQ(this->fmi.getReals(instance, &this->variables().outputs[0], 1, &value), TypeParam::error);
    const auto other = this->fmi.instantiate(Kind::coSimulation, "other", true);
    EXPECT_EQ(this->fmi.doStep(other, 0.0, 1.0), TypeParam::error);
    const auto third = this->fmi.instantiate(Kind::modelExchange, "third", true);
    EXPECT_EQ(this->fmi.getReals(third, &this->variables().outputs[0], 1, &value), TypeParam::error);
    // Neither no value at all nor an input just set is read before initialisation.
    const auto fourth = this->fmi.instantiate(Kind::coSimulation, "fourth", true);
    // A count of zero is refused as well: the state of the instance matters even when there is
    // nothing to read.
    EXPECT_EQ(this->fmi.getReals(fourth, &this->variables().inputs[0], 0, &value), TypeParam::error);
    const auto fifth = this->fmi.instantiate(Kind::coSimulation, "fifth", true);
    const double load = 1000.0;
    // Setting an input is allowed at this stage, so the error that follows comes from the read.
    ASSERT_EQ(this->fmi.setReals(fifth, &this->variables().inputs[0], 1, &load), TypeParam::ok);
    EXPECT_EQ(this->fmi.getReals(fifth, &this->variables().inputs[0], 1, &value), TypeParam::error);
    ASSERT_EQ(this->fmi.messages().size(), 5u);
    if constexpr (TypeParam::namesInstance) {
        // The messages lie in the order of the calls: index 1 is the second instance's and index 3
        // the fourth's. This shows that each message carries the name of its own instance while
        // five are alive.
        EXPECT_EQ(this->fmi.messages()[1].instance, "other");
        EXPECT_EQ(this->fmi.messages()[3].instance, "fourth");
    }
}

TYPED_TEST_P(ImportTest, WithLoggingOffAnErrorIsReturnedAndNothingLogged) {
    // The last argument leaves logging off, so the returned status is the only sign of the error.
    const auto instance = this->fmi.instantiate(Kind::coSimulation, "quiet", false);
    double value = 0.0;
    EXPECT_EQ(this->fmi.getReals(instance, &unknownReference, 1, &value), TypeParam::error);
    EXPECT_TRUE(this->fmi.messages().empty());
}

TYPED_TEST_P(ImportTest, LoggingTurnedOnLaterReportsTheNextError) {
    const auto instance = this->fmi.instantiate(Kind::coSimulation, "late", false);
    ASSERT_EQ(this->fmi.setLogging(instance, true), TypeParam::ok);
    EXPECT_EQ(this->fmi.doStep(instance, 0.0, 1.0), TypeParam::error);
    EXPECT_EQ(this->fmi.messages().size(), 1u);
    // The reset leaves the error of the refused step but keeps logging on: the second message
    // arrives without another `setLogging`.
    ASSERT_EQ(this->fmi.reset(instance), TypeParam::ok);
    double value = 0.0;
    EXPECT_EQ(this->fmi.getReals(instance, &unknownReference, 1, &value), TypeParam::error);
    EXPECT_EQ(this->fmi.messages().size(), 2u);
}

TYPED_TEST_P(ImportTest, ANullInstanceIsAnErrorEverywhere) {
    double value = 0.0;
    const auto& variables = this->variables();
    // The other arguments are ordinary ones, so the null handle is what each call has to catch
    // before it uses the instance.
    EXPECT_EQ(this->fmi.getReals(nullptr, &variables.outputs[0], 1, &value), TypeParam::error);
    EXPECT_EQ(this->fmi.setReals(nullptr, &variables.inputs[0], 1, &value), TypeParam::error);
    EXPECT_EQ(this->fmi.doStep(nullptr, 0.0, 1.0), TypeParam::error);
    EXPECT_EQ(this->fmi.setTime(nullptr, 0.0), TypeParam::error);
    EXPECT_EQ(this->fmi.reset(nullptr), TypeParam::error);
    EXPECT_EQ(this->fmi.setLogging(nullptr, true), TypeParam::error);
    // Freeing gives no status to compare; the check is that the call returns.
    this->fmi.free(nullptr);
}

// More cycles than a process has thread-local storage indexes, which a binary that took one
// on each load would run out of.
TYPED_TEST_P(ImportTest, TheBinaryLoadsAndUnloadsFifteenHundredTimes) {
    for (int cycle = 0; cycle < 1500; ++cycle) {
        // Destroyed at the end of each cycle, so its handle to the binary is released before the
        // next load.
        const UnpackedFmu loaded(TypeParam::folder, TypeParam::platform);
        ASSERT_TRUE(this->fmi.instantiateAndFreeFrom(loaded)) << "cycle " << cycle;
    }
    EXPECT_TRUE(this->fmi.messages().empty());
}

TYPED_TEST_P(ImportTest, ARunWritesNoFiles) {
    // Everything read from the working directory before it changes.
    const auto& year = referenceYear();
    // Called for its effect: the FMU's model description is read and its references are looked up
    // while relative paths still lead to it.
    this->variables();
    const ScratchDirectory scratch;
    const auto instance = this->initialised(Kind::coSimulation, year.front().time);
    int mismatches = 0;
    for (std::size_t i = 0; i < 100; ++i) {
        this->expectOutputsOf(instance, year[i], mismatches);
        ASSERT_EQ(this->fmi.doStep(instance, year[i].time, 1.0), TypeParam::ok);
    }
    // A refused step is part of the run, so that reporting an error is also shown to write no
    // file.
    EXPECT_EQ(this->fmi.doStep(instance, 0.0, 1.0), TypeParam::error);
    // Freed before the folder is examined, so that a file written on freeing would be found too.
    this->fmi.free(instance);
    EXPECT_EQ(mismatches, 0);
    EXPECT_TRUE(std::filesystem::is_empty(scratch.path()));
}

TYPED_TEST_P(ImportTest, TheModelDescriptionNamesEveryVariableOnceWithItsOwnValueReference) {
    const UnpackedFmu& fmu = this->fmu();
    std::vector<ValueReference> references;
    for (const auto& [name, reference] : fmu.valueReferences()) references.push_back(reference);
    // Sorting brings equal references side by side, where `adjacent_find` sees them; it returns
    // the end when there are none.
    std::sort(references.begin(), references.end());
    EXPECT_EQ(std::adjacent_find(references.begin(), references.end()), references.end());
    // The time, 2 inputs, 2 parameters and 4 outputs.
    EXPECT_EQ(references.size(), 9u);
    EXPECT_FALSE(fmu.rootAttribute("generationTool").empty());
    EXPECT_FALSE(fmu.rootAttribute("generationDateAndTime").empty());
    EXPECT_EQ(fmu.modelDescription().find("unit="), std::string::npos) << "the model fixes no units";
    EXPECT_TRUE(std::filesystem::exists(fmu.folder() / "documentation" / "index.html"));
}

TYPED_TEST_P(ImportTest, TheModelDescriptionSaysWhichValuesEachParameterTakes) {
    for (const char* name : {"flow_rate", "specific_heat"}) {
        const std::string description = descriptionOf(this->fmu().modelDescription(), name);
        EXPECT_NE(description.find(positiveRule), std::string::npos) << name << ": " << description;
    }
    // The counterpart: the load is not bound by the rule, so its description must not state it.
    EXPECT_EQ(descriptionOf(this->fmu().modelDescription(), "load").find(positiveRule), std::string::npos);
}

// A test added above must be listed here as well; googletest checks this list against the tests
// defined.
REGISTER_TYPED_TEST_SUITE_P(ImportTest, CoSimulationOverTheBuiltInYearGivesTheOutputsOfType274,
                            OutputsReadAfterAStepAreThoseOfTheInputsSetBeforeIt,
                            AtACommunicationPointTheOutputsFollowTheInputsSetThereBeforeTheStep,
                            ModelExchangeOverTheBuiltInYearGivesTheOutputsOfType274,
                            TwoInstancesWithDifferentParametersRunSideBySide,
                            AThousandInstantiationsAndFreesEachWorkAfresh, ResetStartsOverFromTheStartValues,
                            AStepWhoseEndIsNotFiniteIsRefused,
                            AParameterValueThatIsNotPositiveAndFiniteIsRefusedWithItsReason,
                            TheSmallestAndLargestPositiveParametersAreTaken,
                            ModelExchangeCallsOutOfOrderOrWithStatesAreRefused, CallsBeforeInitialisationAreRefused,
                            WithLoggingOffAnErrorIsReturnedAndNothingLogged, LoggingTurnedOnLaterReportsTheNextError,
                            ANullInstanceIsAnErrorEverywhere, TheBinaryLoadsAndUnloadsFifteenHundredTimes,
                            ARunWritesNoFiles, TheModelDescriptionNamesEveryVariableOnceWithItsOwnValueReference,
                            TheModelDescriptionSaysWhichValuesEachParameterTakes);

// A wrong call of a version's table: what it does to an initialised co-simulation instance.
template <class Fmi>
struct WrongCall {
    // Only the pointer is kept, so the text must outlive the tests, as a string literal does.
    const char* name;
    // Receives the fixture's adapter and an instance ready to step, and returns the status that
    // `expectRefusedUntilReset` expects to be an error.
    std::function<typename Fmi::Status(Fmi&, typename Fmi::Handle)> call;
};

// Named in test output by its name.
template <class Fmi>
void PrintTo(const WrongCall<Fmi>& wrongCall, std::ostream* out) {
    *out << wrongCall.name;
}

// `ImportTest` already derives from `::testing::Test`, so the parameter comes in through
// `WithParamInterface`; `TestWithParam` would add a second `Test` base.
template <class Fmi>
class WrongCallTest : public ImportTest<Fmi>, public ::testing::WithParamInterface<WrongCall<Fmi>> {};

}  // namespace import_tests
