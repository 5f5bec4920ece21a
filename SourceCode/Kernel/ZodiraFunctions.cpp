#include "ZodiraFunctions.h"

#include <algorithm>
#include <cstdint>
#include <span>
#include <type_traits>

#include "type274.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zodira {

std::int32_t iterationNumber(std::int32_t unit) {
    if (!decltype(INFO)::inRange(ZODIRA_INFO_ITERATION, unit)) return -1;
    return INFO(ZODIRA_INFO_ITERATION, unit);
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

namespace {

// Slots of OPENED_LU in use: NOPENED_LU, held to the size of the table.
std::int32_t slotsInUse() { return std::clamp<std::int32_t>(NOPENED_LU, 0, nMaxFiles); }

}  // namespace

constinit std::int32_t largestUnrecordedUnit = 0;

std::int32_t nextAvailableLogicalUnit() {
    const std::int32_t inUse = slotsInUse();
    std::int32_t largest = largestUnrecordedUnit;
    for (std::int32_t slot = 1; slot <= inUse; ++slot) largest = std::max(largest, OPENED_LU(slot));
    // No number lies above INT32_MAX: once the largest is INT32_MAX, it is answered again
    // instead of overflowing.
    const std::int32_t unit = largest < INT32_MAX ? largest + 1 : INT32_MAX;
    if (inUse < nMaxFiles) {
        NOPENED_LU = inUse + 1;
        OPENED_LU(NOPENED_LU) = unit;
    } else {
        largestUnrecordedUnit = unit;
    }
    return unit;
}

bool logicalUnitIsOpen(std::int32_t unit) {
    const auto recorded = std::span(OPENED_LU.items).first(static_cast<std::size_t>(slotsInUse()));
    return std::ranges::find(recorded, unit) != recorded.end();
}

namespace {

// The first slot of the whole of OPENED_LU that holds the unit (numbered from 1), or nothing.
// Where the processor has them, four slots are compared at once, sixteen per step, the last step
// overlapping the one before it; only the step that holds the unit is searched slot by slot.
std::optional<std::int32_t> firstSlotHolding(std::int32_t unit) {
    const auto& slots = OPENED_LU.items;
    std::size_t start = 0;
#if defined(__SSE2__)
    constexpr std::size_t slotsPerCompare = sizeof(__m128i) / sizeof(std::int32_t);
    constexpr std::size_t slotsPerStep = 4 * slotsPerCompare;
    static_assert(slots.size() >= slotsPerStep);
    constexpr std::size_t lastStep = slots.size() - slotsPerStep;
    const __m128i wanted = _mm_set1_epi32(unit);
    const auto stepHolds = [&slots, wanted](std::size_t at) {
        const auto* step = reinterpret_cast<const __m128i*>(slots.data() + at);
        const auto hits = [step, wanted](std::size_t compare) {
            return _mm_cmpeq_epi32(_mm_loadu_si128(step + compare), wanted);
        };
        const __m128i any = _mm_or_si128(_mm_or_si128(hits(0), hits(1)), _mm_or_si128(hits(2), hits(3)));
        return _mm_movemask_epi8(any) != 0;
    };
    while (start < lastStep && !stepHolds(start)) start += slotsPerStep;
    if (start >= lastStep) {
        start = lastStep;
        if (!stepHolds(start)) return std::nullopt;
    }
#endif
    for (std::size_t slot = start; slot < slots.size(); ++slot) {
        if (slots[slot] == unit) return static_cast<std::int32_t>(slot) + 1;
    }
    return std::nullopt;
}

}  // namespace

const PathText& logicalUnitFileName(std::int32_t unit) {
    static constexpr PathText fallback = PathText::blankFilled(fileNameFallback);
    const std::optional<std::int32_t> slot = firstSlotHolding(unit);
    return slot ? OPENED_FNAME(*slot) : fallback;
}

namespace {

struct Feed {
    std::int32_t unit = 0;
    std::int32_t output = 0;
};

// The range checks of the connection queries are made in 32 bits, each one unsigned
// comparison, which the 32-bit build makes in an instruction where a 64-bit range takes several.
template <typename T, std::int32_t N>
constexpr bool isIndexOf(const Table<T, N>&, std::int32_t index) {
    return static_cast<std::uint32_t>(index) - 1u < static_cast<std::uint32_t>(N);
}

// Slots are counted from 1: slot 0 names none.
constexpr std::int32_t noSlot = 0;

// The slot first + position - 1 (position counted from 1 at slot first) when it lies in 1..N,
// else noSlot. A sum beyond 32 bits lies outside too; the slot is tested as the sum in 2..N+1.
template <std::int32_t N>
std::int32_t slotUpTo(std::int32_t first, std::int32_t position) {
    std::int32_t sum = 0;
    if (__builtin_add_overflow(first, position, &sum)) return noSlot;
    if (static_cast<std::uint32_t>(sum) - 2u >= static_cast<std::uint32_t>(N)) return noSlot;
    return sum - 1;
}

// The same for a slot of a table, or of the first index of a two-index table.
template <typename T, std::int32_t N>
std::int32_t slotOf(const Table<T, N>&, std::int32_t first, std::int32_t position) {
    return slotUpTo<N>(first, position);
}

template <typename T, std::int32_t N1, std::int32_t N2>
std::int32_t slotOf(const Table2<T, N1, N2>&, std::int32_t first, std::int32_t position) {
    return slotUpTo<N1>(first, position);
}

// The unit and output in the slot INP(unit) + input - 1 of the connection table, or unit 0
// and output 0 when the unit or the slot lies outside the store.
Feed feedOf(const ConnectionTable& connections, std::int32_t unit, std::int32_t input) {
    if (!isIndexOf(INP, unit)) return {};
    const std::int32_t slot = slotOf(connections, INP(unit), input);
    if (slot == noSlot) return {};
    return {connections(slot, 1), connections(slot, 2)};
}

// The variable-type code of the feeding output: OCHECK of output slot IOUTPT(unit) + output - 1,
// or "NAV" for no positive output, no unit, or a unit or slot outside the store.
using VariableTypeText = std::remove_cvref_t<decltype(OCHECK(1))>;
const VariableTypeText& variableTypeCode(Feed feed) {
    static constexpr VariableTypeText notAvailable = VariableTypeText::blankFilled(notAvailableCode);
    if (feed.output <= 0 || !isIndexOf(IOUTPT, feed.unit)) return notAvailable;
    const std::int32_t slot = slotOf(OCHECK, IOUTPT(feed.unit), feed.output);
    return slot != noSlot ? OCHECK(slot) : notAvailable;
}

}  // namespace

std::int32_t connectedUnitNumber(const ConnectionTable& connections, std::int32_t unit, std::int32_t input) {
    return feedOf(connections, unit, input).unit;
}

std::int32_t connectedOutputNumber(const ConnectionTable& connections, std::int32_t unit, std::int32_t input) {
    return feedOf(connections, unit, input).output;
}

std::int32_t connectedTypeNumber(const ConnectionTable& connections, std::int32_t unit, std::int32_t input) {
    const std::int32_t feedingUnit = feedOf(connections, unit, input).unit;
    if (!decltype(INFO)::inRange(ZODIRA_INFO_TYPE_NUMBER, feedingUnit)) return 0;
    return INFO(ZODIRA_INFO_TYPE_NUMBER, feedingUnit);
}

std::string_view connectedVariableType(const ConnectionTable& connections, std::int32_t unit, std::int32_t input) {
    return variableTypeCode(feedOf(connections, unit, input)).whole();
}

template <const ConnectionTable& connections>
char* deliverConnectedVariableUnit(char* result, std::int32_t resultLength, std::int32_t unit, std::int32_t input) {
    const VariableTypeText& code = variableTypeCode(feedOf(connections, unit, input));
    // The last entry holding the code: the first one met from the end.
    for (std::int32_t entry = nMaxVarTypes; entry >= 1; --entry) {
        if (CHTYP1(entry).chars == code.chars) {
            return deliverFixedText<variableUnitLength>(result, resultLength, CHTYP2(entry));
        }
    }
    return result;
}

template char* deliverConnectedVariableUnit<INCON>(char*, std::int32_t, std::int32_t, std::int32_t);
template char* deliverConnectedVariableUnit<INCON_ORIG>(char*, std::int32_t, std::int32_t, std::int32_t);

}  // namespace zodira
