// The logical unit queries on tables of recorded units set up directly in the store.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include "ZodiraData.h"
#include "ZodiraFunctions.h"

using namespace zodira;

namespace {

// Records `units` in slots 1, 2, ... and sets the count of slots in use.
void recordUnits(const std::vector<std::int32_t>& units, std::int32_t slotsInUse) {
    // The store is global, so units left by an earlier test have to go first. items counts from 0
    // while OPENED_LU(n) counts from 1, so units[0] lands in slot 1.
    OPENED_LU.items.fill(0);
    for (std::size_t slot = 0; slot < units.size(); ++slot) OPENED_LU.items[slot] = units[slot];
    NOPENED_LU = slotsInUse;
}

// The count of slots in use is taken from the list itself. The two-argument form is for tests
// where the count and the table are meant to disagree.
void recordUnits(const std::vector<std::int32_t>& units) {
    recordUnits(units, static_cast<std::int32_t>(units.size()));
}

}  // namespace

// Two calls per case show that the first answer was recorded, since the second builds on it. For
// 10, 3, 7 the largest is 10, so 11 goes into slot 4 and the next call gives 12. The search starts
// from 0, which is why a table with only -5 gives 1. With 3 and 50 but a count of 1, the 50 is
// ignored and its slot is overwritten by 4.
TEST(LogicalUnits, NextUnitIsOneAboveTheLargestRecordedInSlotsInUse) {
    const struct {
        const char* table;
        std::vector<std::int32_t> units;
        std::int32_t slotsInUse;
        std::int32_t first, second;
    } cases[] = {
        {"empty", {}, 0, 1, 2},
        {"the log unit", {4}, 1, 5, 6},
        {"10, 3, 7", {10, 3, 7}, 3, 11, 12},
        {"only -5", {-5}, 1, 1, 2},
        {"a larger number above the count", {3, 50}, 1, 4, 5},
        {"a negative count", {8}, -4, 1, 2},
    };
    for (const auto& c : cases) {
        recordUnits(c.units, c.slotsInUse);
        // A negative count is taken as zero, so the first new unit goes into slot 1 over the 8
        // there.
        const std::int32_t start = std::max(c.slotsInUse, 0);
        EXPECT_EQ(nextAvailableLogicalUnit(), c.first) << c.table;
        EXPECT_EQ(NOPENED_LU, start + 1) << c.table;
        EXPECT_EQ(OPENED_LU(start + 1), c.first) << c.table;
        EXPECT_EQ(nextAvailableLogicalUnit(), c.second) << c.table;
        EXPECT_EQ(NOPENED_LU, start + 2) << c.table;
        EXPECT_EQ(OPENED_LU(start + 2), c.second) << c.table;
    }
}

// The largest unit, 1000, sits in slot 150, so the answer can't come from the last slot. With no
// room to record 1001, the second call must still go past it, while count and table stay
// unchanged. logicalUnitIsOpen goes by the table alone and so does not know 1001.
TEST(LogicalUnits, AFullTableKeepsHandingOutNumbersAboveAllEarlierOnes) {
    std::vector<std::int32_t> units(300);
    for (std::int32_t slot = 1; slot <= 300; ++slot) units[slot - 1] = slot;
    units[149] = 1000;
    recordUnits(units);
    const auto recorded = OPENED_LU.items;

    EXPECT_EQ(nextAvailableLogicalUnit(), 1001);
    EXPECT_EQ(nextAvailableLogicalUnit(), 1002) << "the unit handed out while full counts as handed out";
    EXPECT_EQ(NOPENED_LU, 300);
    EXPECT_EQ(OPENED_LU.items, recorded);
    EXPECT_FALSE(logicalUnitIsOpen(1001));
}

TEST(LogicalUnits, ACountAboveTheTableIsTakenAsAFullTable) {
    recordUnits({20}, 305);
    EXPECT_EQ(nextAvailableLogicalUnit(), 21);
    EXPECT_EQ(nextAvailableLogicalUnit(), 22);
    EXPECT_EQ(NOPENED_LU, 305);
    // Slot 2 holds 0, but a full table is not searched for empty slots to reuse.
    EXPECT_EQ(OPENED_LU(2), 0);
}

// No number lies above INT32_MAX: the answer stays there instead of overflowing.
TEST(LogicalUnits, TheNextUnitDoesNotOverflowPastTheLargestInteger) {
    recordUnits({INT32_MAX});
    EXPECT_EQ(nextAvailableLogicalUnit(), INT32_MAX);
    // The repeated number still takes a slot of its own, raising the count from 1 to 2.
    EXPECT_EQ(NOPENED_LU, 2);
}

// 9 sits in slot 4 and 42 in slot 300, both beyond the count of 3, so neither is open. Empty slots
// hold 0, yet 0 is not open because none of them is in use.
TEST(LogicalUnits, OpenMeansRecordedInASlotInUse) {
    recordUnits({10, 3, 7, 9}, 3);
    OPENED_LU(300) = 42;
    const struct {
        std::int32_t unit;
        bool open;
    } cases[] = {{10, true}, {3, true}, {7, true}, {9, false}, {42, false}, {0, false}, {11, false}, {-5, false}};
    for (const auto& c : cases) EXPECT_EQ(logicalUnitIsOpen(c.unit), c.open) << c.unit;

    NOPENED_LU = 5000;
    EXPECT_TRUE(logicalUnitIsOpen(42)) << "a count beyond the table is held to it";
    EXPECT_FALSE(logicalUnitIsOpen(43));
    // With a negative count no slot is in use, not even slot 1 with its 10.
    NOPENED_LU = -1;
    EXPECT_FALSE(logicalUnitIsOpen(10));
}

// Unlike logicalUnitIsOpen, this lookup ignores the count: it is 2 here, yet 7 in slot 3 and 9 in
// slot 5 are found. The first match wins, so 3 gives slot 2 and not slot 4, and 0 gives slot 6,
// the first slot never filled.
TEST(LogicalUnits, FileNameOfTheFirstSlotHoldingTheUnitAnywhereInTheTable) {
    recordUnits({10, 3, 7, 3, 9}, 2);
    OPENED_LU(300) = 42;
    // Slots compared several at a time: a unit twice in one group, and groups' first and last slots.
    OPENED_LU(14) = OPENED_LU(15) = 77;
    OPENED_LU(17) = 78;
    // The last step of the search overlaps the one before it: slots on either side of where they meet.
    OPENED_LU(288) = 53;
    OPENED_LU(289) = 54;
    OPENED_LU(296) = 55;
    OPENED_LU(297) = 56;
    const char* names[] = {"ten.dat", "three.dat  ", "seven.dat", "three again.dat", "nine.dat", "first unused"};
    for (std::int32_t slot = 1; slot <= 6; ++slot) OPENED_FNAME(slot).assign(names[slot - 1]);
    // Each slot gets a name of its own, so a match in the wrong slot, such as 15 instead of 14 for
    // unit 77, shows up.
    for (const std::int32_t slot : {14, 15, 17, 288, 289, 296, 297, 300}) OPENED_FNAME(slot).assign("slot " + std::to_string(slot));

    const struct {
        std::int32_t unit;
        std::int32_t slot;
    } cases[] = {{10, 1}, {3, 2}, {7, 3}, {9, 5}, {0, 6}, {77, 14}, {78, 17}, {53, 288}, {54, 289}, {55, 296}, {56, 297}, {42, 300}};
    for (const auto& c : cases) {
        EXPECT_EQ(logicalUnitFileName(c.unit).whole(), OPENED_FNAME(c.slot).whole()) << c.unit;
    }
    // The 9 characters of the name and 291 blanks make up the 300-character field.
    EXPECT_EQ(logicalUnitFileName(3).whole(), "three.dat" + std::string(291, ' '));
    EXPECT_EQ(logicalUnitFileName(11).whole(), std::string(fileNameFallback) + std::string(248, ' '));
}
