// What the tool needs of the operating system beyond the C++ library. One POSIX and one
// Windows implementation (HostPlatformPosix.cpp, HostPlatformWindows.cpp); the rest of the
// tool is the same on both.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

namespace type274run {

std::filesystem::path executableDirectory();

// Sets up what the tool does when it is ended from outside (SIGINT, SIGTERM, SIGHUP and
// SIGPIPE, or a console's Ctrl+C) or, on Windows, by a structured exception nothing handles:
// it removes the files registered with RemovedOnAbnormalEnd and exits with 128 + the
// signal's number, or with simulationEnded after the library's "Stop" exception.
void prepareForAbnormalEnd();

// A file that an abnormal end removes while this object lives: a pending output, a lock. The
// name is kept as given, so that a long working directory's name never has to be spelled out;
// a relative name must not outlive the working directory it was given in.
class RemovedOnAbnormalEnd {
public:
    explicit RemovedOnAbnormalEnd(const std::filesystem::path& file);
    RemovedOnAbnormalEnd(const RemovedOnAbnormalEnd&) = delete;
    RemovedOnAbnormalEnd& operator=(const RemovedOnAbnormalEnd&) = delete;
    ~RemovedOnAbnormalEnd();

private:
    int slot_;
};

// Holds an abnormal end off for the life of the object, so that a file is made and registered
// for removal at once, and the run's products are renamed into place all or none; an end
// asked for meanwhile comes when the object goes.
class AbnormalEndHeldOff {
public:
    AbnormalEndHeldOff();
    AbnormalEndHeldOff(const AbnormalEndHeldOff&) = delete;
    AbnormalEndHeldOff& operator=(const AbnormalEndHeldOff&) = delete;
    ~AbnormalEndHeldOff();
};

// Connects each of the standard descriptors (input, output, error) that the tool was started
// without to the null device, read-only: no file the tool opens takes their place, and a
// write meant for a missing output fails and is reported.
void connectMissingStandardStreams();

// Connects the process's standard error, where the library writes its listing, to the file
// for the rest of the run. Throws RunError with fileError when the file cannot be created.
void connectStandardErrorTo(const std::filesystem::path& file);

// The run's listing file, to which standard error, where the library writes its listing, is
// connected through a pipe that a thread of the tool drains into the file: the library asks no
// status of its writes and goes on past a failing file, and the tool learns of every byte that
// the file refused all the same.
class RelayedListing {
public:
    // Creates the file; throws RunError with fileError when it cannot be created.
    explicit RelayedListing(const std::filesystem::path& file);
    RelayedListing(const RelayedListing&) = delete;
    RelayedListing& operator=(const RelayedListing&) = delete;
    ~RelayedListing();
    // Connects standard error to the file itself and waits until everything relayed is in it;
    // throws RunError with fileError when the file refused any of it.
    void finish();

private:
    struct Relay;
    std::unique_ptr<Relay> relay_;
};

// Where the tool's own messages go: the standard error the tool was started with, also after
// connectStandardErrorTo has moved the listing to a file.
std::FILE* userErrors();

// Standard input read as bytes, with no translation of line endings.
std::FILE* standardInputBytes();
// A file opened for reading its bytes, or for writing text in the platform's line endings;
// null with errno set on failure.
std::FILE* openForReading(const std::filesystem::path& file);

// What a name stands for, through any symbolic links. A stream is a file that is written as
// it is, never replaced: a device (the null device, NUL on Windows), a FIFO, a terminal.
enum class FileKind { absent, regularFile, directory, stream };
FileKind fileKind(const std::filesystem::path& file);
// Whether the file is the regular file that the tool's standard output is, where the outputs
// or the summary go: what is written there and what is written to the file would spoil each
// other.
bool isStandardOutput(const std::filesystem::path& file);
// Creates a new file for writing text in the platform's line endings; fails, with errno
// EEXIST, when the name is already taken by anything, a symbolic link included.
std::FILE* createForWriting(const std::filesystem::path& file);
// Asks the system to start writing the bytes of the file from `from` to `to` to its disk, and
// does not wait for them: a large output is then mostly on the disk by the time it is renamed
// into place, where the rename would otherwise wait for it all. A request the system does not
// take changes nothing.
void startWritingToDisk(std::FILE* file, std::uint64_t from, std::uint64_t to);
// Opens an existing stream for writing without creating or emptying anything; null with
// errno set on failure, or when the name no longer stands for a stream.
std::FILE* openStreamForWriting(const std::filesystem::path& file);

// The component library, loaded as the host loads it. Null on failure, with the system's
// reason in `reason`.
void* loadLibrary(const std::filesystem::path& file, std::string& reason);
void* findExport(void* library, const char* name);
void unloadLibrary(void* library);

// An exclusive lock held through a lock file for the life of the object; the file is
// removed when the lock is let go.
class FileLock {
public:
    enum class Outcome { locked, heldByAnother, failed };
    // Tries once, without waiting; `reason` tells why it failed.
    FileLock(const std::filesystem::path& file, Outcome& outcome, std::string& reason);
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    ~FileLock();

private:
    std::filesystem::path file_;
    std::intptr_t handle_;
};

}  // namespace type274run
