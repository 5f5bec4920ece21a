// Values written as JSON text into a page: numbers in their shortest round-trip form, texts
// escaped so that they can stand inside an HTML script element.
#pragma once

#include <string>
#include <string_view>

namespace type274run {

// A finite number as its shortest round-trip text; anything else as null.
void appendJsonNumber(std::string& out, double value);
// A quoted JSON string. '<' is escaped so that no "</script" can end the element early, and
// bytes that are not UTF-8 become U+FFFD.
void appendJsonString(std::string& out, std::string_view text);

}  // namespace type274run
