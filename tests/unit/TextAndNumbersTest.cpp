/*
 * Checks the fixed-width texts and the number fields without using the store. A text put into a
 * field is filled up with blanks or cut at the field's width; whole() shows all of it, and view()
 * stops at the last character that is not blank. deliverText and callerText pass texts to and from
 * a caller that states its own length, which may be zero or negative. The number functions return
 * text as well, either right-justified in a given width or as bare digits.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "FixedText.h"
#include "NumberFormat.h"

using namespace zodira;

// Each assign replaces the whole field, so the blanks after ab also overwrite the code 0 it
// started with.
TEST(FixedText, AssignFillsWithBlanksOrCuts) {
    FixedText<6> text;
    EXPECT_EQ(text.whole(), std::string(6, '\0')) << "nothing written: code 0 throughout";
    text.assign("ab");
    EXPECT_EQ(text.whole(), "ab    ");
    text.assign("abcdefgh");
    EXPECT_EQ(text.whole(), "abcdef");
    text.assign("  x ");
    EXPECT_EQ(text.view(), "  x") << "leading blanks stay, trailing ones go";
}

// The shorter text counts as filled up with blanks, so an empty text equals three blanks. Leading
// blanks are part of the text.
TEST(FixedText, ComparesAsBlankPadded) {
    EXPECT_TRUE(equalPadded("NAV", "NAV       "));
    EXPECT_TRUE(equalPadded("", "   "));
    EXPECT_FALSE(equalPadded(" NAV", "NAV"));
    EXPECT_TRUE(FixedText<10>::blankFilled("NAV") == "NAV");
}

// The first two pieces fill all 8 places, and ijk is dropped without an error.
TEST(FixedText, BuilderCutsAtTheFieldEnd) {
    TextBuilder<8> builder;
    builder << "abc" << "defgh" << "ijk";
    EXPECT_EQ(builder.text().whole(), "abcdefgh");
    TextBuilder<8> shortOne;
    shortOne << "ab";
    EXPECT_EQ(shortOne.text().whole(), "ab      ");
}

// The field is abc with three blanks, 6 characters. The smaller of 6 and the caller's length is
// written: a length of 4 gives abc and one blank, 10 still gives only 6 characters, and 0 or less
// writes nothing.
TEST(CallingContract, DeliversNoMoreThanTheCallerHasRoomFor) {
    const struct {
        std::int32_t callerLength;
        std::string expected;
    } cases[] = {{10, "abc   ####"}, {6, "abc   ####"}, {4, "abc #####"}, {2, "ab########"}, {0, "##########"},
                 {-3, "##########"}};
    for (const auto& c : cases) {
        // The # marks show which places were left untouched.
        std::string buffer(10, '#');
        deliverText(buffer.data(), c.callerLength, "abc", 6);
        EXPECT_EQ(buffer.substr(0, c.expected.size()), c.expected) << c.callerLength;
    }
    EXPECT_EQ(callerText("abc", -1), "");
    EXPECT_EQ(callerText("abcdef", 3), "abc");
}

// The sign takes up a place: -9999 fills 5 and -10000 needs 6. INT32_MIN needs 11, so it fits the
// width of 11 but not that of 9.
TEST(NumberFormat, IntegerFieldsAreRightJustifiedWithAsterisksOnOverflow) {
    const struct {
        std::int64_t value;
        int width;
        const char* expected;
    } cases[] = {
        {5, 5, "    5"},      {274, 5, "  274"},   {99999, 5, "99999"},  {100000, 5, "*****"},
        {-9999, 5, "-9999"},  {-10000, 5, "*****"}, {103, 6, "   103"}, {3, 9, "        3"},
        {INT32_MIN, 9, "*********"}, {INT32_MIN, 11, "-2147483648"},
    };
    for (const auto& c : cases) EXPECT_EQ(integerField(c.value, c.width).view(), c.expected) << c.value;
}

// Rounding comes before the check of the width: 999999999.9999994 rounds down to six decimals and
// fills the 16 places exactly, while 1.0e9 would need 17.
TEST(NumberFormat, FixedPointFieldsHaveAZeroBeforeThePoint) {
    const struct {
        double value;
        const char* expected;
    } cases[] = {
        {0.0, "        0.000000"},       {8760.0, "     8760.000000"},   {0.5, "        0.500000"},
        {-0.25, "       -0.250000"},     {-3.5, "       -3.500000"},   {1.0e9, "****************"},
        {999999999.9999994, "999999999.999999"}, {-99999999.5, "-99999999.500000"}, {-1.0e8, "****************"},
        {1.0e300, "****************"},   {1.0000006, "        1.000001"},
        // Exact ties round to the even digit; every negative value, zero included, has its sign.
        {0.0078125, "        0.007812"},    {0.0234375, "        0.023438"},  {-0.0, "       -0.000000"},
        {-1.0e-9, "       -0.000000"},     {4.9406564584124654e-324, "        0.000000"},
        {std::numeric_limits<double>::quiet_NaN(), "             NaN"},
        {std::numeric_limits<double>::infinity(), "        Infinity"},
    };
    for (const auto& c : cases) EXPECT_EQ(fixedPointField(c.value, 16, 6).view(), c.expected) << c.value;
}

TEST(NumberFormat, PlainDecimalsHaveNoBlanks) {
    EXPECT_EQ(plainDecimal(0).view(), "0");
    EXPECT_EQ(plainDecimal(-4).view(), "-4");
    EXPECT_EQ(plainDecimal(INT32_MIN).view(), "-2147483648");
    // One above INT32_MAX, so the value must not be narrowed to 32 bits on the way.
    EXPECT_EQ(plainDecimal(2147483648LL).view(), "2147483648");
}
