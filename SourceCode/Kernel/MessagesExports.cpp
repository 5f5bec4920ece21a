// The exported reporter: the calling contract around reportMessage. The header and summary
// codes read no other argument, so those may be null.
#include "Messages.h"
#include "type274.h"

extern "C" void MESSAGES(const int32_t* errorCode, const char* message, const char* severity,
                         const int32_t* unitNo, const int32_t* typeNo, int32_t messageLength,
                         int32_t severityLength) {
    const int32_t code = *errorCode;
    if (!zodira::readsMessageArguments(code)) return zodira::reportMessage(code, {}, {}, 0, 0);
    zodira::reportMessage(code, zodira::callerText(message, messageLength), zodira::callerText(severity, severityLength),
                          *unitNo, *typeNo);
}
