// The operating system's files, as the unit-numbered file service needs them. One POSIX and
// one Windows implementation; neither allocates. No call waits for a device or for the other
// end of a pipe, and no standard stream is ever read.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zodira::platform {

using FileHandle = std::intptr_t;
inline constexpr FileHandle noFile = -1;

enum class StandardStream { output, error };

FileHandle standardStream(StandardStream stream);
// Creates the file, or empties an existing one, for writing. Anything that does not open at
// once (a FIFO without a reader) fails. The handle never takes a standard stream's number.
FileHandle openForWriting(const char* path);
// Opens a regular file for reading; anything else fails. `size` receives its size at the open,
// the most that will be read from it, so that a file growing without end is still read to an end.
FileHandle openForReading(const char* path, std::uint64_t& size);
bool fileExists(const char* path);
// Bytes read into `into`: 0 at the end of the file, negative on failure.
std::ptrdiff_t readSome(FileHandle file, char* into, std::size_t capacity);
// Takes back the last `count` bytes written, when the file is a regular file that ends right
// after them; false when that cannot be done (a pipe, a device, or a file written since).
bool takeBack(FileHandle file, std::size_t count);
void closeFile(FileHandle file);

}  // namespace zodira::platform
