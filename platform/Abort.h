// Ends the simulation after a "Stop" message: the host receives the code 0xC0000025 with no
// arguments. Does not return.
#pragma once

namespace zodira::platform {

[[noreturn]] void abortSimulation();

}  // namespace zodira::platform
