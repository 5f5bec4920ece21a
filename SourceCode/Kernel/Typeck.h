// The type checker: compares a unit with what its component model needs, books its storage
// request and reports standard fatal conditions. The exported TYPECK wraps typeCheck.
#pragma once

#include <cstdint>

#include "type274.h"

namespace zodira {

// Performs the action that the absolute value of `option` selects: the count checks and the
// storage booking for 1 and every value outside 2 to 8, a standard report for 2 to 6 and 8,
// nothing for 7. A count is read only by the options that use it (all three by the count
// checks, one each by 3, 4 and 5), so the others may be null.
void typeCheck(std::int32_t option, InfoRecord info, const std::int32_t* nInputs, const std::int32_t* nParameters,
               const std::int32_t* nDerivatives);

}  // namespace zodira
