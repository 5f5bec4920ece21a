// The reporter with the store set up directly: deck and root directory names, times, limits,
// the logical-unit table and the listing unit.
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "FileUnits.h"
#include "MessageCatalogue.h"
#include "Messages.h"
#include "ReporterTest.h"
#include "ZodiraData.h"
#include "type274.h"

namespace fs = std::filesystem;
using namespace zodira;

namespace {

// Adds a shorthand for the plainest report, with code -1 and zeros for the last two arguments.
// Such a notice takes 5 lines in the log and 6 in the listing, and the line counts in these tests
// rest on that.
class Reporter : public ReporterTest {
protected:
    static void notice(std::string_view text = "text") { reportMessage(-1, text, "Notice", 0, 0); }
};

// Two units are already recorded, so the log's unit 4 must go into slot 3. Later reports find the
// log open and must not record it again.
TEST_F(Reporter, TheFirstCallOpensTheLogAndRecordsUnit4Once) {
    NOPENED_LU = 2;
    OPENED_LU(1) = 10;
    OPENED_LU(2) = 11;
    EXPECT_FALSE(LOG_OPENED);
    notice();
    EXPECT_TRUE(LOG_OPENED);
    EXPECT_EQ(LOG_LU, 4);
    EXPECT_EQ(NOPENED_LU, 3);
    EXPECT_EQ(OPENED_LU(3), 4);
    // Only the unit number is recorded for the log; its file name entry keeps the code 0 it was
    // loaded with.
    EXPECT_EQ(OPENED_FNAME(3).whole(), std::string(300, '\0'));
    // Row 1 holds code 0 until the catalogue is filled, so blanks show that the fill has happened
    // by now.
    EXPECT_EQ(ERROR(1).whole(), std::string(800, ' '));

    notice();
    reportMessage(ZODIRA_MESSAGES_HEADERS, "", "", 0, 0);
    EXPECT_EQ(NOPENED_LU, 3);
    EXPECT_EQ(OPENED_LU(4), 0);
    // Two notices of 5 lines each and a header of 10.
    EXPECT_EQ(lines("log").size(), 5u + 5u + 10u);
}

// The slots hold 101 to 400, so a write into the table would change one of these values. The log
// still goes to unit 4, although there is no slot left to record it.
TEST_F(Reporter, AFullUnitTableStillGetsTheLogOpenedButIsNotWrittenPast) {
    NOPENED_LU = nMaxFiles;
    for (std::int32_t slot = 1; slot <= nMaxFiles; ++slot) OPENED_LU(slot) = 100 + slot;
    notice("into a full table");
    EXPECT_EQ(LOG_LU, 4);
    EXPECT_EQ(NOPENED_LU, nMaxFiles);
    for (std::int32_t slot = 1; slot <= nMaxFiles; ++slot) ASSERT_EQ(OPENED_LU(slot), 100 + slot) << slot;
    EXPECT_EQ(lines("log").at(4), "    Message               : into a full table");
}

// The name is cut at its last full stop and gets the ending log; without a full stop it is just
// log. The last full stop may lie in a directory name, so C:\runs.old\deck gives C:\runs.log. With
// 298 letters and .x, the result would be 302 characters and is cut to 300, ending in .l.
TEST_F(Reporter, TheLogIsNamedAfterTheDeckOnTheFirstCallAndTheNameIsDerivedOnEveryCall) {
    DECKFILENAME.assign("C:\\sims\\house.dck");
    notice("first");
    EXPECT_EQ(lines("C:\\sims\\house.log").size(), 5u);

    const struct {
        std::string deck;
        std::string logName;
    } cases[] = {
        {"C:\\sims\\house.dck", "C:\\sims\\house.log"},
        {"C:\\runs.old\\deck", "C:\\runs.log"},
        {"", "log"},
        {"deck", "log"},
        {"a.b.c", "a.b.log"},
        {"name.", "name.log"},
        {".dck", ".log"},
        {"x.dck      ", "x.log"},
        {"  spaced . dck", "  spaced .log"},
        {std::string(300, 'd'), "log"},
        {std::string(298, 'd') + ".x", std::string(298, 'd') + ".l"},
    };
    // Only LOGFILENAME follows the deck from here on. The open log stays the one named on the
    // first call.
    for (const auto& c : cases) {
        DECKFILENAME.assign(c.deck);
        reportMessage(ZODIRA_MESSAGES_ENDED_NORMALLY, "", "", 0, 0);
        EXPECT_EQ(LOGFILENAME.whole(), c.logName + std::string(300 - c.logName.size(), ' ')) << c.deck;
    }
    // The first notice and the 11 closing reports, at 5 lines each, all went to the first log: 60
    // lines. The backslashes are ordinary characters here, so this is one file in the scratch
    // directory.
    EXPECT_EQ(lines("C:\\sims\\house.log").size(), 5u + 5u * std::size(cases));
    EXPECT_FALSE(fs::exists("log"));
    EXPECT_FALSE(fs::exists("C:\\runs.log"));
}

// Six decimals and the point leave 9 places for whole digits and sign. 999999999.999999 just fits,
// while -1.0e8 needs 17 characters and becomes 16 asterisks. The field is stored in a 50-character
// text, hence the 34 blanks.
TEST_F(Reporter, TheTimeIsASixteenCharacterFixedPointField) {
    const struct {
        double time;
        std::string text;
    } cases[] = {
        {0.0, "        0.000000"},        {8760.0, "     8760.000000"},   {0.25, "        0.250000"},
        {-0.25, "       -0.250000"},      {-1.5, "       -1.500000"},    {999999999.999999, "999999999.999999"},
        {-99999999.999999, "-99999999.999999"}, {1.0e9, "****************"}, {-1.0e8, "****************"},
        {1.0e300, "****************"},
    };
    for (const auto& c : cases) {
        SIMULATION_TIME = c.time;
        reportMessage(5, "timed", "Warning", 1, 1);
        EXPECT_EQ(TIME_TEXT.whole(), c.text + std::string(34, ' ')) << c.time;
        const Lines written = listing();
        ASSERT_GE(written.size(), 6u);
        // The listing grows with each case, so the headline of the latest report is found by
        // counting back from the end.
        EXPECT_EQ(written[written.size() - 6], "*** Warning at time       : " + c.text) << c.time;
    }
}

// The extra block comes with the warning that finds the count equal to the limit. With limit 3 it
// comes when 3 warnings went before, not 2 and not 4. A negative limit is never met by a count
// from 0 up. A limit of INT32_MAX can't be passed, because the count stops there.
TEST_F(Reporter, TheWarningLimitIsPassedExactlyOnceWhateverItsValue) {
    const struct {
        std::int32_t limit, warningsBefore;
        bool limitBlock;
    } cases[] = {
        {0, 0, true},           {3, 3, true},          {3, 2, false},         {3, 4, false},
        {-1, 0, false},         {INT32_MIN, 0, false}, {INT32_MAX, INT32_MAX - 1, false},
        {INT32_MAX, INT32_MAX, false},
    };
    for (const auto& c : cases) {
        MAX_WARNINGS = c.limit;
        WARNING_COUNT = c.warningsBefore;
        // Errors and listing lines pile up over the cases, so each case is judged by the
        // difference it makes.
        const std::int32_t errorsBefore = NERRORS;
        const std::size_t before = listing().size();
        reportMessage(-1, "limit", "WARNING", 0, 0);
        // A warning takes 6 lines in the listing, and the limit block adds 7 and counts as one
        // error.
        EXPECT_EQ(listing().size() - before, c.limitBlock ? 6u + 7u : 6u) << c.limit << " " << c.warningsBefore;
        EXPECT_EQ(NERRORS - errorsBefore, c.limitBlock ? 1 : 0) << c.limit << " " << c.warningsBefore;
    }
    EXPECT_EQ(WARNING_COUNT, INT32_MAX);
}

// The totals are 9 characters wide. One notice on top of 999999999 makes ten digits, which print
// as asterisks. The warning total is 1 although NWARNINGS is at its maximum, so it is not printed
// from NWARNINGS.
TEST_F(Reporter, CountersStayAtTheLargestIntegerAndTotalsBeyondNineDigitsAreAsterisks) {
    NERRORS = INT32_MAX;
    ERROR_COUNT = INT32_MAX;
    NWARNINGS = INT32_MAX;
    NOTICE_COUNT = 999999999;
    reportMessage(-1, "one more", "Oops", 0, 0);
    reportMessage(-1, "one more", "Warning", 0, 0);
    notice();
    EXPECT_EQ(NERRORS, INT32_MAX);
    EXPECT_EQ(ERROR_COUNT, INT32_MAX);
    EXPECT_EQ(NWARNINGS, INT32_MAX);
    reportMessage(ZODIRA_MESSAGES_ENDED_NORMALLY, "", "", 0, 0);
    const Lines log = lines("log");
    // Stops the test if the log is too short, since end() - 3 would otherwise point before its
    // beginning.
    ASSERT_GE(log.size(), 3u);
    EXPECT_EQ(Lines(log.end() - 3, log.end()),
              (Lines{"    Total Notices         : *********", "    Total Warnings        :         1",
                     "    Total Fatal Errors    : *********"}));
}

// The deck name stands in the last of the header's 10 lines. The blanks that fill its
// 300-character field must not appear before the closing quotation mark.
TEST_F(Reporter, TheHeaderNamesTheDeckInBothFiles) {
    DECKFILENAME.assign("C:\\sims\\house.dck");
    reportMessage(ZODIRA_MESSAGES_HEADERS, "", "", 0, 0);
    EXPECT_EQ(listing().at(9), "Listing file for: \"C:\\sims\\house.dck\"");
    EXPECT_EQ(lines("C:\\sims\\house.log").at(9), "Simulation log for: \"C:\\sims\\house.dck\"");
}

TEST_F(Reporter, TheIniFileIsReadFromTheRootDirectory) {
    fs::create_directories("install");
    std::ofstream("install/Zodira.ini") << "ZodiraRelease = 16.20.0001\n";
    // The blanks after the directory name must be dropped before the file name is joined to it, or
    // the ini file would not be found.
    ZODIRA_ROOT_DIR.assign((scratch.path() / "install").string() + "   ");
    reportMessage(ZODIRA_MESSAGES_HEADERS, "", "", 0, 0);
    EXPECT_EQ(listing().at(7), "                           Release 16.20.0001");
    EXPECT_EQ(ZODIRA_RELEASE.whole(), "16.20.0001" + std::string(15, ' '));
}

// The count of slots in use plays no part here, so a 9 in slot 300 gives 10. If 3 is the largest,
// 4 is passed over as the log's unit and the answer is 5, or 6 when 5 is the listing unit. A
// listing unit that is not the candidate changes nothing: with 4 recorded and the listing on 6,
// the answer is 5. When no number up to INT32_MAX is left, there is no unit.
TEST_F(Reporter, TheIniUnitIsOneAboveEveryRecordedUnitPassingOverTheListingAndLogUnits) {
    const struct {
        std::vector<std::pair<std::int32_t, std::int32_t>> slots;  // slot, unit
        std::int32_t listingUnit;
        std::optional<std::int32_t> iniUnit;
    } cases[] = {
        {{}, 0, 1},
        {{{1, 4}}, 0, 5},
        {{{1, 4}, {7, 20}}, 0, 21},
        {{{1, 4}, {300, 9}}, 0, 10},
        {{{1, 4}}, 5, 6},
        {{{1, 3}}, 0, 5},
        {{{1, 3}}, 5, 6},
        {{{1, 4}, {2, -8}}, 6, 5},
        {{{1, INT32_MAX - 1}}, 0, INT32_MAX},
        {{{1, INT32_MAX - 1}}, INT32_MAX, std::nullopt},
        {{{1, INT32_MAX}}, 0, std::nullopt},
    };
    for (const auto& c : cases) {
        OPENED_LU.items.fill(0);
        for (const auto& [slot, unit] : c.slots) OPENED_LU(slot) = unit;
        EXPECT_EQ(iniFileUnit(c.listingUnit), c.iniUnit) << c.slots.size() << " " << c.listingUnit;
    }
}

// The root directory keeps its load-time name NotSet, so the ini file is put there. The notice
// records the log's 4 in slot 1, and the 9 in slot 2 then makes 10 the ini unit. If unit 10 were
// still connected afterwards, the probe would not end up in fort.10.
TEST_F(Reporter, TheIniUnitIsClosedAfterReadingAndNeverRecorded) {
    fs::create_directories("NotSet");
    std::ofstream("NotSet/Zodira.ini") << "ZodiraRelease = 16.21\n";
    notice();
    OPENED_LU(2) = 9;  // beyond the count, yet it takes part
    reportMessage(ZODIRA_MESSAGES_HEADERS, "", "", 0, 0);
    // The notice's 6 lines come before the header, whose release line is its eighth.
    EXPECT_EQ(listing().at(6 + 7), "                           Release 16.21");
    EXPECT_EQ(NOPENED_LU, 1);
    EXPECT_EQ(OPENED_LU(3), 0);
    // A unit that is not connected creates fort.N on its first write.
    platform::writeLine(10, "probe");
    EXPECT_EQ(lines("fort.10"), Lines{"probe"});
}

// The header is the first report, so it records the log's 4, and 5 would be next for the ini file.
// The listing is moved to 5 to make the two collide. Reading the ini file on 5 and closing it
// would cut off the listing, so the notice after the header must still arrive.
TEST_F(Reporter, AnIniUnitThatWouldBeTheListingUnitPassesItBy) {
    platform::closeUnit(listingUnit);
    LISTING_LU = 5;
    platform::openUnit(5, "listing.txt", platform::OpenStatus::unknown);
    fs::create_directories("NotSet");
    std::ofstream("NotSet/Zodira.ini") << "ZodiraRelease = 16.22\n";
    reportMessage(ZODIRA_MESSAGES_HEADERS, "", "", 0, 0);
    notice("after the header");
    const Lines written = listing();
    ASSERT_EQ(written.size(), 10u + 6u);
    EXPECT_EQ(written[7], "                           Release 16.22");
    // The message is the fifth line of the notice's block, which follows the 10 header lines.
    EXPECT_EQ(written[14], "    Message               : after the header");
}

}  // namespace
