// Values written as JSON text into a page: numbers in their shortest round-trip form, texts
// escaped so that they can stand inside an HTML script element.
#pragma once

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>

#include "NumberText.h"

namespace type274run {

// A finite number as its shortest round-trip text; anything else as null.
void appendJsonNumber(std::string& out, double value);
// The same written at `out`, which has room for longestRoundTrip characters; returns its end.
inline char* appendJsonNumber(char* out, double value) {
    static constexpr std::string_view null = "null";
    return std::isfinite(value) ? appendRoundTrip(out, value) : std::copy(null.begin(), null.end(), out);
}
// A quoted JSON string. '<' is escaped so that no "</script" can end the element early, and
// bytes that are not UTF-8 become U+FFFD.
void appendJsonString(std::string& out, std::string_view text);

}  // namespace type274run
