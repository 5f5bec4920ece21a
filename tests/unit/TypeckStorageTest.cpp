// The type checker's storage booking with the store's array set up directly: where each block
// starts, how far the next free spot moves, and which reports follow, up to the 32-bit limit.
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <climits>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ProtocolRecord.h"
#include "ScratchDirectory.h"
#include "Typeck.h"
#include "ZodiraData.h"

namespace fs = std::filesystem;
using namespace zodira;

namespace {

// The counts the component needs, passed by address as a caller passes them.
constexpr std::int32_t two = 2;
constexpr std::int32_t zero = 0;

// The reporter opens its log file in the working directory: a fresh one for each test.
class StorageBooking : public ::testing::Test {
protected:
    ScratchDirectory scratch;

    // The texts of the reports in the log, in order.
    std::vector<std::string> reportedTexts() const {
        std::vector<std::string> texts;
        for (const std::string& line : readLines(scratch.path() / "log")) {
            for (const std::string prefix : {"    Reported information  : ", "    Message               : "}) {
                if (line.starts_with(prefix)) texts.push_back(line.substr(prefix.size()));
            }
        }
        return texts;
    }
};

std::string notice(long long requested) {
    return "The component model has requested " + std::to_string(requested) +
           " storage spots in the single-precision storage array (S). All version 16 component models should be "
           "modified to utilize the double precision storage array.";
}

std::string overrun(long long requested, long long size) {
    return "The component model has requested " + std::to_string(requested) +
           " storage spots in the single-precision storage array (S).  This request has exhausted the available "
           "storage array (size = " +
           std::to_string(size) + ") and the simulation cannot be completed.";
}

TEST_F(StorageBooking, BlocksStartAtTheNextFreeSpotAndOverrunsAreReportedButKept) {
    const struct {
        std::int32_t next;
        std::int32_t size;
        std::int32_t requested;
        std::int32_t nextAfter;
        bool overruns;
    } cases[] = {
        {11, 20, 5, 16, false},
        {11, 15, 5, 16, false},  // ends on the last spot
        {11, 14, 5, 16, true},
        {-10, 0, 5, -5, false},
        // The next free spot stops at INT32_MAX; the overrun test uses the exact end of the block.
        {INT32_MAX - 1, 10, 5, INT32_MAX, true},
        {INT32_MAX - 4, INT32_MAX, 5, INT32_MAX, false},
        {INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX, true},
    };
    std::vector<std::string> expectedTexts;
    for (const auto& booking : cases) {
        S_ARRAY_NEXT = booking.next;
        S_ARRAY_SIZE = booking.size;
        InfoElements info = heatPumpUnit(ZODIRA_CALL_INITIALISATION);
        named(info)[ZODIRA_INFO_STORAGE_SPOTS] = booking.requested;
        const std::int32_t errorsBefore = NERRORS;

        typeCheck(1, named(info), &two, &two, &zero);

        EXPECT_EQ(named(info)[ZODIRA_INFO_STORAGE_SPOTS], booking.next) << booking.next << " + " << booking.requested;
        EXPECT_EQ(S_ARRAY_NEXT, booking.nextAfter) << booking.next << " + " << booking.requested;
        EXPECT_EQ(NERRORS - errorsBefore, booking.overruns ? 1 : 0) << booking.next << " + " << booking.requested;
        expectedTexts.push_back(notice(booking.requested));
        if (booking.overruns) expectedTexts.push_back(overrun(booking.requested, booking.nextAfter));
    }
    EXPECT_EQ(reportedTexts(), expectedTexts);
}

TEST_F(StorageBooking, TwoCallsForOneUnitBookTwoBlocks) {
    S_ARRAY_NEXT = 1;
    S_ARRAY_SIZE = 100;
    InfoElements info = heatPumpUnit(ZODIRA_CALL_INITIALISATION);
    const InfoRecord record = named(info);
    record[ZODIRA_INFO_STORAGE_SPOTS] = 30;
    typeCheck(1, record, &two, &two, &zero);
    EXPECT_EQ(record[ZODIRA_INFO_STORAGE_SPOTS], 1);
    record[ZODIRA_INFO_STORAGE_SPOTS] = 30;
    typeCheck(-1, record, &two, &two, &zero);
    EXPECT_EQ(record[ZODIRA_INFO_STORAGE_SPOTS], 31);
    EXPECT_EQ(S_ARRAY_NEXT, 61);
    EXPECT_EQ(S_ARRAY_SIZE, 100);
}

}  // namespace
