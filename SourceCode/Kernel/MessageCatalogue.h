// The catalogue of message texts: the standard explanation that the reporter prints beside
// every numbered message, one row per error code.
#pragma once

#include <cstdint>
#include <string_view>

namespace zodira {

inline constexpr std::int32_t nMaxCatalogueRows = 1000;
inline constexpr std::size_t maxCatalogueTextLength = 800;

// The table of rows, each a field of maxCatalogueTextLength characters, blank-padded. A row is
// given as its text without the padding, straight from the texts built into the library, so
// that the fill copies nothing and touches no memory but its mark: a copied table would cost
// every load of the library some 200 pages. Until the fill, every row reads as a field that
// nothing has written, character code 0 throughout.
class Catalogue {
public:
    // Row `code`, from 1 to nMaxCatalogueRows, without its trailing blanks.
    std::string_view operator()(std::int32_t code) const;

private:
    friend void INITIALIZEERRORMESSAGES();
    bool filled_ = false;
};

// Filled by INITIALIZEERRORMESSAGES on the reporter's first call. The name is kept clear of the
// ERROR macro of <windows.h>, which a file may include before or after this.
#pragma push_macro("ERROR")
#undef ERROR
extern Catalogue ERROR;
#pragma pop_macro("ERROR")

// Row `code` of ERROR, for code that cannot name it because <windows.h> is included.
std::string_view catalogueRow(std::int32_t code);

// Marks every row as assigned, in effect in ascending order: row 1 empty, the rows with a text
// of their own, and "Error message not available" in all the others.
void INITIALIZEERRORMESSAGES();

}  // namespace zodira
