/*
 * Ends the simulation by throwing SimulationAborted, which unwinds the caller's stack.
 */
#include "Abort.h"

#include "type274.h"

namespace zodira::platform {

[[noreturn]] void abortSimulation() { throw SimulationAborted{}; }

}  // namespace zodira::platform
