// The link checker: reports routines and component models that were called but are not
// linked, in the standard wording. The exported LINKCK wraps linkCheck.
#pragma once

#include <cstdint>
#include <string_view>

namespace zodira {

// The reports of the link checker, by option; any other option is itself reported.
namespace linkCheckOption {
inline constexpr std::int32_t routineMissing = 1;         // fatal
inline constexpr std::int32_t routineMissingWarning = 2;  // the same, as a warning
inline constexpr std::int32_t reportedByLinkck = 3;
inline constexpr std::int32_t tauAlphaNotice = 4;
inline constexpr std::int32_t typeNotLinked = 5;
}  // namespace linkCheckOption

// Reports the condition that `option` selects (compared with its sign) through the message
// reporter. `number` is the unit or type number concerned; it is read only by the options
// that name it, so it may be null for the others.
void linkCheck(std::string_view callerName, std::string_view missingName, std::int32_t option,
               const std::int32_t* number);

}  // namespace zodira
