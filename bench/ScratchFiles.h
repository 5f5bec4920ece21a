// Files for the benchmarks that write: a fresh working directory (where the library puts its
// log file) and standard error (the library's listing unit) sent to a file in it.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "StandardStreamRedirect.h"

namespace bench {

class ScratchDirectory {
public:
    ScratchDirectory() : previous_(std::filesystem::current_path()) {
        std::string pattern = (std::filesystem::temp_directory_path() / "type274-bench-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a scratch directory");
        path_ = pattern;
        std::filesystem::current_path(path_);
    }
    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;
    ~ScratchDirectory() {
        std::error_code ignored;
        std::filesystem::current_path(previous_, ignored);
        std::filesystem::remove_all(path_, ignored);
    }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path previous_;
    std::filesystem::path path_;
};

// Standard error, the library's listing unit, sent to a file for the life of the object.
class StandardErrorToFile {
public:
    explicit StandardErrorToFile(const std::filesystem::path& file) : redirect_(streams::Stream::error, file) {
        if (!redirect_.redirected()) throw std::runtime_error("cannot send standard error to " + file.string());
    }

private:
    streams::StandardStreamRedirect redirect_;
};

// The lines of a text file, without their line endings.
inline std::vector<std::string> fileLines(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

}  // namespace bench
