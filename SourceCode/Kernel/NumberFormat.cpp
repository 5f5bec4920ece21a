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

FormattedNumber fixedPointField(double value, int width, int decimals) {
    if (std::isnan(value)) return FormattedNumber::rightJustified("NaN", width);
    if (std::isinf(value)) return FormattedNumber::rightJustified(value < 0 ? "-Infinity" : "Infinity", width);
    // A value that fits any field has fewer characters than this buffer; a larger one is an overflow.
    char digits[FormattedNumber::capacity];
    const auto [end, error] =
        std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed, decimals);
    if (error != std::errc{}) return FormattedNumber::asterisks(width);
    return FormattedNumber::rightJustified({digits, static_cast<std::size_t>(end - digits)}, width);
}

FormattedNumber plainDecimal(std::int64_t value) {
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    const std::string_view text{digits, static_cast<std::size_t>(end - digits)};
    return FormattedNumber::rightJustified(text, static_cast<int>(text.size()));
}

}  // namespace zodira
