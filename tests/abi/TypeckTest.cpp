// The type checker through its export: the count checks, the storage booking with the store
// as loaded, and the standard reports of the other options, as whole blocks in both files.
#include <array>
#include <climits>
#include <string>
#include <vector>

#include "CheckerMessageBlocks.h"
#include "ProtocolRecord.h"

namespace {

using Info = InfoElements;

// Unit 5 of TYPE 274 with the counts of a correct deck, on the initialisation call.
constexpr Info deckUnit = heatPumpUnit(ZODIRA_CALL_INITIALISATION);

// The required count comes first, the deck's second: inputsText(2, 3) ends in "2 INPUTS are
// required and 3 were specified."
std::string inputsText(int required, int specified) {
    return "An illegal number of INPUTS has been specified for this component. Please check the component "
           "configuration. " +
           std::to_string(required) + " INPUTS are required and " + std::to_string(specified) + " were specified.";
}

std::string storageNotice(int requested) {
    return "The component model has requested " + std::to_string(requested) +
           " storage spots in the single-precision storage array (S). All version 16 component models should be "
           "modified to utilize the double precision storage array.";
}

// The size in the text is not a fixed number in these tests: it equals the spots booked so far
// including this request, 2 for a first request of two and 3 when one spot was booked before it.
// The two blanks ahead of "This" belong to the text.
std::string storageOverrun(int requested, int size) {
    return "The component model has requested " + std::to_string(requested) +
           " storage spots in the single-precision storage array (S).  This request has exhausted the available "
           "storage array (size = " +
           std::to_string(size) + ") and the simulation cannot be completed.";
}

// Unit 5 and type 274 are fixed, so this fits only reports about deckUnit.
Lines noticeBlock(const std::string& text) { return freeTextBlock(noticeAtZero, 5, 274, text); }

class TypeChecker : public CheckerTest {
protected:
    decltype(&TYPECK) typeck = EXPORT(library, TYPECK);

    // Takes the counts by value and hands over their addresses, as the export expects. The record
    // is not const because a storage booking writes its result back into it.
    void check(int32_t option, Info& info, int32_t inputs, int32_t parameters, int32_t derivatives) {
        typeck(&option, info.data(), &inputs, &parameters, &derivatives);
    }
};

TEST_F(TypeChecker, MatchingCountsReportNothingAndChangeNothing) {
    Info info = deckUnit;
    check(1, info, 2, 2, 0);
    // Compares the whole record, so the storage element is covered as well: without a request
    // nothing is booked.
    EXPECT_EQ(info, deckUnit);
    expectReports({});
    EXPECT_EQ(errors(), 0);
}

// One call gives three reports: a wrong count does not end the checks, which run over inputs,
// parameters and derivatives in this order. The deck's -1 is compared and printed like any other
// number.
TEST_F(TypeChecker, EachWrongCountIsReportedInTurn) {
    Info info = deckUnit;
    named(info)[ZODIRA_INFO_INPUTS] = 3;
    named(info)[ZODIRA_INFO_PARAMETERS] = -1;
    named(info)[ZODIRA_INFO_DERIVATIVES] = 1;
    check(1, info, 2, 2, 0);
    expectReports({
        typeCheckBlock(inputsText(2, 3)),
        typeCheckBlock("An illegal number of PARAMETERS has been specified for this component. Please check "
                               "the component configuration. 2 PARAMETERS are required and -1 were specified."),
        typeCheckBlock("An illegal number of DERIVATIVES has been specified for this component. Please "
                               "check the component configuration. 0 DERIVATIVES are required and 1 were "
                               "specified."),
    });
    EXPECT_EQ(errors(), 3);
    EXPECT_EQ(EXPORT(library, ZODIRAFUNCTIONS_mp_ERRORFOUND)(), -1);
}

// The check is for inequality, so a deck with too few inputs is reported just like one with too
// many.
TEST_F(TypeChecker, RequiringMoreThanTheDeckGivesNamesBothNumbers) {
    Info info = deckUnit;
    check(1, info, 3, 2, 0);
    expectReports({typeCheckBlock(inputsText(3, 2))});
}

TEST_F(TypeChecker, ANegativeRequiredCountSwitchesItsCheckOff) {
    // None of the deck's counts 3, 9 and 4 could match a negative requirement, so a check that
    // still ran would give a report.
    Info info = infoWith({{ZODIRA_INFO_UNIT_NUMBER, 7},
                          {ZODIRA_INFO_TYPE_NUMBER, 90},
                          {ZODIRA_INFO_INPUTS, 3},
                          {ZODIRA_INFO_PARAMETERS, 9},
                          {ZODIRA_INFO_DERIVATIVES, 4}});
    for (int32_t required : {-1, INT32_MIN}) check(1, info, required, required, required);
    expectReports({});
}

TEST_F(TypeChecker, OptionsOutside2To8AreTheMainOption) {
    Info info = deckUnit;
    named(info)[ZODIRA_INFO_INPUTS] = 3;
    std::vector<Lines> expected;
    // The values on both sides of the range and the extremes of the type. INT32_MIN has no
    // positive counterpart in 32 bits, so dropping the sign by plain negation would overflow.
    for (int32_t option : {1, -1, 0, 9, -9, INT32_MIN, INT32_MAX}) {
        check(option, info, 2, 2, 0);
        expected.push_back(typeCheckBlock(inputsText(2, 3)));
    }
    expectReports(expected);
}

TEST_F(TypeChecker, ReportingOptionsGiveTheirTextsWhateverTheSign) {
    // Ends in a blank on purpose: the trimming further down has to remove it before the
    // comparison.
    const std::string tail =
        " is the problem - but this may not be the case. Please check the component configuration. ";
    const struct {
        int32_t option;
        std::string text;
    } cases[] = {
        {2, "The component model has reported an unspecified error. Please check the input file for possible sources "
            "of error."},
        {3, "An illegal INPUT value has been reported by the model. The model has reported that Input -4" + tail},
        {-3, "An illegal INPUT value has been reported by the model. The model has reported that Input -4" + tail},
        {4, "An illegal PARAMETER value has been reported by the model. The model has reported that Parameter 6" +
                tail},
        {-5, "An illegal DERIVATIVE value has been reported by the model. The model has reported that dERIVATIVE 11"
             " is the  problem - but this may not be the case. Please check the component configuration. "},
        {6, "The maximum number of occurences of this component model in a ZODIRA input file has been exceeded."},
    };
    std::vector<Lines> expected;
    for (const auto& report : cases) {
        Info info = deckUnit;
        named(info)[ZODIRA_INFO_STORAGE_SPOTS] = 4;  // a storage request, which only the main option books
        // Three different numbers show which argument each option prints: 3 takes the first, 4 the
        // second, 5 the third. The -4 also shows that the number keeps its sign while the option's
        // is ignored.
        check(report.option, info, -4, 6, 11);
        EXPECT_EQ(named(info)[ZODIRA_INFO_STORAGE_SPOTS], 4) << report.option;
        // The reporter writes every line without its trailing blanks.
        std::string text = report.text;
        // Cuts behind the last character that is not a blank; a text without trailing blanks stays
        // as it is.
        text.erase(text.find_last_not_of(' ') + 1);
        expected.push_back(typeCheckBlock(text));
    }
    expectReports(expected);
    // One error for each of the six cases, whether or not the text names a number.
    EXPECT_EQ(errors(), 6);
}

TEST_F(TypeChecker, Option7DoesNothing) {
    Info info = deckUnit;
    // Under the main option this count would be reported and the storage request below booked, so
    // an unchanged record and empty reports show that neither step ran.
    named(info)[ZODIRA_INFO_INPUTS] = 3;
    named(info)[ZODIRA_INFO_STORAGE_SPOTS] = 4;
    const Info before = info;
    check(7, info, 2, 2, 0);
    check(-7, info, 2, 2, 0);
    EXPECT_EQ(info, before);
    expectReports({});
}

TEST_F(TypeChecker, Option8ReportsTheTypeAsNotLinked) {
    Info info = deckUnit;
    named(info)[ZODIRA_INFO_TYPE_NUMBER] = 90;
    check(8, info, 2, 2, 0);
    check(-8, info, 2, 2, 0);
    // The block carries unit -1 instead of the record's 5; only the type number comes from the
    // record. Options 8 and -8 give the same block.
    const Lines block = catalogueBlock(fatalAtZero, -1, 90, 105, row105, "TYPE 90");
    expectReports({block, block});
    EXPECT_EQ(errors(), 2);
}

// The order of the two requests matters: bookings stay in the loaded library between calls, even
// when they come from different records.
TEST_F(TypeChecker, StorageOfOneSpotFitsTheArrayAsLoadedAndTheNextRequestDoesNot) {
    Info first = deckUnit;
    named(first)[ZODIRA_INFO_STORAGE_SPOTS] = 1;
    check(1, first, 2, 2, 0);
    // The element carries the request in and the number of spots booked before it out: 0 for the
    // first booking, 1 for the one after it.
    EXPECT_EQ(named(first)[ZODIRA_INFO_STORAGE_SPOTS], 0);

    Info second = deckUnit;
    named(second)[ZODIRA_INFO_STORAGE_SPOTS] = 2;
    check(1, second, 2, 2, 0);
    EXPECT_EQ(named(second)[ZODIRA_INFO_STORAGE_SPOTS], 1) << "the first booking is kept";

    expectReports({noticeBlock(storageNotice(1)), noticeBlock(storageNotice(2)),
                   typeCheckBlock(storageOverrun(2, 3))});
    // The two notices do not count as errors; the overrun does.
    EXPECT_EQ(errors(), 1);
}

TEST_F(TypeChecker, StorageOfTwoSpotsOverrunsTheArrayAsLoadedYetIsBooked) {
    Info info = deckUnit;
    named(info)[ZODIRA_INFO_STORAGE_SPOTS] = 2;
    check(1, info, 2, 2, 0);
    // The overrun is reported but does not undo the booking: the request of 2 has been replaced by
    // its start, 0.
    EXPECT_EQ(named(info)[ZODIRA_INFO_STORAGE_SPOTS], 0);
    check(1, info, 2, 2, 0);  // no spots requested now: nothing more is booked

    // A request draws its notice first and the overrun after it.
    expectReports({noticeBlock(storageNotice(2)), typeCheckBlock(storageOverrun(2, 2))});
    EXPECT_EQ(errors(), 1);
}

TEST_F(TypeChecker, CountChecksComeBeforeTheBooking) {
    Info info = deckUnit;
    named(info)[ZODIRA_INFO_INPUTS] = 1;
    // A negative value is no request: it stays in place and draws no notice.
    named(info)[ZODIRA_INFO_STORAGE_SPOTS] = -3;
    check(1, info, 2, 2, 0);
    EXPECT_EQ(named(info)[ZODIRA_INFO_STORAGE_SPOTS], -3);
    named(info)[ZODIRA_INFO_STORAGE_SPOTS] = 1;
    check(1, info, 2, 2, 0);
    EXPECT_EQ(named(info)[ZODIRA_INFO_STORAGE_SPOTS], 0);
    // The second call reports the wrong count and then still books the spot, so a failed check
    // does not stop the booking.
    expectReports({typeCheckBlock(inputsText(2, 1)), typeCheckBlock(inputsText(2, 1)),
                   noticeBlock(storageNotice(1))});
}

}  // namespace
