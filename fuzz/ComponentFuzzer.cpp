// TYPE274 through its export, over many calls: any INFO record (version queries, initialisation
// calls, skipped and ordinary calls), any time, inputs and parameters, NaN, infinities,
// subnormals and signed zeros among them, and any start time and time step in the store.
// Properties: every call returns 1; the version query writes the protocol version and nothing
// else; a skipped call writes nothing; initialisation writes the number of outputs, the mark of
// initialisation and the storage request, and reports each wrong count as the type checker must; an ordinary call writes no INFO element, zero
// outputs before the start time plus half a step and otherwise the outputs of the fits, bit for
// bit; arguments 4 and 5 are never read, and no array is read or written past its elements.
#include <array>
#include <cmath>
#include <cstring>
#include <memory>

#include "FuzzSupport.h"
#include "ProtocolRecord.h"
#include "ReferenceHeatPump.h"
#include "ReporterModel.h"
#include "ZodiraData.h"
#include "type274.h"

namespace {

fuzzing::ReporterModel model;

// An output that the call has not written: a value no computation here yields, and not a NaN,
// so that an output left unwritten never passes for a NaN result.
const double unwritten = [] {
    double value;
    const std::uint64_t bits = 0x8000'0000'0274'deadull;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}();

bool sameBits(double left, double right) {
    if (std::isnan(left) && std::isnan(right)) return true;
    return std::memcmp(&left, &right, sizeof left) == 0;
}

double consumeValue(FuzzedDataProvider& input) {
    static constexpr double values[] = {
        0.0, -0.0, 0.49, 0.5, 1.0, -1.0, 10.0, 25.0, 3000.0, -3000.0, 1000.0, 4.19,
        -828552.0 / 23071.0, 1263529.5 / 9158.413, 4.9e-324, -4.9e-324, 2.2250738585072014e-308, 1.0e308,
        -1.0e308, HUGE_VAL, -HUGE_VAL, NAN, -NAN,
    };
    if (input.ConsumeBool()) return input.PickValueInArray(values);
    double value;
    const std::uint64_t bits = input.ConsumeIntegral<std::uint64_t>();
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// The four outputs of the reference fits for load, entering temperature and the two parameters.
std::array<double, 4> performance(double load, double entering, double parameter1, double parameter2) {
    const reference::HeatPumpOutputs outputs = reference::heatPump(load, entering, parameter2 * parameter1);
    return {outputs.partLoadRatio, outputs.leavingTemperature, outputs.capacityToPower, outputs.power};
}

void call(FuzzedDataProvider& input) {
    std::unique_ptr<std::int32_t[]> elements(new std::int32_t[ZODIRA_INFO_LENGTH]);
    const zodira::InfoRecord info(elements.get());
    for (int element = 0; element < ZODIRA_INFO_LENGTH; ++element) elements[element] = fuzzing::consumeNumber(input);
    if (input.ConsumeBool()) info[ZODIRA_INFO_CALL_KIND] = input.ConsumeIntegralInRange(-3, 1);
    if (input.ConsumeBool()) info[ZODIRA_INFO_ITERATION] = input.ConsumeIntegralInRange(-2, 0);
    if (input.ConsumeBool()) info[ZODIRA_INFO_SKIP_WHEN_POSITIVE] = input.ConsumeIntegralInRange(-1, 1);
    for (ZodiraInfoElement count : {ZODIRA_INFO_INPUTS, ZODIRA_INFO_PARAMETERS, ZODIRA_INFO_DERIVATIVES}) {
        if (input.ConsumeBool()) info[count] = input.ConsumeIntegralInRange(-1, 3);
    }
    InfoElements before;
    std::copy(elements.get(), elements.get() + ZODIRA_INFO_LENGTH, before.begin());
    const zodira::InfoRecord was = named(before);

    const std::unique_ptr<double> time(new double(consumeValue(input)));
    std::unique_ptr<double[]> inputs(new double[2]{consumeValue(input), consumeValue(input)});
    std::unique_ptr<double[]> parameters(new double[2]{consumeValue(input), consumeValue(input)});
    std::unique_ptr<double[]> outputs(new double[4]{unwritten, unwritten, unwritten, unwritten});
    const fuzzing::NoElements states;
    const fuzzing::NoElements derivatives;

    model.beforeCall();
    InfoElements expectedInfo = before;
    const zodira::InfoRecord expected = named(expectedInfo);
    std::array<double, 4> expectedOutputs = {unwritten, unwritten, unwritten, unwritten};
    // A version query answers even on a call marked to be skipped; a skipped call writes nothing.
    const bool versionQuery = was[ZODIRA_INFO_CALL_KIND] == ZODIRA_CALL_VERSION_QUERY;
    const bool skipped =
        !versionQuery && (was[ZODIRA_INFO_ITERATION] == ZODIRA_SKIP_CALL || was[ZODIRA_INFO_SKIP_WHEN_POSITIVE] > 0);
    if (versionQuery) {
        expected[ZODIRA_INFO_PROTOCOL_VERSION] = ZODIRA_PROTOCOL_VERSION;
    } else if (!skipped && was[ZODIRA_INFO_CALL_KIND] == ZODIRA_CALL_INITIALISATION) {
        expected[ZODIRA_INFO_OUTPUTS] = 4;
        expected[ZODIRA_INFO_SET_ON_INITIALISATION] = 1;
        expected[ZODIRA_INFO_STORAGE_SPOTS] = 0;
        const std::pair<ZodiraInfoElement, std::int32_t> required[] = {
            {ZODIRA_INFO_INPUTS, 2}, {ZODIRA_INFO_PARAMETERS, 2}, {ZODIRA_INFO_DERIVATIVES, 0}};
        for (const auto& [element, count] : required) {
            if (count != was[element]) {
                model.expectReport(103, std::nullopt, "FATAL", was[ZODIRA_INFO_UNIT_NUMBER],
                                   was[ZODIRA_INFO_TYPE_NUMBER]);
            }
        }
    } else if (!skipped) {
        const bool firstStep = *time < zodira::START_TIME + zodira::TIME_STEP * 0.5;
        expectedOutputs = firstStep ? std::array<double, 4>{0.0, 0.0, 0.0, 0.0}
                                    : performance(inputs[0], inputs[1], parameters[0], parameters[1]);
    }

    const int32_t returned = TYPE274(time.get(), inputs.get(), outputs.get(), states.address(), derivatives.address(),
                                     parameters.get(), elements.get());
    model.afterCall("TYPE274");

    FUZZ_EXPECT(returned == 1, "TYPE274 returned %d", returned);
    for (int element = 0; element < ZODIRA_INFO_LENGTH; ++element) {
        FUZZ_EXPECT(elements[element] == expectedInfo[element],
                    "TYPE274 on a call of kind %d left element %d of INFO at %d, expected %d",
                    was[ZODIRA_INFO_CALL_KIND], element + 1, elements[element], expectedInfo[element]);
    }
    for (int output = 0; output < 4; ++output) {
        FUZZ_EXPECT(sameBits(outputs[output], expectedOutputs[output]),
                    "TYPE274 at time %a, load %a, temperature %a, parameters %a %a: output %d is %a, expected %a", *time,
                    inputs[0], inputs[1], parameters[0], parameters[1], output + 1, outputs[output],
                    expectedOutputs[output]);
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzing::enterScratchDirectory();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    if (input.ConsumeBool()) {
        zodira::START_TIME = consumeValue(input);
        zodira::TIME_STEP = consumeValue(input);
    }
    model.beginInput(input);
    for (int calls = 0; calls < 32 && input.remaining_bytes() > 0; ++calls) call(input);
    model.endInput();
    zodira::START_TIME = 0.0;
    zodira::TIME_STEP = 1.0;
    return 0;
}
