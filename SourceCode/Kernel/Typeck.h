// The type checker: compares a unit with what its component model needs, books its storage
// request and reports standard fatal conditions. The exported TYPECK wraps typeCheck.
#pragma once

#include <cstdint>

#include "type274.h"

namespace zodira {

// Performs the action that the absolute value of `option` selects: the count checks and the
// storage booking for 1 and every value outside 2 to 8, a standard report for 2 to 6 and 8,
// nothing for 7.
void typeCheck(std::int32_t option, InfoRecord info, std::int32_t nInputs, std::int32_t nParameters,
               std::int32_t nDerivatives);

}  // namespace zodira
