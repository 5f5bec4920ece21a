/*
 * Backs the benchmark helpers with Win32 calls; a failed open or allocation throws from the
 * constructor, so a destructor only ever sees a valid handle or address to release.
 */
#include "SystemFiles.h"

#include <windows.h>

#include <atomic>
#include <cstdlib>
#include <stdexcept>
#include <string>

namespace bench {

namespace {
HANDLE toHandle(std::intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }
}  // namespace

// Opened as the library opens its log file: others may read it meanwhile.
SystemFile::SystemFile(const std::filesystem::path& path)
    : handle_(reinterpret_cast<std::intptr_t>(CreateFileW(path.c_str(), GENERIC_WRITE,
                                                          FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, CREATE_ALWAYS,
                                                          FILE_ATTRIBUTE_NORMAL, nullptr))) {
    if (toHandle(handle_) == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot open " + path.string());
}

SystemFile::~SystemFile() { CloseHandle(toHandle(handle_)); }

void SystemFile::write(std::string_view bytes) {
    DWORD written = 0;
    // Comparing with the full size also aborts when the size did not fit in a DWORD and the cast
    // cut it.
    if (!WriteFile(toHandle(handle_), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) ||
        written != bytes.size()) {
        std::abort();
    }
}

FreshPages::FreshPages(std::size_t size)
    : data_(VirtualAlloc(nullptr, size, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE)), size_(size) {
    if (data_ == nullptr) throw std::runtime_error("cannot allocate fresh pages");
}

// MEM_RELEASE requires a size of 0 and frees the whole reservation.
FreshPages::~FreshPages() { VirtualFree(data_, 0, MEM_RELEASE); }

// The process id and a count keep the directories of concurrent runs apart.
std::filesystem::path makeUniqueDirectory() {
    static std::atomic<unsigned> made{0};
    for (;;) {
        const std::filesystem::path path =
            std::filesystem::temp_directory_path() /
            ("type274-bench-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(made++));
        // create_directory returns false when the directory is already there, for instance left by
        // an earlier process with the same id, so the loop tries the next count; other errors
        // throw.
        if (std::filesystem::create_directory(path)) return path;
    }
}

}  // namespace bench
