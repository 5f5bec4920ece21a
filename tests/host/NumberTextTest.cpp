// Numbers written for the products: every value writes the text std::to_chars writes, the
// shortest that reads back as the same double, whether or not it takes the short-decimal way.
// Numbers read from a series: every text reads as std::from_chars reads it, to the same bits
// and the same end, whether or not it is a plain decimal read directly.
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
using type274run::readNumber;

// appendRoundTrip returns the end of what it wrote, so the string is built from two pointers and
// needs no terminating zero.
std::string written(double value) {
    char text[longestRoundTrip];
    return std::string(text, appendRoundTrip(text, value));
}

// The reference: without a format or a precision, std::to_chars writes the shortest text that
// reads back as the same double.
std::string general(double value) {
    char text[longestRoundTrip];
    return std::string(text, std::to_chars(text, text + sizeof text, value).ptr);
}

// Asks the short way alone, where null means that it declined the value. Without this count a
// family could pass entirely by the general way.
bool takesShortWay(double value) {
    char text[longestRoundTrip];
    return appendShortDecimal(text, value) != nullptr;
}

// Each family of values is compared whole, and counts how many took the short way, so that a
// family meant to take it is seen to.
struct Family {
    const char* name;
    // Hands its values one by one to the function it is given, so a large family needs no storage.
    std::function<void(const std::function<void(double)>&)> values;
    bool allShort;  // every value is a short decimal
    // With both flags false the family may mix the two ways, and its texts alone are checked.
    bool noneShort;
};

// Counted in thousandths: k stands for k / 1000, so the values stay below 10000 and the largest is
// 9999.999.
constexpr std::int64_t decimalSteps = 10000000;  // 10^4 before the point, 10^3 after

const Family families[] = {
    {"every short decimal from 1 to 10", [](const auto& each) {
         for (std::int64_t k = 1000; k <= 10000; ++k) each(static_cast<double>(k) / 1000.0);
     }, true, false},
    {"short decimals across the range, both signs", [](const auto& each) {
         // 997 shares no factor with 1000, so successive values end in different thousandths, and
         // about ten thousand of them span the range instead of ten million.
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
             // One step of a double away from 2.009, for instance, lies a number that needs many
             // more digits. A test for three decimals that allowed a tolerance would take it for
             // 2.009 and write a text that reads back as another double.
             each(std::nextafter(value, 0.0));
             each(std::nextafter(value, 1e9));
             each(-std::nextafter(value, 1e9));
         }
     }, false, true},
    {"four and more decimals", [](const auto& each) {
         // These end in 1 at the fourth decimal, from 1.0001 to 199.9991. The minutes below are
         // mostly endless fractions, but 60 / 60 is 1, a short decimal, so neither flag can be
         // set.
         for (std::int64_t k = 10001; k < 2000000; k += 10) each(static_cast<double>(k) / 10000.0);
         for (std::int64_t minute = 1; minute < 60 * 24 * 10; ++minute) each(static_cast<double>(minute) / 60.0);
     }, false, false},
    {"doubles of every kind", [](const auto& each) {
         std::mt19937_64 draw(274);
         for (int i = 0; i < 200000; ++i) {
             // Random bits rather than random numbers, so that each exponent is equally likely and
             // subnormals, huge values and NaNs can come up. The fixed seed repeats the same draws
             // on every run.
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
         // Values on and beside the bounds 1 and 10000, some with a decimal too many, such as
         // 0.9995 and 9999.9995, and sums such as 0.1 + 0.2, whose text is 0.30000000000000004.
         // The text of -0.0 has to keep its sign.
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
                // Five examples a family are printed; the count goes on, and its total is checked
                // after the family.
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

// Families of texts, each compared whole: the shortest texts of the values written above, the
// texts of minute times and loggers' readings, digit strings of every length with and without a
// point, sign and something after them, and the texts at the edges of the plain form.
struct TextFamily {
    const char* name;
    std::function<void(const std::function<void(const std::string&)>&)> texts;
};

std::string fixed(double value, int places) {
    // Room for any double in fixed form: the largest has 309 digits before the point, and the
    // sign, the point and a few places come on top.
    char text[400];
    return std::string(text, std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, places).ptr);
}

const TextFamily textFamilies[] = {
    {"the shortest texts of every family of values", [](const auto& each) {
         for (const Family& family : families) family.values([&](double value) { each(general(value)); });
     }},
    {"minute times and loggers' readings", [](const auto& each) {
         for (std::int64_t minute = 1; minute < 60 * 24 * 40; ++minute) {
             // For minute 1 the three texts are 0.016666666666666666, 0.0167 and -0.01.
             each(general(static_cast<double>(minute) / 60.0));
             each(fixed(static_cast<double>(minute) / 60.0, 4));
             each(fixed(-static_cast<double>(minute) / 100.0, 2));
         }
     }},
    {"digit strings with a point, a sign and what follows", [](const auto& each) {
         std::mt19937_64 draw(42);
         const char* const followers[] = {"", ",", ",1", " ", "e5", "E-3", "e", "e+", "x1", ".", "..5", "p2"};
         for (int i = 0; i < 400000; ++i) {
             const int length = 1 + static_cast<int>(draw() % 26);
             std::string text = draw() % 3 == 0 ? "-" : "";
             // Runs from -1 to length: -1 leaves the point out, 0 puts it before the first digit,
             // and length, which the loop does not reach, puts it after the last.
             const int point = static_cast<int>(draw() % static_cast<std::uint64_t>(length + 2)) - 1;
             for (int digit = 0; digit < length; ++digit) {
                 if (digit == point) text += '.';
                 // Runs of nines and zeros reach the bounds of the exact integers and of the places.
                 const std::uint64_t kind = draw() % 4;
                 text += kind == 0 ? '9' : kind == 1 ? '0' : static_cast<char>('0' + draw() % 10);
             }
             if (point == length) text += '.';
             text += followers[draw() % std::size(followers)];
             each(text);
         }
     }},
    {"the edges of the plain form", [](const auto& each) {
         // Among them are 2^53, 9007199254740992, and the integer after it, which no double holds
         // exactly, as well as 2^64 - 1 and 2^64. Others, such as +1 and a leading blank, are
         // texts std::from_chars refuses.
         for (const char* text : {"", "-", ".", "-.", ".5", "-.5", "5.", "-5.", "0", "-0", "00", "-0.0", "0.000",
                                  "9007199254740992", "9007199254740993", "-9007199254740992", "900719925474099.3",
                                  "9007199254740992.1", "1844674407370955161", "18446744073709551615",
                                  "18446744073709551616", "9999999999999999999", "0000000000000000001",
                                  "00000000000000000001", "0.0000000000000000000001", "0.00000000000000000000001",
                                  "1.0000000000000000000001", "123456789012345678.9", "4.9406564584124654e-324",
                                  "1e400", "-1e400", "1e-400", "inf", "-inf", "infinity", "nan", "NaN", "+1", "--1",
                                  "-+1", "0x10", "0X1p3", " 1", "1 ", "1,5", "1;5", "\t2"}) {
             each(text);
         }
     }},
};

TEST(NumberReading, EveryTextReadsAsTheGeneralConversionReadsIt) {
    for (const TextFamily& family : textFamilies) {
        std::uint64_t mismatches = 0;
        family.texts([&](const std::string& text) {
            const char* const first = text.data();
            const char* const last = first + text.size();
            // Both reads start from the same value, since std::from_chars leaves it alone when it
            // fails; a failing readNumber that wrote to its result would show up as a mismatch.
            const double untouched = -12345.678;
            double read = untouched;
            double expected = untouched;
            const auto ours = readNumber(first, last, read);
            const auto theirs = std::from_chars(first, last, expected);
            // The bits are compared because == would take -0 for 0 and would find a NaN unequal to
            // itself. The end matters as well: in 1,5 both have to stop at the comma.
            const bool same = ours.ptr == theirs.ptr && ours.ec == theirs.ec &&
                              std::memcmp(&read, &expected, sizeof read) == 0;
            if (!same && ++mismatches <= 5) {
                ADD_FAILURE() << family.name << ": '" << text << "' read as " << general(read) << " up to "
                              << ours.ptr - first << ", the general conversion reads " << general(expected)
                              << " up to " << theirs.ptr - first;
            }
        });
        EXPECT_EQ(mismatches, 0u) << family.name;
    }
}

}  // namespace
