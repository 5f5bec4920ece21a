#include "MessageCatalogue.h"

#include <array>
#include <string_view>

namespace zodira {

constinit Table<CatalogueText, nMaxCatalogueRows> ERROR{};

namespace {

constexpr std::string_view textNotAvailable = "Error message not available";

// The texts of their own, by code, straight from the data file; an empty entry has none.
constexpr auto ownTexts = [] {
    std::array<std::string_view, nMaxCatalogueRows + 1> texts{};
#define CATALOGUE_ROW(code, text) texts[code] = text;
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

}  // namespace

void INITIALIZEERRORMESSAGES() {
    ERROR(1).assign({});
    for (std::int32_t code = 2; code <= nMaxCatalogueRows; ++code) {
        const std::string_view own = ownTexts[static_cast<std::size_t>(code)];
        ERROR(code).assign(own.empty() ? textNotAvailable : own);
    }
}

}  // namespace zodira
