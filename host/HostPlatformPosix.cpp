#include <dlfcn.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <thread>

#include "HostPlatform.h"
#include "RemovedFileRegistry.h"
#include "RunError.h"

namespace type274run {

namespace {

std::FILE* startingStandardError = stderr;
std::atomic<int> startingStandardErrorDescriptor{STDERR_FILENO};

RemovedFileRegistry<char> removedFiles;

constexpr int interruptingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE};
constexpr int signalExitBase = 128;

sigset_t interruptingSignalSet() {
    sigset_t set;
    sigemptyset(&set);
    for (const int signal : interruptingSignals) sigaddset(&set, signal);
    return set;
}

// A reader that went away (SIGPIPE) is told nothing: it is the reader of the tool's messages
// too, as often as not, and a pipeline ended early by its reader is no fault worth a line.
extern "C" void endOnSignal(int signal) {
    removedFiles.removeAll([](const char* path) { ::unlink(path); });
    if (signal != SIGPIPE) {
        static constexpr char notice[] = "type274-run: interrupted; the unfinished outputs were removed\n";
        const ssize_t ignored = ::write(startingStandardErrorDescriptor.load(), notice, sizeof notice - 1);
        static_cast<void>(ignored);
    }
    ::_exit(signalExitBase + signal);
}

constexpr char nullDevice[] = "/dev/null";

}  // namespace

std::filesystem::path executableDirectory() { return std::filesystem::read_symlink("/proc/self/exe").parent_path(); }

void prepareForAbnormalEnd() {
    struct sigaction action {};
    action.sa_handler = endOnSignal;
    sigfillset(&action.sa_mask);
    for (const int signal : interruptingSignals) ::sigaction(signal, &action, nullptr);
}

RemovedOnAbnormalEnd::RemovedOnAbnormalEnd(const std::filesystem::path& file) : slot_(removedFiles.add(file.native())) {}

RemovedOnAbnormalEnd::~RemovedOnAbnormalEnd() { removedFiles.release(slot_); }

AbnormalEndHeldOff::AbnormalEndHeldOff() {
    const sigset_t held = interruptingSignalSet();
    ::sigprocmask(SIG_BLOCK, &held, nullptr);
}

AbnormalEndHeldOff::~AbnormalEndHeldOff() {
    const sigset_t held = interruptingSignalSet();
    ::sigprocmask(SIG_UNBLOCK, &held, nullptr);
}

void connectMissingStandardStreams() {
    for (const int descriptor : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
        if (::fcntl(descriptor, F_GETFD) != -1 || errno != EBADF) continue;
        // The lowest free descriptor is the missing one, as the ones below it are open.
        const int opened = ::open(nullDevice, O_RDONLY);
        if (opened >= 0 && opened != descriptor) {
            ::dup2(opened, descriptor);
            ::close(opened);
        }
    }
}

namespace {

int createListing(const std::filesystem::path& file) {
    const int listing = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (listing < 0) {
        throw RunError(fileError, "cannot create the listing file '" + file.string() + "': " + std::strerror(errno));
    }
    return listing;
}

// Keeps the standard error the tool was started with for its own messages, the first time
// standard error is moved.
void keepStartingStandardError() {
    std::fflush(stderr);
    if (startingStandardError != stderr) return;
    const int saved = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
    if (std::FILE* stream = saved >= 0 ? ::fdopen(saved, "w") : nullptr) {
        startingStandardError = stream;
        startingStandardErrorDescriptor.store(saved);
    }
}

}  // namespace

void connectStandardErrorTo(const std::filesystem::path& file) {
    const int listing = createListing(file);
    keepStartingStandardError();
    ::dup2(listing, STDERR_FILENO);
    ::close(listing);
}

struct RelayedListing::Relay {
    std::filesystem::path file;
    int listing = -1;
    int pipeOutlet = -1;
    int refusal = 0;  // the errno of the first write the file refused
    std::thread draining;

    // Everything that comes through the pipe, until its last writer is gone; what the file
    // refuses is counted and dropped, so that the library is never held up by it.
    void drain() {
        static constexpr std::size_t blockSize = 65536;
        char block[blockSize];
        for (;;) {
            const ssize_t got = ::read(pipeOutlet, block, sizeof block);
            if (got == 0) return;
            if (got < 0) {
                if (errno == EINTR) continue;
                return;
            }
            std::size_t written = 0;
            while (refusal == 0 && written < static_cast<std::size_t>(got)) {
                const ssize_t some = ::write(listing, block + written, static_cast<std::size_t>(got) - written);
                if (some < 0 && errno == EINTR) continue;
                if (some > 0) {
                    written += static_cast<std::size_t>(some);
                    continue;
                }
                // A write that takes nothing is a file with no room left.
                refusal = some < 0 ? errno : ENOSPC;
            }
        }
    }
};

RelayedListing::RelayedListing(const std::filesystem::path& file) : relay_(std::make_unique<Relay>()) {
    relay_->file = file;
    relay_->listing = createListing(file);
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) {
        const int error = errno;
        ::close(relay_->listing);
        throw RunError(fileError, "cannot relay the listing to '" + file.string() + "': " + std::strerror(error));
    }
    keepStartingStandardError();
    ::dup2(ends[1], STDERR_FILENO);
    ::close(ends[1]);
    relay_->pipeOutlet = ends[0];
    relay_->draining = std::thread([relay = relay_.get()] { relay->drain(); });
}

RelayedListing::~RelayedListing() {
    try {
        finish();
    } catch (const RunError&) {
        // Only a run that ends well is told; one that failed already has its message.
    }
}

void RelayedListing::finish() {
    if (!relay_->draining.joinable()) return;
    // The pipe's last writer goes when standard error is connected to the file instead.
    std::fflush(stderr);
    ::dup2(relay_->listing, STDERR_FILENO);
    relay_->draining.join();
    ::close(relay_->pipeOutlet);
    ::close(relay_->listing);
    if (relay_->refusal != 0) {
        throw RunError(fileError, "cannot write the listing file '" + relay_->file.string() +
                                      "': " + std::strerror(relay_->refusal) + "; it lacks lines the library wrote");
    }
}

std::FILE* userErrors() { return startingStandardError; }

std::FILE* standardInputBytes() { return stdin; }

std::FILE* openForReading(const std::filesystem::path& file) { return std::fopen(file.c_str(), "rb"); }

FileKind fileKind(const std::filesystem::path& file) {
    struct stat status {};
    if (::stat(file.c_str(), &status) != 0) return FileKind::absent;
    if (S_ISDIR(status.st_mode)) return FileKind::directory;
    return S_ISREG(status.st_mode) ? FileKind::regularFile : FileKind::stream;
}

bool isStandardOutput(const std::filesystem::path& file) {
    struct stat output {};
    struct stat named {};
    return ::fstat(STDOUT_FILENO, &output) == 0 && S_ISREG(output.st_mode) && ::stat(file.c_str(), &named) == 0 &&
           named.st_dev == output.st_dev && named.st_ino == output.st_ino;
}

namespace {
constexpr mode_t createdFileMode = 0666;  // less the user's umask, as for any new file

std::FILE* writtenStream(int descriptor) {
    if (descriptor < 0) return nullptr;
    std::FILE* stream = ::fdopen(descriptor, "w");
    if (stream == nullptr) ::close(descriptor);
    return stream;
}
}  // namespace

std::FILE* createForWriting(const std::filesystem::path& file) {
    return writtenStream(::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, createdFileMode));
}

void startWritingToDisk(std::FILE* file, std::uint64_t from, std::uint64_t to) {
    static_cast<void>(::sync_file_range(::fileno(file), static_cast<off_t>(from), static_cast<off_t>(to - from),
                                        SYNC_FILE_RANGE_WRITE));
}

std::FILE* openStreamForWriting(const std::filesystem::path& file) {
    const int descriptor = ::open(file.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    struct stat status {};
    if (descriptor >= 0 && (::fstat(descriptor, &status) != 0 || S_ISREG(status.st_mode) || S_ISDIR(status.st_mode))) {
        ::close(descriptor);
        errno = EINVAL;
        return nullptr;
    }
    return writtenStream(descriptor);
}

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
