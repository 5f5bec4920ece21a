// A file the run produces, written under a temporary name beside its destination and renamed
// when complete, so that a failed or interrupted run never leaves a file that looks complete.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>

#include "HostPlatform.h"

namespace type274run {

class PendingOutputFile {
public:
    // The temporary name of a destination: FILE.partial.
    static std::filesystem::path temporaryFor(const std::filesystem::path& destination);

    // Creates the temporary file; throws RunError with fileError. `what` names the file in
    // messages ("output file").
    PendingOutputFile(const std::filesystem::path& destination, std::string what);
    PendingOutputFile(const PendingOutputFile&) = delete;
    PendingOutputFile& operator=(const PendingOutputFile&) = delete;
    // Removes the temporary file unless it was committed.
    ~PendingOutputFile();

    // Throws RunError with fileError when the system refuses the bytes.
    void write(const char* bytes, std::size_t count);
    // Closes the file and renames it to its destination; throws RunError with fileError.
    void commit();
    const std::filesystem::path& destination() const { return destination_; }

private:
    [[noreturn]] void fail(const std::string& reason);

    std::filesystem::path destination_;
    std::filesystem::path temporary_;
    std::string what_;
    std::FILE* file_ = nullptr;
    RemovedOnAbnormalEnd removedOnAbnormalEnd_;
};

}  // namespace type274run
