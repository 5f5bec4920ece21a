#include "ZodiraFunctions.h"

#include <algorithm>

namespace zodira {

std::int32_t iterationNumber(std::int32_t unit) {
    if (!decltype(INFO)::inRange(8, unit)) return -1;
    return INFO(8, unit);
}

bool errorFound() { return NERRORS > 0; }

std::int32_t checkStability() { return (STABILITY_CHECK & 1) != 0 ? 1 : 0; }

namespace {

// The index-th entry (counted from 1 among the unit's own entries, in table order) of a
// per-unit table whose entries 1 to count are in use, or the fallback when there is none.
template <std::size_t L, std::int32_t N>
std::string_view unitEntry(const Table<std::int32_t, N>& owners, const Table<FixedText<L>, N>& texts,
                           std::int32_t count, std::int32_t unit, std::int32_t index,
                           std::string_view fallback) {
    std::string_view result = fallback;
    std::int32_t matches = 0;
    const std::int32_t inUse = std::clamp<std::int32_t>(count, 0, N);
    for (std::int32_t entry = 1; entry <= inUse; ++entry) {
        if (owners(entry) == unit && ++matches == index) result = texts(entry).whole();
    }
    return result;
}

}  // namespace

std::string_view formatLine(std::int32_t unit, std::int32_t index) {
    return unitEntry(FORMAT_UNIT, FORMAT_LINE, NFORMATS, unit, index, formatFallback);
}

std::string_view label(std::int32_t unit, std::int32_t index) {
    return unitEntry(LABEL_UNIT, LABEL, NLABELS, unit, index, labelFallback);
}

std::string_view variableDescription(std::int32_t unit, std::int32_t index) {
    return unitEntry(DESCRIP_UNIT, DESCRIP, NDESCRIPS, unit, index, descriptionFallback);
}

std::string_view variableUnits(std::int32_t unit, std::int32_t index) {
    return unitEntry(VARUNIT_UNIT, VARUNIT, NVARUNITS, unit, index, unitsFallback);
}

}  // namespace zodira
