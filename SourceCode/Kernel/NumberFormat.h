// Numbers as the listing and log files show them: right-justified fixed-width fields that
// turn to asterisks when the value does not fit, and plain decimals for message texts.
// Independent of the C locale.
#pragma once

#include <cstdint>
#include <string_view>

namespace zodira {

// A short formatted number, held by value so that no routine needs the heap.
class FormattedNumber {
public:
    static constexpr int capacity = 40;
    std::string_view view() const { return {chars_, static_cast<std::size_t>(size_)}; }
    operator std::string_view() const { return view(); }

    // The digits right-justified in `width` characters, or asterisks when they do not fit.
    static FormattedNumber rightJustified(std::string_view digits, int width);
    static FormattedNumber asterisks(int width);

private:
    char chars_[capacity] = {};
    int size_ = 0;
};

// The integer right-justified in `width` characters, or `width` asterisks when it does not fit.
FormattedNumber integerField(std::int64_t value, int width);

// The value in fixed-point form with `decimals` digits after the point (up to
// maxFixedPointDecimals), correctly rounded (ties to even), right-justified in `width`
// characters, with a zero before the point below 1 in magnitude; asterisks when it does not
// fit, which a value of more than maxFixedPointDigits digits never does. NaN and infinities are
// written as words, right-justified.
inline constexpr int maxFixedPointDecimals = 9;
inline constexpr int maxFixedPointDigits = 18;
FormattedNumber fixedPointField(double value, int width, int decimals);

// The integer in decimal, with a minus sign when negative and no blanks.
FormattedNumber plainDecimal(std::int64_t value);

}  // namespace zodira
