#include <windows.h>

#include "Abort.h"
#include "type274.h"

namespace zodira::platform {

[[noreturn]] void abortSimulation() {
    RaiseException(simulationAbortCode, 0, 0, nullptr);
    // A debugger or handler may continue the exception; the reporter must still not return.
    ExitProcess(simulationAbortCode);
}

}  // namespace zodira::platform
