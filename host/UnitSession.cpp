/*
 * Drives one unit through its calls, keeping a single info record whose call kind is rewritten
 * before each. Deck counts are set once, in the constructor, and the component's answers come back
 * in the same record.
 */
#include "UnitSession.h"

namespace type274run {

namespace {

void specialMessage(const ComponentExports& library, ZodiraSpecialMessage kind) {
    static constexpr char blank[] = " ";
    constexpr std::int32_t textLength = 1;
    const std::int32_t code = kind;
    // Special codes read only the code itself; the other arguments are placeholders.
    const std::int32_t noUnit = 0;
    const std::int32_t noType = 0;
    library.messages(&code, blank, blank, &noUnit, &noType, textLength, textLength);
}

// The inputs of the version query and the initialisation call, which read none.
constexpr UnitInputs noInputs{};

}  // namespace

UnitSession::UnitSession(const ComponentExports& library, const UnitDeck& deck)
    : library_(library), parameters_(deck.parameterValues) {
    info_[ZODIRA_INFO_UNIT_NUMBER] = deck.unit;
    info_[ZODIRA_INFO_TYPE_NUMBER] = zodira::heatpump::typeNumber;
    info_[ZODIRA_INFO_INPUTS] = deck.inputs;
    info_[ZODIRA_INFO_PARAMETERS] = deck.parameters;
    info_[ZODIRA_INFO_DERIVATIVES] = deck.derivatives;
}

std::int32_t UnitSession::queryVersion() {
    info_[ZODIRA_INFO_CALL_KIND] = ZODIRA_CALL_VERSION_QUERY;
    call(noInputs, outputs_);
    return info_[ZODIRA_INFO_PROTOCOL_VERSION];
}

void UnitSession::initialise() {
    // Headers go first so that anything the initialisation call reports lands below them.
    specialMessage(library_, ZODIRA_MESSAGES_HEADERS);
    info_[ZODIRA_INFO_CALL_KIND] = ZODIRA_CALL_INITIALISATION;
    call(noInputs, outputs_);
}

SessionEnd UnitSession::finish() {
    // The counts are read first because the error count chooses which closing summary is written.
    const SessionEnd end{library_.numberOfWarnings(), library_.numberOfErrors()};
    specialMessage(library_, end.errors > 0 ? ZODIRA_MESSAGES_ENDED_WITH_ERRORS : ZODIRA_MESSAGES_ENDED_NORMALLY);
    return end;
}

}  // namespace type274run
