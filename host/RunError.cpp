#include "RunError.h"

#include <exception>

#include "type274.h"

namespace type274run {

RunError handledAsRunError() {
    try {
        throw;
    } catch (const RunError& error) {
        return error;
    } catch (const zodira::SimulationAborted&) {
        // Natively, the library ends the simulation after a "Stop" message with this exception.
        return RunError(simulationEnded, stoppedByLibrary);
    } catch (const std::exception& error) {
        return RunError(internalError, std::string("internal error: ") + error.what());
    } catch (...) {
        return RunError(internalError, "internal error: an exception of unknown type");
    }
}

}  // namespace type274run
