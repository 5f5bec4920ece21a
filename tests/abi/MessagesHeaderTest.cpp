// The headers (ZODIRA_MESSAGES_HEADERS), with and without the host's ini file, through the exported MESSAGES.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "MessagesAbiTest.h"

namespace fs = std::filesystem;

namespace {

// Checks the ten-line header block that a special call to MESSAGES writes to both the listing and
// the log, above all the release text it takes from an ini file. A test lays out or removes that
// file, asks for a header through special, and reads both outputs back. The outputs grow from call
// to call, so a header is found by counting back from the end or from known block sizes. The
// release text outlives a call, which makes the order of the cases part of what is checked.
const std::string titleLine = "            ZODIRA - the DAvUvuzoz ORezad Idiridazoz program";
const std::string releasePrefix = "                           Release ";

class ListingHeaders : public MessagesTest {
protected:
    // The ini file of the root directory as loaded ("NotSet"), relative to the working directory.
    fs::path iniFile() const { return scratch.path() / "NotSet" / "Zodira.ini"; }
    void writeIniFile(const std::string& bytes) {
        fs::create_directories(iniFile().parent_path());
        // The temporary stream closes at the end of this statement, so the bytes are in the file
        // before MESSAGES reads it. Binary mode keeps "\n" and "\r\n" as the case spells them on
        // Windows too.
        std::ofstream(iniFile(), std::ios::binary | std::ios::trunc) << bytes;
    }
    // The release line of the header that the last call for headers wrote, the same in both files.
    std::string releaseLineOfANewHeader() {
        special(ZODIRA_MESSAGES_HEADERS);
        const Lines listing = listingLines();
        const Lines log = logLines();
        // The text returned here equals no expected release line, so a missing header fails in the
        // caller's comparison instead of indexing before the start.
        if (listing.size() < 10 || log.size() < 10) return "header missing";
        // The release is the eighth of ten header lines, hence third from the end, however many
        // headers stand above it.
        const std::string inListing = listing[listing.size() - 3];
        EXPECT_EQ(log[log.size() - 3], inListing);
        return inListing;
    }
};

// Text with the zero bytes it holds.
template <std::size_t N>
std::string bytes(const char (&text)[N]) {
    // N counts the literal's closing zero, which is dropped. Building the string from the pointer
    // alone would stop at the first zero byte inside the text.
    return std::string(text, N - 1);
}

// An empty or all-blank line gives npos, which turns into -1, so a caller must know that the line
// holds text.
int leadingBlanks(const std::string& line) { return static_cast<int>(line.find_first_not_of(' ')); }

TEST_F(ListingHeaders, WithoutAnIniFileBothFilesBeginWithTheHeaderOfTheDefaultRelease) {
    special(ZODIRA_MESSAGES_HEADERS);
    const Lines listing = listingLines();
    const Lines log = logLines();
    ASSERT_EQ(listing.size(), 10u);
    ASSERT_EQ(log.size(), 10u);
    EXPECT_EQ(listing[0], titleLine);
    EXPECT_EQ(listing[0].size(), 60u);
    for (std::size_t empty : {1u, 6u, 8u}) EXPECT_EQ(listing[empty], "") << empty;
    EXPECT_EQ(listing[7], "                           Release 16.xx.xxxx");
    EXPECT_EQ(listing[9], "Listing file for: \"\"");
    EXPECT_EQ(log[9], "Simulation log for: \"\"");
    EXPECT_EQ(Lines(log.begin(), log.begin() + 9), Lines(listing.begin(), listing.begin() + 9));
    EXPECT_EQ(errors(), 0);
    EXPECT_EQ(warnings(), 0);
}

TEST_F(ListingHeaders, TheDeveloperLinesAreCentredUnderTheTitle) {
    special(ZODIRA_MESSAGES_HEADERS);
    const Lines listing = listingLines();
    ASSERT_EQ(listing.size(), 10u);
    // Twice the middle column keeps the sum in integers: 12 blanks and 60 characters in all give
    // 24 + 60 - 12 = 72.
    const int titleMiddleTwice = 2 * leadingBlanks(titleLine) + static_cast<int>(titleLine.size()) - leadingBlanks(titleLine);
    for (std::size_t i = 2; i <= 5; ++i) {
        const std::string& line = listing[i];
        ASSERT_FALSE(line.empty()) << i;
        EXPECT_LE(line.size(), 73u) << line;
        EXPECT_NE(line.back(), ' ') << line;
        const int middleTwice = 2 * leadingBlanks(line) + static_cast<int>(line.size()) - leadingBlanks(line);
        // The title text is 48 characters wide, so a text of odd width can only come within one of
        // its doubled middle, at 71 or 73.
        EXPECT_LE(std::abs(middleTwice - titleMiddleTwice), 1) << line;
    }
}

TEST_F(ListingHeaders, IniFilesWithoutAReleaseLineKeepTheDefault) {
    // In the case beyond the 1000th character, 990 characters stand before the 13 of the key,
    // which would end at 1003.
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"other keys", "[General]\nLanguage = en\n"},
        {"key in other case", "zodiraRelease = 17.0\n"},
        {"no blank before the sign", "ZodiraRelease= 17.0\n"},
        {"no blank after the sign", "ZodiraRelease =17.0\n"},
        {"two blanks before the sign", "ZodiraRelease  = 17.0\n"},
        {"key beyond the 1000th character", std::string(990, 'x') + "ZodiraRelease = 17.0\n"},
        {"binary", bytes("\0\x01\xff\r\r\n\0ZodiraRelease\0= 17")},
    };
    EXPECT_EQ(releaseLineOfANewHeader(), releasePrefix + "16.xx.xxxx") << "no ini file";
    for (const auto& c : cases) {
        writeIniFile(c.bytes);
        EXPECT_EQ(releaseLineOfANewHeader(), releasePrefix + "16.xx.xxxx") << c.what;
    }
    fs::remove(iniFile());
    fs::create_directory(iniFile());
    EXPECT_EQ(releaseLineOfANewHeader(), releasePrefix + "16.xx.xxxx") << "a directory";
    // One header without a file, eight from the cases and one with the directory make ten, so no
    // call added a line of its own, such as an error message.
    EXPECT_EQ(listingLines().size(), 10u * 10u);
}

TEST_F(ListingHeaders, TheLastMatchingLineGivesTheReleaseFromItsSeventeenthCharacter) {
    // The key and " = " take 16 characters, so the value starts at the 17th. Two leading blanks
    // shift the line and leave the sign in the value, and a value is cut after 25 characters.
    const struct {
        const char* what;
        std::string bytes;
        std::string release;
    } cases[] = {
        {"key at the start", "ZodiraRelease = 16.01.0002\n", "16.01.0002"},
        {"key not at the start", "  ZodiraRelease = 16.1\n", "= 16.1"},
        {"thirty characters", "ZodiraRelease = 123456789012345678901234567890\n", "1234567890123456789012345"},
        {"last of two", "ZodiraRelease = 16.02\nother\nZodiraRelease = 16.03\nlast\n", "16.03"},
        {"no match keeps the last value", "nothing here\n", "16.03"},
        {"empty value", "ZodiraRelease = \n", ""},
        {"CRLF", "[Release]\r\nZodiraRelease = 16.04.0001\r\nDone = 1\r\n", "16.04.0001"},
        {"no final newline", "ZodiraRelease = 16.05", "16.05"},
        {"trailing blanks", "ZodiraRelease = 16.06     \n", "16.06"},
        {"after a line longer than 1000", std::string(1500, 'y') + "\nZodiraRelease = 16.07\n", "16.07"},
        {"after binary bytes", bytes("\0\xfe\n") + "ZodiraRelease = 16.08\n", "16.08"},
    };
    // The cases must stay in this order: the one without a match expects the 16.03 that the case
    // before it left behind.
    for (const auto& c : cases) {
        writeIniFile(c.bytes);
        const std::string expected = c.release.empty() ? "                           Release" : releasePrefix + c.release;
        EXPECT_EQ(releaseLineOfANewHeader(), expected) << c.what;
    }
    fs::remove(iniFile());
    EXPECT_EQ(releaseLineOfANewHeader(), releasePrefix + "16.08") << "a missing file keeps the last value";
}

TEST_F(ListingHeaders, TheHeaderDoesNotDisturbTheMessagesAroundIt) {
    writeIniFile("ZodiraRelease = 16.10\n");
    report(-1, "before", "Notice");
    special(ZODIRA_MESSAGES_HEADERS);
    report(-1, "after", "Notice");
    const Lines before = {noticeAtZero, noUnit, noType, messageLine("before")};
    const Lines after = {noticeAtZero, noUnit, noType, messageLine("after")};
    const Lines listing = listingLines();
    const Lines log = logLines();
    // A four-line notice takes six lines in the listing, with a blank before and after, but five
    // in the log, with a blank before only. The header therefore starts at index 6 in one and 5 in
    // the other.
    ASSERT_EQ(listing.size(), 6u + 10u + 6u);
    ASSERT_EQ(log.size(), 5u + 10u + 5u);
    EXPECT_EQ(Lines(listing.begin(), listing.begin() + 6), inListing({before}));
    EXPECT_EQ(linesFrom(listing, 16), inListing({after}));
    EXPECT_EQ(listing[6], titleLine);
    EXPECT_EQ(listing[13], releasePrefix + "16.10");
    EXPECT_EQ(Lines(log.begin(), log.begin() + 5), inLog({before}));
    EXPECT_EQ(log[5], titleLine);
    EXPECT_EQ(log[14], "Simulation log for: \"\"");
    EXPECT_EQ(linesFrom(log, 15), inLog({after}));
}

}  // namespace
