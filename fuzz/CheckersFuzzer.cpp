// TYPECK and LINKCK through their exports, over many calls: every option (both signs, 0, the
// largest magnitudes), any INFO record and required counts, any storage request against any
// storage array state, and routine names of any length. Properties: each call reports exactly
// the messages its option calls for, as blocks of the right code, severity, unit and type (the
// link checker's texts in full, with names cut to 12 characters and their leading blanks moved
// away); the type checker writes no element of INFO but the storage request, books the request at the next
// free spot, and the next free spot only grows; no argument is read that the option does not
// use; every line written is checked as the reporter must write it.
#include <memory>
#include <optional>
#include <string>

#include "FuzzSupport.h"
#include "ProtocolRecord.h"
#include "ReporterModel.h"
#include "ZodiraData.h"
#include "type274.h"

namespace {

fuzzing::ReporterModel model;

std::string decimal(std::int64_t value) { return std::to_string(value); }

// A routine name as the link checker shows it: its first 12 characters, blank-padded, without
// leading or trailing blanks.
std::string shown(std::string_view name) {
    std::string field(name.substr(0, std::min<std::size_t>(name.size(), 12)));
    const std::size_t first = field.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    field.erase(0, first);
    while (!field.empty() && field.back() == ' ') field.pop_back();
    return field;
}

std::int32_t consumeCount(FuzzedDataProvider& input) {
    return input.ConsumeBool() ? input.ConsumeIntegralInRange(-2, 5) : fuzzing::consumeNumber(input);
}

void checkType(FuzzedDataProvider& input) {
    std::int32_t option = input.ConsumeBool() ? input.ConsumeIntegralInRange(-9, 9) : fuzzing::consumeNumber(input);
    std::unique_ptr<std::int32_t[]> elements(new std::int32_t[ZODIRA_INFO_LENGTH]);
    const zodira::InfoRecord info(elements.get());
    for (int element = 0; element < ZODIRA_INFO_LENGTH; ++element) elements[element] = fuzzing::consumeNumber(input);
    constexpr ZodiraInfoElement deckCounts[] = {ZODIRA_INFO_INPUTS, ZODIRA_INFO_PARAMETERS, ZODIRA_INFO_DERIVATIVES};
    for (ZodiraInfoElement count : deckCounts) info[count] = consumeCount(input);
    info[ZODIRA_INFO_STORAGE_SPOTS] =
        input.ConsumeBool() ? input.ConsumeIntegralInRange(-1, 6) : fuzzing::consumeNumber(input);
    const std::int32_t counts[] = {consumeCount(input), consumeCount(input), consumeCount(input)};
    InfoElements before;
    std::copy(elements.get(), elements.get() + ZODIRA_INFO_LENGTH, before.begin());
    const zodira::InfoRecord was = named(before);
    const std::int32_t unitNo = was[ZODIRA_INFO_UNIT_NUMBER];
    const std::int32_t typeNo = was[ZODIRA_INFO_TYPE_NUMBER];
    const std::int32_t requestedSpots = was[ZODIRA_INFO_STORAGE_SPOTS];
    const std::int32_t nextBefore = zodira::S_ARRAY_NEXT;

    model.beforeCall();
    const std::int64_t action = option < 0 ? -std::int64_t{option} : option;
    bool booked = false;
    if (action >= 2 && action <= 6) {
        model.expectReport(103, std::nullopt, "FATAL", unitNo, typeNo);
    } else if (action == 8) {
        model.expectReport(105, "TYPE " + decimal(typeNo), "FATAL", -1, typeNo);
    } else if (action != 7) {
        for (int count = 0; count < 3; ++count) {
            if (counts[count] >= 0 && counts[count] != was[deckCounts[count]]) {
                model.expectReport(103, std::nullopt, "FATAL", unitNo, typeNo);
            }
        }
        booked = requestedSpots > 0;
        if (booked) {
            model.expectReport(-1, std::nullopt, "Notice", unitNo, typeNo);
            if (std::int64_t{nextBefore} + requestedSpots > std::int64_t{zodira::S_ARRAY_SIZE} + 1) {
                model.expectReport(103, std::nullopt, "FATAL", unitNo, typeNo);
            }
        }
    }

    // A count that the option does not use is passed as an address of no element.
    const bool allCounts = action < 2 || action > 8;
    const bool reads[] = {allCounts || action == 3, allCounts || action == 4, allCounts || action == 5};
    const fuzzing::NoElements unread;
    const auto* none = static_cast<const std::int32_t*>(unread.address());
    TYPECK(&option, elements.get(), reads[0] ? &counts[0] : none, reads[1] ? &counts[1] : none,
           reads[2] ? &counts[2] : none);
    model.afterCall("TYPECK");

    InfoElements expected = before;
    if (booked) named(expected)[ZODIRA_INFO_STORAGE_SPOTS] = nextBefore;
    for (int element = 0; element < ZODIRA_INFO_LENGTH; ++element) {
        FUZZ_EXPECT(elements[element] == expected[element], "TYPECK option %d left element %d of INFO at %d, expected %d",
                    option, element + 1, elements[element], expected[element]);
    }
    const std::int64_t advanced = std::int64_t{nextBefore} + (booked ? requestedSpots : 0);
    FUZZ_EXPECT(zodira::S_ARRAY_NEXT >= nextBefore, "the next free storage spot went back from %d to %d", nextBefore,
                zodira::S_ARRAY_NEXT);
    FUZZ_EXPECT(advanced > INT32_MAX || zodira::S_ARRAY_NEXT == advanced,
                "the next free storage spot is %d, expected %lld", zodira::S_ARRAY_NEXT, static_cast<long long>(advanced));
}

void checkLink(FuzzedDataProvider& input) {
    const fuzzing::CallerText caller = fuzzing::consumeCallerText(input, 20);
    const fuzzing::CallerText missing = fuzzing::consumeCallerText(input, 20);
    const std::int32_t option = input.ConsumeBool() ? input.ConsumeIntegralInRange(-1, 7) : fuzzing::consumeNumber(input);
    const std::int32_t given = fuzzing::consumeNumber(input);
    // Options 1 and 2 read no number: they get an address of no element.
    const fuzzing::NoElements noNumber;
    const std::unique_ptr<std::int32_t> number(new std::int32_t(given));
    const bool numberRead = option != 1 && option != 2;
    const auto* numberAddress = numberRead ? number.get() : static_cast<const std::int32_t*>(noNumber.address());

    model.beforeCall();
    const std::string unlinked = shown(caller.visible()) + " requires the routine " + shown(missing.visible()) +
                                 " which was called but not linked into VODODO.dll or into an external DLL.";
    switch (option) {
        case 1: model.expectReport(104, unlinked, "FATAL", -1, -1); break;
        case 2: model.expectReport(104, unlinked, "WARNING", -1, -1); break;
        case 3: model.expectReport(105, "Reported by LINKCK", "FATAL", -1, given); break;
        case 4:
            model.expectReport(-1, "The referenced UNIT calls the TAUALPHA subroutine, which is found in the kernel file Talf.",
                               "NOTICE", given, -1);
            break;
        case 5: model.expectReport(105, "TYPE " + decimal(given), "FATAL", -1, given); break;
        default:
            model.expectReport(-1, "The subroutine " + shown(caller.visible()) + " has called LINKCK with an invalid operand.",
                               "FATAL", -1, given);
            break;
    }
    LINKCK(caller.address(), missing.address(), &option, numberAddress, caller.length(), missing.length());
    model.afterCall("LINKCK");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzing::enterScratchDirectory();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    zodira::S_ARRAY_SIZE = input.ConsumeBool() ? input.PickValueInArray({0, 14, 15, 20, 10000})
                                               : input.ConsumeIntegralInRange(0, INT32_MAX);
    zodira::S_ARRAY_NEXT = input.ConsumeBool() ? input.PickValueInArray({0, 1, 11, INT32_MAX - 1, INT32_MAX})
                                               : input.ConsumeIntegralInRange(0, INT32_MAX);
    model.beginInput(input);
    for (int calls = 0; calls < 32 && input.remaining_bytes() > 0; ++calls) {
        if (input.ConsumeBool()) {
            checkType(input);
        } else {
            checkLink(input);
        }
    }
    model.endInput();
    return 0;
}
