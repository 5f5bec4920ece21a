// The exported type checker: the calling contract around typeCheck.
#include "Typeck.h"
#include "type274.h"

extern "C" void TYPECK(const int32_t* option, int32_t* info, const int32_t* nInputs, const int32_t* nParameters,
                       const int32_t* nDerivatives) {
    zodira::typeCheck(*option, zodira::InfoRecord(info), nInputs, nParameters, nDerivatives);
}
