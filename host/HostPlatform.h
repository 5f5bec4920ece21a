// What the tool needs of the operating system beyond the C++ library.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

namespace type274run {

std::filesystem::path executableDirectory();

// Connects the process's standard error, where the library writes its listing, to the file
// for the rest of the run. Throws RunError with fileError when the file cannot be created.
void connectStandardErrorTo(const std::filesystem::path& file);

// Where the tool's own messages go: the standard error the tool was started with, also after
// connectStandardErrorTo has moved the listing to a file.
std::FILE* userErrors();

#if defined(_WIN32)
std::string systemErrorText(std::uint32_t code);

// A structured exception that nothing handles, such as the one with which the library ends
// the simulation after a "Stop" message, is told to the user and ends the process with the
// status simulationEnded instead of a crash report. (Natively the library's abort is a C++
// exception, which the tool catches.)
void reportUnhandledExceptions();
#endif

}  // namespace type274run
