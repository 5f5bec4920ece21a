// The connection queries through their exports, on connection tables set up in the store.
#include <gtest/gtest.h>

#include <climits>
#include <ostream>
#include <string>

#include "ZodiraData.h"
#include "ZodiraFunctions.h"
#include "type274.h"

using namespace zodira;

namespace {

// The five exports that answer from one connection table.
struct TableQueries {
    // Names the table in failure messages, as the same checks run for both sets of exports.
    const char* table;
    decltype(&ZODIRAFUNCTIONS_mp_GETCONNECTEDUNITNUMBER) unitNumber, outputNumber, typeNumber;
    // These two write text into a caller's buffer, given with its length, and return a pointer to
    // it.
    decltype(&ZODIRAFUNCTIONS_mp_GETCONNECTEDVARIABLETYPE) variableType, variableUnit;
};

const TableQueries plain{"INCON",
                         ZODIRAFUNCTIONS_mp_GETCONNECTEDUNITNUMBER,
                         ZODIRAFUNCTIONS_mp_GETCONNECTEDOUTPUTNUMBER,
                         ZODIRAFUNCTIONS_mp_GETCONNECTEDTYPENUMBER,
                         ZODIRAFUNCTIONS_mp_GETCONNECTEDVARIABLETYPE,
                         ZODIRAFUNCTIONS_mp_GETCONNECTEDVARIABLEUNIT};
// The same questions answered from INCON_ORIG instead of INCON.
const TableQueries twin{"INCON_ORIG",
                        ZODIRAFUNCTIONS_mp_GETCONNECTEDUNITNUMBERS1,
                        ZODIRAFUNCTIONS_mp_GETCONNECTEDOUTPUTNUMBERS1,
                        ZODIRAFUNCTIONS_mp_GETCONNECTEDTYPENUMBERS1,
                        ZODIRAFUNCTIONS_mp_GETCONNECTEDVARIABLETYPES1,
                        ZODIRAFUNCTIONS_mp_GETCONNECTEDVARIABLEUNITS1};

// All five answers for one input. The text buffers are passed 2 characters longer than the
// 3 and 20 characters of the results, filled with '#' beforehand.
struct Answer {
    std::int32_t unit, output, type;
    std::string variableType, variableUnit;
    // Compares the '#' filler as well, so a write past the result's own length makes two answers
    // differ.
    bool operator==(const Answer&) const = default;
};

// GoogleTest prints both answers through this when a comparison fails.
std::ostream& operator<<(std::ostream& out, const Answer& answer) {
    return out << "{" << answer.unit << ", " << answer.output << ", " << answer.type << ", \""
               << answer.variableType << "\", \"" << answer.variableUnit << "\"}";
}

// Unit and input go by address, as the exports expect. The text exports must also return the very
// buffer they were given, which the pointer comparisons check.
Answer ask(const TableQueries& queries, std::int32_t unit, std::int32_t input) {
    Answer answer{queries.unitNumber(&unit, &input), queries.outputNumber(&unit, &input),
                  queries.typeNumber(&unit, &input), std::string(5, '#'), std::string(22, '#')};
    EXPECT_EQ(queries.variableType(answer.variableType.data(), 5, &unit, &input), answer.variableType.data());
    EXPECT_EQ(queries.variableUnit(answer.variableUnit.data(), 22, &unit, &input), answer.variableUnit.data());
    return answer;
}

// What the unit buffer still holds when an export writes nothing into it, not even blanks.
const std::string untouchedUnit(22, '#');

// Builds the expected answer in the form ask returns it. The code must have 3 characters and the
// measure at most 20, or the subtraction wraps round. "degC" becomes "degC", 16 blanks and "##",
// 22 characters in all.
Answer fedBy(std::int32_t unit, std::int32_t output, std::int32_t type, const std::string& code,
             const std::string& measure) {
    return {unit, output, type, code + "##", measure + std::string(20 - measure.size(), ' ') + "##"};
}

// A slot that names nothing, or an index outside the store.
const Answer unconnected = fedBy(0, 0, 0, "NAV", "NAV");

// Every slot of both tables fed by output 1 of unit 9, every unit of type 274, every output
// of variable type "TE1", measured in "degC" (entry 1; the other entries keep "NAV"). A read
// of the wrong slot or entry shows as one of these values.
class ConnectedStore : public ::testing::Test {
protected:
    void SetUp() override { connectEverything(); }

    // Sets every table the queries read, so it can be called again within a test to wipe out what
    // an earlier case left behind. With INP and IOUTPT all 1, input n of a unit reads slot n, and
    // output 1 of a unit reads output slot 1.
    static void connectEverything() {
        for (std::int32_t slot = 1; slot <= nMaxInputs; ++slot) {
            INCON(slot, 1) = INCON_ORIG(slot, 1) = 9;
            INCON(slot, 2) = INCON_ORIG(slot, 2) = 1;
        }
        for (std::int32_t unit = 1; unit <= nMaxUnits; ++unit) INFO(ZODIRA_INFO_TYPE_NUMBER, unit) = 274;
        INP.items.fill(1);
        IOUTPT.items.fill(1);
        OCHECK.items.fill(FixedText<3>::blankFilled("TE1"));
        CHTYP1.items.fill(FixedText<3>::blankFilled("NAV"));
        CHTYP2.items.fill(FixedText<10>::blankFilled("NAV"));
        CHTYP1(1).assign("TE1");
        CHTYP2(1).assign("degC");
    }
};

const Answer connected = fedBy(9, 1, 274, "TE1", "degC");

// Input 3 of unit 5 reads slot 11 + 3 - 1 = 13, which names output 2 of unit 4. That output has
// slot 20 + 2 - 1 = 21, whose variable type "PW1" is held by entries 3 and 7.
TEST_F(ConnectedStore, InputSlotIsInpOfTheUnitPlusTheInputLessOne) {
    INP(5) = 11;
    INCON(13, 1) = 4;
    INCON(13, 2) = 2;
    INFO(ZODIRA_INFO_TYPE_NUMBER, 4) = 30;
    IOUTPT(4) = 20;
    OCHECK(21).assign("PW1");
    CHTYP1(3).assign("PW1");
    CHTYP2(3).assign("kW");
    CHTYP1(7).assign("PW1");
    CHTYP2(7).assign("kJ/hr");

    EXPECT_EQ(ask(plain, 5, 3), fedBy(4, 2, 30, "PW1", "kJ/hr")) << "the last matching entry wins";
    // Input 1 reads slot 11, which still has the common feed, so the changes above touch no
    // neighbour.
    EXPECT_EQ(ask(plain, 5, 1), connected);
}

// Input 3 of unit 2 reads slot 498 + 3 - 1 = 500, changed only in INCON_ORIG. The output slot is
// 40 + 2 - 1 = 41, found through the tables that both sets share.
TEST_F(ConnectedStore, EachTwinReadsItsOwnTableAndSharesEverythingElse) {
    INP(2) = 498;
    INCON_ORIG(500, 1) = 6;
    INCON_ORIG(500, 2) = 2;
    INFO(ZODIRA_INFO_TYPE_NUMBER, 6) = 56;
    IOUTPT(6) = 40;
    OCHECK(41).assign("FL1");
    CHTYP1(2).assign("FL1");
    CHTYP2(2).assign("kg/hr");

    // INCON still names unit 9 in slot 500; an answer with unit 6 would mean the plain export read
    // the twin's table.
    EXPECT_EQ(ask(plain, 2, 3), connected);
    EXPECT_EQ(ask(twin, 2, 3), fedBy(6, 2, 56, "FL1", "kg/hr"));
}

TEST_F(ConnectedStore, UnitOfMeasureComesFromTheLastMatchingEntryOrIsNotWritten) {
    for (const auto* queries : {&plain, &twin}) {
        connectEverything();
        // No entry of CHTYP1 holds "XYZ", so the type is reported while the unit buffer keeps its
        // filler.
        OCHECK(1).assign("XYZ");
        EXPECT_EQ(ask(*queries, 1, 1), (Answer{9, 1, 274, "XYZ##", untouchedUnit})) << queries->table;

        connectEverything();
        // Now every entry matches, entry 1 with "degC" and entry 250 with "K"; a search that
        // stopped at the first match would answer "degC".
        CHTYP1.items.fill(FixedText<3>::blankFilled("TE1"));
        CHTYP2(250).assign("K");
        EXPECT_EQ(ask(*queries, 1, 1), fedBy(9, 1, 274, "TE1", "K")) << queries->table;
        // Unit 0 has no inputs in the store, so the type is "NAV". That code is looked up like any
        // other and here finds no entry.
        EXPECT_EQ(ask(*queries, 0, 1), (Answer{0, 0, 0, "NAV##", untouchedUnit}))
            << queries->table << ": no entry holds \"NAV\" any more";
    }
}

// A slot naming no unit or no positive output, and every index that would fall outside the
// store, is answered without reading there.
TEST_F(ConnectedStore, SlotsNamingNoOutputAndIndexesOutsideTheStore) {
    // The input slot is firstInput + input - 1: 9998 + 3 - 1 = 10000 is still read, 10000 + 2 - 1
    // = 10001 is not. The output slot follows the same rule, with 2999 + 2 - 1 = 3000 as the last
    // one read. A feed that leads nowhere still returns the unit and output numbers written in the
    // slot; only the type number or the texts fall back to 0 and "NAV".
    const struct {
        const char* what;
        std::int32_t unit, input;
        std::int32_t firstInput;              // INP(unit), when the unit is in the store
        std::int32_t feedUnit, feedOutput;    // written into the slot, when it is in the store
        std::int32_t firstOutputOfFeedUnit;  // IOUTPT(feedUnit), when the unit is in the store
        Answer expected;
    } cases[] = {
        {"unit 0", 0, 1, 1, 4, 1, 1, unconnected},
        {"unit -1", -1, 1, 1, 4, 1, 1, unconnected},
        {"unit 1001", 1001, 1, 1, 4, 1, 1, unconnected},
        {"unit INT32_MIN", INT32_MIN, 1, 1, 4, 1, 1, unconnected},
        {"unit INT32_MAX", INT32_MAX, 1, 1, 4, 1, 1, unconnected},
        {"slot 0", 1, 0, 1, 4, 1, 1, unconnected},
        {"slot 10001", 1, 2, 10000, 4, 1, 1, unconnected},
        {"slot 10000", 1000, 3, 9998, 4, 1, 1, fedBy(4, 1, 274, "TE1", "degC")},
        {"slot above 32 bits", 1, INT32_MAX, INT32_MAX, 4, 1, 1, unconnected},
        {"slot below 32 bits", 1, INT32_MIN, INT32_MIN, 4, 1, 1, unconnected},
        {"slot one below the least 32-bit number", 1, -1, INT32_MIN + 1, 4, 1, 1, unconnected},
        {"slot one below the largest 32-bit number", 1, 1, INT32_MAX - 1, 4, 1, 1, unconnected},
        {"output -2 of unit 4", 1, 1, 1, 4, -2, 1, fedBy(4, -2, 274, "NAV", "NAV")},
        {"output 0 of unit 4", 1, 1, 1, 4, 0, 1, fedBy(4, 0, 274, "NAV", "NAV")},
        {"output 5 of unit 0", 1, 1, 1, 0, 5, 1, fedBy(0, 5, 0, "NAV", "NAV")},
        {"feeding unit -1", 1, 1, 1, -1, 1, 1, fedBy(-1, 1, 0, "NAV", "NAV")},
        {"feeding unit 1001", 1, 1, 1, 1001, 1, 1, fedBy(1001, 1, 0, "NAV", "NAV")},
        {"feeding unit 1001, no output", 1, 1, 1, 1001, -1, 1, fedBy(1001, -1, 0, "NAV", "NAV")},
        {"output slot 0", 1, 1, 1, 4, 1, 0, fedBy(4, 1, 274, "NAV", "NAV")},
        {"output slot 3000", 1, 1, 1, 4, 2, 2999, fedBy(4, 2, 274, "TE1", "degC")},
        {"output slot 3001", 1, 1, 1, 4, 2, 3000, fedBy(4, 2, 274, "NAV", "NAV")},
        {"output slot above 32 bits", 1, 1, 1, 4, INT32_MAX, INT32_MAX, fedBy(4, INT32_MAX, 274, "NAV", "NAV")},
        {"output slot below 32 bits", 1, 1, 1, 4, 1, INT32_MIN, fedBy(4, 1, 274, "NAV", "NAV")},
        {"output slot the least 32-bit number", 1, 1, 1, 4, 1, INT32_MIN, fedBy(4, 1, 274, "NAV", "NAV")},
        {"output slot the largest 32-bit number", 1, 1, 1, 4, 2, INT32_MAX - 1, fedBy(4, 2, 274, "NAV", "NAV")},
    };
    for (const auto* queries : {&plain, &twin}) {
        // Only the table under test gets the case's feed. The other keeps unit 9 throughout, so an
        // export reading the wrong one gives itself away.
        auto& connections = queries == &plain ? INCON : INCON_ORIG;
        for (const auto& c : cases) {
            // The cases write to different slots and units, so each starts from the common feed
            // again.
            connectEverything();
            // Units such as 0 and 1001 have no element to set; the export has to answer them
            // without one.
            if (decltype(INP)::inRange(c.unit)) INP(c.unit) = c.firstInput;
            // Added in 64 bits, because INT32_MAX + INT32_MAX - 1 does not fit in 32. A wrapped
            // sum could also land on a slot that exists.
            const std::int64_t slot = std::int64_t{c.firstInput} + c.input - 1;
            // The slot is narrowed to 32 bits only after this check has passed.
            if (ConnectionTable::inRange(slot, 1)) {
                connections(static_cast<std::int32_t>(slot), 1) = c.feedUnit;
                connections(static_cast<std::int32_t>(slot), 2) = c.feedOutput;
            }
            // Feeding units -1, 0 and 1001 lie outside the table, so their first output slot is
            // not stored.
            if (decltype(IOUTPT)::inRange(c.feedUnit)) IOUTPT(c.feedUnit) = c.firstOutputOfFeedUnit;
            EXPECT_EQ(ask(*queries, c.unit, c.input), c.expected) << queries->table << ": " << c.what;
        }
    }
}

}  // namespace
