// How the reporter builds its lines and hands them to the files: each line is built in place in
// its 1000-character field, and the lines of one block are gathered with their line endings
// into one run of records that is written with a single call per file.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string_view>

#include "FileUnits.h"
#include "FixedText.h"

namespace zodira {

inline constexpr std::size_t maxLineLength = 1000;
using LineText = FixedText<maxLineLength>;

// Appends the pieces to `into` from `at`, cut at the end of `into`; returns the new end.
inline std::size_t appendPieces(std::span<char> into, std::size_t at, std::initializer_list<std::string_view> pieces) {
    for (std::string_view piece : pieces) {
        const std::size_t copied = std::min(piece.size(), into.size() - at);
        std::copy_n(piece.data(), copied, into.data() + at);
        at += copied;
    }
    return at;
}

// A line field rebuilt in place: a new line overwrites the old one, and only the characters
// that the old one used beyond the new end are blanked, so the field stays blank-padded without
// filling its 1000 characters again. The length of the line as written, without its trailing
// blanks, is kept rather than searched for.
class LineField {
public:
    void build(std::initializer_list<std::string_view> pieces) {
        const std::size_t end = appendPieces(field_.chars, 0, pieces);
        std::fill(field_.chars.begin() + static_cast<std::ptrdiff_t>(end),
                  field_.chars.begin() + static_cast<std::ptrdiff_t>(std::max(end, used_)), blank);
        used_ = end;
        written_ = trimTrailingBlanks(field_.whole().substr(0, end)).size();
        builtFrom_.reset();
    }
    // A line that depends on one number only (a fixed prefix and the number): `build` builds
    // it into this field unless it was last built from the same number.
    template <typename Build>
    void buildFromNumber(std::int64_t number, Build build) {
        if (builtFrom_ == number) return;
        build(*this);
        builtFrom_ = number;
    }
    // The line as the files receive it: trailing blanks removed.
    std::string_view written() const { return field_.whole().substr(0, written_); }
    const LineText& field() const { return field_; }

private:
    LineText field_{};
    std::size_t used_ = maxLineLength;  // characters that may be other than blank; at load all are zero
    std::size_t written_ = 0;
    std::optional<std::int64_t> builtFrom_;
};

// Records gathered for one write: each line followed by the platform's line ending. Room for
// `lines` lines of the longest length.
template <std::size_t lines>
class Records {
public:
    void add(std::string_view line) {
        const std::size_t length = std::min(line.size(), maxLineLength);
        used_ = appendPieces(bytes_, used_, {line.substr(0, length), platform::lineEnding});
    }
    // A line made of pieces, cut at 1000 characters, without its trailing blanks.
    void add(std::initializer_list<std::string_view> pieces) {
        const std::size_t start = used_;
        const std::size_t end = appendPieces(std::span<char>(bytes_).first(start + maxLineLength), start, pieces);
        used_ = start + trimTrailingBlanks({bytes_.data() + start, end - start}).size();
        add(std::string_view{});
    }
    // Writes the records to the unit with one call and starts afresh.
    void writeTo(std::int32_t unit) {
        platform::writeRecords(unit, view());
        clear();
    }
    std::string_view view() const { return {bytes_.data(), used_}; }
    bool empty() const { return used_ == 0; }
    void clear() { used_ = 0; }

private:
    std::array<char, lines * (maxLineLength + platform::lineEnding.size())> bytes_{};
    std::size_t used_ = 0;
};

}  // namespace zodira
