/*
 * Makes text readable in a one-line message by replacing control bytes with visible escapes, and
 * optionally cuts it and tells its full length.
 */
#include "TextExcerpt.h"

#include <string>

namespace type274run {

namespace {

enum class Backslashes { escaped, kept };

std::string escaped(std::string_view text, Backslashes backslashes = Backslashes::escaped) {
    static constexpr char hexDigits[] = "0123456789abcdef";
    constexpr unsigned char firstPrintable = 0x20;
    constexpr unsigned char deleteCharacter = 0x7F;
    std::string result;
    for (const char c : text) {
        // Where char is signed, bytes from 0x80 up would be negative and count as control bytes;
        // as unsigned they pass through unchanged.
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\\' && backslashes == Backslashes::escaped) {
            result += "\\\\";
        } else if (c == '\t') {
            result += "\\t";
        } else if (byte < firstPrintable || byte == deleteCharacter) {
            result += "\\x";
            // High half first: byte 0x1b becomes \x1b.
            result += hexDigits[byte >> 4];
            result += hexDigits[byte & 0xF];
        } else {
            result += c;
        }
    }
    return result;
}

std::string lengthOfCutText(std::string_view text, std::size_t longest) {
    return text.size() > longest ? "... (" + std::to_string(text.size()) + " bytes)" : std::string();
}

}  // namespace

std::string escapedExcerpt(std::string_view text) {
    // The cut comes before escaping, so the limit counts source bytes: 40 control bytes come out
    // as 160 characters.
    return escaped(text.substr(0, longestExcerpt)) + lengthOfCutText(text, longestExcerpt);
}

std::string withControlsEscaped(std::string_view text) { return escaped(text, Backslashes::kept); }

std::string quotedExcerpt(std::string_view text, std::size_t longest) {
    std::string quoted(1, '\'');
    quoted += escaped(text.substr(0, longest));
    quoted += '\'';
    return quoted + lengthOfCutText(text, longest);
}

}  // namespace type274run
