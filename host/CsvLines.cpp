/*
 * Reads a CSV stream line by line through one growing buffer and splits or writes the fields of a
 * line. The reader passes over empty lines and comment lines but counts them, so that messages
 * give the line's number in the source. Its lines are views into the buffer, good only until the
 * next read, which may move or reallocate it. Splitting comes in two forms, a plain one at every
 * comma and one that honours quotes and reports a fault as text instead of throwing.
 */
#include "CsvLines.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

#include "RunError.h"

namespace type274run {

namespace {

constexpr std::size_t blockSize = std::size_t{256} << 10;
// The longest line with a CR LF line end.
constexpr std::size_t longestBuffer = longestCsvLine + 2;
constexpr std::size_t emptyLinesCompared = 64;
constexpr std::string_view byteOrderMark = "\xEF\xBB\xBF";

}  // namespace

namespace {
// Changes ASCII letters only and ignores the locale; the bytes of other UTF-8 characters pass
// through as they are.
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
}  // namespace

bool sameIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

std::string lowerCase(std::string_view text) {
    std::string lowered(text);
    for (char& c : lowered) c = lower(c);
    return lowered;
}

// Every comma separates, so "a,,b," gives four fields, the second and the last empty, and an empty
// line gives one empty field. The fields are views into the caller's line and must not outlive it.
std::vector<std::string_view> splitFields(std::string_view line) {
    std::vector<std::string_view> result;
    for (;;) {
        const std::size_t comma = line.find(',');
        result.push_back(trimmed(line.substr(0, comma)));
        if (comma == std::string_view::npos) return result;
        line.remove_prefix(comma + 1);
    }
}

// On a fault the fields read before it stay in the result, so a caller has to look at the fault
// first.
QuotedFields splitQuotedFields(std::string_view line) {
    constexpr char quote = '"';
    QuotedFields result;
    std::size_t at = 0;
    const auto skipBlanks = [&] {
        while (at < line.size() && isBlank(line[at])) ++at;
    };
    const auto character = [](std::size_t position) { return "character " + std::to_string(position + 1); };
    for (;;) {
        skipBlanks();
        std::string field;
        if (at < line.size() && line[at] == quote) {
            const std::size_t opened = at++;
            for (;;) {
                if (at == line.size()) {
                    result.fault = "the quote at " + character(opened) + " is not closed on its line";
                    return result;
                }
                // Must be tested before the closing quote: in "a""b" the middle pair stands for
                // one quote and the field is a"b.
                if (line[at] == quote && at + 1 < line.size() && line[at + 1] == quote) {
                    field += quote;
                    at += 2;
                } else if (line[at] == quote) {
                    ++at;
                    break;
                } else {
                    field += line[at++];
                }
            }
            skipBlanks();
            if (at < line.size() && line[at] != fieldSeparator.front()) {
                result.fault = character(at) + " follows a quoted field; a comma or the line's end must";
                return result;
            }
        } else {
            // Without a further comma, find gives npos and the minimum turns it into the line's
            // end. A quote inside such a field is an ordinary character.
            const std::size_t end = std::min(line.find(fieldSeparator, at), line.size());
            field = trimmed(line.substr(at, end - at));
            at = end;
        }
        result.fields.push_back(std::move(field));
        if (at == line.size()) return result;
        // Steps over the comma. If that was the line's last character, the next turn adds the
        // empty field after it and returns.
        ++at;
    }
}

// Blanks at either end call for quotes too, because splitQuotedFields trims a field without them.
// The text say "hi" becomes "say ""hi""".
std::string csvField(std::string_view text) {
    constexpr char quote = '"';
    const bool plain = text.find_first_of(",\"\r\n") == std::string_view::npos &&
                       (text.empty() || (!isBlank(text.front()) && !isBlank(text.back())));
    if (plain) return std::string(text);
    std::string quoted(1, quote);
    for (const char c : text) {
        if (c == quote) quoted += quote;
        quoted += c;
    }
    return quoted + quote;
}

CsvLines::CsvLines(std::FILE* stream, std::string source, std::string what)
    : stream_(stream), source_(std::move(source)), what_(std::move(what)), buffer_(blockSize) {}

void CsvLines::failTooLong(std::uint64_t line) const {
    throw RunError(inputError, source_ + ", line " + std::to_string(line) + ": the line is longer than " +
                                   std::to_string(longestCsvLine) + " bytes, the longest line this tool reads");
}

std::optional<std::string_view> CsvLines::nextContentOfAnyForm() {
    for (;;) {
        // Runs of empty lines are counted without looking for each line's end.
        static constexpr std::array<char, emptyLinesCompared> emptyLines = [] {
            std::array<char, emptyLinesCompared> newlines{};
            newlines.fill('\n');
            return newlines;
        }();
        // A line that is not empty, the usual one, is told by its first character alone.
        while (end_ - begin_ >= emptyLines.size() && buffer_[begin_] == '\n' &&
               std::memcmp(buffer_.data() + begin_, emptyLines.data(), emptyLines.size()) == 0) {
            // Each byte compared is one whole empty line, so both the position and the line number
            // move by the same amount.
            begin_ += emptyLines.size();
            number_ += emptyLines.size();
        }
        while (begin_ < end_ && buffer_[begin_] == '\n') {
            ++begin_;
            ++number_;
        }
        std::optional<std::string_view> line = nextLine();
        if (!line) return std::nullopt;
        // Only the first line can carry the mark. It goes before the comment test, which would
        // otherwise see the mark as the line's first character.
        if (number_ == 1 && line->starts_with(byteOrderMark)) line->remove_prefix(byteOrderMark.size());
        if (line->ends_with('\r')) line->remove_suffix(1);
        // Still needed beside the check in readMore(), since the buffer has room for a line end
        // and can hold a line slightly over the limit. The CR is gone by now and does not count.
        if (line->size() > longestCsvLine) failTooLong(number_);
        const std::string_view content = trimmed(*line);
        // Trimming serves this test alone; the line is returned with its blanks.
        if (!content.empty() && content.front() != commentMark) return line;
    }
}

std::optional<std::string_view> CsvLines::nextLine() {
    for (;;) {
        const std::size_t available = end_ - begin_;
        if (available > 0) {
            const char* start = buffer_.data() + begin_;
            if (const auto* newline = static_cast<const char*>(std::memchr(start, '\n', available))) {
                const auto length = static_cast<std::size_t>(newline - start);
                begin_ += length + 1;
                ++number_;
                return std::string_view(start, length);
            }
            // The last line may lack its newline. It is returned once, and with begin_ at end_ the
            // next call reports the end.
            if (atEnd_) {
                begin_ = end_;
                ++number_;
                return std::string_view(start, available);
            }
        } else if (atEnd_) {
            return std::nullopt;
        }
        readMore();
    }
}

// Moves the unfinished line to the front, growing the buffer when the line fills it, up to the
// longest line and its line end, and reads the next block behind it.
void CsvLines::readMore() {
    if (begin_ > 0) {
        std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
        end_ -= begin_;
        begin_ = 0;
    }
    // The line now starts at 0, so a full buffer holds nothing but one unfinished line. At the
    // largest size that is longestCsvLine + 2 bytes without a newline, one too many even if the
    // last is a CR. The line is not counted yet, hence number_ + 1.
    if (end_ == buffer_.size()) {
        if (buffer_.size() >= longestBuffer) failTooLong(number_ + 1);
        buffer_.resize(std::min(buffer_.size() * 2, longestBuffer));
    }
    // There is room for at least one byte here, so a count of 0 means the end or an error, and a
    // short count is no sign of either.
    const std::size_t read = std::fread(buffer_.data() + end_, 1, buffer_.size() - end_, stream_);
    if (read == 0) {
        if (std::ferror(stream_)) {
            throw RunError(inputError, "cannot read " + what_ + " from " + source_ + ": " + std::strerror(errno));
        }
        atEnd_ = true;
    }
    end_ += read;
}

}  // namespace type274run
