#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "RawFile.h"

namespace zodira::platform {

FileHandle standardStream(StandardStream stream) {
    switch (stream) {
        case StandardStream::input: return STDIN_FILENO;
        case StandardStream::output: return STDOUT_FILENO;
        case StandardStream::error: return STDERR_FILENO;
    }
    return noFile;
}

FileHandle openForWriting(const char* path) {
    return ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
}

FileHandle openForReading(const char* path) { return ::open(path, O_RDONLY | O_CLOEXEC); }

bool fileExists(const char* path) {
    struct stat status;
    return ::stat(path, &status) == 0;
}

std::ptrdiff_t readSome(FileHandle file, char* into, std::size_t capacity) {
    for (;;) {
        const ssize_t count = ::read(static_cast<int>(file), into, capacity);
        if (count >= 0 || errno != EINTR) return count;
    }
}

bool writeAll(FileHandle file, const char* bytes, std::size_t count) {
    while (count > 0) {
        const ssize_t written = ::write(static_cast<int>(file), bytes, count);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        bytes += written;
        count -= static_cast<std::size_t>(written);
    }
    return true;
}

void closeFile(FileHandle file) { ::close(static_cast<int>(file)); }

}  // namespace zodira::platform
