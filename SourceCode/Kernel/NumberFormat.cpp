#include "NumberFormat.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace zodira {

FormattedNumber FormattedNumber::asterisks(int width) {
    FormattedNumber result;
    result.size_ = std::clamp(width, 0, capacity);
    std::fill_n(result.chars_, result.size_, '*');
    return result;
}

FormattedNumber FormattedNumber::rightJustified(std::string_view digits, int width) {
    width = std::clamp(width, 0, capacity);
    const int length = static_cast<int>(digits.size());
    if (length > width) return asterisks(width);
    FormattedNumber result;
    result.size_ = width;
    std::fill_n(result.chars_, width - length, ' ');
    std::copy(digits.begin(), digits.end(), result.chars_ + (width - length));
    return result;
}

FormattedNumber integerField(std::int64_t value, int width) {
    return FormattedNumber::rightJustified(plainDecimal(value), width);
}

namespace {

// Decimal conversion is done here, exactly, rather than by the standard library's floating-point
// to_chars: that one brings the C++ exception runtime into the DLL, whose frame registration
// takes a system handle on every load that it never gives back.
constexpr std::uint64_t powerOfTen(int exponent) {
    std::uint64_t power = 1;
    while (exponent-- > 0) power *= 10;
    return power;
}

// The fraction 0 <= f < 1 times `scale` (below 2^32), rounded to the nearest integer, ties to
// even, computed without rounding error: f is mantissa / 2^shift exactly.
std::uint64_t scaledFraction(double fraction, std::uint64_t scale) {
    if (fraction == 0.0) return 0;
    int exponent = 0;
    constexpr int mantissaBits = 53;
    const auto mantissa = static_cast<std::uint64_t>(std::ldexp(std::frexp(fraction, &exponent), mantissaBits));
    const int shift = mantissaBits - exponent;
    // mantissa * scale as two 64-bit halves, from 32-bit pieces that cannot overflow.
    constexpr std::uint64_t lowMask = 0xFFFFFFFFu;
    const std::uint64_t lowProduct = (mantissa & lowMask) * scale;
    const std::uint64_t highProduct = (mantissa >> 32) * scale;
    const std::uint64_t low = lowProduct + (highProduct << 32);
    const std::uint64_t high = (highProduct >> 32) + (low < lowProduct ? 1 : 0);
    // The product is below 2^(53 + 32); shifted by that much or more it rounds to zero.
    constexpr int productBits = mantissaBits + 32;
    if (shift > productBits) return 0;
    std::uint64_t quotient, remainderHigh, remainderLow, halfHigh, halfLow;
    if (shift < 64) {
        quotient = (low >> shift) | (shift > 0 ? high << (64 - shift) : 0);
        remainderHigh = 0;
        remainderLow = shift > 0 ? low & ((std::uint64_t{1} << shift) - 1) : 0;
        halfHigh = 0;
        halfLow = shift > 0 ? std::uint64_t{1} << (shift - 1) : 1;
    } else {
        quotient = high >> (shift - 64);
        remainderHigh = shift > 64 ? high & ((std::uint64_t{1} << (shift - 64)) - 1) : 0;
        remainderLow = low;
        halfHigh = shift > 64 ? std::uint64_t{1} << (shift - 65) : 0;
        halfLow = shift > 64 ? 0 : std::uint64_t{1} << 63;
    }
    const bool aboveHalf = remainderHigh > halfHigh || (remainderHigh == halfHigh && remainderLow > halfLow);
    const bool atHalf = remainderHigh == halfHigh && remainderLow == halfLow;
    return quotient + (aboveHalf || (atHalf && (quotient & 1) != 0) ? 1 : 0);
}

}  // namespace

FormattedNumber fixedPointField(double value, int width, int decimals) {
    if (std::isnan(value)) return FormattedNumber::rightJustified("NaN", width);
    if (std::isinf(value)) return FormattedNumber::rightJustified(value < 0 ? "-Infinity" : "Infinity", width);
    decimals = std::clamp(decimals, 0, maxFixedPointDecimals);
    const std::uint64_t scale = powerOfTen(decimals);
    // Below this the scaled value fits 64 bits; at or above it, it has more digits than any field.
    const double largest = static_cast<double>(powerOfTen(maxFixedPointDigits - decimals));
    const double magnitude = std::fabs(value);
    if (magnitude >= largest) return FormattedNumber::asterisks(width);
    const double wholePart = std::floor(magnitude);
    const std::uint64_t scaled = static_cast<std::uint64_t>(wholePart) * scale + scaledFraction(magnitude - wholePart, scale);

    // The digits of the scaled value, zero-padded to one more than the decimals, with the point
    // placed `decimals` from the end; a minus sign for every negative value, -0 included.
    const auto decimalDigits = static_cast<std::size_t>(decimals);
    char digits[maxFixedPointDigits + 2];
    std::size_t length = static_cast<std::size_t>(std::to_chars(digits, digits + sizeof digits, scaled).ptr - digits);
    if (length <= decimalDigits) {
        const std::size_t padding = decimalDigits + 1 - length;
        std::copy_backward(digits, digits + length, digits + length + padding);
        std::fill_n(digits, padding, '0');
        length += padding;
    }
    const std::size_t wholeDigits = length - decimalDigits;
    char text[FormattedNumber::capacity];
    std::size_t used = 0;
    if (std::signbit(value)) text[used++] = '-';
    used = static_cast<std::size_t>(std::copy_n(digits, wholeDigits, text + used) - text);
    if (decimals > 0) {
        text[used++] = '.';
        used = static_cast<std::size_t>(std::copy_n(digits + wholeDigits, decimalDigits, text + used) - text);
    }
    return FormattedNumber::rightJustified({text, used}, width);
}

FormattedNumber plainDecimal(std::int64_t value) {
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    const std::string_view text{digits, static_cast<std::size_t>(end - digits)};
    return FormattedNumber::rightJustified(text, static_cast<int>(text.size()));
}

}  // namespace zodira
