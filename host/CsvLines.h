// The lines of a CSV file read in large blocks, and the fields of a line: what the series and
// the cases of a study share. A series' field is what lies between two commas; a text field of
// a cases file may be quoted.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace type274run {

// Inline, as the reading of every row tests its characters with them; the usual character, above
// the space, is told by one comparison.
inline bool isBlank(char c) { return c <= ' ' && (c == ' ' || c == '\t'); }
inline std::string_view trimmed(std::string_view text) {
    while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
    return text;
}
bool sameIgnoringCase(std::string_view a, std::string_view b);
// The text with its ASCII capitals made small, as sameIgnoringCase compares.
std::string lowerCase(std::string_view text);
// What separates the fields of a line.
inline constexpr std::string_view fieldSeparator = ",";
// The fields of a line, each with its blanks around it removed.
std::vector<std::string_view> splitFields(std::string_view line);

// The fields of a line in which a field may be quoted, as spreadsheets write one that holds a
// comma: "a, b" is one field, and a doubled quote within the quotes stands for one quote. The
// blanks around a field are removed, not those within its quotes. On a fault, a quote left
// open or a quoted field followed by more before the next comma, `fault` says what and where.
struct QuotedFields {
    std::vector<std::string> fields;
    std::optional<std::string> fault;
};
QuotedFields splitQuotedFields(std::string_view line);

// The field as splitQuotedFields reads it back: quoted when it holds a comma, a quote or a
// line end, or begins or ends with a blank.
std::string csvField(std::string_view text);

// What starts a comment line, after any blanks.
inline constexpr char commentMark = '#';

// The longest line read, its line end aside: a longer one is refused, so that memory stays
// bounded whatever the stream holds.
inline constexpr std::size_t longestCsvLine = std::size_t{4} << 20;

// The lines of the stream, numbered from 1, with their line endings (LF or CRLF) and a UTF-8
// byte order mark before the first removed.
class CsvLines {
public:
    // `source` names the stream and `what` its content in the message of a failed read:
    // "cannot read the series from FILE".
    CsvLines(std::FILE* stream, std::string source, std::string what);

    // The next line that is neither blank nor a comment; it stays valid until the next call.
    // Throws RunError with inputError when the stream cannot be read or the line is longer
    // than longestCsvLine.
    std::optional<std::string_view> nextContent();
    // The number of the line last returned.
    std::uint64_t number() const { return number_; }

private:
    // Every other line than the usual one: empty lines, comments, the first line, a line with
    // blanks before its content or a CR LF line end, a line not yet read whole.
    std::optional<std::string_view> nextContentOfAnyForm();
    std::optional<std::string_view> nextLine();
    void readMore();
    [[noreturn]] void failTooLong(std::uint64_t line) const;

    std::FILE* stream_;
    std::string source_;
    std::string what_;
    std::vector<char> buffer_;
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
    bool atEnd_ = false;
    std::uint64_t number_ = 0;
};

// Inline, as every row of a series is read through it: the usual line, after the first, whose
// first character starts its content and whose end is in the buffer, is told without a call.
inline std::optional<std::string_view> CsvLines::nextContent() {
    const char* const start = buffer_.data() + begin_;
    const std::size_t available = end_ - begin_;
    // One comparison tells the usual first character (a digit, a sign, a point) from a line end,
    // a blank and the comment mark, which all lie at or below it; whatever else it sends to the
    // general reading is read there as well. The first line always takes the general reading,
    // as the buffer is empty before it.
    static_assert('\n' < commentMark && ' ' < commentMark && '\t' < commentMark);
    if (available == 0 || *start <= commentMark) {
        return nextContentOfAnyForm();
    }
    const auto* newline = static_cast<const char*>(std::memchr(start, '\n', available));
    if (newline == nullptr || newline[-1] == '\r') return nextContentOfAnyForm();
    const auto length = static_cast<std::size_t>(newline - start);
    if (length > longestCsvLine) return nextContentOfAnyForm();
    begin_ += length + 1;
    ++number_;
    return std::string_view(start, length);
}

}  // namespace type274run
