// The heat pump component through its export, as the host calls it: the dispatch on INFO,
// the first time step, and the performance model on a heating, a cooling and a no-load case.
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "CheckerMessageBlocks.h"
#include "ProtocolRecord.h"

namespace {

using Info = InfoElements;
using Outputs = std::array<double, 4>;

// Serves as a load and as a time. Every ordered comparison with it is false, so it ends up in
// whichever branch a failed comparison leads to.
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
// Exactly representable in binary and different from zero, so a byte comparison tells an output
// that was not written from one that was set to 0.0.
constexpr double untouched = -123.25;
constexpr Outputs untouchedOutputs = {untouched, untouched, untouched, untouched};

// Unit 5 of TYPE 274 with the counts of a correct deck, on an ordinary call.
constexpr Info ordinaryCall = heatPumpUnit(ZODIRA_CALL_ORDINARY);

// Not copied: the record views the unit's own elements.
struct Unit {
    Unit() = default;
    Unit(const Unit&) = delete;
    Unit& operator=(const Unit&) = delete;

    // Must stay ahead of the record, which views it: members are initialised in the order of
    // declaration.
    Info info = ordinaryCall;
    zodira::InfoRecord record = named(info);
    // Load and entering temperature of the heating case, so a default unit gives the same outputs
    // as evaluate(3000.0, 10.0).
    std::array<double, 2> inputs = {3000.0, 10.0};
    std::array<double, 2> parameters = {1000.0, 4.19};
    Outputs outputs = untouchedOutputs;
};

class HeatPump : public CheckerTest {
protected:
    // The type comes from the declaration of the export, so a changed signature breaks the
    // compilation of call() instead of passing wrong arguments.
    decltype(&TYPE274) type274 = EXPORT(library, TYPE274);

    // Arguments 4 and 5 are not read: null shows it.
    int32_t call(Unit& unit, double time = 1.0) {
        // The component takes its arguments by address, and writes to the outputs and INFO land in
        // the unit itself, where the tests compare them.
        return type274(&time, unit.inputs.data(), unit.outputs.data(), nullptr, nullptr, unit.parameters.data(),
                       unit.info.data());
    }
    // Each evaluation starts from a fresh unit, so nothing carries over in INFO or the outputs;
    // only the two inputs differ, the parameters stay 1000 and 4.19. The return code is tested
    // with EXPECT because ASSERT cannot be used in a function that returns a value.
    Outputs evaluate(double load, double enteringTemperature) {
        Unit unit;
        unit.inputs = {load, enteringTemperature};
        EXPECT_EQ(call(unit), 1);
        return unit.outputs;
    }
    void expectNoReport() const {
        expectReports({});
        EXPECT_EQ(errors(), 0);
    }
};

// The expected values are known to ten significant digits.
void expectTenDigits(const Outputs& actual, const Outputs& expected, const std::string& example) {
    for (std::size_t i = 0; i < actual.size(); ++i) {
        // The tolerance is relative: for 253.0489018 it is about 1.3e-7, for 0.4248240756 about
        // 2.1e-10. An expected 0.0 leaves no tolerance, so the ratio without a load has to be
        // exactly zero.
        EXPECT_NEAR(actual[i], expected[i], 5e-10 * std::fabs(expected[i])) << example << ", output " << i + 1;
    }
}

// Stricter than ==: -0.0 and +0.0 differ here, while a NaN equals another with the same bits.
bool sameBits(const Outputs& left, const Outputs& right) {
    return std::memcmp(left.data(), right.data(), sizeof left) == 0;
}

TEST_F(HeatPump, HeatingCoolingAndNoLoadToTenSignificantDigits) {
    // The expected columns hang together. Heating: capacity 27.90664815 * 253.0489018 = 7061.75,
    // ratio 3000 / 7061.75 = 0.42482, leaving temperature 10 - (7061.75 - 0.42482 * 253.05) / 4190
    // = 8.3403, where 4190 is the product of the parameters. Cooling adds the power instead: 25 +
    // (6897.13 + 0.43496 * 56935.44) / 4190 = 32.5566.
    const struct {
        const char* example;
        double load;
        double enteringTemperature;
        Outputs expected;  // part-load ratio, leaving temperature, capacity over power, power
    } cases[] = {
        {"heating", 3000.0, 10.0, {0.4248240756, 8.340275561, 27.90664815, 253.0489018}},
        {"cooling", -3000.0, 25.0, {0.4349636659, 32.55655694, 0.1211394584, 56935.4355}},
        {"no load", 0.0, 10.0, {0.0, 8.314618934, 27.90664815, 253.0489018}},
    };
    for (const auto& example : cases) {
        expectTenDigits(evaluate(example.load, example.enteringTemperature), example.expected, example.example);
    }
    expectNoReport();
}

// The sign of the load picks the branch: -0.0 compares equal to zero and goes with heating, while
// NaN fails the comparison and goes with cooling.
TEST_F(HeatPump, NegativeZeroLoadHeatsAndNaNLoadCools) {
    const Outputs negativeZero = evaluate(-0.0, 10.0);
    // This passes for either sign of zero, hence the separate look at the sign bit.
    EXPECT_EQ(negativeZero[0], 0.0);
    EXPECT_TRUE(std::signbit(negativeZero[0])) << "R = -0.0 / A";
    const Outputs noLoad = evaluate(0.0, 10.0);
    EXPECT_EQ(negativeZero[1], noLoad[1]);
    EXPECT_EQ(negativeZero[2], noLoad[2]);
    EXPECT_EQ(negativeZero[3], noLoad[3]);

    const Outputs notANumber = evaluate(nan, 25.0);
    const Outputs cooling = evaluate(-3000.0, 25.0);
    // The load enters the ratio, and through the ratio the leaving temperature, so both turn into
    // NaN. The other two outputs depend on the entering temperature alone and match an ordinary
    // cooling load.
    EXPECT_TRUE(std::isnan(notANumber[0]));
    EXPECT_TRUE(std::isnan(notANumber[1]));
    EXPECT_EQ(notANumber[2], cooling[2]) << "the cooling fits";
    EXPECT_EQ(notANumber[3], cooling[3]);
}

TEST_F(HeatPump, FirstHalfTimeStepGivesZeroOutputs) {
    // With the store as loaded the start time is 0 and the time step 1.
    const struct {
        double time;
        bool modelled;
    } cases[] = {{-1.0e9, false}, {0.0, false}, {0.49, false}, {std::nextafter(0.5, 0.0), false},
                 {0.5, true},     {1.0, true},  {nan, true}};
    const Outputs heating = evaluate(3000.0, 10.0);
    for (const auto& step : cases) {
        Unit unit;
        EXPECT_EQ(call(unit, step.time), 1);
        if (step.modelled) {
            EXPECT_TRUE(sameBits(unit.outputs, heating)) << step.time;
        } else {
            EXPECT_TRUE(sameBits(unit.outputs, Outputs{})) << step.time << ": +0.0 in every output";
        }
        // Neither the zero outputs nor the modelled ones come with a change to INFO.
        EXPECT_EQ(unit.info, ordinaryCall) << step.time;
    }
}

TEST_F(HeatPump, CallsThatDoNothingLeaveEverythingAsItWas) {
    // Either mark is enough to skip a call: ZODIRA_SKIP_CALL as the iteration, or a positive value
    // in the skip element, whatever its size and whatever the kind of call.
    const struct {
        const char* call;
        int32_t kind;
        int32_t iteration;
        int32_t skipWhenPositive;
    } cases[] = {
        {"a skipped ordinary call", ZODIRA_CALL_ORDINARY, ZODIRA_SKIP_CALL, 0},
        {"a positive skip mark on an ordinary call", ZODIRA_CALL_ORDINARY, 0, 1},
        {"the largest skip mark on a call of any other kind", 3, 0, INT32_MAX},
        {"a skipped initialisation call", ZODIRA_CALL_INITIALISATION, ZODIRA_SKIP_CALL, 0},
        {"a positive skip mark on the initialisation call", ZODIRA_CALL_INITIALISATION, 0, 2},
    };
    for (const auto& rule : cases) {
        Unit unit;
        unit.record[ZODIRA_INFO_CALL_KIND] = rule.kind;
        unit.record[ZODIRA_INFO_ITERATION] = rule.iteration;
        unit.record[ZODIRA_INFO_SKIP_WHEN_POSITIVE] = rule.skipWhenPositive;
        for (ZodiraInfoElement written :
             {ZODIRA_INFO_OUTPUTS, ZODIRA_INFO_SET_ON_INITIALISATION, ZODIRA_INFO_STORAGE_SPOTS}) {
            // An initialisation would store 4, 1 and 0 in these elements, so 77 in each makes such
            // a write visible.
            unit.record[written] = 77;
        }
        const Info before = unit.info;
        // A skipped call still returns 1, so the return value does not tell it from one that did
        // its work.
        EXPECT_EQ(call(unit), 1) << rule.call;
        EXPECT_EQ(unit.info, before) << rule.call;
        EXPECT_TRUE(sameBits(unit.outputs, untouchedOutputs)) << rule.call;
    }
    expectNoReport();
}

TEST_F(HeatPump, VersionQueryComesFirst) {
    // Three of the four combinations would skip a call of another kind; the query is answered in
    // all four. The conversion to int32_t gives both list elements the same type, which the range
    // needs.
    for (int32_t iteration : {0, int32_t{ZODIRA_SKIP_CALL}}) {
        for (int32_t skipWhenPositive : {0, 1}) {
            Unit unit;
            unit.record[ZODIRA_INFO_CALL_KIND] = ZODIRA_CALL_VERSION_QUERY;
            unit.record[ZODIRA_INFO_ITERATION] = iteration;
            unit.record[ZODIRA_INFO_SKIP_WHEN_POSITIVE] = skipWhenPositive;
            // Cleared first, so that the answer shows as a change; it is the one element that may
            // differ afterwards.
            unit.record[ZODIRA_INFO_PROTOCOL_VERSION] = 0;
            Info expected = unit.info;
            named(expected)[ZODIRA_INFO_PROTOCOL_VERSION] = ZODIRA_PROTOCOL_VERSION;
            EXPECT_EQ(call(unit), 1);
            EXPECT_EQ(unit.info, expected) << iteration << " " << skipWhenPositive;
            EXPECT_TRUE(sameBits(unit.outputs, untouchedOutputs));
        }
    }
    expectNoReport();
}

TEST_F(HeatPump, InitialisationDeclaresTheOutputsAndChecksTheUnit) {
    Unit unit;
    // Starts at 0, as does the element set on initialisation below, so that the 4 and the 1 can
    // only come from the call.
    unit.record[ZODIRA_INFO_OUTPUTS] = 0;
    unit.record[ZODIRA_INFO_CALL_KIND] = ZODIRA_CALL_INITIALISATION;
    unit.record[ZODIRA_INFO_SET_ON_INITIALISATION] = 0;
    unit.record[ZODIRA_INFO_STORAGE_SPOTS] = 7;  // a storage request, withdrawn before the check
    // Negative and therefore no skip mark; it has to come through the call unchanged.
    unit.record[ZODIRA_INFO_SKIP_WHEN_POSITIVE] = -4;
    Info expected = unit.info;
    named(expected)[ZODIRA_INFO_OUTPUTS] = 4;
    named(expected)[ZODIRA_INFO_SET_ON_INITIALISATION] = 1;
    named(expected)[ZODIRA_INFO_STORAGE_SPOTS] = 0;
    EXPECT_EQ(call(unit), 1);
    EXPECT_EQ(unit.info, expected);
    EXPECT_TRUE(sameBits(unit.outputs, untouchedOutputs));
    // A storage request still standing at the check would have drawn a notice, so the silence also
    // shows that it was withdrawn in time.
    expectNoReport();
}

TEST_F(HeatPump, ADeckWithThreeInputsIsReportedAndTheUnitStillComputes) {
    Unit unit;
    unit.record[ZODIRA_INFO_INPUTS] = 3;
    unit.record[ZODIRA_INFO_CALL_KIND] = ZODIRA_CALL_INITIALISATION;
    EXPECT_EQ(call(unit), 1);
    // The outputs are declared even though the input count is wrong.
    EXPECT_EQ(unit.record[ZODIRA_INFO_OUTPUTS], 4);

    const Lines report = typeCheckBlock(
        "An illegal number of INPUTS has been specified for this component. Please check the component "
        "configuration. 2 INPUTS are required and 3 were specified.");
    expectReports({report});
    EXPECT_EQ(errors(), 1);
    // The export answers -1 for true once an error has been counted.
    EXPECT_EQ(EXPORT(library, ZODIRAFUNCTIONS_mp_ERRORFOUND)(), -1);

    // The same unit goes on with its three inputs: the ordinary call does not repeat the check,
    // and the reported error does not keep the model from computing.
    unit.record[ZODIRA_INFO_CALL_KIND] = ZODIRA_CALL_ORDINARY;
    EXPECT_EQ(call(unit), 1);
    EXPECT_TRUE(sameBits(unit.outputs, evaluate(3000.0, 10.0)));
}

}  // namespace
