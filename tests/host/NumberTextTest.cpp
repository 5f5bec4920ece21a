// Numbers written for the products: every value writes the text std::to_chars writes, the
// shortest that reads back as the same double, whether or not it takes the short-decimal way.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <string>

#include "NumberText.h"

namespace {

using type274run::appendRoundTrip;
using type274run::appendShortDecimal;
using type274run::longestRoundTrip;

std::string written(double value) {
    char text[longestRoundTrip];
    return std::string(text, appendRoundTrip(text, value));
}

std::string general(double value) {
    char text[longestRoundTrip];
    return std::string(text, std::to_chars(text, text + sizeof text, value).ptr);
}

bool takesShortWay(double value) {
    char text[longestRoundTrip];
    return appendShortDecimal(text, value) != nullptr;
}

// Each family of values is compared whole, and counts how many took the short way, so that a
// family meant to take it is seen to.
struct Family {
    const char* name;
    std::function<void(const std::function<void(double)>&)> values;
    bool allShort;  // every value is a short decimal
    bool noneShort;
};

constexpr std::int64_t decimalSteps = 10000000;  // 10^4 before the point, 10^3 after

const Family families[] = {
    {"every short decimal from 1 to 10", [](const auto& each) {
         for (std::int64_t k = 1000; k <= 10000; ++k) each(static_cast<double>(k) / 1000.0);
     }, true, false},
    {"short decimals across the range, both signs", [](const auto& each) {
         for (std::int64_t k = 1000; k < decimalSteps; k += 997) {
             each(static_cast<double>(k) / 1000.0);
             each(-static_cast<double>(k) / 1000.0);
         }
     }, true, false},
    {"the top of the range", [](const auto& each) {
         for (std::int64_t k = decimalSteps - 3000; k < decimalSteps; ++k) each(static_cast<double>(k) / 1000.0);
     }, true, false},
    {"integers up to and past the range", [](const auto& each) {
         for (int k = -20000; k <= 20000; ++k) each(k);
     }, false, false},
    {"neighbours of short decimals", [](const auto& each) {
         for (std::int64_t k = 1000; k < decimalSteps; k += 1009) {
             const double value = static_cast<double>(k) / 1000.0;
             each(std::nextafter(value, 0.0));
             each(std::nextafter(value, 1e9));
             each(-std::nextafter(value, 1e9));
         }
     }, false, true},
    {"four and more decimals", [](const auto& each) {
         for (std::int64_t k = 10001; k < 2000000; k += 10) each(static_cast<double>(k) / 10000.0);
         for (std::int64_t minute = 1; minute < 60 * 24 * 10; ++minute) each(static_cast<double>(minute) / 60.0);
     }, false, false},
    {"doubles of every kind", [](const auto& each) {
         std::mt19937_64 draw(274);
         for (int i = 0; i < 200000; ++i) {
             const std::uint64_t bits = draw();
             double value;
             static_assert(sizeof value == sizeof bits);
             std::memcpy(&value, &bits, sizeof value);
             each(value);
         }
         std::uniform_real_distribution<double> near(-20000.0, 20000.0);
         for (int i = 0; i < 200000; ++i) each(near(draw));
     }, false, false},
    {"the edges", [](const auto& each) {
         for (const double value : {0.0, -0.0, 1.0, -1.0, 0.999, 0.9995, 9999.999, 9999.9995, 10000.0, 1e4 - 1e-12,
                                    0.1 + 0.2, 1.0 + 1e-15, 5e-324, 1e300, std::numeric_limits<double>::max(),
                                    std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                                    std::numeric_limits<double>::quiet_NaN()}) {
             each(value);
         }
     }, false, false},
};

TEST(RoundTripText, EveryValueIsWrittenAsTheGeneralConversionWritesIt) {
    for (const Family& family : families) {
        std::uint64_t values = 0;
        std::uint64_t shortOnes = 0;
        std::uint64_t mismatches = 0;
        family.values([&](double value) {
            ++values;
            if (takesShortWay(value)) ++shortOnes;
            if (written(value) != general(value)) {
                if (++mismatches <= 5) ADD_FAILURE() << family.name << ": " << general(value) << " written as " << written(value);
            }
        });
        EXPECT_EQ(mismatches, 0u) << family.name;
        if (family.allShort) {
            EXPECT_EQ(shortOnes, values) << family.name;
        }
        if (family.noneShort) {
            EXPECT_EQ(shortOnes, 0u) << family.name;
        }
    }
}

}  // namespace
