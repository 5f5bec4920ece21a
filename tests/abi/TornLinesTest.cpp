// Blocks torn by a full disk, through the exports: both files keep whole lines only, so that no
// line passes 1000 characters or ends in a blank, and the blocks written once there is room
// again start on a line of their own. The process's file size limit plays the full disk.
#if !defined(_WIN32)

#include <string>

#include "FileSizeLimit.h"
#include "MessagesAbiTest.h"

namespace {

// The whole lines of `lines`, written one after the other, that fit in `bytes`.
Lines wholeLinesWithin(const Lines& lines, std::size_t bytes) {
    Lines fitting;
    std::size_t used = 0;
    for (const std::string& line : lines) {
        used += line.size() + 1;
        if (used > bytes) break;
        fitting.push_back(line);
    }
    return fitting;
}

Lines joined(Lines first, const Lines& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

class TornLines : public MessagesTest {};

TEST_F(TornLines, ABlockTornByAFullDiskLeavesWholeLinesAndTheNextBlockStartsALine) {
    // Words with blanks between them, so that a line torn inside it would end in a blank.
    std::string words;
    while (words.size() < 960) words += "word ";
    const Lines first = {noticeAtZero, noUnit, noType, messageLine("before the disk was full")};
    const Lines torn = {warningAtZero, unitLine(5), typeLine(274), messageLine(words.substr(0, 959))};
    const Lines after = {noticeAtZero, noUnit, noType, messageLine("after the disk was freed")};

    report(-1, "before the disk was full", "Notice");
    const std::size_t room = 300;  // the first block and part of the torn one's long last line
    {
        const FileSizeLimit full(room);
        report(-1, words.substr(0, 959), "Warning", 5, 274);
    }
    report(-1, "after the disk was freed", "Notice");

    const Lines listing = listingLines();
    const Lines log = logLines();
    for (const Lines* file : {&listing, &log}) {
        for (const std::string& line : *file) {
            EXPECT_LE(line.size(), 1000u);
            EXPECT_TRUE(line.empty() || line.back() != ' ') << line;
        }
    }
    EXPECT_EQ(listing, joined(wholeLinesWithin(inListing({first, torn}), room), inListing({after})));
    EXPECT_EQ(log, joined(wholeLinesWithin(inLog({first, torn}), room), inLog({after})));
    EXPECT_EQ(warnings(), 1);
}

}  // namespace
#endif
