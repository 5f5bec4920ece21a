// The files a run produces. Each is written in a pending file of its own beside its
// destination and renamed over it only when the whole run has succeeded, so that a failed or
// interrupted run leaves no file that looks complete; a destination that is a stream (a
// device, a FIFO, a terminal) is written as it is instead, never replaced.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "HostPlatform.h"

namespace type274run {

class PendingOutputFile {
public:
    // Opens the destination's pending file, or the stream it names; throws RunError with
    // fileError, also for a destination that is a directory. `what` names the file in
    // messages ("output file"). A symbolic link is followed: its target is replaced and the
    // link stays.
    PendingOutputFile(const std::filesystem::path& destination, std::string what);
    PendingOutputFile(const PendingOutputFile&) = delete;
    PendingOutputFile& operator=(const PendingOutputFile&) = delete;
    // Removes the pending file unless it was committed.
    ~PendingOutputFile();

    // Throws RunError with fileError when the system refuses the bytes.
    void write(const char* bytes, std::size_t count);
    // Closes the file once everything is written; throws RunError with fileError when the
    // last bytes are refused. Nothing is renamed yet.
    void finish();
    bool finished() const { return file_ == nullptr; }
    // Finishes the file when that is not done yet and renames it over its destination;
    // throws RunError with fileError.
    void commit();
    // As given.
    const std::filesystem::path& destination() const { return destination_; }

private:
    void createPendingFile();
    [[noreturn]] void fail(const std::string& reason) const;

    std::filesystem::path destination_;
    std::filesystem::path replaced_;  // the file the links lead to; empty for a stream
    std::filesystem::path pending_;   // empty for a stream and once committed
    std::string what_;
    std::FILE* file_ = nullptr;
    // The bytes written so far, and those the system was asked to write to disk.
    std::uint64_t written_ = 0;
    std::uint64_t askedToDisk_ = 0;
    std::optional<RemovedOnAbnormalEnd> removedOnAbnormalEnd_;
};

// The products of a run: each opened through the set as the run starts, written and finished
// by its sink, and all renamed into place together when the run is over.
class PendingOutputs {
public:
    PendingOutputFile& open(const std::filesystem::path& destination, std::string what);
    // Finishes every product not yet finished, then, only when all are, renames every one
    // into place, held off from an abnormal end until all are; throws RunError with fileError.
    void commit();

private:
    std::vector<std::unique_ptr<PendingOutputFile>> files_;
};

}  // namespace type274run
