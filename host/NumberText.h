// Numbers read from and written to text, independent of the C locale.
#pragma once

#include <charconv>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace type274run {

// The whole text as a finite decimal number (an optional leading '+' allowed), or nothing.
// A number too small for a double reads as the standard conversion rounds it: zero of its
// sign. One too large for a double is not finite.
std::optional<double> parseFiniteNumber(std::string_view text);
std::optional<std::int32_t> parseInteger(std::string_view text);

// The longest text appendRoundTrip writes.
inline constexpr std::size_t longestRoundTrip = 32;

// A short decimal: at most four digits before the point and three after it, a magnitude of 1
// or more. Loads, temperatures and times on a grid of minutes are mostly such numbers.
inline constexpr int shortDecimalWholeDigits = 4;
inline constexpr int shortDecimalPlaces = 3;
constexpr double powerOfTen(int exponent) { return exponent == 0 ? 1.0 : 10.0 * powerOfTen(exponent - 1); }

// Writes a value that is the double nearest to a short decimal as that decimal; returns its end,
// or null for any other value. Distinct decimals of up to 15 significant digits are distinct
// doubles, so the decimal is the shortest text that reads back as the value, and at these
// magnitudes its fixed notation is shorter than the scientific one: the text std::to_chars
// writes, in a fraction of its time. The test is exact: the scaled digits divided back, which
// is correctly rounded, give the value.
inline char* appendShortDecimal(char* out, double value) {
    constexpr double scale = powerOfTen(shortDecimalPlaces);
    constexpr auto places = static_cast<std::int32_t>(scale);
    const double magnitude = std::fabs(value);
    if (!(magnitude >= 1.0 && magnitude < powerOfTen(shortDecimalWholeDigits))) return nullptr;
    const auto scaled = static_cast<std::int32_t>(magnitude * scale + 0.5);
    if (static_cast<double>(scaled) / scale != magnitude) return nullptr;
    if (value < 0.0) *out++ = '-';
    std::int32_t whole = scaled / places;
    int wholeDigits = 1;
    while (wholeDigits < shortDecimalWholeDigits && whole >= powerOfTen(wholeDigits)) ++wholeDigits;
    for (int place = wholeDigits - 1; place >= 0; --place, whole /= 10) out[place] = static_cast<char>('0' + whole % 10);
    out += wholeDigits;
    std::int32_t fraction = scaled % places;
    if (fraction == 0) return out;
    *out++ = '.';
    for (int place = shortDecimalPlaces - 1; place >= 0; --place, fraction /= 10) {
        out[place] = static_cast<char>('0' + fraction % 10);
    }
    out += shortDecimalPlaces;
    // A fraction that is not zero has a digit other than zero to stop at.
    while (out[-1] == '0') --out;
    return out;
}

// Writes the shortest text that reads back as exactly the same double; returns its end.
inline char* appendRoundTrip(char* out, double value) {
    if (char* end = appendShortDecimal(out, value)) return end;
    return std::to_chars(out, out + longestRoundTrip, value).ptr;
}
std::string roundTrip(double value);
// The value to `digits` significant digits, for people to read.
std::string readable(double value, int digits);

}  // namespace type274run
