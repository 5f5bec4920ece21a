// Arguments that a call does not use are never read: null addresses for them do not crash,
// natively and in the DLL. MESSAGES with the header and summary codes uses only its code;
// TYPECK reads no count for option 7 and only the one count that options 3, 4 and 5 name.
#include <array>
#include <string>

#include "CheckerMessageBlocks.h"

namespace {

class UnusedArguments : public CheckerTest {};

TEST_F(UnusedArguments, TheHeaderAndSummaryCodesReadOnlyTheirCode) {
    const auto messages = EXPORT(library, MESSAGES);
    for (const int32_t code : {ZODIRA_MESSAGES_HEADERS, ZODIRA_MESSAGES_ENDED_NORMALLY, ZODIRA_MESSAGES_ENDED_WITH_ERRORS}) {
        messages(&code, nullptr, nullptr, nullptr, nullptr, 40, 7);
    }
    const Lines listing = listingLines();
    const Lines log = logLines();
    ASSERT_EQ(listing.size(), 10u);
    EXPECT_EQ(listing[9], "Listing file for: \"\"");
    ASSERT_EQ(log.size(), 10u + 5u + 5u);
    EXPECT_EQ(log[11], "*** End of the simulation");
    EXPECT_EQ(log[16], "*** Simulation stopped with errors");
    EXPECT_EQ(log[19], "    Total Fatal Errors    :         0");
    EXPECT_EQ(errors(), 0);
}

TEST_F(UnusedArguments, TypeckReadsOnlyTheCountsOfItsOption) {
    const auto typeck = EXPORT(library, TYPECK);
    std::array<int32_t, ZODIRA_INFO_LENGTH> info = {5, 274, 2, 2, 0, 4, -1, 0, 1, 0, 0, 16, 0, 0, 0};
    const int32_t count = 9;
    const std::string tail =
        " is the problem - but this may not be the case. Please check the component configuration.";
    const struct {
        int32_t option;
        const int32_t *inputs, *parameters, *derivatives;
        std::string reported;  // empty: no report
    } cases[] = {
        {7, nullptr, nullptr, nullptr, ""},
        {-7, nullptr, nullptr, nullptr, ""},
        {2, nullptr, nullptr, nullptr,
         "The component model has reported an unspecified error. Please check the input file for possible sources of "
         "error."},
        {3, &count, nullptr, nullptr,
         "An illegal INPUT value has been reported by the model. The model has reported that Input 9" + tail},
        {4, nullptr, &count, nullptr,
         "An illegal PARAMETER value has been reported by the model. The model has reported that Parameter 9" + tail},
        {5, nullptr, nullptr, &count,
         "An illegal DERIVATIVE value has been reported by the model. The model has reported that dERIVATIVE 9 is the "
         " problem - but this may not be the case. Please check the component configuration."},
        {6, nullptr, nullptr, nullptr,
         "The maximum number of occurences of this component model in a ZODIRA input file has been exceeded."},
    };
    std::vector<Lines> expected;
    for (const auto& c : cases) {
        typeck(&c.option, info.data(), c.inputs, c.parameters, c.derivatives);
        if (!c.reported.empty()) expected.push_back(typeCheckBlock(c.reported));
    }
    const int32_t notLinked = 8;
    typeck(&notLinked, info.data(), nullptr, nullptr, nullptr);
    expected.push_back(catalogueBlock(fatalAtZero, -1, 274, 105, row105, "TYPE 274"));
    // Option 7 returns at once: not even the record is read.
    const int32_t nothing = 7;
    typeck(&nothing, nullptr, nullptr, nullptr, nullptr);
    expectReports(expected);
    EXPECT_EQ(errors(), 6);
}

}  // namespace
