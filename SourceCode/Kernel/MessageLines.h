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

// What a line that depends on a few values only was last built from: a number (a unit, a type,
// a catalogue row, a choice of prefix) and, where it has one, a second value.
struct LineSource {
    std::int64_t number;
    std::uint64_t detail = 0;
    friend bool operator==(const LineSource&, const LineSource&) = default;
};

// A line field rebuilt in place: a new line overwrites the old one, and only the characters
// that the old one used beyond the new end are blanked, so the field stays blank-padded without
// filling its 1000 characters again. The length of the line as written, without its trailing
// blanks, is kept rather than searched for, and every build counts as a new revision.
class LineField {
public:
    void build(std::initializer_list<std::string_view> pieces) {
        const std::size_t end = appendPieces(field_.chars, 0, pieces);
        std::fill(field_.chars.begin() + static_cast<std::ptrdiff_t>(end),
                  field_.chars.begin() + static_cast<std::ptrdiff_t>(std::max(end, used_)), blank);
        used_ = end;
        // A line nearly always ends in its text; only a blank at the end calls for the search.
        const bool endsInBlank = end > 0 && field_.chars[end - 1] == blank;
        written_ = endsInBlank ? trimTrailingBlanks(field_.whole().substr(0, end)).size() : end;
        builtFrom_.reset();
        revision_ = ++builds_;
    }
    // A line that depends on its source only: `build` builds it into this field unless it was
    // last built from the same source. The rebuild is out of line, so that the usual path, the
    // test alone, stays short and its code compact.
    template <typename Build>
    void buildFrom(LineSource source, Build build) {
        if (builtFrom_ != source) [[unlikely]] rebuild(source, build);
    }
    // The line as the files receive it: trailing blanks removed.
    std::string_view written() const { return field_.whole().substr(0, written_); }
    const LineText& field() const { return field_; }
    // Unique to each build of any field, so that a copy of the line made earlier can be known as
    // current; 0 before the first build.
    std::uint64_t revision() const { return revision_; }

private:
    template <typename Build>
    [[gnu::noinline]] void rebuild(LineSource source, Build build) {
        build(*this);
        builtFrom_ = source;
    }

    LineText field_{};
    std::size_t used_ = maxLineLength;  // characters that may be other than blank; at load all are zero
    std::size_t written_ = 0;
    std::optional<LineSource> builtFrom_;
    std::uint64_t revision_ = 0;
    static inline constinit std::uint64_t builds_ = 0;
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
    std::size_t size() const { return used_; }
    void clear() { used_ = 0; }
    // Keeps the first `size` bytes, which end a record.
    void truncate(std::size_t size) { used_ = std::min(size, used_); }
    // Puts `line` over the line of a record that begins at `at` and has the same length.
    void overwrite(std::size_t at, std::string_view line) { std::copy_n(line.data(), line.size(), bytes_.data() + at); }

private:
    // The count ahead of the bytes, so that a short run's bytes share a page with it.
    std::size_t used_ = 0;
    std::array<char, lines * (maxLineLength + platform::lineEnding.size())> bytes_{};
};

// A block's records as the listing receives them: an empty line, the block's lines, and an empty
// line; the log's are the same without the last. They are kept from one block to the next: a
// line whose field has not been rebuilt since is not copied again, and a rebuilt line of the
// length it had is copied over its old record in place (the header line always has the same
// length); only a line of another length moves the records after it, which are copied anew.
template <std::size_t maxLines>
class BlockRecords {
public:
    // Every line given has been built at least once.
    std::string_view listing(std::span<const LineField> lines) {
        if (records_.empty()) records_.add(std::string_view{});
        const std::size_t comparable = std::min(lines.size(), keptLines_);
        std::size_t line = 0;
        for (; line < comparable; ++line) {
            if (revisions_[line] == lines[line].revision()) continue;
            const std::string_view text = lines[line].written();
            if (ends_[line + 1] - ends_[line] != text.size() + platform::lineEnding.size()) break;
            records_.overwrite(ends_[line], text);
            revisions_[line] = lines[line].revision();
        }
        records_.truncate(ends_[line]);
        for (; line < lines.size(); ++line) {
            records_.add(lines[line].written());
            revisions_[line] = lines[line].revision();
            ends_[line + 1] = records_.size();
        }
        keptLines_ = lines.size();
        records_.add(std::string_view{});
        return records_.view();
    }
    static std::string_view log(std::string_view listing) {
        return listing.substr(0, listing.size() - platform::lineEnding.size());
    }

private:
    // What is known of the kept lines comes ahead of the records, so that both share a page.
    std::array<std::uint64_t, maxLines> revisions_{};
    // Where the record of each line ends; the first entry is the end of the empty line before them.
    std::array<std::size_t, maxLines + 1> ends_{platform::lineEnding.size()};
    std::size_t keptLines_ = 0;
    Records<maxLines + 2> records_{};
};

}  // namespace zodira
