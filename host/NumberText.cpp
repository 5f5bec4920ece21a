#include "NumberText.h"

#include <charconv>
#include <cmath>

namespace type274run {

std::optional<double> parseFiniteNumber(std::string_view text) {
    if (text.size() > 1 && text.front() == '+' && text[1] != '-' && text[1] != '+') text.remove_prefix(1);
    double value = 0.0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc{} || end != text.data() + text.size() || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

std::optional<std::int32_t> parseInteger(std::string_view text) {
    std::int32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return value;
}

char* writeRoundTrip(char* first, double value) { return std::to_chars(first, first + roundTripRoom, value).ptr; }

void appendRoundTrip(std::string& out, double value) {
    char digits[roundTripRoom];
    out.append(digits, writeRoundTrip(digits, value));
}

std::string roundTrip(double value) {
    std::string text;
    appendRoundTrip(text, value);
    return text;
}

std::string readable(double value, int digits) {
    char text[64];
    const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::general, digits);
    return std::string(text, result.ptr);
}

}  // namespace type274run
