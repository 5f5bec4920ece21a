// Values written as JSON text into a page: numbers in their shortest round-trip form, texts
// escaped so that they can stand inside an HTML script element.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <istream>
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
// The same without the quotes, for a string written in pieces.
void appendJsonStringContent(std::string& out, std::string_view text);
// The stream's text as the inside of a JSON string, CR LF made LF, read in pieces of `piece`
// bytes (at least 8) and handed to `write` as each is escaped, so that memory holds one piece
// whatever the stream's size. Stops after `largest` bytes of the stream and returns whether it
// stopped there.
bool writeJsonStringContent(std::istream& in, std::uint64_t largest, std::size_t piece,
                            const std::function<void(std::string_view)>& write);

}  // namespace type274run
