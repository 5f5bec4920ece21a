#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "RawFile.h"

namespace zodira::platform {

namespace {

constexpr int firstOwnDescriptor = STDERR_FILENO + 1;

// A descriptor below firstOwnDescriptor is moved up, so that a host that closed a standard
// stream never finds the library's file under that stream's number.
int aboveStandardStreams(int descriptor) {
    if (descriptor < 0 || descriptor >= firstOwnDescriptor) return descriptor;
    const int moved = ::fcntl(descriptor, F_DUPFD_CLOEXEC, firstOwnDescriptor);
    ::close(descriptor);
    return moved;
}

// Opened without waiting (a FIFO or a device), with no terminal becoming the controlling one.
int openAtOnce(const char* path, int flags) {
    int descriptor;
    do {
        descriptor = ::open(path, flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    } while (descriptor < 0 && errno == EINTR);
    return aboveStandardStreams(descriptor);
}

}  // namespace

FileHandle standardStream(StandardStream stream) {
    return stream == StandardStream::output ? STDOUT_FILENO : STDERR_FILENO;
}

// Once open, writes wait as they do on any pipe or device, so that no line is dropped.
FileHandle openForWriting(const char* path) {
    const int descriptor = openAtOnce(path, O_WRONLY | O_CREAT | O_TRUNC);
    if (descriptor < 0) return noFile;
    const int flags = ::fcntl(descriptor, F_GETFL);
    if (flags < 0 || ::fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK) < 0) {
        ::close(descriptor);
        return noFile;
    }
    return descriptor;
}

FileHandle openForReading(const char* path, std::uint64_t& size) {
    const int descriptor = openAtOnce(path, O_RDONLY);
    if (descriptor < 0) return noFile;
    struct stat status;
    if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(descriptor);
        return noFile;
    }
    size = static_cast<std::uint64_t>(status.st_size);
    return descriptor;
}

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

bool takeBack(FileHandle file, std::size_t count) {
    const int descriptor = static_cast<int>(file);
    struct stat status;
    if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) return false;
    const off_t end = ::lseek(descriptor, 0, SEEK_CUR);
    if (end < 0 || end != status.st_size || static_cast<std::uint64_t>(end) < count) return false;
    const off_t cut = end - static_cast<off_t>(count);
    return ::ftruncate(descriptor, cut) == 0 && ::lseek(descriptor, cut, SEEK_SET) == cut;
}

void closeFile(FileHandle file) { ::close(static_cast<int>(file)); }

}  // namespace zodira::platform
