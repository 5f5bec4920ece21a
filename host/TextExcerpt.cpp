#include "TextExcerpt.h"

#include <string>

namespace type274run {

std::string quotedExcerpt(std::string_view text) {
    static constexpr char hexDigits[] = "0123456789abcdef";
    constexpr unsigned char firstPrintable = 0x20;
    constexpr unsigned char deleteCharacter = 0x7F;
    const bool cut = text.size() > longestExcerpt;
    std::string quoted = "'";
    for (const char c : text.substr(0, longestExcerpt)) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\\') {
            quoted += "\\\\";
        } else if (c == '\t') {
            quoted += "\\t";
        } else if (byte < firstPrintable || byte == deleteCharacter) {
            quoted += "\\x";
            quoted += hexDigits[byte >> 4];
            quoted += hexDigits[byte & 0xF];
        } else {
            quoted += c;
        }
    }
    quoted += '\'';
    if (cut) quoted += "... (" + std::to_string(text.size()) + " bytes)";
    return quoted;
}

}  // namespace type274run
