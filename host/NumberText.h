// Numbers read from and written to text, independent of the C locale.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace type274run {

// The whole text as a finite decimal number (an optional leading '+' allowed), or nothing.
std::optional<double> parseFiniteNumber(std::string_view text);
std::optional<std::int32_t> parseInteger(std::string_view text);

// The shortest text that reads back as exactly the same double.
void appendRoundTrip(std::string& out, double value);
// The same text written at `first`, which has room for roundTripRoom characters; returns the
// end of the text.
inline constexpr std::size_t roundTripRoom = 32;
char* writeRoundTrip(char* first, double value);
std::string roundTrip(double value);
// The value to `digits` significant digits, for people to read.
std::string readable(double value, int digits);

}  // namespace type274run
