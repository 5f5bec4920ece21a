#include <windows.h>

#include "RawFile.h"

namespace zodira::platform {

namespace {
FileHandle fromHandle(HANDLE handle) {
    return handle == INVALID_HANDLE_VALUE || handle == nullptr ? noFile : reinterpret_cast<FileHandle>(handle);
}
HANDLE toHandle(FileHandle file) { return reinterpret_cast<HANDLE>(file); }
}  // namespace

// Looked up on every use, so that a host that redirects its standard handles is followed.
FileHandle standardStream(StandardStream stream) {
    switch (stream) {
        case StandardStream::input: return fromHandle(GetStdHandle(STD_INPUT_HANDLE));
        case StandardStream::output: return fromHandle(GetStdHandle(STD_OUTPUT_HANDLE));
        case StandardStream::error: return fromHandle(GetStdHandle(STD_ERROR_HANDLE));
    }
    return noFile;
}

// Others may read the log while the simulation runs.
FileHandle openForWriting(const char* path) {
    return fromHandle(CreateFileA(path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
}

FileHandle openForReading(const char* path) {
    return fromHandle(CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
}

bool fileExists(const char* path) { return GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES; }

std::ptrdiff_t readSome(FileHandle file, char* into, std::size_t capacity) {
    DWORD count = 0;
    if (!ReadFile(toHandle(file), into, static_cast<DWORD>(capacity), &count, nullptr)) {
        return GetLastError() == ERROR_BROKEN_PIPE ? 0 : -1;
    }
    return static_cast<std::ptrdiff_t>(count);
}

bool writeAll(FileHandle file, const char* bytes, std::size_t count) {
    while (count > 0) {
        DWORD written = 0;
        if (!WriteFile(toHandle(file), bytes, static_cast<DWORD>(count), &written, nullptr) || written == 0) {
            return false;
        }
        bytes += written;
        count -= written;
    }
    return true;
}

void closeFile(FileHandle file) { CloseHandle(toHandle(file)); }

}  // namespace zodira::platform
