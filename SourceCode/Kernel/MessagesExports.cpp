// The exported reporter: the calling contract around reportMessage.
#include "Messages.h"
#include "type274.h"

extern "C" void MESSAGES(const int32_t* errorCode, const char* message, const char* severity,
                         const int32_t* unitNo, const int32_t* typeNo, int32_t messageLength,
                         int32_t severityLength) {
    zodira::reportMessage(*errorCode, zodira::callerText(message, messageLength),
                          zodira::callerText(severity, severityLength), *unitNo, *typeNo);
}
