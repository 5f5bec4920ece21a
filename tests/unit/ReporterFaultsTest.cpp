// Faults around the reporter that only the store can set up: a log file whose directory does not
// exist, and a logical-unit table that is already full at the first message. Each leaves the
// later calls counting and writing.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "FileUnits.h"
#include "Messages.h"
#include "ReporterTest.h"
#include "ZodiraData.h"
#include "type274.h"

namespace fs = std::filesystem;
using namespace zodira;

namespace {

using ReporterFaults = ReporterTest;

TEST_F(ReporterFaults, ALogWhoseDirectoryIsMissingLeavesTheListingAndTheCountersWorking) {
    DECKFILENAME.assign("no-such-directory/house.dck");
    reportMessage(-1, "first", "Fatal", 0, 0);
    reportMessage(-1, "second", "Warning", 0, 0);
    reportMessage(ZODIRA_MESSAGES_ENDED_NORMALLY, "", "", 0, 0);
    reportMessage(-1, "third", "Notice", 0, 0);

    EXPECT_EQ(LOGFILENAME.view(), "no-such-directory/house.log");
    EXPECT_FALSE(fs::exists("no-such-directory"));
    EXPECT_EQ(LOG_LU, 4);
    EXPECT_EQ(NERRORS, 1);
    EXPECT_EQ(NWARNINGS, 1);
    EXPECT_EQ(NOTICE_COUNT, 1);
    const Lines listing = lines("listing.txt");
    ASSERT_EQ(listing.size(), 3u * 6u);
    EXPECT_EQ(listing[1], "*** Fatal Error at time   :         0.000000");
    EXPECT_EQ(listing[4], "    Message               : first");
    EXPECT_EQ(listing[10], "    Message               : second");
    EXPECT_EQ(listing[16], "    Message               : third");
}

TEST_F(ReporterFaults, AFullUnitTableAtTheFirstMessageLeavesTheLaterCallsWorking) {
    NOPENED_LU = nMaxFiles;
    for (std::int32_t slot = 1; slot <= nMaxFiles; ++slot) OPENED_LU(slot) = 100 + slot;
    fs::create_directory("NotSet");
    std::ofstream("NotSet/Zodira.ini") << "ZodiraRelease = 16.10\n";

    reportMessage(-1, "into a full table", "Notice", 0, 0);
    reportMessage(ZODIRA_MESSAGES_HEADERS, "", "", 0, 0);
    reportMessage(-1, "later", "Warning", 0, 0);

    EXPECT_EQ(NWARNINGS, 1);
    EXPECT_EQ(LOG_LU, 4);
    // The ini file was read on the unit above the table and the table was left as it was.
    const Lines log = lines("log");
    ASSERT_EQ(log.size(), 5u + 10u + 5u);
    EXPECT_EQ(log[12], "                           Release 16.10");
    EXPECT_EQ(log[19], "    Message               : later");
    EXPECT_EQ(NOPENED_LU, nMaxFiles);
    for (std::int32_t slot = 1; slot <= nMaxFiles; ++slot) ASSERT_EQ(OPENED_LU(slot), 100 + slot) << slot;
    // A component still gets a unit no one holds.
    EXPECT_EQ(ZODIRAFUNCTIONS_mp_GETNEXTAVAILABLELOGICALUNIT(), 401);
    EXPECT_EQ(lines("listing.txt").size(), 6u + 10u + 6u);
}

}  // namespace
