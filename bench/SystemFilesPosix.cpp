/*
 * Backs the benchmark helpers with POSIX calls; a failed open or mapping throws from the
 * constructor, so a destructor only ever sees a valid descriptor or mapping to give back.
 */
#include "SystemFiles.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>
#include <string>

namespace bench {

SystemFile::SystemFile(const std::filesystem::path& path)
    : handle_(open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666)) {
    if (handle_ < 0) throw std::runtime_error("cannot open " + path.string());
}

SystemFile::~SystemFile() { close(static_cast<int>(handle_)); }

void SystemFile::write(std::string_view bytes) {
    // The leading :: picks the system call; a bare write would find this member.
    if (::write(static_cast<int>(handle_), bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
        std::abort();
    }
}

FreshPages::FreshPages(std::size_t size)
    : data_(mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0)), size_(size) {
    if (data_ == MAP_FAILED) throw std::runtime_error("cannot map fresh pages");
}

FreshPages::~FreshPages() { munmap(data_, size_); }

std::filesystem::path makeUniqueDirectory() {
    std::string pattern = (std::filesystem::temp_directory_path() / "type274-bench-XXXXXX").string();
    // mkdtemp replaces the X's in place, so pattern holds the real name afterwards.
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a scratch directory");
    return pattern;
}

}  // namespace bench
