#include "MessageCatalogue.h"

#include <array>
#include <cstdint>
#include <string_view>

#include "FixedText.h"

namespace zodira {

constinit Catalogue ERROR{};

namespace {

constexpr std::string_view textNotAvailable = "Error message not available";

// The texts of their own, by code, straight from the data file; an empty entry has none. They
// are held as one run of characters with each row's offset and length, not as pointers, so
// that loading the library has nothing to relocate in them.
constexpr std::size_t ownTextsLength = [] {
    std::size_t length = 0;
#define CATALOGUE_ROW(code, text) length += std::string_view(text).size();
#include "MessageCatalogue.inc"
#undef CATALOGUE_ROW
    return length;
}();

// Each row keeps its text without trailing blanks, as the padded field gives it back.
class OwnTexts {
public:
    constexpr void add(std::int32_t code, std::string_view text) {
        const std::string_view kept = trimTrailingBlanks(text);
        rows_[static_cast<std::size_t>(code)] = {used_, static_cast<std::uint32_t>(kept.size())};
        for (char c : kept) chars_[used_++] = c;
    }
    constexpr std::string_view operator[](std::size_t code) const {
        return {chars_.data() + rows_[code].offset, rows_[code].length};
    }

private:
    struct Row {
        std::uint32_t offset = 0;
        std::uint32_t length = 0;
    };
    std::array<char, ownTextsLength> chars_{};
    std::array<Row, nMaxCatalogueRows + 1> rows_{};
    std::uint32_t used_ = 0;
};

constexpr OwnTexts ownTexts = [] {
    OwnTexts texts;
#define CATALOGUE_ROW(code, text) texts.add(code, text);
#include "MessageCatalogue.inc"
#undef CATALOGUE_ROW
    return texts;
}();

// A code listed twice in the data file would silently lose one of its texts.
constexpr bool eachCodeListedOnce() {
    std::array<int, nMaxCatalogueRows + 1> listed{};
#define CATALOGUE_ROW(code, text) ++listed[code];
#include "MessageCatalogue.inc"
#undef CATALOGUE_ROW
    for (int count : listed) {
        if (count > 1) return false;
    }
    return true;
}
static_assert(eachCodeListedOnce(), "a catalogue code is listed more than once");
static_assert(ownTexts[1].empty(), "row 1 carries no text");

// A text longer than its row would be cut when printed.
constexpr bool eachTextFitsItsRow() {
#define CATALOGUE_ROW(code, text) \
    if (std::string_view(text).size() > maxCatalogueTextLength) return false;
#include "MessageCatalogue.inc"
#undef CATALOGUE_ROW
    return true;
}
static_assert(eachTextFitsItsRow(), "a catalogue text is longer than its row");

constexpr std::array<char, maxCatalogueTextLength> unwrittenRow{};

}  // namespace

std::string_view Catalogue::operator()(std::int32_t code) const {
    if (!filled_) return {unwrittenRow.data(), unwrittenRow.size()};
    const std::string_view own = ownTexts[static_cast<std::size_t>(code)];
    constexpr std::int32_t rowWithoutText = 1;
    return own.empty() && code != rowWithoutText ? textNotAvailable : own;
}

std::string_view catalogueRow(std::int32_t code) { return ERROR(code); }

void INITIALIZEERRORMESSAGES() { ERROR.filled_ = true; }

}  // namespace zodira
