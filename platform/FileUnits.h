// The unit-numbered sequential text-file service. Unit 0 writes to standard error, 6 to
// standard output and 5 reads standard input until they are opened on a file; writing to any
// other unit that was never opened creates "fort.N" in the working directory. Every line
// written is with the system when the call returns. Failures are absorbed: an operation that
// cannot be done does nothing, and the caller asks no status.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace zodira::platform {

enum class OpenStatus {
    unknown,  // create the file, or rewrite an existing one from its beginning, for writing
    old,      // open an existing file for reading
};

void openUnit(std::int32_t unit, std::string_view fileName, OpenStatus status);
bool fileExists(std::string_view fileName);
bool atEndOfFile(std::int32_t unit);
// Reads one line into the field, cut at the field's width or padded with blanks; a line
// ending of LF or CRLF is not part of the line.
void readLine(std::int32_t unit, std::span<char> field);
void writeLine(std::int32_t unit, std::string_view line);
void writeEmptyLine(std::int32_t unit);
void closeUnit(std::int32_t unit);
// Closes every unit that is connected, as if none had been opened; the standard streams stay open.
void closeEveryUnit();

}  // namespace zodira::platform
