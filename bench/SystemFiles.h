// What the benchmarks that write need from the system, one POSIX and one Windows side: a file
// written with the system's own write call (the one the library makes), fresh untouched pages,
// and a new directory of a unique name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string_view>

namespace bench {

// A file created (or emptied) for writing, as the library creates its log file.
class SystemFile {
public:
    explicit SystemFile(const std::filesystem::path& path);
    ~SystemFile();
    SystemFile(const SystemFile&) = delete;
    SystemFile& operator=(const SystemFile&) = delete;

    // One system call; a short or failed write aborts the program.
    void write(std::string_view bytes);

private:
    std::intptr_t handle_;
};

// Pages the system has not yet handed to the process, as the catalogue of a fresh load is.
class FreshPages {
public:
    explicit FreshPages(std::size_t size);
    ~FreshPages();
    FreshPages(const FreshPages&) = delete;
    FreshPages& operator=(const FreshPages&) = delete;

    void* data() const { return data_; }

private:
    void* data_;
    std::size_t size_;
};

// A new, empty directory in the system's temporary directory.
std::filesystem::path makeUniqueDirectory();

}  // namespace bench
