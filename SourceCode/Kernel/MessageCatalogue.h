// The catalogue of message texts: the standard explanation that the reporter prints beside
// every numbered message, one row per error code.
#pragma once

#include <cstdint>

#include "FixedText.h"
#include "OneBased.h"

namespace zodira {

inline constexpr std::int32_t nMaxCatalogueRows = 1000;
inline constexpr std::size_t maxCatalogueTextLength = 800;

using CatalogueText = FixedText<maxCatalogueTextLength>;

// Filled by INITIALIZEERRORMESSAGES on the reporter's first call; zero until then. The name is
// kept clear of the ERROR macro of <windows.h>, which a file may include before or after this.
#pragma push_macro("ERROR")
#undef ERROR
extern Table<CatalogueText, nMaxCatalogueRows> ERROR;
#pragma pop_macro("ERROR")

// Row `code` of ERROR, for code that cannot name it because <windows.h> is included.
const CatalogueText& catalogueRow(std::int32_t code);

// Assigns every row, in ascending order: row 1 empty, the rows with a text of their own, and
// "Error message not available" in all the others.
void INITIALIZEERRORMESSAGES();

}  // namespace zodira
