/*
 * Does the file work through Win32 handles, carried as integers between calls. Failed opens and
 * absent standard streams both come out as noFile, so callers test one value. A handle from either
 * open stays the caller's until closeFile.
 */
#include <windows.h>

#include "RawFile.h"
#include "RawWrite.h"

namespace zodira::platform {

namespace {
FileHandle fromHandle(HANDLE handle) {
    // CreateFileA fails with INVALID_HANDLE_VALUE, while GetStdHandle gives null when the process
    // has no such stream.
    return handle == INVALID_HANDLE_VALUE || handle == nullptr ? noFile : reinterpret_cast<FileHandle>(handle);
}
}  // namespace

// Looked up on every use, so that a host that redirects its standard handles is followed.
FileHandle standardStream(StandardStream stream) {
    return fromHandle(GetStdHandle(stream == StandardStream::output ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE));
}

// Others may read the log while the simulation runs.
FileHandle openForWriting(const char* path) {
    return fromHandle(CreateFileA(path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
}

FileHandle openForReading(const char* path, std::uint64_t& size) {
    HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (fromHandle(file) == noFile) return noFile;
    LARGE_INTEGER bytes;
    // Devices and pipes can be opened by name too; only a disk file passes.
    if (GetFileType(file) != FILE_TYPE_DISK || !GetFileSizeEx(file, &bytes)) {
        CloseHandle(file);
        return noFile;
    }
    size = static_cast<std::uint64_t>(bytes.QuadPart);
    return fromHandle(file);
}

bool fileExists(const char* path) { return GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES; }

std::ptrdiff_t readSome(FileHandle file, char* into, std::size_t capacity) {
    DWORD count = 0;
    if (!ReadFile(toHandle(file), into, static_cast<DWORD>(capacity), &count, nullptr)) {
        // A broken pipe means the writing end has closed, which counts as end of file.
        return GetLastError() == ERROR_BROKEN_PIPE ? 0 : -1;
    }
    return static_cast<std::ptrdiff_t>(count);
}

bool takeBack(FileHandle file, std::size_t count) {
    HANDLE handle = toHandle(file);
    LARGE_INTEGER size, end;
    const LARGE_INTEGER here{};
    // Moving by zero reads the current position, which must equal the size: at position 500 of 500
    // bytes, a count of 20 cuts at 480.
    if (GetFileType(handle) != FILE_TYPE_DISK || !GetFileSizeEx(handle, &size) ||
        !SetFilePointerEx(handle, here, &end, FILE_CURRENT) || end.QuadPart != size.QuadPart ||
        static_cast<std::uint64_t>(end.QuadPart) < count) {
        return false;
    }
    LARGE_INTEGER cut;
    cut.QuadPart = end.QuadPart - static_cast<LONGLONG>(count);
    // SetEndOfFile cuts at the current position, so the move comes first; the next write then
    // continues from there.
    return SetFilePointerEx(handle, cut, nullptr, FILE_BEGIN) && SetEndOfFile(handle);
}

void closeFile(FileHandle file) { CloseHandle(toHandle(file)); }

}  // namespace zodira::platform
