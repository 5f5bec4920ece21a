/*
 * Supplies the POSIX separator as a view of a literal, valid throughout.
 */
#include "Paths.h"

namespace zodira::platform {

std::string_view directorySeparator() { return "/"; }

}  // namespace zodira::platform
