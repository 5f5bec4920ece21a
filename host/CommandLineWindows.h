// The command line that starts a program on Windows, where a child gets its arguments as one
// string and splits it again by the C runtime's rules. Built for Windows only.
#pragma once

#include <filesystem>
#include <span>
#include <string>

namespace type274run {

// The program and each argument, quoted where they need it so that the child's C runtime
// reads back exactly these strings; the arguments are UTF-8.
std::wstring windowsCommandLine(const std::filesystem::path& program, std::span<const std::string> arguments);

}  // namespace type274run
