// The type check that the floor component's initialisation call makes, in an object of its
// own so that the call stays a call, as the product's call of its type checker does.
#include "FloorLibrary.h"

namespace floor_library {

std::int32_t checkedUnits = 0;

void checkUnit(std::int32_t* info) {
    if (info != nullptr) ++checkedUnits;
}

}  // namespace floor_library
