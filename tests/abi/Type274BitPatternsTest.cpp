// Every build of the component gives the same outputs, bit for bit: a grid of loads,
// temperatures and capacity rates over both branches and the points where a division by zero
// occurs, compared with the bit patterns of tests/data/Type274BitPatterns.inc, which both the
// native library and the 32-bit DLL must reproduce.
#include <array>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "AbiTest.h"
#include "ProtocolRecord.h"

namespace {

using Patterns = std::array<uint64_t, 4>;

constexpr Patterns reference[] = {
#include "../data/Type274BitPatterns.inc"
};

constexpr double infinity = std::numeric_limits<double>::infinity();

constexpr double loads[] = {-infinity, -3000.0, -0.5, -0.0, 0.0, 0.5, 3000.0, 1.0e6,
                            std::numeric_limits<double>::quiet_NaN()};

constexpr double temperatures[] = {
    -828552.0 / 23071.0,                                                   // heating capacity A = 0 (nearest double)
    1263529.5 / static_cast<double>(9158.413f),                            // cooling capacity C = 0
    -static_cast<double>(236.22f) / static_cast<double>(1.68289f),         // heating power P = 0
    -static_cast<double>(125.374405f) / static_cast<double>(3.4199028f),   // cooling power P = 0 (nearest double)
    -40.0, -10.0, 0.0, 10.0, 25.0, 60.0, 137.964,
};

// Parameter pairs, whose product is the capacity rate: an ordinary one and two of product zero.
constexpr std::array<double, 2> parameterPairs[] = {{1000.0, 4.19}, {0.0, 4.19}, {2.5, -0.0}};

std::string patternLine(const Patterns& patterns) {
    char line[96];
    std::snprintf(line, sizeof line, "{0x%016" PRIx64 ", 0x%016" PRIx64 ", 0x%016" PRIx64 ", 0x%016" PRIx64 "},",
                  patterns[0], patterns[1], patterns[2], patterns[3]);
    return line;
}

using Type274BitPatterns = AbiTest;

// Unit 5 of TYPE 274 with the counts of a correct deck, on an ordinary call.
constexpr InfoElements ordinaryCall = heatPumpUnit(ZODIRA_CALL_ORDINARY);

TEST_F(Type274BitPatterns, OutputsMatchTheReferenceBitForBit) {
    const auto type274 = EXPORT(library, TYPE274);
    const double time = 1.0;
    std::size_t point = 0;
    for (const auto& parameters : parameterPairs) {
        for (double enteringTemperature : temperatures) {
            for (double load : loads) {
                InfoElements info = ordinaryCall;
                const double inputs[2] = {load, enteringTemperature};
                double outputs[4];
                ASSERT_EQ(type274(&time, inputs, outputs, nullptr, nullptr, parameters.data(), info.data()), 1);
                Patterns actual;
                std::memcpy(actual.data(), outputs, sizeof outputs);
                if (point >= std::size(reference) || actual != reference[point]) {
                    ADD_FAILURE() << "point " << point << ": load " << load << ", temperature " << enteringTemperature
                                  << ", parameters " << parameters[0] << " " << parameters[1] << "\n  expected "
                                  << (point < std::size(reference) ? patternLine(reference[point]) : "none")
                                  << "\n  actual   " << patternLine(actual);
                }
                ++point;
            }
        }
    }
    EXPECT_EQ(point, std::size(reference));
}

}  // namespace
