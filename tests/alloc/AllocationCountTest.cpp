// No exported routine allocates heap memory once the library is loaded: a year of the
// component, a thousand messages of every severity the reporter returns from, the headers and
// summaries, the checkers and every query, each counted call by call of the allocator.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "AbiTest.h"
#include "AllocationCounter.h"
#include "ProtocolRecord.h"

namespace {

namespace fs = std::filesystem;

// Unit 5 of TYPE 274 with every count of the deck wrong for the heat pump.
constexpr InfoElements everyCountWrong = infoWith({{ZODIRA_INFO_UNIT_NUMBER, 5},
                                                   {ZODIRA_INFO_TYPE_NUMBER, 274},
                                                   {ZODIRA_INFO_INPUTS, 3},
                                                   {ZODIRA_INFO_PARAMETERS, 1},
                                                   {ZODIRA_INFO_DERIVATIVES, 2}});

class AllocationCount : public AbiTest {
protected:
    // The body runs after the bases and members are set up, so the library is loaded and MESSAGES
    // resolved by the time the watch begins.
    AllocationCount() { alloc::watchLibrary(TYPE274_LIBRARY_PATH); }

    // Passes everything by address except the two text lengths, which follow by value. Unit and
    // type are parameters of this function, so their addresses stay valid for the whole call.
    void report(std::int32_t code, const std::string& message, const std::string& severity, std::int32_t unit = 5,
                std::int32_t type = 274) {
        messages(&code, message.data(), severity.data(), &unit, &type, static_cast<std::int32_t>(message.size()),
                 static_cast<std::int32_t>(severity.size()));
    }

    // Initialised from the library that a base class holds, and resolved once here, so that the
    // lookup falls outside the counted stretches.
    decltype(&MESSAGES) messages = EXPORT(library, MESSAGES);
};

// The control for the other tests: a count of 0 means something only if the counter is known to
// see an allocation. If the library imports no allocation function there is nothing to show, and
// the test is skipped.
TEST_F(AllocationCount, SeesAnAllocationMadeTheWayTheLibraryWouldMakeIt) {
    if (!alloc::canShowAnAllocation()) GTEST_SKIP() << "the library imports no allocation function";
    EXPECT_EQ(alloc::allocationsDuring([] { alloc::allocateAsTheLibraryWould(); }), 1);
}

TEST_F(AllocationCount, AYearOfTheComponent) {
    auto* type274 = EXPORT(library, TYPE274);
    InfoElements info = heatPumpUnit(ZODIRA_CALL_VERSION_QUERY);
    const zodira::InfoRecord record = named(info);
    // Cleared so that the 4 found at the end proves that the initialisation ran.
    record[ZODIRA_INFO_OUTPUTS] = 0;
    double inputs[2] = {};
    double outputs[4] = {};
    const double parameters[2] = {1000.0, 4.19};
    double time = 0.0;
    // Captures by reference, so the changes made below to the time, the inputs and the kind of
    // call reach the next call without setting anything up again.
    const auto call = [&] { type274(&time, inputs, outputs, nullptr, nullptr, parameters, info.data()); };

    // One count spans the version query, the initialisation and the year, in the order in which a
    // host would make these calls.
    const std::int64_t allocations = alloc::allocationsDuring([&] {
        call();
        record[ZODIRA_INFO_CALL_KIND] = ZODIRA_CALL_INITIALISATION;
        call();
        record[ZODIRA_INFO_CALL_KIND] = ZODIRA_CALL_ORDINARY;
        // Hourly steps from the start: the first yields zeros, then a load that swings between
        // heating and cooling over the day and an entering temperature that follows the year.
        for (int hour = 0; hour < 8760; ++hour) {
            time = hour;
            // One full swing a day: 0 at hour 0, 4000 at hour 6, -4000 at hour 18, so both
            // branches of the model run on each day.
            inputs[0] = 4000.0 * std::sin(hour * 2.0 * std::numbers::pi / 24.0);
            // One swing over the 8760 hours, between 4 and 20.
            inputs[1] = 12.0 + 8.0 * std::sin(hour * 2.0 * std::numbers::pi / 8760.0);
            call();
        }
    });

    EXPECT_EQ(allocations, 0);
    EXPECT_EQ(record[ZODIRA_INFO_PROTOCOL_VERSION], ZODIRA_PROTOCOL_VERSION) << "version query answered";
    EXPECT_EQ(record[ZODIRA_INFO_OUTPUTS], 4) << "initialisation done";
    // The outputs started at zero and the first step also gives zeros. The last step is hour 8759,
    // the 23rd of its day, with a load of about -1035, so a value here comes from the cooling
    // branch.
    EXPECT_NE(outputs[3], 0.0) << "the last step evaluated the model";
}

TEST_F(AllocationCount, AnInitialisationThatTheCheckerReports) {
    auto* type274 = EXPORT(library, TYPE274);
    InfoElements info = everyCountWrong;
    named(info)[ZODIRA_INFO_CALL_KIND] = ZODIRA_CALL_INITIALISATION;
    // One array serves as time, inputs, outputs and parameters, since this call is there for its
    // check of the counts and not for computed values.
    double unused[4] = {};
    const std::int64_t allocations =
        alloc::allocationsDuring([&] { type274(unused, unused, unused, nullptr, nullptr, unused, info.data()); });

    EXPECT_EQ(allocations, 0);
    // The deck gives 3, 1 and 2 where 2, 2 and 0 are required. This also guards the zero above:
    // the checker did write its reports while the allocations were counted.
    EXPECT_EQ(EXPORT(library, ZODIRAFUNCTIONS_mp_GETNUMBEROFERRORS)(), 3) << "one message per wrong count";
}

// Each severity in each of its accepted forms, and words the reporter does not know, as
// catalogue and free-text blocks; the warnings pass the limit of 50 on the way.
TEST_F(AllocationCount, AThousandMessagesOfEverySeverity) {
    // Each row gets 1000 messages. Blanks after a known word are accepted, as in the last form of
    // the warnings; a blank before it, a shortened word and an empty one are unknown.
    const std::vector<std::vector<std::string>> severities = {
        {"Notice", "notice", "NOTICE"},
        {"Warning", "warning", "WARNING   "},
        {"Fatal", "fatal", "FATAL"},
        {"Warn", " Notice", ""},
    };
    const std::string text(400, 'x');
    // A named string instead of a literal: with "" in the choice below, the expression would yield
    // a temporary, and the 400 characters would be copied each time.
    const std::string noText;
    const std::int64_t allocations = alloc::allocationsDuring([&] {
        for (const auto& forms : severities) {
            for (int i = 0; i < 1000; ++i) {
                // Even rounds ask for a catalogue message, with codes running over the even
                // numbers from 2 to 998 and back at 2 for i = 998; odd rounds send free text.
                const std::int32_t code = i % 2 == 0 ? 2 + i % 998 : -1;
                const std::string& message = i % 3 == 0 ? text : noText;
                // The unit runs from -1 to 5, so blocks without a unit number are counted too.
                report(code, message, forms[static_cast<std::size_t>(i) % forms.size()], i % 7 - 1, 274);
            }
        }
    });

    EXPECT_EQ(allocations, 0);
    // Only the second row counts here, and it goes on counting past the limit: all 1000 warnings
    // are included.
    EXPECT_EQ(EXPORT(library, ZODIRAFUNCTIONS_mp_GETNUMBEROFWARNINGS)(), 1000);
    // 1000 fatal, 1 past the warning limit, 2 for each unknown word.
    EXPECT_EQ(EXPORT(library, ZODIRAFUNCTIONS_mp_GETNUMBEROFERRORS)(), 1000 + 1 + 2000);
    // Each block has one empty line more in the listing than in the log: 4000 of the caller's,
    // 1000 for the unknown words and 1 for the warning limit.
    EXPECT_EQ(listingLines().size() - logLines().size(), 5001u) << "every block reached both files";
}

TEST_F(AllocationCount, HeadersAndSummaries) {
    // The ini file of the root directory as loaded ("NotSet"), so that the header reads it.
    fs::create_directories(scratch.path() / "NotSet");
    // The stream is a temporary that is closed at the end of this statement, so the text is in the
    // file before the header looks for it.
    std::ofstream(scratch.path() / "NotSet" / "Zodira.ini") << "[Release]\nZodiraRelease = 16.01.0002\n";

    const std::int64_t allocations = alloc::allocationsDuring([&] {
        // Repeated, so that the first use of each code is covered as well as later ones, when the
        // files have already been written to.
        for (int run = 0; run < 3; ++run) {
            report(ZODIRA_MESSAGES_HEADERS, "", "");
            report(ZODIRA_MESSAGES_ENDED_NORMALLY, "", "");
            report(ZODIRA_MESSAGES_ENDED_WITH_ERRORS, "", "");
        }
    });

    EXPECT_EQ(allocations, 0);
    const auto log = logLines();
    // Stops the test before the index below could run past the end of a short log.
    ASSERT_GE(log.size(), 8u);
    // Without this check a header that did not find the file would also give a count of 0, and the
    // reading would go untested.
    EXPECT_EQ(log[7], "                           Release 16.01.0002") << "the ini file was read";
}

TEST_F(AllocationCount, TheCheckers) {
    auto* typeck = EXPORT(library, TYPECK);
    auto* linkck = EXPORT(library, LINKCK);
    InfoElements info = everyCountWrong;
    // Together with the wrong counts this makes the main option run through both its checks and
    // the storage booking.
    named(info)[ZODIRA_INFO_STORAGE_SPOTS] = 3;
    const std::int32_t counts[3] = {2, 2, 0};
    const char caller[] = "  TYPE90";
    const char missing[] = "TABLE_LOOKUP_ROUTINE";

    const std::int64_t allocations = alloc::allocationsDuring([&] {
        // Goes one past the range on either side: -1, 0, 1 and 9 act as the main option, 2 to 8
        // are the special ones, including 7, which does nothing.
        for (std::int32_t option = -1; option <= 9; ++option) {
            typeck(&option, info.data(), &counts[0], &counts[1], &counts[2]);
        }
        for (std::int32_t option = -1; option <= 6; ++option) {
            const std::int32_t number = 90;
            // The lengths leave out the terminating zero of the arrays: 8 for the caller with its
            // two leading blanks, 20 for the missing routine.
            linkck(caller, missing, &option, &number, sizeof caller - 1, sizeof missing - 1);
        }
    });

    EXPECT_EQ(allocations, 0);
    // Shows that reports were written, so the zero does not come from checkers that had nothing to
    // do.
    EXPECT_GT(EXPORT(library, ZODIRAFUNCTIONS_mp_GETNUMBEROFERRORS)(), 0) << "the checkers reported";
}

// Wraps exports of different signatures as functions without arguments, so that one loop can call
// them all. The wrappers refer to the local variables here and must not outlive this test.
TEST_F(AllocationCount, EveryQuery) {
    // Resolved before counting: the lookup of an export is the loader's business.
    std::vector<std::function<void()>> queries;
    // Shared with the index and the buffer by the wrappers that need them; they hold references,
    // so the counted loop can change the arguments without building the list again.
    std::int32_t unit = 1;
    std::int32_t index = 1;
    char buffer[1000];
    // The pointer is captured by value because the parameter is gone when the helper returns. The
    // result of the query is dropped: only its allocations matter here.
    const auto scalar = [&](auto* query) { queries.push_back([query] { query(); }); };
// EXPORT needs the name of the routine itself, which a function could not pass on; hence a macro
// around the helper.
#define SCALAR(name) scalar(EXPORT(library, name))
    SCALAR(ZODIRAFUNCTIONS_mp_GETMAXDESCRIPLENGTH);
    SCALAR(ZODIRAFUNCTIONS_mp_GETMAXFILEWIDTH);
    SCALAR(ZODIRAFUNCTIONS_mp_GETMAXLABELLENGTH);
    SCALAR(ZODIRAFUNCTIONS_mp_GETMAXPATHLENGTH);
    SCALAR(ZODIRAFUNCTIONS_mp_GETNMAXSTORAGESPOTS);
    SCALAR(ZODIRAFUNCTIONS_mp_GETMINIMUMTIMESTEP);
    SCALAR(ZODIRAFUNCTIONS_mp_GETSIMULATIONSTARTTIME);
    SCALAR(ZODIRAFUNCTIONS_mp_GETSIMULATIONSTARTTIMEV15);
    SCALAR(ZODIRAFUNCTIONS_mp_GETSIMULATIONSTOPTIME);
    SCALAR(ZODIRAFUNCTIONS_mp_GETSIMULATIONTIMESTEP);
    SCALAR(ZODIRAFUNCTIONS_mp_GETCONVERGENCETOLERANCE);
    SCALAR(ZODIRAFUNCTIONS_mp_GETNMAXITERATIONS);
    SCALAR(ZODIRAFUNCTIONS_mp_GETNMAXWARNINGS);
    SCALAR(ZODIRAFUNCTIONS_mp_GETNTIMESTEPS);
    SCALAR(ZODIRAFUNCTIONS_mp_GETNUMERICALSOLVER);
    SCALAR(ZODIRAFUNCTIONS_mp_GETTIMEREPORT);
    SCALAR(ZODIRAFUNCTIONS_mp_GETVERSIONNUMBER);
    SCALAR(ZODIRAFUNCTIONS_mp_GETMINORVERSIONNUMBER);
    SCALAR(ZODIRAFUNCTIONS_mp_GETLISTINGFILELOGICALUNIT);
    SCALAR(ZODIRAFUNCTIONS_mp_GETNUMBEROFERRORS);
    SCALAR(ZODIRAFUNCTIONS_mp_GETNUMBEROFWARNINGS);
    SCALAR(ZODIRAFUNCTIONS_mp_ERRORFOUND);
    SCALAR(ZODIRAFUNCTIONS_mp_CHECKSTABILITY);
    SCALAR(ZODIRAFUNCTIONS_mp_GETNEXTAVAILABLELOGICALUNIT);
#undef SCALAR
    // For the queries that take the address of a single number.
    const auto ofUnit = [&](auto* query) { queries.push_back([query, &unit] { query(&unit); }); };
    ofUnit(EXPORT(library, ZODIRAFUNCTIONS_mp_GETITERATIONNUMBER));
    ofUnit(EXPORT(library, ZODIRAFUNCTIONS_mp_LOGICALUNITISOPEN));
    // For the queries that fill a buffer and take nothing but its address and length.
    const auto stored = [&](auto* query) { queries.push_back([query, &buffer] { query(buffer, sizeof buffer); }); };
    stored(EXPORT(library, ZODIRAFUNCTIONS_mp_GETDECKFILENAME));
    stored(EXPORT(library, ZODIRAFUNCTIONS_mp_GETZODIRAEXEDIR));
    stored(EXPORT(library, ZODIRAFUNCTIONS_mp_GETZODIRAINPUTFILEDIR));
    stored(EXPORT(library, ZODIRAFUNCTIONS_mp_GETZODIRAROOTDIR));
    stored(EXPORT(library, ZODIRAFUNCTIONS_mp_GETZODIRAUSERLIBDIR));
    stored(EXPORT(library, ZODIRAFUNCTIONS_mp_GETZODIRADEBUGLIBDIR));
    // The only query here that takes a buffer and a single number, so it gets its wrapper directly
    // instead of a helper.
    queries.push_back([query = EXPORT(library, ZODIRAFUNCTIONS_mp_GETLUFILENAME), &buffer, &unit] {
        query(buffer, sizeof buffer, &unit);
    });
    // For the queries that take two numbers, a unit and an index.
    const auto pair = [&](auto* query) { queries.push_back([query, &unit, &index] { query(&unit, &index); }); };
    pair(EXPORT(library, ZODIRAFUNCTIONS_mp_GETCONNECTEDUNITNUMBER));
    pair(EXPORT(library, ZODIRAFUNCTIONS_mp_GETCONNECTEDUNITNUMBERS1));
    pair(EXPORT(library, ZODIRAFUNCTIONS_mp_GETCONNECTEDOUTPUTNUMBER));
    pair(EXPORT(library, ZODIRAFUNCTIONS_mp_GETCONNECTEDOUTPUTNUMBERS1));
    pair(EXPORT(library, ZODIRAFUNCTIONS_mp_GETCONNECTEDTYPENUMBER));
    pair(EXPORT(library, ZODIRAFUNCTIONS_mp_GETCONNECTEDTYPENUMBERS1));
    // For the queries that take a buffer as well as both numbers.
    const auto text = [&](auto* query) {
        queries.push_back([query, &buffer, &unit, &index] { query(buffer, sizeof buffer, &unit, &index); });
    };
    text(EXPORT(library, ZODIRAFUNCTIONS_mp_GETFORMAT));
    text(EXPORT(library, ZODIRAFUNCTIONS_mp_GETLABEL));
    text(EXPORT(library, ZODIRAFUNCTIONS_mp_GETVARIABLEDESCRIPTION));
    text(EXPORT(library, ZODIRAFUNCTIONS_mp_GETVARIABLEUNITS));
    text(EXPORT(library, ZODIRAFUNCTIONS_mp_GETCONNECTEDVARIABLETYPE));
    text(EXPORT(library, ZODIRAFUNCTIONS_mp_GETCONNECTEDVARIABLETYPES1));
    text(EXPORT(library, ZODIRAFUNCTIONS_mp_GETCONNECTEDVARIABLEUNIT));
    text(EXPORT(library, ZODIRAFUNCTIONS_mp_GETCONNECTEDVARIABLEUNITS1));
    // The lists above add up to 24 + 2 + 6 + 1 + 6 + 8 = 47. A query added to the export list but
    // not here fails the test instead of going uncounted.
    ASSERT_EQ(queries.size(), std::size_t{EXPORTED_QUERIES}) << "every query of the export list";

    const std::int64_t allocations = alloc::allocationsDuring([&] {
        // Unit and index take the same value in each round: an ordinary one, zero, a negative one,
        // and two large ones next to each other, so that out-of-range arguments are covered as
        // well.
        for (std::int32_t asked : {1, 0, -5, 1000, 1001}) {
            unit = asked;
            index = asked;
            for (const auto& query : queries) query();
        }
    });

    EXPECT_EQ(allocations, 0);
}

}  // namespace
