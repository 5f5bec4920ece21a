// Scalar and text queries of the freshly loaded store, through the exports.
#include <cstring>
#include <string>

#include "AbiTest.h"

namespace {

using StoreQueries = AbiTest;

// Asks a newly loaded library for its stored numbers and texts and compares them with the values
// expected before any simulation has set them. Queries without arguments are looked up by name
// from tables of cases, and a wrong answer is reported under that name. The text queries write
// into a buffer the caller owns, so those tests fill it with '#' first and can see exactly which
// characters were touched. A call that changed the store ahead of a query would invalidate the
// expected values.
TEST_F(StoreQueries, IntegerQueriesAnswerTheLoadTimeValues) {
    const struct {
        const char* name;
        int32_t expected;
    } cases[] = {
        {"ZODIRAFUNCTIONS_mp_GETMAXDESCRIPLENGTH", 25},     {"ZODIRAFUNCTIONS_mp_GETMAXFILEWIDTH", 1000},
        {"ZODIRAFUNCTIONS_mp_GETMAXLABELLENGTH", 300},      {"ZODIRAFUNCTIONS_mp_GETMAXPATHLENGTH", 300},
        {"ZODIRAFUNCTIONS_mp_GETNMAXSTORAGESPOTS", 10000},  {"ZODIRAFUNCTIONS_mp_GETNMAXITERATIONS", 50},
        {"ZODIRAFUNCTIONS_mp_GETNMAXWARNINGS", 50},         {"ZODIRAFUNCTIONS_mp_GETNTIMESTEPS", 0},
        {"ZODIRAFUNCTIONS_mp_GETNUMERICALSOLVER", 0},       {"ZODIRAFUNCTIONS_mp_GETTIMEREPORT", 0},
        {"ZODIRAFUNCTIONS_mp_GETVERSIONNUMBER", 0},         {"ZODIRAFUNCTIONS_mp_GETMINORVERSIONNUMBER", 0},
        {"ZODIRAFUNCTIONS_mp_GETLISTINGFILELOGICALUNIT", 0}, {"ZODIRAFUNCTIONS_mp_GETNUMBEROFERRORS", 0},
        {"ZODIRAFUNCTIONS_mp_GETNUMBEROFWARNINGS", 0},      {"ZODIRAFUNCTIONS_mp_ERRORFOUND", 0},
        {"ZODIRAFUNCTIONS_mp_CHECKSTABILITY", 1},
    };
    for (const auto& query : cases) {
        // The type given to get must match the export's real signature and calling convention,
        // since a lookup by name cannot check either.
        EXPECT_EQ(library.get<int32_t ZODIRA_CALL()>(query.name)(), query.expected) << query.name;
    }
}

TEST_F(StoreQueries, DoubleQueriesAnswerTheLoadTimeValuesExactly) {
    const struct {
        const char* name;
        double expected;
    } cases[] = {
        {"ZODIRAFUNCTIONS_mp_GETSIMULATIONSTARTTIME", 0.0},
        {"ZODIRAFUNCTIONS_mp_GETSIMULATIONSTARTTIMEV15", -9999.0},
        {"ZODIRAFUNCTIONS_mp_GETSIMULATIONSTOPTIME", 0.0},
        {"ZODIRAFUNCTIONS_mp_GETSIMULATIONTIMESTEP", 1.0},
        {"ZODIRAFUNCTIONS_mp_GETCONVERGENCETOLERANCE", 0.001},
        // The single-precision 1/36000 widened, not the double nearest to 1/36000.
        {"ZODIRAFUNCTIONS_mp_GETMINIMUMTIMESTEP", 2.7777778086601757e-05},
    };
    for (const auto& query : cases) {
        // The comparison is exact, without a tolerance, so a value that went through another
        // precision on its way out is noticed.
        EXPECT_EQ(library.get<double ZODIRA_CALL()>(query.name)(), query.expected) << query.name;
    }
    // The two values lie only about 3.1e-13 apart, which a comparison with a tolerance could let
    // pass.
    EXPECT_NE(EXPORT(library, ZODIRAFUNCTIONS_mp_GETMINIMUMTIMESTEP)(), 1.0 / 36000.0);
}

TEST_F(StoreQueries, IterationNumberIsBoundedToUnitsOneTo1000) {
    const auto iterationNumber = EXPORT(library, ZODIRAFUNCTIONS_mp_GETITERATIONNUMBER);
    // Units just outside both ends and the extreme integers must give -1. The unit is passed by
    // address, as in a Fortran call.
    for (int32_t unit : {0, -5, 1001, INT32_MIN, INT32_MAX}) EXPECT_EQ(iterationNumber(&unit), -1) << unit;
    // Both ends of the range count as valid, and 0 is the iteration number before any iteration.
    for (int32_t unit : {1, 500, 1000}) EXPECT_EQ(iterationNumber(&unit), 0) << unit;
}

using TextQuery = char* ZODIRA_CALL(char*, int32_t);
using UnitEntryQuery = char* ZODIRA_CALL(char*, int32_t, const int32_t*, const int32_t*);

// The text must not be longer than length: the subtraction is unsigned and would wrap to a huge
// count, which makes the string constructor throw. For "NotSet" and 300 it adds 294 blanks.
std::string padded(const std::string& text, std::size_t length) { return text + std::string(length - text.size(), ' '); }

TEST_F(StoreQueries, StoredTextsAreDeliveredWholeAndBlankFilled) {
    const struct {
        const char* name;
        std::string expected;
    } cases[] = {
        {"ZODIRAFUNCTIONS_mp_GETDECKFILENAME", padded("", 300)},
        {"ZODIRAFUNCTIONS_mp_GETZODIRAEXEDIR", padded("NotSet", 300)},
        {"ZODIRAFUNCTIONS_mp_GETZODIRAINPUTFILEDIR", padded("NotSet", 300)},
        {"ZODIRAFUNCTIONS_mp_GETZODIRAROOTDIR", padded("NotSet", 300)},
        {"ZODIRAFUNCTIONS_mp_GETZODIRAUSERLIBDIR", padded("NotSet", 300)},
        {"ZODIRAFUNCTIONS_mp_GETZODIRADEBUGLIBDIR", padded("NotSet", 300)},
    };
    for (const auto& query : cases) {
        // Ten characters more than the stored 300, so that writing by the caller's length instead
        // of the text's own would show in the tail.
        std::string buffer(310, '#');
        char* returned = library.get<TextQuery>(query.name)(buffer.data(), 310);
        // The result is the caller's own buffer, so there is nothing to free.
        EXPECT_EQ(returned, buffer.data()) << query.name;
        EXPECT_EQ(buffer.substr(0, 300), query.expected) << query.name;
        EXPECT_EQ(buffer.substr(300), std::string(10, '#')) << query.name << ": the tail beyond 300 is kept";
    }
}

TEST_F(StoreQueries, UnitEntryQueriesGiveTheirFallbackOnTheLoadedStore) {
    // The lengths 1000, 300 and 25 agree with the maximum file width, label length and description
    // length that the integer queries report.
    const struct {
        const char* name;
        std::size_t length;
        std::string fallback;
    } cases[] = {
        {"ZODIRAFUNCTIONS_mp_GETFORMAT", 1000, "***"},
        {"ZODIRAFUNCTIONS_mp_GETLABEL", 300, "Label not available"},
        {"ZODIRAFUNCTIONS_mp_GETVARIABLEDESCRIPTION", 25, "Not available"},
        {"ZODIRAFUNCTIONS_mp_GETVARIABLEUNITS", 20, "Unknown"},
    };
    for (const auto& query : cases) {
        // Indices below the first entry and plausible ones must give the same fallback, because
        // the loaded store has no entries for the unit yet.
        for (int32_t index : {-1, 0, 1, 2}) {
            const int32_t unit = 1;
            std::string buffer(query.length + 4, '#');
            library.get<UnitEntryQuery>(query.name)(buffer.data(), static_cast<int32_t>(buffer.size()), &unit, &index);
            // For the format this means "***", 997 blanks and the four untouched marks.
            EXPECT_EQ(buffer, padded(query.fallback, query.length) + "####") << query.name << " index " << index;
        }
    }
}

// A caller whose buffer is shorter than the result gets only as many characters as it has
// room for; a negative length counts as none.
TEST_F(StoreQueries, ShortCallerBuffersAreNeverOverrun) {
    // With room for 5, "Label not available" becomes "Label" and the next five marks survive, so
    // no terminating zero is written either.
    const struct {
        int32_t callerLength;
        std::string label;
        std::string rootDirectory;
    } cases[] = {
        {5, "Label#####", "NotSe#####"},
        {1, "L#########", "N#########"},
        {0, "##########", "##########"},
        {-7, "##########", "##########"},
    };
    const int32_t unit = 3;
    const int32_t index = 1;
    for (const auto& c : cases) {
        // The buffer holds 10 characters while the full label takes 300, so only the length passed
        // in keeps the call within it.
        std::string label(10, '#');
        EXPORT(library, ZODIRAFUNCTIONS_mp_GETLABEL)(label.data(), c.callerLength, &unit, &index);
        EXPECT_EQ(label, c.label) << "caller length " << c.callerLength;
        std::string rootDirectory(10, '#');
        EXPORT(library, ZODIRAFUNCTIONS_mp_GETZODIRAROOTDIR)(rootDirectory.data(), c.callerLength);
        EXPECT_EQ(rootDirectory, c.rootDirectory) << "caller length " << c.callerLength;
    }
}

}  // namespace
