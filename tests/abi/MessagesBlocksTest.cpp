// Message blocks through the exported MESSAGES, line by line in the listing and the log file.
#include <climits>
#include <filesystem>
#include <string>

#include "MessagesAbiTest.h"

namespace {

using MessageBlocks = MessagesTest;

TEST_F(MessageBlocks, ACatalogueBlockIsWrittenToBothFilesAndCountedAsAnError) {
    const std::string reported = "An illegal number of INPUTS has been specified for this component.";
    // The message is padded with blanks to 360 characters, as a fixed-length caller passes it; the
    // expected line ends with the text itself.
    report(103, reported + std::string(360 - reported.size(), ' '), "FATAL", 5, 274);

    const Lines block = {fatalAtZero, unitLine(5), typeLine(274), catalogueLine(103, row103), reportedLine(reported)};
    EXPECT_EQ(listingLines(), inListing({block}));
    EXPECT_EQ(logLines(), inLog({block}));
    // One line is spelled out in full, so that a mistake in the helper that builds the expected
    // lines cannot hide. Index 4 is the catalogue line: one line precedes the block, then come
    // header, unit and type.
    EXPECT_EQ(listingLines()[4],
              "    ZODIRA Message    103 : The ZODIRA TYPE checking routine has found an inconsistency in the "
              "specified component between the input file and the information expected by the Type");
    EXPECT_EQ(errors(), 1);
    EXPECT_EQ(warnings(), 0);
    // The error query answers -1 once a fatal message has been counted.
    EXPECT_EQ(EXPORT(library, ZODIRAFUNCTIONS_mp_ERRORFOUND)(), -1);
}

// The 800-character padded text must lose its trailing blanks. Unit -1 prints the line for no unit
// while type 274 is still shown.
TEST_F(MessageBlocks, AFreeTextBlockHasFourLinesAndANoticeCountsNothingInTheStore) {
    const std::string text = "The routine ABC was called but not linked";
    report(-1, text + std::string(800 - text.size(), ' '), "NOTICE", -1, 274);

    const Lines block = {noticeAtZero, noUnit, typeLine(274), messageLine(text)};
    EXPECT_EQ(listingLines(), inListing({block}));
    EXPECT_EQ(logLines(), inLog({block}));
    EXPECT_EQ(errors(), 0);
    EXPECT_EQ(warnings(), 0);
}

TEST_F(MessageBlocks, CodesTwoTo999PrintTheirCatalogueRowAndAllOthersTheFreeText) {
    // The codes sit on both sides of each edge: 1 and 1000 print free text, 2 and 999 a catalogue
    // row. Codes such as 42 and 999 lie inside the range but have no text of their own, and still
    // give a catalogue block. Negative codes are not looked up by their magnitude.
    const struct {
        int32_t code;
        std::string row;  // empty: a free-text block
    } cases[] = {
        {2, "The ZODIRA Program could not correctly read the settings from the configuration file CNFGTR.TRN.  "
            "Please check this file for problems and re-run the simulation"},
        {5, "The ZODIRA Program attempted to evaluate an EQUATION that has a division by zero. Please check the "
            "EQUATION formulation and re-run the simulation"},
        {32, "The end of the input file was found before the END statement was found"},
        {42, "Error message not available"},
        {103, row103},
        {104, "The ZODIRA processor has reported that a subroutine was called that has not been found in the "
              "available ZODIRA libraries."},
        {105, "A TYPE was called in the ZODIRA input file but was either not linked into vododo.dll or was not found "
              "in an external dll. A dummy subroutine was called in its place. Please link the TYPE or remove it "
              "from the input file"},
        {110, "Storage exhausted."},
        {113, "The utility routine PSYCHROMETRICS, which calculates the thermodynamic properties of moist air, has "
              "been called with a pressure less than or equal to zero.  Please check the routine which calls the "
              "PSYCHROMTERICS routine for possible sources of errors."},
        {441, "The inputs to the listed units have not converged at this timestep. The values at the last iteration "
              "will be used and the simulation will proceed."},
        {450, row450},
        {451, row451},
        {999, "Error message not available"},
        {1, ""},
        {0, ""},
        {-1, ""},
        {-999, ""},
        {-1001, ""},
        {1000, ""},
        {1001, ""},
        {INT32_MIN, ""},
        {INT32_MAX, ""},
    };
    for (const auto& c : cases) {
        // All cases write to the same two files, so each one compares only the lines added since
        // these sizes were taken.
        const std::size_t listingBefore = listingLines().size();
        const std::size_t logBefore = logLines().size();
        report(c.code, "details  ", "Notice", 3, 7);
        const Lines block = c.row.empty()
                                ? Lines{noticeAtZero, unitLine(3), typeLine(7), messageLine("details")}
                                : Lines{noticeAtZero, unitLine(3), typeLine(7), catalogueLine(c.code, c.row),
                                        reportedLine("details")};
        EXPECT_EQ(linesFrom(listingLines(), listingBefore), inListing({block})) << c.code;
        EXPECT_EQ(linesFrom(logLines(), logBefore), inLog({block})) << c.code;
    }
}

TEST_F(MessageBlocks, BlankEmptyAndNegativeLengthMessagesShowNothingReported) {
    // The text is readable, so a library that ignored the zero or negative length would show it in
    // the block and fail the comparison.
    const char untouched[] = "must not be read";
    report(5, "      ", "Fatal");
    report(5, "", "Fatal");
    reportWithLengths(5, untouched, "Fatal", 0, 0, -7, 5);
    report(-1, "      ", "Fatal");
    reportWithLengths(-1, untouched, "Fatal", 0, 0, INT32_MIN, 5);

    const std::string row5 =
        "The ZODIRA Program attempted to evaluate an EQUATION that has a division by zero. Please check the EQUATION "
        "formulation and re-run the simulation";
    const Lines catalogue = {fatalAtZero, noUnit, noType, catalogueLine(5, row5), reportedLine("Not available")};
    // Without a message the free-text line ends at the colon, with no blank after it, whereas a
    // catalogue block says "Not available".
    const Lines freeText = {fatalAtZero, noUnit, noType, "    Message               :"};
    EXPECT_EQ(listingLines(), inListing({catalogue, catalogue, catalogue, freeText, freeText}));
    EXPECT_EQ(logLines(), inLog({catalogue, catalogue, catalogue, freeText, freeText}));
    // A missing message does not stop the count: each of the five fatal calls adds one.
    EXPECT_EQ(errors(), 5);
}

TEST_F(MessageBlocks, UnitAndTypeLinesAreIndependentFiveCharacterFields) {
    // Numbers above 0 are right-aligned in five characters: 1 gets four blanks before it, 99999
    // fills the field and 100000 turns into five asterisks. Zero and negative numbers print the
    // line for no unit or no type. The pairs mix both kinds to show that one line does not depend
    // on the other.
    const struct {
        int32_t unit, type;
        std::string unitText, typeText;
    } cases[] = {
        {5, 274, unitLine(5), typeLine(274)},
        {0, 0, noUnit, noType},
        {-1, 274, noUnit, typeLine(274)},
        {274, -1, unitLine(274), noType},
        {99999, 1, "    Generated by Unit     : 99999", "    Generated by Type     :     1"},
        {100000, 123456, "    Generated by Unit     : *****", "    Generated by Type     : *****"},
        {INT32_MIN, INT32_MAX, noUnit, "    Generated by Type     : *****"},
    };
    for (const auto& c : cases) {
        const std::size_t before = listingLines().size();
        // The seven warnings stay below the limit of 50, so no extra block appears and each call
        // adds exactly six lines to the listing.
        report(-1, "origin", "Warning", c.unit, c.type);
        const Lines added = linesFrom(listingLines(), before);
        // The size is asserted first because the next lines index into the added lines.
        ASSERT_EQ(added.size(), 6u) << c.unit;
        EXPECT_EQ(added[2], c.unitText) << c.unit;
        EXPECT_EQ(added[3], c.typeText) << c.type;
    }
}

TEST_F(MessageBlocks, EachAcceptedSpellingGivesItsHeaderAndCounters) {
    // Three spellings of each word are accepted: capitalised, lower case and upper case. Trailing
    // blanks are ignored, even 500 of them, as from a caller with fixed-length text.
    const struct {
        std::string severity;
        std::string header;
        int32_t addedErrors, addedWarnings;
    } cases[] = {
        {"Notice", noticeAtZero, 0, 0},   {"notice", noticeAtZero, 0, 0},    {"NOTICE", noticeAtZero, 0, 0},
        {"Warning", warningAtZero, 0, 1}, {"warning", warningAtZero, 0, 1},  {"WARNING", warningAtZero, 0, 1},
        {"Fatal", fatalAtZero, 1, 0},     {"fatal", fatalAtZero, 1, 0},      {"FATAL", fatalAtZero, 1, 0},
        {"Warning   ", warningAtZero, 0, 1}, {"Notice" + std::string(500, ' '), noticeAtZero, 0, 0},
    };
    for (const auto& c : cases) {
        // The counters keep rising through the cases, so each case checks the difference and not
        // the total.
        const int32_t errorsBefore = errors();
        const int32_t warningsBefore = warnings();
        const std::size_t before = listingLines().size();
        report(-1, "spelling", c.severity);
        EXPECT_EQ(linesFrom(listingLines(), before), inListing({{c.header, noUnit, noType, messageLine("spelling")}}))
            << c.severity;
        EXPECT_EQ(errors() - errorsBefore, c.addedErrors) << c.severity;
        EXPECT_EQ(warnings() - warningsBefore, c.addedWarnings) << c.severity;
    }
}

TEST_F(MessageBlocks, AnUnknownTypeBecomesAFatalErrorExplainedByRow451) {
    // Each word misses an accepted spelling by little: a leading blank, mixed case, a shortened or
    // longer word, or a tab, which is not trimmed as a blank would be. An empty or blank word is
    // unknown too.
    for (const std::string severity : {" Warning", "WarNing", "Warn", "", "Notices", "Fatal\t", "  "}) {
        const int32_t errorsBefore = errors();
        const std::size_t listingBefore = listingLines().size();
        const std::size_t logBefore = logLines().size();
        report(103, "what the caller said", severity, 5, 274);
        // The caller's own message is still printed in full, with its code, unit and type, but
        // under the fatal header; the explaining block follows it.
        const Lines own = {fatalAtZero, unitLine(5), typeLine(274), catalogueLine(103, row103),
                           reportedLine("what the caller said")};
        EXPECT_EQ(linesFrom(listingLines(), listingBefore), inListing({own, unknownTypeBlock(severity)}))
            << '"' << severity << '"';
        EXPECT_EQ(linesFrom(logLines(), logBefore), inLog({own, unknownTypeBlock(severity)})) << severity;
        // Both blocks count as fatal errors, the caller's message and the explanation, hence 2 for
        // each call.
        EXPECT_EQ(errors() - errorsBefore, 2) << severity;
    }
    EXPECT_EQ(warnings(), 0);
    // Each catalogue block takes seven lines in the listing: one before, five of its own and one
    // after. The second block thus starts at index 7 and its last text line is 12. The two blanks
    // before Warning show that the leading blank of the word is kept.
    EXPECT_EQ(listingLines().at(12), reportedLine("Unknown message type =  Warning"));
}

TEST_F(MessageBlocks, NegativeSeverityLengthIsAnEmptyWord) {
    // The length -1 wins over the readable word "Warning", so the call is treated as one with an
    // unknown type and adds two errors and no warning.
    reportWithLengths(-1, "text", "Warning", 0, 0, 4, -1);
    EXPECT_EQ(listingLines(), inListing({{fatalAtZero, noUnit, noType, messageLine("text")}, unknownTypeBlock("")}));
    EXPECT_EQ(errors(), 2);
    EXPECT_EQ(warnings(), 0);
}

TEST_F(MessageBlocks, TheFirstWarningBeyondTheLimitAddsRow450Once) {
    // The loop below depends on this limit, so a different default stops the test here.
    ASSERT_EQ(EXPORT(library, ZODIRAFUNCTIONS_mp_GETNMAXWARNINGS)(), 50);
    const Lines warning = {warningAtZero, noUnit, noType, messageLine("again")};
    // Exactly 50 warnings are still within the limit and raise no error.
    for (int i = 1; i <= 50; ++i) report(-1, "again", "Warning");
    EXPECT_EQ(errors(), 0);
    const std::size_t listingBefore = listingLines().size();
    const std::size_t logBefore = logLines().size();

    // Warning 51 is printed as usual, then the row 450 block follows it and adds one error.
    report(-1, "again", "Warning");
    EXPECT_EQ(linesFrom(listingLines(), listingBefore), inListing({warning, warningLimitBlock()}));
    EXPECT_EQ(linesFrom(logLines(), logBefore), inLog({warning, warningLimitBlock()}));
    EXPECT_EQ(errors(), 1);
    EXPECT_EQ(warnings(), 51);

    const std::size_t afterLimit = listingLines().size();
    // Warning 52 adds only its own block: the limit is reported once, although warnings go on
    // being printed and counted.
    report(-1, "again", "Warning");
    EXPECT_EQ(linesFrom(listingLines(), afterLimit), inListing({warning}));
    EXPECT_EQ(errors(), 1);
    EXPECT_EQ(warnings(), 52);

    special(ZODIRA_MESSAGES_ENDED_NORMALLY);
    const Lines log = logLines();
    // The totals in the log agree with the store: 52 warnings, and the one fatal error is the row
    // 450 block.
    EXPECT_EQ(linesFrom(log, log.size() - 3),
              (Lines{"    Total Notices         :         0", "    Total Warnings        :        52",
                     "    Total Fatal Errors    :         1"}));
}

TEST_F(MessageBlocks, LinesAreCutAtTheThousandthCharacter) {
    std::string longText(5000, 'x');
    // A line holds 1000 characters, and 1000 - 28 = 972 remain for the text, so index 971 is the
    // last one printed. The E there shows a cut that comes one character early or late.
    longText[971] = 'E';  // the last character that fits after the 28-character prefix
    report(-1, longText, "Notice");
    std::string longSeverity(3000, 'S');
    report(-1, "short", longSeverity);

    const Lines listing = listingLines();
    // The notice takes six lines. The second call has an unknown type, so its own free-text block
    // of six lines is followed by the seven-line explanation.
    ASSERT_EQ(listing.size(), 6u + 6u + 7u);
    EXPECT_EQ(listing[4], messageLine(longText.substr(0, 972)));
    EXPECT_EQ(listing[4].size(), 1000u);
    EXPECT_EQ(listing[4].back(), 'E');
    const std::string unknownLine = reportedLine("Unknown message type = " + longSeverity);
    // The explanation starts at index 12, which puts its reported text at 17. The long word is cut
    // by the same limit of 1000 for the whole line.
    EXPECT_EQ(listing[17], unknownLine.substr(0, 1000));
    EXPECT_EQ(logLines().at(4), listing[4]);
}

TEST_F(MessageBlocks, TheSummariesPrintTheTotalsToTheLogOnly) {
    for (int i = 0; i < 3; ++i) report(-1, "n", "Notice");
    for (int i = 0; i < 2; ++i) report(-1, "w", "warning");
    report(103, "f", "FATAL", 5, 274);
    const Lines listingBefore = listingLines();
    const std::size_t logBefore = logLines().size();

    special(ZODIRA_MESSAGES_ENDED_NORMALLY);
    // Two summaries in a row must show the same totals: printing one neither resets the counts nor
    // adds to them.
    special(ZODIRA_MESSAGES_ENDED_WITH_ERRORS);
    EXPECT_EQ(linesFrom(logLines(), logBefore),
              (Lines{"", "*** End of the simulation", "    Total Notices         :         3",
                     "    Total Warnings        :         2", "    Total Fatal Errors    :         1", "",
                     "*** Simulation stopped with errors", "    Total Notices         :         3",
                     "    Total Warnings        :         2", "    Total Fatal Errors    :         1"}));
    // The summaries leave the listing as it was.
    EXPECT_EQ(listingLines(), listingBefore);

    report(-1, "late", "Oops");  // an unknown type counts as two fatal errors
    special(ZODIRA_MESSAGES_ENDED_NORMALLY);
    const Lines log = logLines();
    EXPECT_EQ(log.back(), "    Total Fatal Errors    :         3");
    EXPECT_EQ(errors(), 3);
}

TEST_F(MessageBlocks, ASummaryAsTheFirstCallOpensTheLogAndCountsNothing) {
    // No message has been reported yet, so the summary itself has to open the log. Its first line
    // is empty here as well.
    special(ZODIRA_MESSAGES_ENDED_WITH_ERRORS);
    EXPECT_EQ(logLines(), (Lines{"", "*** Simulation stopped with errors", "    Total Notices         :         0",
                                 "    Total Warnings        :         0", "    Total Fatal Errors    :         0"}));
    EXPECT_TRUE(listingLines().empty());
    EXPECT_EQ(errors(), 0);
}

TEST_F(MessageBlocks, ALogFileThatCannotBeCreatedLeavesTheListingAndCountersWorking) {
    // A directory that already has the name of the log makes the file impossible to create, also
    // for a test that runs as root.
    std::filesystem::create_directory(scratch.path() / "log");
    report(-1, "first", "Fatal");
    report(-1, "second", "Warning");
    EXPECT_EQ(listingLines(), inListing({{fatalAtZero, noUnit, noType, messageLine("first")},
                                         {warningAtZero, noUnit, noType, messageLine("second")}}));
    EXPECT_EQ(errors(), 1);
    EXPECT_EQ(warnings(), 1);
    // The library must not remove or replace what stands in the way of its log.
    EXPECT_TRUE(std::filesystem::is_directory(scratch.path() / "log"));
}

#if !defined(_WIN32)
TEST_F(MessageBlocks, FailingLogWritesLeaveTheListingAndCountersWorking) {
    // The link lets the log be opened, but writing to this device fails for lack of space, which
    // is another path than a log that cannot be created. The device exists only natively, hence
    // the condition around the test.
    std::filesystem::create_symlink("/dev/full", scratch.path() / "log");
    report(-1, "first", "Fatal");
    special(ZODIRA_MESSAGES_HEADERS);
    special(ZODIRA_MESSAGES_ENDED_NORMALLY);
    report(-1, "second", "Fatal");
    const Lines listing = listingLines();
    // Six lines for the first message, ten for the header and six for the second message; the
    // summary between them adds nothing to the listing. The second block therefore starts at index
    // 16.
    ASSERT_EQ(listing.size(), 6u + 10u + 6u);
    EXPECT_EQ(linesFrom(listing, 16), inListing({{fatalAtZero, noUnit, noType, messageLine("second")}}));
    EXPECT_EQ(errors(), 2);
}
#endif

}  // namespace
