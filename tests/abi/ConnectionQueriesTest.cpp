// Connection queries through the exports. Nothing a host can call writes the connection
// tables, so these run on the store as loaded; any index, inside the store or not, is answered.
#include <climits>
#include <string>

#include "AbiTest.h"

namespace {

using ConnectionQueries = AbiTest;

using NumberQuery = int32_t ZODIRA_CALL(const int32_t*, const int32_t*);
using TextQuery = char* ZODIRA_CALL(char*, int32_t, const int32_t*, const int32_t*);

// The five queries on one connection table: the plain names, or their S1 twins.
struct Queries {
    std::string suffix;

    int32_t number(const LoadedLibrary& library, const char* routine, int32_t unit, int32_t input) const {
        const std::string name = std::string("ZODIRAFUNCTIONS_mp_") + routine + suffix;
        return library.get<NumberQuery>(name.c_str())(&unit, &input);
    }
    // The buffer after the call: `length` characters passed, 2 more that must stay untouched.
    std::string text(const LoadedLibrary& library, const char* routine, int32_t unit, int32_t input,
                     int32_t length) const {
        const std::string name = std::string("ZODIRAFUNCTIONS_mp_") + routine + suffix;
        std::string buffer(static_cast<std::size_t>(length > 0 ? length : 0) + 2, '#');
        char* returned = library.get<TextQuery>(name.c_str())(buffer.data(), length, &unit, &input);
        EXPECT_EQ(returned, buffer.data()) << name;
        return buffer;
    }
};

const Queries bothTables[] = {{""}, {"S1"}};

const std::string notAvailableUnit = "NAV" + std::string(17, ' ');

void expectUnconnected(const LoadedLibrary& library, const Queries& queries, int32_t unit, int32_t input) {
    const std::string where = "unit " + std::to_string(unit) + " input " + std::to_string(input) + " " + queries.suffix;
    EXPECT_EQ(queries.number(library, "GETCONNECTEDUNITNUMBER", unit, input), 0) << where;
    EXPECT_EQ(queries.number(library, "GETCONNECTEDOUTPUTNUMBER", unit, input), 0) << where;
    EXPECT_EQ(queries.number(library, "GETCONNECTEDTYPENUMBER", unit, input), 0) << where;
    EXPECT_EQ(queries.text(library, "GETCONNECTEDVARIABLETYPE", unit, input, 3), "NAV##") << where;
    EXPECT_EQ(queries.text(library, "GETCONNECTEDVARIABLEUNIT", unit, input, 20), notAvailableUnit + "##") << where;
}

// Input i of any unit reads slot i, which names no unit: the code "NAV" matches every entry
// of the unit-of-measure table and the last one is delivered.
TEST_F(ConnectionQueries, TheLoadedStoreAnswersEveryInputAsUnconnected) {
    const struct {
        int32_t unit, input;
    } cases[] = {{1, 1}, {7, 3}, {1000, 1}, {1, 10000}};
    for (const auto& queries : bothTables) {
        for (const auto& c : cases) expectUnconnected(library, queries, c.unit, c.input);
    }
}

// Units and input slots outside the store have the same answer; the slot is computed without
// overflow for the extreme inputs.
TEST_F(ConnectionQueries, IndexesOutsideTheStoreAreAnsweredWithoutReadingIt) {
    const struct {
        int32_t unit, input;
    } cases[] = {
        {0, 1},     {-1, 1},         {1001, 1},       {INT32_MIN, 1}, {INT32_MAX, 1},
        {1, 0},     {1, -1},         {1, 10001},      {1, INT32_MIN}, {1, INT32_MAX},
        {1000, INT32_MAX}, {INT32_MAX, INT32_MIN},
    };
    for (const auto& queries : bothTables) {
        for (const auto& c : cases) expectUnconnected(library, queries, c.unit, c.input);
    }
}

TEST_F(ConnectionQueries, ShortCallerBuffersGetOnlyTheirLength) {
    const struct {
        int32_t callerLength;
        std::string variableType;
        std::string variableUnit;
    } cases[] = {
        {2, "NA##", "NA##"},
        {5, "NAV####", "NAV  ##"},
        {0, "##", "##"},
        {-3, "##", "##"},
    };
    for (const auto& queries : bothTables) {
        for (const auto& c : cases) {
            EXPECT_EQ(queries.text(library, "GETCONNECTEDVARIABLETYPE", 1, 1, c.callerLength), c.variableType)
                << queries.suffix << " caller length " << c.callerLength;
            EXPECT_EQ(queries.text(library, "GETCONNECTEDVARIABLEUNIT", 1, 1, c.callerLength), c.variableUnit)
                << queries.suffix << " caller length " << c.callerLength;
        }
    }
}

}  // namespace
