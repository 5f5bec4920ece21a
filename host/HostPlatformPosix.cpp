#include <dlfcn.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>

#include "HostPlatform.h"
#include "RemovedFileRegistry.h"
#include "RunError.h"

namespace type274run {

namespace {

std::FILE* startingStandardError = stderr;
std::atomic<int> startingStandardErrorDescriptor{STDERR_FILENO};

RemovedFileRegistry<char> removedFiles;

constexpr int interruptingSignals[] = {SIGINT, SIGTERM, SIGHUP};
constexpr int signalExitBase = 128;

extern "C" void endOnSignal(int signal) {
    removedFiles.removeAll([](const char* path) { ::unlink(path); });
    static constexpr char notice[] = "type274-run: interrupted; the unfinished outputs were removed\n";
    const ssize_t ignored = ::write(startingStandardErrorDescriptor.load(), notice, sizeof notice - 1);
    static_cast<void>(ignored);
    ::_exit(signalExitBase + signal);
}

}  // namespace

std::filesystem::path executableDirectory() { return std::filesystem::read_symlink("/proc/self/exe").parent_path(); }

void prepareForAbnormalEnd() {
    struct sigaction action {};
    action.sa_handler = endOnSignal;
    sigfillset(&action.sa_mask);
    for (const int signal : interruptingSignals) ::sigaction(signal, &action, nullptr);
}

RemovedOnAbnormalEnd::RemovedOnAbnormalEnd(const std::filesystem::path& file)
    : slot_(removedFiles.add(std::filesystem::absolute(file).native())) {}

RemovedOnAbnormalEnd::~RemovedOnAbnormalEnd() { removedFiles.release(slot_); }

void connectStandardErrorTo(const std::filesystem::path& file) {
    const int listing = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (listing < 0) {
        throw RunError(fileError, "cannot create the listing file '" + file.string() + "': " + std::strerror(errno));
    }
    std::fflush(stderr);
    if (startingStandardError == stderr) {
        const int saved = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
        if (std::FILE* stream = saved >= 0 ? ::fdopen(saved, "w") : nullptr) {
            startingStandardError = stream;
            startingStandardErrorDescriptor.store(saved);
        }
    }
    ::dup2(listing, STDERR_FILENO);
    ::close(listing);
}

std::FILE* userErrors() { return startingStandardError; }

std::FILE* standardInputBytes() { return stdin; }

std::FILE* openForReading(const std::filesystem::path& file) { return std::fopen(file.c_str(), "rb"); }

std::FILE* openForWriting(const std::filesystem::path& file) { return std::fopen(file.c_str(), "w"); }

void* loadLibrary(const std::filesystem::path& file, std::string& reason) {
    void* handle = ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) reason = ::dlerror();
    return handle;
}

void* findExport(void* library, const char* name) { return ::dlsym(library, name); }

void unloadLibrary(void* library) { ::dlclose(library); }

namespace {
constexpr std::intptr_t noLock = -1;
}  // namespace

// The lock file may be removed by the run that held it between our open and our lock; then
// the lock is on a file nobody else sees, and the name is opened again.
FileLock::FileLock(const std::filesystem::path& file, Outcome& outcome, std::string& reason)
    : file_(file), handle_(noLock) {
    for (;;) {
        const int descriptor = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        if (descriptor < 0) {
            outcome = Outcome::failed;
            reason = std::strerror(errno);
            return;
        }
        if (::flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
            const int error = errno;
            ::close(descriptor);
            outcome = error == EWOULDBLOCK ? Outcome::heldByAnother : Outcome::failed;
            reason = std::strerror(error);
            return;
        }
        struct stat locked {};
        struct stat named {};
        if (::fstat(descriptor, &locked) == 0 && ::stat(file.c_str(), &named) == 0 && locked.st_dev == named.st_dev &&
            locked.st_ino == named.st_ino) {
            handle_ = descriptor;
            outcome = Outcome::locked;
            return;
        }
        ::close(descriptor);
    }
}

FileLock::~FileLock() {
    if (handle_ == noLock) return;
    ::unlink(file_.c_str());
    ::close(static_cast<int>(handle_));
}

}  // namespace type274run
