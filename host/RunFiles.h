// The files of a run: the library's log, where its lines really went, the lock that keeps two
// runs out of one log, and the rule that no two of a run's files are the same file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "HostPlatform.h"
#include "ResultSink.h"

namespace type274run {

// The library names its log after the deck file with the extension replaced by "log"; as the
// library is loaded the deck name is blank, so the log is "log" in the working directory.
std::filesystem::path libraryLogFile();

// Where the library's log lines went: its log file, or the file service's "fort.4" for the
// log's unit when the log file could not be created.
std::filesystem::path whereTheLogWent();

// The notices that the log's closing summary counts, or nothing when it has none.
std::optional<std::int64_t> noticesInLog(const std::filesystem::path& log);

// Throws RunError with fileError naming the log when it lacks the lines that the library wrote
// first and last in a simulation, its header and its closing summary. The library asks no
// status of its writes; this is how a full disk is found out.
void refuseIncompleteLog(const std::filesystem::path& log);

// The library's files found whole at the run's end, before any product finishes: the listing,
// relayed to its file, and the log. Comes first among the products, so that a shortfall ends
// the run before the others are finished or the summary is written.
class LibraryFilesCheck : public ResultSink {
public:
    explicit LibraryFilesCheck(RelayedListing* listing) : listing_(listing) {}
    void finish(const RunRecord& run) override;

private:
    RelayedListing* listing_;  // none: the listing goes to the tool's standard error
};

// Holds the working directory's log for one run, through a lock file beside it. Throws
// RunError with fileError when another run holds it or the lock file cannot be made.
class LogLock {
public:
    LogLock();
    static std::filesystem::path file();

private:
    std::unique_ptr<FileLock> lock_;
    std::unique_ptr<RemovedOnAbnormalEnd> removed_;
};

struct RunFile {
    std::string role;  // "the series file", "the listing file", ...
    std::filesystem::path path;
};

// Throws RunError with usageError naming the first two of the files that are one file: the
// same device and inode where both exist, the same resolved path otherwise. Streams are
// never one file with another. Standard output, where the outputs or the summary go, is
// one of the files when it is a regular file.
void refuseSharedFiles(std::span<const RunFile> files);

}  // namespace type274run
