#include "RunFiles.h"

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

std::optional<std::int64_t> noticesInLog(const std::filesystem::path& log) {
    static constexpr std::string_view totalNotices = "    Total Notices         :";
    std::ifstream in(log, std::ios::binary);
    std::optional<std::int64_t> notices;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.starts_with(totalNotices)) continue;
        std::size_t first = totalNotices.size();
        while (first < line.size() && line[first] == ' ') ++first;
        std::size_t last = first;
        while (last < line.size() && line[last] >= '0' && line[last] <= '9') ++last;
        if (const auto count = parseInteger(std::string_view(line).substr(first, last - first))) notices = *count;
    }
    return notices;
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
