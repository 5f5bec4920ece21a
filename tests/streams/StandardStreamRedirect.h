// One of the process's standard streams sent to a file for the life of an object, and given
// back when it ends. Natively the stream's file descriptor is replaced; on Windows its
// standard handle, which is where the library looks it up.
#pragma once

#include <cstdint>
#include <filesystem>

namespace streams {

enum class Stream { input, output, error };

enum class Target {
    newFile,   // created, or emptied when it exists
    existing,  // a file or device that must exist, written from its start
};

class StandardStreamRedirect {
public:
    StandardStreamRedirect(Stream stream, const std::filesystem::path& file, Target target = Target::newFile);
    ~StandardStreamRedirect();
    StandardStreamRedirect(const StandardStreamRedirect&) = delete;
    StandardStreamRedirect& operator=(const StandardStreamRedirect&) = delete;

    // Whether the file could be opened; when not, the stream was left as it was.
    bool redirected() const { return redirected_; }

private:
    Stream stream_;
    std::intptr_t saved_ = -1;
    bool redirected_ = false;
};

}  // namespace streams
