// When the library is unloaded it closes the files it opened, so that a host that loads it once
// per run never runs out of descriptors. A destructor function rather than a static object, so
// that loading still runs no code of the library's.
#include "FileUnits.h"

namespace {

__attribute__((destructor)) void closeFilesAtUnload() { zodira::platform::closeEveryUnit(); }

}  // namespace
