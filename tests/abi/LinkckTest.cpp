// The link checker through its export: one report per call, with the option's text, code,
// severity and origin, as whole blocks in the listing and log files.
#include <climits>
#include <string>
#include <vector>

#include "CheckerMessageBlocks.h"

namespace {


// Starts with a blank because the tests append it straight to the name of the missing routine,
// even when that name is empty.
const std::string notLinkedTail = " which was called but not linked into VODODO.dll or into an external DLL.";

class LinkChecker : public CheckerTest {
protected:
    decltype(&LINKCK) linkck = EXPORT(library, LINKCK);

    // Passes the numbers by address and the two text lengths by value at the end, in the order of
    // the names. Blanks in a literal count towards its length, so LINKCK sees them.
    void check(const std::string& caller, const std::string& missing, int32_t option, int32_t number) {
        linkck(caller.data(), missing.data(), &option, &number, static_cast<int32_t>(caller.size()),
               static_cast<int32_t>(missing.size()));
    }
};

// The two blanks before TYPE90 are passed on but must not appear in the text. The number 90 must
// not appear either: unit and type are both -1 in these reports.
TEST_F(LinkChecker, Options1And2ReportTheUnlinkedRoutineAsFatalAndAsWarning) {
    check("  TYPE90", "TABLE", 1, 90);
    check("  TYPE90", "TABLE", 2, 90);
    const std::string text = "TYPE90 requires the routine TABLE" + notLinkedTail;
    expectReports({
        catalogueBlock(fatalAtZero, -1, -1, 104, row104, text),
        catalogueBlock(warningAtZero, -1, -1, 104, row104, text),
    });
    EXPECT_EQ(errors(), 1);
    EXPECT_EQ(warnings(), 1);
}

// Here the number becomes the type of the block, and the text is fixed: neither name passed in is
// shown.
TEST_F(LinkChecker, Option3ReportsItselfForTheType) {
    check("TYPE90", "TABLE", 3, 90);
    expectReports({catalogueBlock(fatalAtZero, -1, 90, 105, row105,
                                          "Reported by LINKCK")});
    EXPECT_EQ(errors(), 1);
}

// The same argument now lands in the unit field, 12, and the type stays -1. As a notice it leaves
// both counters at 0.
TEST_F(LinkChecker, Option4GivesTheFixedNoticeForTheUnit) {
    check("TYPE90", "TABLE", 4, 12);
    expectReports({freeTextBlock(
        noticeAtZero, 12, -1,
        "The referenced UNIT calls the TAUALPHA subroutine, which is found in the kernel file Talf.")});
    EXPECT_EQ(errors(), 0);
    EXPECT_EQ(warnings(), 0);
}

TEST_F(LinkChecker, Option5NamesTheTypeWithoutReadingTheNames) {
    const int32_t option = 5;
    // Null names with length 0 would crash the test if this option touched them.
    for (int32_t number : {-7, 90}) linkck(nullptr, nullptr, &option, &number, 0, 0);
    check("T", "", 5, 0);
    expectReports({
        catalogueBlock(fatalAtZero, -1, -7, 105, row105, "TYPE -7"),
        catalogueBlock(fatalAtZero, -1, 90, 105, row105, "TYPE 90"),
        catalogueBlock(fatalAtZero, -1, 0, 105, row105, "TYPE 0"),
    });
    EXPECT_EQ(errors(), 3);
}

TEST_F(LinkChecker, AnyOtherOptionIsReportedAgainstTheCaller) {
    const int32_t number = 90;
    std::vector<Lines> expected;
    // 0 and 6 lie just outside the options 1 to 5, and -3 shows that the sign of a known option is
    // not dropped.
    for (int32_t option : {0, -1, 6, -3, INT32_MIN, INT32_MAX}) {
        linkck("MYTYPE", nullptr, &option, &number, 6, 0);
        expected.push_back(freeTextBlock(fatalAtZero, -1, 90,
                                                 "The subroutine MYTYPE has called LINKCK with an invalid operand."));
    }
    expectReports(expected);
    EXPECT_EQ(errors(), 6);
}

TEST_F(LinkChecker, OptionsThatNameNoNumberDoNotReadIt) {
    const int32_t option = 1;
    // The number is null here, so LINKCK must look at the option before it reads the number.
    linkck("A", "B", &option, nullptr, 1, 1);
    expectReports({catalogueBlock(fatalAtZero, -1, -1, 104, row104,
                                          "A requires the routine B" + notLinkedTail)});
}

TEST_F(LinkChecker, NamesAreTwelveCharacterFieldsWithoutBlanksAround) {
    // The length is applied first, then the cut to 12 characters, and only then are the outer
    // blanks removed. Four blanks and ABCDEFGHIJKL therefore leave ABCDEFGH, while trimming first
    // would keep all twelve letters. Twelve blanks and an X leave nothing, the inner blank of "A
    // B" stays, and a negative length counts as empty.
    const struct {
        const char* caller;
        int32_t callerLength;
        const char* missing;
        int32_t missingLength;
        std::string shownCaller;
        std::string shownMissing;
    } cases[] = {
        {"ABCDEFGHIJKLMNO", 15, "PQRSTUVWXYZ0123", 15, "ABCDEFGHIJKL", "PQRSTUVWXYZ0"},
        {"    ABCDEFGHIJKL", 16, " A B  ", 6, "ABCDEFGH", "A B"},
        {"            X", 13, "", 0, "", ""},
        {"TYPE90XYZ", 6, "TABLE###", 5, "TYPE90", "TABLE"},
        {"TYPE90", -1, "TABLE", INT32_MIN, "", ""},
    };
    std::vector<Lines> expected;
    const int32_t option = 1;
    const int32_t number = 0;
    for (const auto& names : cases) {
        linkck(names.caller, names.missing, &option, &number, names.callerLength, names.missingLength);
        expected.push_back(catalogueBlock(
            fatalAtZero, -1, -1, 104, row104,
            names.shownCaller + " requires the routine " + names.shownMissing + notLinkedTail));
    }
    expectReports(expected);
}

}  // namespace
