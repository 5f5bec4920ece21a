// TYPE274 through its export, over many calls: any INFO record (version queries, initialisation
// calls, skipped and ordinary calls), any time, inputs and parameters, NaN, infinities,
// subnormals and signed zeros among them, and any start time and time step in the store.
// Properties: every call returns 1; the version query writes 16 in INFO(12) and nothing else; a
// skipped call writes nothing; initialisation writes INFO(6), INFO(9) and INFO(10) and reports
// each wrong count as the type checker must; an ordinary call writes no INFO element, zero
// outputs before the start time plus half a step and otherwise the outputs of the fits, bit for
// bit; arguments 4 and 5 are never read, and no array is read or written past its elements.
#include <array>
#include <cmath>
#include <cstring>
#include <memory>

#include "FuzzSupport.h"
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
    std::unique_ptr<std::int32_t[]> info(new std::int32_t[15]);
    for (int element = 0; element < 15; ++element) info[element] = fuzzing::consumeNumber(input);
    info[6] = input.ConsumeBool() ? input.ConsumeIntegralInRange(-3, 1) : info[6];
    info[7] = input.ConsumeBool() ? input.ConsumeIntegralInRange(-2, 0) : info[7];
    info[12] = input.ConsumeBool() ? input.ConsumeIntegralInRange(-1, 1) : info[12];
    for (int element = 2; element < 5; ++element) {
        if (input.ConsumeBool()) info[element] = input.ConsumeIntegralInRange(-1, 3);
    }
    std::int32_t before[15];
    std::copy(info.get(), info.get() + 15, before);

    const std::unique_ptr<double> time(new double(consumeValue(input)));
    std::unique_ptr<double[]> inputs(new double[2]{consumeValue(input), consumeValue(input)});
    std::unique_ptr<double[]> parameters(new double[2]{consumeValue(input), consumeValue(input)});
    std::unique_ptr<double[]> outputs(new double[4]{unwritten, unwritten, unwritten, unwritten});
    const fuzzing::NoElements states;
    const fuzzing::NoElements derivatives;

    model.beforeCall();
    std::int32_t expectedInfo[15];
    std::copy(before, before + 15, expectedInfo);
    std::array<double, 4> expectedOutputs = {unwritten, unwritten, unwritten, unwritten};
    // A version query answers even on a call marked to be skipped; a skipped call writes nothing.
    const bool versionQuery = before[6] == -2;
    const bool skipped = !versionQuery && (before[7] == -1 || before[12] > 0);
    if (versionQuery) {
        expectedInfo[11] = 16;
    } else if (!skipped && before[6] == -1) {
        expectedInfo[5] = 4;
        expectedInfo[8] = 1;
        expectedInfo[9] = 0;
        const std::int32_t required[] = {2, 2, 0};
        for (int count = 0; count < 3; ++count) {
            if (required[count] != before[2 + count]) model.expectReport(103, std::nullopt, "FATAL", before[0], before[1]);
        }
    } else if (!skipped) {
        const bool firstStep = *time < zodira::START_TIME + zodira::TIME_STEP * 0.5;
        expectedOutputs = firstStep ? std::array<double, 4>{0.0, 0.0, 0.0, 0.0}
                                    : performance(inputs[0], inputs[1], parameters[0], parameters[1]);
    }

    const int32_t returned = TYPE274(time.get(), inputs.get(), outputs.get(), states.address(), derivatives.address(),
                                     parameters.get(), info.get());
    model.afterCall("TYPE274");

    FUZZ_EXPECT(returned == 1, "TYPE274 returned %d", returned);
    for (int element = 0; element < 15; ++element) {
        FUZZ_EXPECT(info[element] == expectedInfo[element], "TYPE274 with INFO(7) = %d left INFO(%d) = %d, expected %d",
                    before[6], element + 1, info[element], expectedInfo[element]);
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
