// The component's first time step follows the store's start time and time step as they stand
// at each call.
#include <gtest/gtest.h>

#include <array>

#include "ProtocolRecord.h"
#include "ZodiraData.h"
#include "type274.h"

namespace {

std::array<double, 4> outputsAt(double time) {
    InfoElements info = heatPumpUnit(ZODIRA_CALL_ORDINARY);
    const std::array<double, 2> inputs = {3000.0, 10.0};
    const std::array<double, 2> parameters = {1000.0, 4.19};
    // The outputs start at -1, so zeros found afterwards were written by the component.
    std::array<double, 4> outputs = {-1.0, -1.0, -1.0, -1.0};
    EXPECT_EQ(TYPE274(&time, inputs.data(), outputs.data(), nullptr, nullptr, parameters.data(), info.data()), 1);
    return outputs;
}

// The heating power at an entering temperature of 10.
constexpr double modelledPower = 253.0489018;

// The outputs are zero while the time is below the start plus half a step. For start 10 and step 2
// that limit is 11, so 10.99 gives zeros and 11.0 does not. With a step of -2 the limit is -1, and
// -0.5 already lies past it.
TEST(Type274FirstTimeStep, EndsHalfAStepAfterTheStartAsTheStoreHoldsThemNow) {
    const struct {
        double start;
        double step;
        double time;
        bool zeros;
    } cases[] = {
        {0.0, 1.0, 0.49, true}, {0.0, 1.0, 0.5, false}, {10.0, 2.0, 10.99, true},
        {10.0, 2.0, 11.0, false}, {10.0, 0.25, 10.1, true}, {10.0, 0.25, 10.125, false},
        {0.0, -2.0, -0.5, false},
    };
    for (const auto& step : cases) {
        // Start and step change before every call, so values remembered from the first call would
        // fail the later cases.
        zodira::START_TIME = step.start;
        zodira::TIME_STEP = step.step;
        const auto outputs = outputsAt(step.time);
        if (step.zeros) {
            EXPECT_EQ(outputs, (std::array<double, 4>{})) << step.start << " + " << step.step << " at " << step.time;
        } else {
            EXPECT_NEAR(outputs[3], modelledPower, 1e-6) << step.start << " + " << step.step << " at " << step.time;
        }
    }
}

}  // namespace
