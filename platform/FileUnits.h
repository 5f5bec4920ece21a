// The unit-numbered sequential text-file service. Unit 0 writes to standard error and 6 to
// standard output until they are opened on a file; writing to any other unit that was never
// opened creates "fort.N" in the working directory. No standard stream is ever read: a unit
// that is not open for reading, or whose open failed, is at its end. Opens never wait, and
// only regular files are read. Every record written is with the system when the call
// returns, and the files hold whole records only: a record torn by a failed write is taken
// back, or, where the file cannot take it back (a pipe), ended before the next one. Failures
// are otherwise absorbed: an operation that cannot be done does nothing, and the caller asks
// no status.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace zodira::platform {

#if defined(_WIN32)
inline constexpr std::string_view lineEnding = "\r\n";
#else
inline constexpr std::string_view lineEnding = "\n";
#endif

enum class OpenStatus {
    unknown,  // create the file, or rewrite an existing one from its beginning, for writing
    old,      // open an existing regular file for reading
};

void openUnit(std::int32_t unit, std::string_view fileName, OpenStatus status);
bool fileExists(std::string_view fileName);
bool atEndOfFile(std::int32_t unit);
// Reads one line into the field, cut at the field's width or padded with blanks; a line
// ending of LF or CRLF is not part of the line.
void readLine(std::int32_t unit, std::span<char> field);
// Writes whole records, each one ending in lineEnding, with one system call.
void writeRecords(std::int32_t unit, std::string_view records);
// One record; a line longer than maxRecordLength is cut there.
void writeLine(std::int32_t unit, std::string_view line);
void writeEmptyLine(std::int32_t unit);
void closeUnit(std::int32_t unit);
// Closes every unit that is connected, as if none had been opened; the standard streams stay
// open. Done when the library is unloaded.
void closeEveryUnit();

inline constexpr std::size_t maxRecordLength = 1024;

}  // namespace zodira::platform
