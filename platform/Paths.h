// How the system joins a directory and a file name.
#pragma once

#include <string_view>

namespace zodira::platform {

// What stands between a directory and a name inside it: "\" on Windows, "/" elsewhere.
std::string_view directorySeparator();

}  // namespace zodira::platform
