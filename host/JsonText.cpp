#include "JsonText.h"

#include <array>
#include <cmath>
#include <vector>

#include "NumberText.h"

namespace type274run {

namespace {

constexpr std::string_view replacementCharacter = "\\ufffd";

// The length of the UTF-8 sequence that starts the text, or 0 when it is not one.
std::size_t utf8SequenceLength(std::string_view text) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const auto continuation = [&](std::size_t i) { return i < text.size() && (byte(i) & 0xC0) == 0x80; };
    const unsigned char lead = byte(0);
    if (lead < 0x80) return 1;
    if (lead >= 0xC2 && lead <= 0xDF) return continuation(1) ? 2 : 0;
    if (lead >= 0xE0 && lead <= 0xEF) {
        if (!continuation(1) || !continuation(2)) return 0;
        if (lead == 0xE0 && byte(1) < 0xA0) return 0;  // overlong
        if (lead == 0xED && byte(1) >= 0xA0) return 0;  // surrogate
        return 3;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        if (!continuation(1) || !continuation(2) || !continuation(3)) return 0;
        if (lead == 0xF0 && byte(1) < 0x90) return 0;  // overlong
        if (lead == 0xF4 && byte(1) >= 0x90) return 0;  // beyond U+10FFFF
        return 4;
    }
    return 0;
}

// The length of the text's front that cuts no UTF-8 sequence and no CR LF pair, so that the
// rest can be taken with the next piece.
std::size_t wholeFront(std::string_view text) {
    constexpr std::size_t longestSequence = 4;
    std::size_t whole = text.size();
    for (std::size_t back = 1; back < longestSequence && back <= text.size(); ++back) {
        const auto byte = static_cast<unsigned char>(text[text.size() - back]);
        if ((byte & 0xC0) == 0x80) continue;  // a continuation byte
        const std::size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
        if (length > back) whole = text.size() - back;
        break;
    }
    if (whole > 0 && text[whole - 1] == '\r') --whole;
    return whole;
}

}  // namespace

void appendJsonNumber(std::string& out, double value) {
    char digits[longestRoundTrip];
    out.append(digits, appendJsonNumber(digits, value));
}

void appendJsonString(std::string& out, std::string_view text) {
    out += '"';
    appendJsonStringContent(out, text);
    out += '"';
}

namespace {

// For each byte, whether a JSON string in a page's script holds it as it is: printable ASCII
// but the quote, the backslash and '<'.
constexpr auto plainJsonBytes = [] {
    std::array<bool, 256> plain{};
    for (int byte = ' '; byte < 0x7F; ++byte) plain[byte] = byte != '"' && byte != '\\' && byte != '<';
    return plain;
}();

bool plainJsonCharacter(char c) { return plainJsonBytes[static_cast<unsigned char>(c)]; }

}  // namespace

void appendJsonStringContent(std::string& out, std::string_view text) {
    static constexpr char hexDigits[] = "0123456789abcdef";
    while (!text.empty()) {
        // Nearly all text is plain: each run of it is appended at once.
        std::size_t plain = 0;
        while (plain < text.size() && plainJsonCharacter(text[plain])) ++plain;
        if (plain > 0) {
            out.append(text.substr(0, plain));
            text.remove_prefix(plain);
            continue;
        }
        const char c = text.front();
        const std::size_t length = utf8SequenceLength(text);
        if (length == 0) {
            out += replacementCharacter;
            text.remove_prefix(1);
            continue;
        }
        if (length > 1) {
            out.append(text.substr(0, length));
        } else if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (c == '\n') {
            out += "\\n";
        } else if (static_cast<unsigned char>(c) < 0x20 || c == '<' || c == 0x7F) {
            out += "\\u00";
            out += hexDigits[(c >> 4) & 0xF];
            out += hexDigits[c & 0xF];
        } else {
            out += c;
        }
        text.remove_prefix(length);
    }
}

bool writeJsonStringContent(std::istream& in, std::uint64_t largest, std::size_t piece,
                            const std::function<void(std::string_view)>& write) {
    std::vector<char> bytes(piece);
    std::size_t held = 0;  // bytes kept from the piece before
    std::uint64_t taken = 0;
    std::string lines;
    std::string escaped;
    for (;;) {
        in.read(bytes.data() + held, static_cast<std::streamsize>(bytes.size() - held));
        const std::size_t available = held + static_cast<std::size_t>(in.gcount());
        const bool atEnd = available < bytes.size();
        std::string_view text(bytes.data(), available);
        const bool cut = taken + text.size() > largest;
        if (cut) text = text.substr(0, static_cast<std::size_t>(largest - taken));
        const std::size_t whole = atEnd || cut ? text.size() : wholeFront(text);
        lines.clear();
        for (std::size_t i = 0; i < whole; ++i) {
            if (text[i] == '\r' && i + 1 < whole && text[i + 1] == '\n') continue;
            lines += text[i];
        }
        escaped.clear();
        appendJsonStringContent(escaped, lines);
        if (!escaped.empty()) write(escaped);
        taken += whole;
        if (atEnd || cut) return cut;
        held = available - whole;
        std::copy(bytes.begin() + static_cast<std::ptrdiff_t>(whole), bytes.begin() + static_cast<std::ptrdiff_t>(available),
                  bytes.begin());
    }
}

}  // namespace type274run
