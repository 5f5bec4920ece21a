// The three logical unit queries through their exports. Each input lays out the table of
// recorded units (any count from empty to full, any numbers in any slot, slots above the count
// included, and some file names), then hands out units, asks whether units are recorded and
// asks their file names, with any unit number and stated buffer length. Properties: a unit
// handed out lies one above every number recorded or handed out before (the largest int32
// stays the largest), it is recorded in the next slot unless the table is full, the count only
// grows and never passes the table, recorded slots never change, and the open test and the
// file-name lookup answer from the slots the rules name.
#include <algorithm>
#include <array>

#include "FuzzSupport.h"
#include "ZodiraData.h"
#include "type274.h"

using namespace zodira;
using fuzzing::ResultBuffer;

namespace {

constexpr std::string_view fileNameFallback = "cannot find a file associated with that logical unit";

// The largest unit handed out while the table was full: such a unit is recorded nowhere, yet
// no later unit may lie at or below it.
std::int32_t largestUnrecorded = 0;

std::array<std::int32_t, 8> layOut(FuzzedDataProvider& input) {
    std::array<std::int32_t, 8> touchedNames{};
    switch (input.ConsumeIntegralInRange(0, 3)) {
        case 0: NOPENED_LU = 0; break;
        case 1: NOPENED_LU = nMaxFiles; break;
        case 2: NOPENED_LU = nMaxFiles - input.ConsumeIntegralInRange(1, 3); break;
        default: NOPENED_LU = input.ConsumeIntegralInRange(0, nMaxFiles); break;
    }
    const bool fillEverySlot = input.ConsumeBool();
    for (std::int32_t slot = 1; slot <= nMaxFiles; ++slot) OPENED_LU(slot) = fillEverySlot ? slot : 0;
    for (int edits = input.ConsumeIntegralInRange(0, 6); edits > 0; --edits) {
        OPENED_LU(input.ConsumeIntegralInRange(1, nMaxFiles)) = fuzzing::consumeNumber(input);
    }
    for (std::int32_t& slot : touchedNames) {
        slot = input.ConsumeIntegralInRange(1, nMaxFiles);
        const std::string name = input.ConsumeRandomLengthString(maxPathLength);
        std::copy(name.begin(), name.end(), OPENED_FNAME(slot).chars.begin());
    }
    return touchedNames;
}

void restore(const std::array<std::int32_t, 8>& touchedNames) {
    NOPENED_LU = 0;
    std::fill(OPENED_LU.items.begin(), OPENED_LU.items.end(), 0);
    for (std::int32_t slot : touchedNames) OPENED_FNAME(slot).chars.fill('\0');
}

void handOut() {
    const std::int32_t countBefore = NOPENED_LU;
    const auto tableBefore = OPENED_LU.items;
    std::int32_t largest = largestUnrecorded;
    for (std::int32_t slot = 1; slot <= countBefore; ++slot) largest = std::max(largest, OPENED_LU(slot));
    const std::int32_t expected = largest < INT32_MAX ? largest + 1 : INT32_MAX;

    const std::int32_t unit = ZODIRAFUNCTIONS_mp_GETNEXTAVAILABLELOGICALUNIT();
    FUZZ_EXPECT(unit == expected, "GETNEXTAVAILABLELOGICALUNIT handed out %d with %d slots in use, expected %d", unit,
                countBefore, expected);
    if (countBefore < nMaxFiles) {
        FUZZ_EXPECT(NOPENED_LU == countBefore + 1 && OPENED_LU(NOPENED_LU) == unit,
                    "unit %d was not recorded in slot %d", unit, countBefore + 1);
    } else {
        FUZZ_EXPECT(NOPENED_LU == nMaxFiles, "a full table now counts %d slots", NOPENED_LU);
        largestUnrecorded = unit;
    }
    for (std::int32_t slot = 1; slot <= nMaxFiles; ++slot) {
        if (slot == countBefore + 1) continue;
        FUZZ_EXPECT(OPENED_LU(slot) == tableBefore[static_cast<std::size_t>(slot - 1)],
                    "handing out a unit changed slot %d", slot);
    }
}

void askOpen(std::int32_t unit) {
    bool recorded = false;
    for (std::int32_t slot = 1; slot <= NOPENED_LU; ++slot) recorded = recorded || OPENED_LU(slot) == unit;
    const int32_t answer = ZODIRAFUNCTIONS_mp_LOGICALUNITISOPEN(&unit);
    FUZZ_EXPECT(answer == (recorded ? -1 : 0), "LOGICALUNITISOPEN(%d) answered %d with %d slots in use", unit, answer,
                NOPENED_LU);
}

void askFileName(std::int32_t unit, FuzzedDataProvider& input) {
    std::string_view expected = fileNameFallback;
    for (std::int32_t slot = nMaxFiles; slot >= 1; --slot) {
        if (OPENED_LU(slot) == unit) expected = OPENED_FNAME(slot).whole();
    }
    ResultBuffer buffer(fuzzing::consumeStatedLength(input, maxPathLength), maxPathLength);
    buffer.expectDelivered(ZODIRAFUNCTIONS_mp_GETLUFILENAME(buffer.address(), buffer.statedLength(), &unit), expected,
                           "GETLUFILENAME");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    const auto touchedNames = layOut(input);
    while (input.remaining_bytes() > 0) {
        const int operation = input.ConsumeIntegralInRange(0, 2);
        if (operation == 0) {
            for (int calls = input.ConsumeIntegralInRange(1, 8); calls > 0; --calls) handOut();
            continue;
        }
        std::int32_t unit = fuzzing::consumeNumber(input);
        if (input.ConsumeBool()) unit = OPENED_LU(input.ConsumeIntegralInRange(1, nMaxFiles));
        if (operation == 1) {
            askOpen(unit);
        } else {
            askFileName(unit, input);
        }
    }
    restore(touchedNames);
    return 0;
}
