// The operating system's files, as the unit-numbered file service needs them. One POSIX and
// one Windows implementation; neither allocates.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace zodira::platform {

using FileHandle = std::intptr_t;
inline constexpr FileHandle noFile = -1;

enum class StandardStream { input, output, error };

#if defined(_WIN32)
inline constexpr std::string_view lineEnding = "\r\n";
#else
inline constexpr std::string_view lineEnding = "\n";
#endif

FileHandle standardStream(StandardStream stream);
// Creates the file, or empties an existing one, for writing.
FileHandle openForWriting(const char* path);
FileHandle openForReading(const char* path);
bool fileExists(const char* path);
// Bytes read into `into`: 0 at the end of the file, negative on failure.
std::ptrdiff_t readSome(FileHandle file, char* into, std::size_t capacity);
// Writes every byte unless the system refuses; the bytes are with the system on return.
bool writeAll(FileHandle file, const char* bytes, std::size_t count);
void closeFile(FileHandle file);

}  // namespace zodira::platform
