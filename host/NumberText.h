// Numbers read from and written to text, independent of the C locale.
#pragma once

#include <charconv>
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
// Writes the shortest text that reads back as exactly the same double; returns its end.
inline char* appendRoundTrip(char* out, double value) { return std::to_chars(out, out + longestRoundTrip, value).ptr; }
std::string roundTrip(double value);
// The value to `digits` significant digits, for people to read.
std::string readable(double value, int digits);

}  // namespace type274run
