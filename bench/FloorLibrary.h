// The floor library's exports, resolved by name by the component and query benchmarks.
#pragma once

#include <cstdint>

#include "type274.h"

#if defined(_WIN32)
#define FLOOR_EXPORT __declspec(dllexport)
#else
// Keeps the symbol in the library's dynamic table even when the build hides symbols by default;
// without it a lookup by name would fail.
#define FLOOR_EXPORT __attribute__((visibility("default")))
#endif

extern "C" {
FLOOR_EXPORT std::int32_t ZODIRA_CALL FLOOR_TYPE274(const double* time, const double* inputs, double* outputs,
                                                    const void* states, const void* derivatives,
                                                    const double* parameters, std::int32_t* info);
FLOOR_EXPORT std::int32_t ZODIRA_CALL FLOOR_TYPE274_STRICT(const double* time, const double* inputs, double* outputs,
                                                           const void* states, const void* derivatives,
                                                           const double* parameters, std::int32_t* info);
FLOOR_EXPORT double ZODIRA_CALL FLOOR_GETSIMULATIONTIMESTEP();
}

namespace floor_library {
// Has C++ linkage and no export mark, since its caller is FLOOR_TYPE274 inside the same library.
// Keep the body out of this header: visible here, it could be inlined, and the call being measured
// would vanish.
void checkUnit(std::int32_t* info);
}
