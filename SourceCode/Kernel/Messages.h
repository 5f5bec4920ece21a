// The message reporter: every report of the library goes through reportMessage, which the
// exported MESSAGES wraps with the calling contract.
#pragma once

#include <cstdint>
#include <string_view>

namespace zodira {

// Reports one message (or, for the codes -1000, -500 and -400, writes the headers or the
// closing summaries). `message` and `severity` are taken with the lengths of their views.
// Does not return for a "Stop" message.
void reportMessage(std::int32_t errorCode, std::string_view message, std::string_view severity,
                   std::int32_t unitNo, std::int32_t typeNo);

}  // namespace zodira
