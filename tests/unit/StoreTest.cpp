// The store as loaded, and the per-unit text tables set up directly.
#include <gtest/gtest.h>

#include <string>

#include "ZodiraData.h"
#include "ZodiraFunctions.h"

using namespace zodira;

// These are the values before anything has written to the global store, so no earlier test in the
// same process may have changed them. Some texts start as blanks and others as code 0, and whole()
// keeps the two apart.
TEST(Store, LoadTimeTextsAndTables) {
    EXPECT_EQ(DECKFILENAME.whole(), std::string(300, ' '));
    EXPECT_EQ(ZODIRA_ROOT_DIR.whole(), "NotSet" + std::string(294, ' '));
    EXPECT_EQ(ZODIRA_RELEASE.whole(), "16.xx.xxxx" + std::string(15, ' '));
    EXPECT_EQ(OPENED_FNAME(1).whole(), std::string(300, '\0'));
    EXPECT_EQ(FORMAT_LINE(100).whole(), std::string(1000, '\0'));
    EXPECT_EQ(DESCRIP(750).whole(), std::string(25, '\0'));
    EXPECT_EQ(LABEL(1).whole(), std::string(300, ' '));
    EXPECT_EQ(CHTYP2(250).whole(), "NAV       ");
    EXPECT_EQ(OCHECK(3000).whole(), "NAV");
    EXPECT_EQ(INP(1), 1);
    EXPECT_EQ(IOUTPT(1000), 1);
    EXPECT_EQ(INFO(ZODIRA_INFO_ITERATION, nMaxUnits), 0);
    // An odd starting value, for which checkStability answers 1.
    EXPECT_EQ(STABILITY_CHECK, -1);
}

// In two's complement -1 has its lowest bit set and gives 1, where a remainder by 2 would give -1.
// -2 gives 0 like any even number.
TEST(Store, StabilityLooksAtTheLowestBitOnly) {
    for (auto [value, expected] : {std::pair{-1, 1}, {0, 0}, {1, 1}, {2, 0}, {3, 1}, {-2, 0}}) {
        STABILITY_CHECK = value;
        EXPECT_EQ(checkStability(), expected) << value;
    }
}

// A negative count is no error, so a test for a non-zero count would be wrong.
TEST(Store, ErrorFoundOnlyForAPositiveCount) {
    for (auto [count, expected] : {std::pair{0, false}, {1, true}, {-1, false}, {INT32_MAX, true}}) {
        NERRORS = count;
        EXPECT_EQ(errorFound(), expected) << count;
    }
}

// The element comes first in INFO and the unit second. Unit 2 has only another element set, so a
// lookup of the wrong element would return 99 instead of 0.
TEST(Store, IterationNumberReadsTheIterationElementOfTheUnitsRecord) {
    INFO(ZODIRA_INFO_ITERATION, 1) = 7;
    // nMaxUnits is 1000, so this is the last unit's record.
    INFO(ZODIRA_INFO_ITERATION, nMaxUnits) = -3;
    INFO(ZODIRA_INFO_CALL_KIND, 2) = 99;
    EXPECT_EQ(iterationNumber(1), 7);
    EXPECT_EQ(iterationNumber(1000), -3);
    EXPECT_EQ(iterationNumber(2), 0);
}

// The index counts only the entries of the unit asked for. Unit 5 has slots 1 and 3, so its second
// label is in slot 3. The second label of unit 7 would be slot 4, which lies beyond the count of
// 3, and the fallback is returned. Indexes below 1 give the fallback too.
TEST(Store, UnitEntriesAreCountedPerUnitInTableOrder) {
    NLABELS = 3;
    LABEL_UNIT(1) = 5;
    LABEL_UNIT(2) = 7;
    LABEL_UNIT(3) = 5;
    LABEL_UNIT(4) = 7;  // beyond the count: never returned
    LABEL(1).assign("first of 5");
    LABEL(2).assign("first of 7");
    LABEL(3).assign("second of 5   ");
    LABEL(4).assign("beyond the count");
    const struct {
        std::int32_t unit, index;
        std::string expected;
    } cases[] = {
        {5, 1, "first of 5"}, {5, 2, "second of 5"},          {7, 1, "first of 7"},
        {7, 2, "Label not available"}, {5, 0, "Label not available"}, {5, -1, "Label not available"},
        {6, 1, "Label not available"},
    };
    for (const auto& c : cases) {
        std::string answer(label(c.unit, c.index));
        // A stored label comes with its trailing blanks and the fallback may not, so both are
        // trimmed before they are compared.
        EXPECT_EQ(trimTrailingBlanks(answer), c.expected) << c.unit << "/" << c.index;
    }
    EXPECT_EQ(label(5, 2).size(), 300u) << "a stored entry comes whole, with its trailing blanks";
}

// Each table has its own count and its own column of units. The entries sit in a first, a second
// and a last slot, so the scan has to pass over slots of other units and reach slot 750.
TEST(Store, AllFourTablesScanAlike) {
    NFORMATS = 1;
    FORMAT_UNIT(1) = 9;
    FORMAT_LINE(1).assign("(F10.2)");
    NDESCRIPS = 2;
    DESCRIP_UNIT(2) = 9;
    DESCRIP(2).assign("Flow rate");
    NVARUNITS = 750;
    VARUNIT_UNIT(750) = 9;
    VARUNIT(750).assign("kg/h");
    EXPECT_EQ(trimTrailingBlanks(formatLine(9, 1)), "(F10.2)");
    EXPECT_EQ(trimTrailingBlanks(variableDescription(9, 1)), "Flow rate");
    EXPECT_EQ(trimTrailingBlanks(variableUnits(9, 1)), "kg/h");
    // Unit 9 has a single format, so asking for its second gives the fallback.
    EXPECT_EQ(formatLine(9, 2), formatFallback);
    NVARUNITS = 5000;  // a count beyond the table is held to it
    EXPECT_EQ(trimTrailingBlanks(variableUnits(9, 1)), "kg/h");
}
