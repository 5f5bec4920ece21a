// The catalogue as INITIALIZEERRORMESSAGES fills it, against the data file it is filled from.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "MessageCatalogue.h"

using namespace zodira;

namespace {

// Spelled out here, so that a change to the library's fallback text is noticed.
const std::string notAvailable = "Error message not available";

// The text must not exceed 800 characters, because the subtraction is unsigned and would wrap to a
// huge count. The longest row has 767.
std::string padded(std::string_view text) { return std::string(text) + std::string(800 - text.size(), ' '); }

// Row `code` as the 800-character field it stands for.
std::string field(int code) { return padded(ERROR(code)); }

// The data file's rows, read here independently of the library's own table.
std::map<int, std::string> dataFileRows() {
    std::map<int, std::string> rows;
// Each row of the included file expands to one emplace into the local map, so the macro must be
// defined before the include. If a code came twice, emplace would keep the first text.
#define CATALOGUE_ROW(code, text) rows.emplace(code, text);
#include "MessageCatalogue.inc"
#undef CATALOGUE_ROW
    return rows;
}

// The codes of the rows with a text of their own.
std::set<int> codesWithOwnText() {
    // A single code is written as a range with equal ends, such as 74-74, so that one loop reads
    // them all. The minus sign ends the first number and is then read into dash.
    std::set<int> codes;
    std::istringstream ranges(
        "2-41 43-51 53-61 63-72 74-74 77-87 93-93 95-105 107-116 118-119 131-132 141-141 147-147 178-182 184-185 "
        "188-191 196-203 205-205 211-211 214-234 295-317 350-351 400-401 404-448 450-451 497-504 616-619");
    int first = 0, last = 0;
    char dash = 0;
    while (ranges >> first >> dash >> last) {
        for (int code = first; code <= last; ++code) codes.insert(code);
    }
    return codes;
}

// The table is global and nothing empties it again, so this holds only while no earlier test in
// the same process has run the fill.
TEST(MessageCatalogue, TheTableHoldsNoTextUntilTheFill) {
    EXPECT_EQ(field(1), std::string(800, '\0'));
    EXPECT_EQ(field(103), std::string(800, '\0'));
    EXPECT_EQ(field(1000), std::string(800, '\0'));
}

TEST(MessageCatalogue, TheFillGivesEveryRowItsTextOrTheFallback) {
    INITIALIZEERRORMESSAGES();
    // Row 1 is blank instead of holding the fallback, which is why the loop over the codes starts
    // at 2.
    EXPECT_EQ(field(1), std::string(800, ' '));
    EXPECT_EQ(field(42), padded(notAvailable));
    EXPECT_EQ(field(1000), padded(notAvailable));
    EXPECT_EQ(field(110), "Storage exhausted." + std::string(782, ' '));
    // Codes 178, 184 and 190 share one text, though each has its own row.
    EXPECT_EQ(field(178), field(184));
    EXPECT_EQ(field(184), field(190));

    const std::map<int, std::string> rows = dataFileRows();
    const std::set<int> ownCodes = codesWithOwnText();
    // Guards the hand-written ranges against a slip before anything is compared with them.
    ASSERT_EQ(ownCodes.size(), 236u);
    std::set<int> listed;
    for (const auto& [code, text] : rows) listed.insert(code);
    // Adding a row to the data file or dropping one fails here until the ranges are changed to
    // match.
    EXPECT_EQ(listed, ownCodes);
    int fallbacks = 0;
    for (int code = 2; code <= 1000; ++code) {
        const auto row = rows.find(code);
        const std::string expected = row != rows.end() ? row->second : notAvailable;
        EXPECT_EQ(field(code), padded(expected)) << code;
        fallbacks += row == rows.end() ? 1 : 0;
    }
    // Codes 2 to 1000 are 999 rows, and 236 of them have their own text, which leaves 763.
    EXPECT_EQ(fallbacks, 763);
}

// With at most 767 characters, each text fits its 800-character field uncut. The longest leaves 33
// blanks.
TEST(MessageCatalogue, OwnTextsAreSingleLinesOf18To767CharactersAndRow315IsTheLongest) {
    const std::map<int, std::string> rows = dataFileRows();
    std::size_t longest = 0;
    for (const auto& [code, text] : rows) {
        EXPECT_GE(text.size(), 18u) << code;
        EXPECT_LE(text.size(), 767u) << code;
        EXPECT_EQ(text.find_first_of("\r\n\t"), std::string::npos) << code;
        longest = std::max(longest, text.size());
    }
    EXPECT_EQ(rows.at(315).size(), 767u);
    EXPECT_EQ(longest, 767u);
    // Row 43 ends in a blank of its own, which can't be told from the padding once it is in the
    // field.
    EXPECT_EQ(rows.at(43).back(), ' ');

    INITIALIZEERRORMESSAGES();
    EXPECT_EQ(field(315).substr(0, 767), rows.at(315));
    EXPECT_EQ(field(315).substr(767), std::string(33, ' '));
    // The last character is not blank, so the 767 characters are all visible text and not partly
    // padding.
    EXPECT_NE(field(315)[766], ' ');
}

// The lengths count the text without its padding; code 1000 has no row and shows the 27 characters
// of the fallback. The pieces checked below contain quotation marks and double blanks after a full
// stop, which must come through unchanged.
TEST(MessageCatalogue, QuotedRowsHaveTheirExactLengths) {
    INITIALIZEERRORMESSAGES();
    const struct {
        int code;
        std::size_t length;
    } cases[] = {{103, 150}, {104, 121}, {105, 219}, {450, 186}, {451, 390}, {2, 159},
                 {5, 145},   {32, 70},   {110, 18},  {113, 252}, {441, 146}, {1000, 27}};
    for (const auto& c : cases) EXPECT_EQ(ERROR(c.code).size(), c.length) << c.code;
    EXPECT_EQ(ERROR(451).substr(0, 16), "The \"Messages\" s");
    EXPECT_TRUE(ERROR(451).ends_with("\"Fatal\" and \"Stop\"."));
    EXPECT_NE(ERROR(2).find("CNFGTR.TRN.  Please"), std::string::npos);
    EXPECT_NE(ERROR(113).find("zero.  Please"), std::string::npos);
}

// The whole fields are compared, padding included, so a second fill may neither append to a row
// nor clear one.
TEST(MessageCatalogue, ASecondFillLeavesTheTableAsItWas) {
    INITIALIZEERRORMESSAGES();
    std::vector<std::string> first;
    for (int code = 1; code <= 1000; ++code) first.push_back(field(code));
    INITIALIZEERRORMESSAGES();
    for (int code = 1; code <= 1000; ++code) EXPECT_EQ(field(code), first[code - 1]) << code;
}

}  // namespace
