// Logical unit queries through the exports, from a freshly loaded store.
#include <filesystem>
#include <string>

#include "AbiTest.h"

namespace {

using LogicalUnitQueries = AbiTest;

// The text has 52 characters, so 248 blanks fill the 300-character answer.
const std::string fallbackName = "cannot find a file associated with that logical unit" + std::string(248, ' ');
// A recorded unit without a name answers with 300 zero characters, not blanks, which tells it
// apart from the fallback.
const std::string unnamed(300, '\0');

// The 300-character answer for `unit` and the 4 characters after it, which must stay as passed.
std::string fileNameOf(const LoadedLibrary& library, int32_t unit) {
    // The caller's length is given as 304, so only the library's own limit of 300 keeps the last
    // four # characters in place.
    std::string buffer(304, '#');
    char* returned = EXPORT(library, ZODIRAFUNCTIONS_mp_GETLUFILENAME)(buffer.data(), 304, &unit);
    EXPECT_EQ(returned, buffer.data());
    EXPECT_EQ(buffer.substr(300), "####") << "unit " << unit;
    return buffer.substr(0, 300);
}

// The answer is -1 for an open unit and 0 for any other, so tests compare with -1 and not with 1.
int32_t isOpen(const LoadedLibrary& library, int32_t unit) {
    return EXPORT(library, ZODIRAFUNCTIONS_mp_LOGICALUNITISOPEN)(&unit);
}

TEST_F(LogicalUnitQueries, UnitsAreHandedOutFromOneAndCountAsOpen) {
    const auto next = EXPORT(library, ZODIRAFUNCTIONS_mp_GETNEXTAVAILABLELOGICALUNIT);
    // Unit 0 is not open although unused slots hold 0, as the file name query below shows.
    for (int32_t unit : {0, 1}) EXPECT_EQ(isOpen(library, unit), 0) << "fresh store, unit " << unit;

    EXPECT_EQ(next(), 1);
    EXPECT_EQ(next(), 2);

    const struct {
        int32_t unit;
        int32_t open;
    } cases[] = {{1, -1}, {2, -1}, {3, 0}, {0, 0}, {-1, 0}};
    for (const auto& c : cases) EXPECT_EQ(isOpen(library, c.unit), c.open) << "unit " << c.unit;
}

// The reporter records its log unit 4 on its first call, without a file name.
TEST_F(LogicalUnitQueries, UnitsHandedOutAfterTheReportersFirstCallLieAboveTheLogUnit) {
    const int32_t code = -1;
    const int32_t unitNo = 1;
    const int32_t typeNo = 274;
    const std::string message = "first report";
    const std::string severity = "Notice";
    EXPORT(library, MESSAGES)(&code, message.data(), severity.data(), &unitNo, &typeNo,
                              static_cast<int32_t>(message.size()), static_cast<int32_t>(severity.size()));
    EXPECT_EQ(isOpen(library, 4), -1);
    EXPECT_EQ(fileNameOf(library, 4), unnamed);

    const auto next = EXPORT(library, ZODIRAFUNCTIONS_mp_GETNEXTAVAILABLELOGICALUNIT);
    // The next unit is one above the recorded 4; the free numbers 1 to 3 are not filled in, and
    // the loop below checks that they stay closed.
    EXPECT_EQ(next(), 5);
    EXPECT_EQ(next(), 6);
    for (int32_t unit : {1, 2, 3}) EXPECT_EQ(isOpen(library, unit), 0) << unit;
}

TEST_F(LogicalUnitQueries, FileNamesComeFromTheWholeTable) {
    EXPECT_EQ(fileNameOf(library, 0), unnamed) << "unit 0 matches the first unused slot";
    EXPECT_EQ(fileNameOf(library, 7), fallbackName);

    const int32_t handedOut = EXPORT(library, ZODIRAFUNCTIONS_mp_GETNEXTAVAILABLELOGICALUNIT)();
    EXPECT_EQ(fileNameOf(library, handedOut), unnamed) << "handing out a unit records no name";
    EXPECT_EQ(fileNameOf(library, 0), unnamed);
    // The fresh store handed out unit 1, so unit 2 is in no slot and gets the fallback text.
    EXPECT_EQ(fileNameOf(library, handedOut + 1), fallbackName);
}

TEST_F(LogicalUnitQueries, ShortCallerBuffersGetOnlyTheirLength) {
    const struct {
        int32_t callerLength;
        std::string expected;
    } cases[] = {
        {10, "cannot fin####"},
        {1, "c#############"},
        {0, "##############"},
        {-4, "##############"},
    };
    // Unit 9 is in no slot, so the answer is the fallback text. Length 10 gives "cannot fin" and
    // leaves the four # after it: no terminating zero is written.
    const int32_t unit = 9;
    for (const auto& c : cases) {
        std::string buffer(14, '#');
        EXPORT(library, ZODIRAFUNCTIONS_mp_GETLUFILENAME)(buffer.data(), c.callerLength, &unit);
        EXPECT_EQ(buffer, c.expected) << "caller length " << c.callerLength;
    }
}

// With all 300 slots taken, units are still handed out, each above every earlier one, but
// no longer recorded; nothing is reported.
TEST_F(LogicalUnitQueries, AFullTableStillHandsOutNewUnitsWithoutRecordingThem) {
    const auto next = EXPORT(library, ZODIRAFUNCTIONS_mp_GETNEXTAVAILABLELOGICALUNIT);
    // Each call takes one slot, and the checks below need exactly 300 taken, so the test stops at
    // the first wrong number.
    for (int32_t expected = 1; expected <= 300; ++expected) ASSERT_EQ(next(), expected);
    EXPECT_EQ(isOpen(library, 300), -1);
    EXPECT_EQ(fileNameOf(library, 0), fallbackName) << "no slot is left holding 0";

    // 302 follows 301 although 301 was not recorded, so the last number handed out must be
    // remembered apart from the table.
    EXPECT_EQ(next(), 301);
    EXPECT_EQ(next(), 302);
    for (int32_t unit : {301, 302}) {
        EXPECT_EQ(isOpen(library, unit), 0) << unit;
        EXPECT_EQ(fileNameOf(library, unit), fallbackName) << unit;
    }
    EXPECT_EQ(isOpen(library, 1), -1);
    EXPECT_EQ(fileNameOf(library, 300), unnamed);

    // A full table must stay silent: a report would have written to the listing and created the
    // log.
    EXPECT_TRUE(listingLines().empty());
    EXPECT_FALSE(std::filesystem::exists(scratch.path() / "log"));
}

}  // namespace
