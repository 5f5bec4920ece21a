// The ten connection queries through their exports. Each input edits a few entries of the
// connection tables (first slots, feeding units and outputs, output slots, variable-type codes
// and units of measure), with values inside and outside the store, then asks every query with
// any unit and input number and any stated buffer length. Properties: every answer is the
// defined one, also for a unit, slot, feeding unit or output slot outside the store (0, "NAV"
// and the unit of measure of "NAV"); each S1 twin answers from the second connection table; the
// unit of measure leaves the buffer untouched when no code matches; nothing is written past the
// stated or declared length.
#include <algorithm>
#include <array>
#include <optional>

#include "FuzzSupport.h"
#include "ZodiraData.h"
#include "type274.h"

using namespace zodira;
using fuzzing::ResultBuffer;

namespace {

using Connections = Table2<std::int32_t, nMaxInputs, 2>;

constexpr std::string_view codes[] = {"NAV", "TMP", "PWR", "FLW", "TM ", "\0\0\0"};

struct Edits {
    std::array<std::int32_t, 8> units{};
    std::array<std::int32_t, 8> slots{};
    std::array<std::int32_t, 8> outputSlots{};
    std::array<std::int32_t, 8> codeEntries{};
};

std::int32_t inputSlotNear(FuzzedDataProvider& input) {
    switch (input.ConsumeIntegralInRange(0, 2)) {
        case 0: return input.ConsumeIntegralInRange(1, 20);
        case 1: return input.ConsumeIntegralInRange(nMaxInputs - 10, nMaxInputs);
        default: return input.ConsumeIntegralInRange(1, nMaxInputs);
    }
}

std::string consumeCode(FuzzedDataProvider& input) {
    if (input.ConsumeBool()) return std::string(input.PickValueInArray(codes));
    std::string code = input.ConsumeBytesAsString(3);
    code.resize(3, ' ');
    return code;
}

// Edits the tables as the input says, remembering which entries it touched.
Edits layOut(FuzzedDataProvider& input) {
    Edits edits;
    for (std::size_t i = 0; i < edits.units.size(); ++i) {
        const std::int32_t unit = input.ConsumeIntegralInRange(1, 6) + (input.ConsumeBool() ? 0 : nMaxUnits - 6);
        edits.units[i] = unit;
        if (input.ConsumeBool()) INP(unit) = input.ConsumeBool() ? inputSlotNear(input) : fuzzing::consumeNumber(input);
        if (input.ConsumeBool()) {
            IOUTPT(unit) = input.ConsumeBool() ? input.ConsumeIntegralInRange(1, nMaxOutputs) : fuzzing::consumeNumber(input);
        }
        if (input.ConsumeBool()) INFO(ZODIRA_INFO_TYPE_NUMBER, unit) = fuzzing::consumeNumber(input);

        const std::int32_t slot = inputSlotNear(input);
        edits.slots[i] = slot;
        Connections& table = input.ConsumeBool() ? INCON : INCON_ORIG;
        table(slot, 1) = input.ConsumeBool() ? input.PickValueInArray(edits.units) : fuzzing::consumeNumber(input);
        table(slot, 2) = input.ConsumeBool() ? input.ConsumeIntegralInRange(-2, 6) : fuzzing::consumeNumber(input);

        const std::int32_t outputSlot = input.ConsumeIntegralInRange(1, nMaxOutputs);
        edits.outputSlots[i] = outputSlot;
        OCHECK(outputSlot).assign(consumeCode(input));

        const std::int32_t entry = input.ConsumeIntegralInRange(1, nMaxVarTypes);
        edits.codeEntries[i] = entry;
        CHTYP1(entry).assign(consumeCode(input));
        CHTYP2(entry).assign(input.ConsumeBytesAsString(10));
    }
    return edits;
}

// Puts every touched entry back to its load-time value.
void restore(const Edits& edits) {
    for (std::size_t i = 0; i < edits.units.size(); ++i) {
        INP(edits.units[i]) = 1;
        IOUTPT(edits.units[i]) = 1;
        INFO(ZODIRA_INFO_TYPE_NUMBER, edits.units[i]) = 0;
        for (Connections* table : {&INCON, &INCON_ORIG}) {
            (*table)(edits.slots[i], 1) = 0;
            (*table)(edits.slots[i], 2) = 0;
        }
        OCHECK(edits.outputSlots[i]).assign("NAV");
        CHTYP1(edits.codeEntries[i]).assign("NAV");
        CHTYP2(edits.codeEntries[i]).assign("NAV");
    }
}

// What feeds the input, or unit 0 and output 0 when the unit or the slot lies outside the store.
struct Feed {
    std::int32_t unit = 0;
    std::int32_t output = 0;
};

Feed feedOf(const Connections& table, std::int32_t unit, std::int32_t input) {
    if (unit < 1 || unit > nMaxUnits) return {};
    const std::int64_t slot = std::int64_t{INP(unit)} + input - 1;
    if (slot < 1 || slot > nMaxInputs) return {};
    return {table(static_cast<std::int32_t>(slot), 1), table(static_cast<std::int32_t>(slot), 2)};
}

std::string_view variableType(Feed feed) {
    if (feed.output < 0 || feed.unit == 0 || feed.output == 0) return "NAV";
    if (feed.unit < 1 || feed.unit > nMaxUnits) return "NAV";
    const std::int64_t slot = std::int64_t{IOUTPT(feed.unit)} + feed.output - 1;
    if (slot < 1 || slot > nMaxOutputs) return "NAV";
    return OCHECK(static_cast<std::int32_t>(slot)).whole();
}

std::optional<std::string_view> variableUnit(Feed feed) {
    const std::string_view code = variableType(feed);
    std::optional<std::string_view> unit;
    for (std::int32_t entry = 1; entry <= nMaxVarTypes; ++entry) {
        if (CHTYP1(entry).whole() == code) unit = CHTYP2(entry).whole();
    }
    return unit;
}

struct Twin {
    const char* suffix;
    const Connections& table;
    int32_t (*unitNumber)(const int32_t*, const int32_t*);
    int32_t (*outputNumber)(const int32_t*, const int32_t*);
    int32_t (*typeNumber)(const int32_t*, const int32_t*);
    char* (*variableType)(char*, int32_t, const int32_t*, const int32_t*);
    char* (*variableUnit)(char*, int32_t, const int32_t*, const int32_t*);
};

const Twin twins[] = {
    {"", INCON, ZODIRAFUNCTIONS_mp_GETCONNECTEDUNITNUMBER, ZODIRAFUNCTIONS_mp_GETCONNECTEDOUTPUTNUMBER,
     ZODIRAFUNCTIONS_mp_GETCONNECTEDTYPENUMBER, ZODIRAFUNCTIONS_mp_GETCONNECTEDVARIABLETYPE,
     ZODIRAFUNCTIONS_mp_GETCONNECTEDVARIABLEUNIT},
    {"S1", INCON_ORIG, ZODIRAFUNCTIONS_mp_GETCONNECTEDUNITNUMBERS1, ZODIRAFUNCTIONS_mp_GETCONNECTEDOUTPUTNUMBERS1,
     ZODIRAFUNCTIONS_mp_GETCONNECTEDTYPENUMBERS1, ZODIRAFUNCTIONS_mp_GETCONNECTEDVARIABLETYPES1,
     ZODIRAFUNCTIONS_mp_GETCONNECTEDVARIABLEUNITS1},
};

void ask(const Twin& twin, std::int32_t unit, std::int32_t input, FuzzedDataProvider& data) {
    const Feed feed = feedOf(twin.table, unit, input);
    const std::int32_t answers[] = {twin.unitNumber(&unit, &input), twin.outputNumber(&unit, &input),
                                    twin.typeNumber(&unit, &input)};
    const std::int32_t type = feed.unit >= 1 && feed.unit <= nMaxUnits ? INFO(ZODIRA_INFO_TYPE_NUMBER, feed.unit) : 0;
    const std::int32_t expected[] = {feed.unit, feed.output, type};
    const char* names[] = {"GETCONNECTEDUNITNUMBER", "GETCONNECTEDOUTPUTNUMBER", "GETCONNECTEDTYPENUMBER"};
    for (std::size_t i = 0; i < 3; ++i) {
        FUZZ_EXPECT(answers[i] == expected[i], "%s%s(%d, %d) answered %d, expected %d", names[i], twin.suffix, unit,
                    input, answers[i], expected[i]);
    }

    ResultBuffer code(fuzzing::consumeStatedLength(data, 3), 3);
    code.expectDelivered(twin.variableType(code.address(), code.statedLength(), &unit, &input), variableType(feed),
                         twin.suffix[0] ? "GETCONNECTEDVARIABLETYPES1" : "GETCONNECTEDVARIABLETYPE");

    ResultBuffer measure(fuzzing::consumeStatedLength(data, 20), 20);
    const char* returned = twin.variableUnit(measure.address(), measure.statedLength(), &unit, &input);
    const char* name = twin.suffix[0] ? "GETCONNECTEDVARIABLEUNITS1" : "GETCONNECTEDVARIABLEUNIT";
    if (const auto expectedUnit = variableUnit(feed)) {
        measure.expectDelivered(returned, *expectedUnit, name);
    } else {
        measure.expectUntouched(returned, name);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    const Edits edits = layOut(input);
    while (input.remaining_bytes() > 0) {
        std::int32_t unit = 0;
        std::int32_t inputNumber = 0;
        switch (input.ConsumeIntegralInRange(0, 2)) {
            case 0: {
                // An input of an edited unit that lands on an edited slot.
                unit = input.PickValueInArray(edits.units);
                const std::int64_t wanted = std::int64_t{input.PickValueInArray(edits.slots)} - INP(unit) + 1;
                inputNumber = static_cast<std::int32_t>(std::clamp<std::int64_t>(wanted, INT32_MIN, INT32_MAX));
                break;
            }
            case 1:
                unit = input.ConsumeIntegralInRange(-1, 8);
                inputNumber = input.ConsumeIntegralInRange(-1, 12);
                break;
            default:
                unit = fuzzing::consumeNumber(input);
                inputNumber = fuzzing::consumeNumber(input);
                break;
        }
        ask(input.PickValueInArray(twins), unit, inputNumber, input);
    }
    restore(edits);
    return 0;
}
