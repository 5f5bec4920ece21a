// The exported link checker: the calling contract around linkCheck.
#include "FixedText.h"
#include "Linkck.h"
#include "type274.h"

extern "C" void LINKCK(const char* callerName, const char* missingName, const int32_t* option, const int32_t* number,
                       int32_t callerNameLength, int32_t missingNameLength) {
    zodira::linkCheck(zodira::callerText(callerName, callerNameLength),
                      zodira::callerText(missingName, missingNameLength), *option, number);
}
