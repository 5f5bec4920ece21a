// Numbers read from and written to text, independent of the C locale.
#pragma once

#include <array>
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

// The longest plain decimal readPlainDecimal reads itself: as many digits as an unsigned 64-bit
// integer always holds, of which at most the powers of ten a double holds exactly after the point.
inline constexpr int plainDecimalDigits = 19;
inline constexpr int plainDecimalPlaces = 22;
inline constexpr std::uint64_t largestExactInteger = std::uint64_t{1} << 53;
inline constexpr auto exactPowersOfTen = [] {
    std::array<double, plainDecimalPlaces + 1> powers{};
    for (int exponent = 0; exponent <= plainDecimalPlaces; ++exponent) powers[exponent] = powerOfTen(exponent);
    return powers;
}();

inline bool isDecimalDigit(char c) { return static_cast<unsigned char>(c - '0') < 10; }

// Reads the text as std::from_chars does in its general format, to the same double and the same
// end. A plain decimal, an optional '-', digits and maybe a point and more digits, with no
// exponent after it, whose digits make an integer that a double holds exactly, is read here:
// that integer and the power of ten of its places are both exact doubles, so their quotient is
// correctly rounded, as the general conversion is. Any other text is left to that conversion.
inline std::from_chars_result readNumber(const char* first, const char* last, double& value) {
    const char* at = first;
    const bool negative = at < last && *at == '-';
    if (negative) ++at;
    const char* const digits = at;
    std::uint64_t integer = 0;
    while (at < last && isDecimalDigit(*at)) integer = integer * 10 + static_cast<std::uint64_t>(*at++ - '0');
    const char* point = at;
    if (at < last && *at == '.') {
        ++at;
        while (at < last && isDecimalDigit(*at)) integer = integer * 10 + static_cast<std::uint64_t>(*at++ - '0');
    } else {
        point = nullptr;
    }
    const auto digitCount = at - digits - (point != nullptr ? 1 : 0);
    const auto places = point != nullptr ? at - point - 1 : 0;
    const bool plain = digitCount > 0 && digitCount <= plainDecimalDigits && point != digits &&
                       (point == nullptr || places > 0) && places <= plainDecimalPlaces &&
                       integer <= largestExactInteger && (at == last || (*at != 'e' && *at != 'E'));
    if (!plain) return std::from_chars(first, last, value);
    const double magnitude = static_cast<double>(integer) / exactPowersOfTen[static_cast<std::size_t>(places)];
    value = negative ? -magnitude : magnitude;
    return {at, std::errc{}};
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
