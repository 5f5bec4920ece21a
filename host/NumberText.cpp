/*
 * Converts between text and numbers with std::from_chars and std::to_chars. Text is accepted only
 * when the conversion used all of it. Numbers outside the type's range are refused, except a
 * decimal too small for a double, which isBelowOne() tells apart so that it reads as zero.
 */
#include "NumberText.h"

#include <charconv>
#include <cmath>

namespace type274run {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// For a decimal number that does not fit a double: whether its magnitude is below one, that
// is whether it underflowed rather than overflowed. The text is known to be well formed.
bool isBelowOne(std::string_view text) {
    // "0.001e-400" loses 1 for each of the two zeros after the point and with its exponent gives
    // -402, so it underflowed; "12e400" gives 2 + 400 = 402, so it overflowed.
    std::size_t at = text.front() == '-' ? 1 : 0;
    std::int64_t placesBeforeFirstDigit = 0;  // the power of ten of the first non-zero digit, plus one
    bool seenNonZero = false;
    bool afterPoint = false;
    for (; at < text.size() && (isDigit(text[at]) || text[at] == '.'); ++at) {
        if (text[at] == '.') {
            afterPoint = true;
        } else if (!seenNonZero && text[at] == '0') {
            if (afterPoint) --placesBeforeFirstDigit;
        } else {
            seenNonZero = true;
            if (!afterPoint) ++placesBeforeFirstDigit;
        }
    }
    if (!seenNonZero) return true;
    constexpr std::int64_t saturated = std::int64_t{1} << 40;
    std::int64_t exponent = 0;
    if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
        ++at;
        const bool negative = at < text.size() && text[at] == '-';
        if (at < text.size() && (text[at] == '-' || text[at] == '+')) ++at;
        for (; at < text.size() && isDigit(text[at]); ++at) {
            // The exponent stops growing once it has reached 2^40, so a long run of digits cannot
            // overflow the integer.
            if (exponent < saturated) exponent = exponent * 10 + (text[at] - '0');
        }
        if (negative) exponent = -exponent;
    }
    return placesBeforeFirstDigit + exponent <= 0;
}

}  // namespace

std::optional<double> parseFiniteNumber(std::string_view text) {
    // std::from_chars takes no leading '+', so one is removed here; "+-5" and "++5" keep theirs
    // and are refused.
    if (text.size() > 1 && text.front() == '+' && text[1] != '-' && text[1] != '+') text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    double value = 0.0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Tested before the range error, so isBelowOne() sees only text that is a number from end to
    // end.
    if (end != text.data() + text.size()) return std::nullopt;
    if (error == std::errc::result_out_of_range) {
        if (!isBelowOne(text)) return std::nullopt;
        return text.front() == '-' ? -0.0 : 0.0;
    }
    if (error != std::errc{} || !std::isfinite(value)) return std::nullopt;
    return value;
}

std::optional<std::int32_t> parseInteger(std::string_view text) {
    std::int32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return value;
}

std::string roundTrip(double value) {
    char digits[longestRoundTrip];
    return std::string(digits, appendRoundTrip(digits, value));
}

std::string readable(double value, int digits) {
    char text[64];
    const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::general, digits);
    return std::string(text, result.ptr);
}

}  // namespace type274run
