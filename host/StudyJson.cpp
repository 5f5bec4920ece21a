/*
 * Parses a whole text into one tree of JSON values by recursive descent, and looks up members in
 * that tree. A single position moves forward through the text: a value's first character picks the
 * parser for it, and objects and arrays call back for what they hold, one level deeper each time.
 * A failure anywhere travels up as false and ends in an empty result, so a caller never gets a
 * half-read tree.
 */
#include "StudyJson.h"

#include <charconv>
#include <cstdint>

namespace type274run {

namespace {

// Nested deeper than this, a file is not one the study wrote.
constexpr int deepestNesting = 64;

// One reader serves one text: at_ only grows and never passes text_.size(), which the subtractions
// and substr calls below rely on.
class JsonReader {
public:
    // Only a view is kept, so the characters must outlive the reader; the values it builds own
    // copies of their strings.
    explicit JsonReader(std::string_view text) : text_(text) {}

    std::optional<JsonValue> document() {
        JsonValue value;
        const bool read = parse(value, 0);
        skipBlanks();
        // Anything but blanks after the value makes the text malformed, so "{} x" gives nothing.
        if (!read || at_ != text_.size()) return std::nullopt;
        return value;
    }

private:
    void skipBlanks() {
        while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\n' || text_[at_] == '\r' || text_[at_] == '\t')) {
            ++at_;
        }
    }
    // Blanks are consumed even when the character does not match, which lets callers try '}' first
    // and then go on to a member.
    bool take(char c) {
        skipBlanks();
        if (at_ < text_.size() && text_[at_] == c) {
            ++at_;
            return true;
        }
        return false;
    }
    // Skips no blanks, unlike take, because it also matches inside strings, where a blank is
    // content. On a mismatch the position stays, so several words can be tried in turn.
    bool takeWord(std::string_view word) {
        if (text_.substr(at_, word.size()) != word) return false;
        at_ += word.size();
        return true;
    }

    // The depth check bounds the recursion, so a text of endless '[' returns false instead of
    // exhausting the stack. The outermost value has depth 0.
    bool parse(JsonValue& into, int depth) {
        if (depth > deepestNesting) return false;
        skipBlanks();
        if (at_ == text_.size()) return false;
        const char c = text_[at_];
        if (c == '{') return object(into, depth);
        if (c == '[') return array(into, depth);
        if (c == '"') {
            std::string text;
            if (!string(text)) return false;
            into = JsonValue(std::move(text));
            return true;
        }
        if (takeWord("null")) {
            into = JsonValue();
            return true;
        }
        for (const bool truth : {true, false}) {
            if (takeWord(truth ? "true" : "false")) {
                into = JsonValue(truth);
                return true;
            }
        }
        double value = 0.0;
        // from_chars ignores the locale, so the decimal sign is a point everywhere. A number too
        // large for a double, such as 1e999, is an error and not infinity.
        const auto [end, error] = std::from_chars(text_.data() + at_, text_.data() + text_.size(), value);
        if (error != std::errc{}) return false;
        at_ = static_cast<std::size_t>(end - text_.data());
        into = JsonValue(value);
        return true;
    }

    bool object(JsonValue& into, int depth) {
        ++at_;
        JsonValue::Object members;
        if (!take('}')) {
            do {
                skipBlanks();
                std::string name;
                // After a comma another name must follow, so {"a":1,} is refused here.
                if (!string(name) || !take(':')) return false;
                JsonValue value;
                if (!parse(value, depth + 1)) return false;
                // When a name occurs twice, the later value replaces the earlier one.
                members.insert_or_assign(std::move(name), std::move(value));
            } while (take(','));
            if (!take('}')) return false;
        }
        into = JsonValue(std::move(members));
        return true;
    }

    bool array(JsonValue& into, int depth) {
        ++at_;
        JsonValue::Array items;
        if (!take(']')) {
            do {
                items.emplace_back();
                // The item is parsed in its place in the vector. The reference stays good because
                // nested arrays fill vectors of their own.
                if (!parse(items.back(), depth + 1)) return false;
            } while (take(','));
            if (!take(']')) return false;
        }
        into = JsonValue(std::move(items));
        return true;
    }

    // Writes one to four bytes by the size of the code point: U+00E9 gives 0xC3 0xA9, and U+20AC
    // gives 0xE2 0x82 0xAC.
    static void appendUtf8(std::string& out, std::uint32_t code) {
        if (code < 0x80) {
            out += static_cast<char>(code);
        } else if (code < 0x800) {
            out += static_cast<char>(0xC0 | (code >> 6));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            out += static_cast<char>(0xE0 | (code >> 12));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (code >> 18));
            out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        }
    }

    std::optional<std::uint32_t> hexQuad() {
        constexpr std::size_t digits = 4;
        if (text_.size() - at_ < digits) return std::nullopt;
        std::uint32_t code = 0;
        const auto [end, error] = std::from_chars(text_.data() + at_, text_.data() + at_ + digits, code, 16);
        // from_chars stops at the first character that is no hex digit, so "12G4" ends early and
        // is refused by the comparison with the fourth position.
        if (error != std::errc{} || end != text_.data() + at_ + digits) return std::nullopt;
        at_ += digits;
        return code;
    }

    // Expects the opening quote at the current position and appends to out, so callers pass an
    // empty string. On failure out may hold the part already read.
    bool string(std::string& out) {
        if (at_ == text_.size() || text_[at_] != '"') return false;
        ++at_;
        while (at_ < text_.size()) {
            // The characters up to the next quote or backslash are taken as they are, at once.
            std::size_t plainEnd = at_;
            while (plainEnd < text_.size() && text_[plainEnd] != '"' && text_[plainEnd] != '\\') ++plainEnd;
            out.append(text_.substr(at_, plainEnd - at_));
            at_ = plainEnd;
            if (at_ == text_.size()) return false;
            const char c = text_[at_++];
            if (c == '"') return true;
            if (at_ == text_.size()) return false;
            const char escape = text_[at_++];
            switch (escape) {
                case '"': case '\\': case '/': out += escape; break;
                case 'b': out += '\b'; break;
                case 'f': out += '\f'; break;
                case 'n': out += '\n'; break;
                case 'r': out += '\r'; break;
                case 't': out += '\t'; break;
                case 'u': {
                    auto code = hexQuad();
                    if (!code) return false;
                    // A surrogate pair stands for one code point beyond the first plane.
                    constexpr std::uint32_t highSurrogate = 0xD800, lowSurrogate = 0xDC00, surrogateEnd = 0xE000;
                    if (*code >= highSurrogate && *code < lowSurrogate && takeWord("\\u")) {
                        const auto low = hexQuad();
                        // Once a second escape follows, it must be the low half. For D83D and DE00
                        // the sum below is 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
                        if (!low || *low < lowSurrogate || *low >= surrogateEnd) return false;
                        constexpr int surrogateBits = 10;
                        constexpr std::uint32_t firstBeyondPlane = 0x10000;
                        *code = firstBeyondPlane + ((*code - highSurrogate) << surrogateBits) + (*low - lowSurrogate);
                    }
                    appendUtf8(out, *code);
                    break;
                }
                default: return false;
            }
        }
        return false;
    }

    std::string_view text_;
    std::size_t at_ = 0;
};

}  // namespace

const JsonValue* JsonValue::member(std::string_view name) const {
    const Object* members = object();
    if (members == nullptr) return nullptr;
    // The map's transparent comparison finds the name without building a std::string. The pointer
    // returned is into this value and lives no longer than it.
    const auto found = members->find(name);
    return found == members->end() ? nullptr : &found->second;
}

std::optional<JsonValue> parseJson(std::string_view text) { return JsonReader(text).document(); }

}  // namespace type274run
