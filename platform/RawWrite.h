// The system's write of a run of bytes, inline in the unit writer, so that the system call is
// made from there and returns straight to it: after a system call every return runs cold, and
// a layer of its own between the two cost a return per write.
#pragma once

#include <cstddef>

#include "RawFile.h"

#if defined(_WIN32)
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#else
#include <cerrno>
#include <unistd.h>
#endif

namespace zodira::platform {

#if defined(_WIN32)
// The system's handle that a file handle stands for.
inline HANDLE toHandle(FileHandle file) { return reinterpret_cast<HANDLE>(file); }
#endif

// Bytes written: every one unless the system refused the rest. The bytes are with the system
// on return.
inline std::size_t writeAll(FileHandle file, const char* bytes, std::size_t count) {
    std::size_t done = 0;
    while (done < count) {
#if defined(_WIN32)
        DWORD written = 0;
        if (!WriteFile(toHandle(file), bytes + done, static_cast<DWORD>(count - done), &written, nullptr) ||
            written == 0) {
            break;
        }
#else
        const ssize_t written = ::write(static_cast<int>(file), bytes + done, count - done);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) break;
#endif
        done += static_cast<std::size_t>(written);
    }
    return done;
}

}  // namespace zodira::platform
