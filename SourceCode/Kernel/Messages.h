// The message reporter: every report of the library goes through reportMessage, which the
// exported MESSAGES wraps with the calling contract.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "FixedText.h"
#include "MessageLines.h"
#include "OneBased.h"
#include "ZodiraData.h"
#include "type274.h"

namespace zodira {

// Whether a call with this code reads its message, severity, unit and type arguments: the
// header and summary codes use none of them.
constexpr bool readsMessageArguments(std::int32_t errorCode) {
    return errorCode != ZODIRA_MESSAGES_HEADERS && errorCode != ZODIRA_MESSAGES_ENDED_NORMALLY &&
           errorCode != ZODIRA_MESSAGES_ENDED_WITH_ERRORS;
}

// Reports one message (or, for the special ZODIRA_MESSAGES_ codes, writes the headers or the
// closing summaries). `message` and `severity` are taken with the lengths of their views.
// Does not return for a "Stop" message.
void reportMessage(std::int32_t errorCode, std::string_view message, std::string_view severity,
                   std::int32_t unitNo, std::int32_t typeNo);

inline constexpr std::int32_t logFileUnit = 4;
inline constexpr std::size_t timeTextLength = 50;
inline constexpr std::int32_t maxBlockLines = 5;
inline constexpr std::int32_t headerLines = 10;

// The reporter's state, kept for as long as the library stays loaded.
extern bool LOG_OPENED;
extern PathText LOGFILENAME;
extern std::int32_t NOTICE_COUNT;
extern std::int32_t WARNING_COUNT;
extern std::int32_t ERROR_COUNT;
extern FixedText<timeTextLength> TIME_TEXT;
extern Table<LineField, maxBlockLines> MESSAGEBLOCK;
extern Table<LineField, headerLines> HEADER;

// The unit on which the header reads the host's ini file: one above every unit recorded in
// OPENED_LU, passing over the listing and log units so that neither is closed by the read.
// Empty when no unit number is left above them.
std::optional<std::int32_t> iniFileUnit(std::int32_t listingUnit);

}  // namespace zodira
