#include "RunFiles.h"

#include <array>
#include <fstream>
#include <string_view>

#include "NumberText.h"
#include "RunError.h"

namespace type274run {

namespace {

// The logical unit the library opens its log on, and the file that the file service writes
// for a unit it could not open.
constexpr int logUnit = 4;
const std::string unopenedUnitFilePrefix = "fort.";

constexpr std::string_view lockSuffix = ".lock";

}  // namespace

std::filesystem::path libraryLogFile() { return "log"; }

std::filesystem::path whereTheLogWent() {
    // The library creates or empties its log when the run starts; where that worked, the file
    // is there and opens for writing now too.
    const std::filesystem::path log = libraryLogFile();
    std::error_code failed;
    const bool created = std::filesystem::exists(log, failed) && !std::filesystem::is_directory(log, failed);
    if (created && std::ofstream(log, std::ios::app | std::ios::binary).is_open()) return log;
    return unopenedUnitFilePrefix + std::to_string(logUnit);
}

namespace {

// The lines of the log's closing summary, after its empty line and its closing line.
constexpr std::string_view totalNotices = "    Total Notices         :";
constexpr std::string_view totalWarnings = "    Total Warnings        :";
constexpr std::string_view totalErrors = "    Total Fatal Errors    :";
constexpr std::size_t summaryLines = 5;
// The header's last line names the deck the log is for.
constexpr std::size_t headerLines = 10;
constexpr std::string_view headerDeckLine = "Simulation log for: ";

// The count on a line of the closing summary: the digits after the label and its blanks.
std::optional<std::int64_t> countAfter(std::string_view line, std::string_view label) {
    if (!line.starts_with(label)) return std::nullopt;
    line.remove_prefix(label.size());
    while (line.starts_with(' ')) line.remove_prefix(1);
    std::size_t digits = 0;
    while (digits < line.size() && line[digits] >= '0' && line[digits] <= '9') ++digits;
    return parseInteger(line.substr(0, digits));
}

}  // namespace

std::optional<std::int64_t> noticesInLog(const std::filesystem::path& log) {
    std::ifstream in(log, std::ios::binary);
    std::optional<std::int64_t> notices;
    std::string line;
    while (std::getline(in, line)) {
        if (const auto count = countAfter(line, totalNotices)) notices = *count;
    }
    return notices;
}

void refuseIncompleteLog(const std::filesystem::path& log) {
    const auto incomplete = [&log](const std::string& reason) {
        throw RunError(fileError, "cannot write the library's log file '" + log.string() + "': " + reason);
    };
    std::ifstream in(log, std::ios::binary);
    if (!in) incomplete("it is not there or cannot be read");
    std::uint64_t lineCount = 0;
    bool headerWhole = false;
    std::array<std::string, summaryLines> lastLines;
    std::string line;
    while (std::getline(in, line)) {
        if (line.ends_with('\r')) line.pop_back();
        ++lineCount;
        if (lineCount == headerLines) headerWhole = line.starts_with(headerDeckLine);
        lastLines[lineCount % summaryLines] = line;
    }
    if (!headerWhole) incomplete("it lacks the library's header");
    const auto summaryLine = [&](std::size_t index) -> const std::string& {
        return lastLines[(lineCount - summaryLines + 1 + index) % summaryLines];
    };
    const bool summaryWhole = lineCount >= headerLines + summaryLines && summaryLine(0).empty() &&
                              countAfter(summaryLine(2), totalNotices) && countAfter(summaryLine(3), totalWarnings) &&
                              countAfter(summaryLine(4), totalErrors);
    if (!summaryWhole) incomplete("it lacks the library's closing summary");
}

void LibraryFilesCheck::finish(const RunRecord& run) {
    if (listing_ != nullptr) listing_->finish();
    refuseIncompleteLog(run.end.logFile);
}

std::filesystem::path LogLock::file() { return libraryLogFile().string() + std::string(lockSuffix); }

LogLock::LogLock() {
    FileLock::Outcome outcome = FileLock::Outcome::failed;
    std::string reason;
    lock_ = std::make_unique<FileLock>(file(), outcome, reason);
    const std::string log = std::filesystem::absolute(libraryLogFile()).string();
    if (outcome == FileLock::Outcome::heldByAnother) {
        throw RunError(fileError, "another run is using the log file '" + log + "' (it holds the lock file '" +
                                      file().string() + "'); wait for it to end, or give this run its own --workdir");
    }
    if (outcome != FileLock::Outcome::locked) {
        throw RunError(fileError, "cannot lock the log file '" + log + "' through '" + file().string() + "': " + reason);
    }
    removed_ = std::make_unique<RemovedOnAbnormalEnd>(file());
}

namespace {

bool sameFile(const std::filesystem::path& a, const std::filesystem::path& b) {
    // A stream (a device, a FIFO, a terminal) takes any number of writers without one
    // spoiling what another wrote, as nothing of it is kept or replaced.
    if (fileKind(a) == FileKind::stream || fileKind(b) == FileKind::stream) return false;
    std::error_code failed;
    if (std::filesystem::exists(a, failed) && std::filesystem::exists(b, failed)) {
        const bool equivalent = std::filesystem::equivalent(a, b, failed);
        if (!failed) return equivalent;
    }
    const auto resolved = [](const std::filesystem::path& path) {
        const std::filesystem::path absolute = std::filesystem::absolute(path);
        std::error_code failed;
        const std::filesystem::path canonical = std::filesystem::weakly_canonical(absolute, failed);
        return failed ? absolute.lexically_normal() : canonical;
    };
    return resolved(a) == resolved(b);
}

}  // namespace

void refuseSharedFiles(std::span<const RunFile> files) {
    for (const RunFile& file : files) {
        if (!isStandardOutput(file.path)) continue;
        throw RunError(usageError, file.role + " '" + file.path.string() +
                                       "' and standard output are the same file; each file of a run must be a file of its own");
    }
    for (std::size_t first = 0; first < files.size(); ++first) {
        for (std::size_t second = first + 1; second < files.size(); ++second) {
            if (!sameFile(files[first].path, files[second].path)) continue;
            throw RunError(usageError, files[second].role + " '" + files[second].path.string() + "' and " +
                                           files[first].role + " '" + files[first].path.string() +
                                           "' are the same file; each file of a run must be a file of its own");
        }
    }
}

}  // namespace type274run
