#include "PendingOutputFile.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <random>

#include "RunError.h"

namespace type274run {

namespace {

// The system's own limit on the links it follows in one name.
constexpr int mostLinksFollowed = 40;
// Names drawn before giving up on a folder where each is taken.
constexpr int mostPendingNamesTried = 100;
// A short name, the same length whatever the destination's: "type274-run-3f9a61c2.partial".
constexpr char pendingPrefix[] = "type274-run-";
constexpr char pendingSuffix[] = ".partial";
constexpr int pendingNameHexDigits = 8;
// How much of a pending file is handed to the system before it is asked to write it to disk.
constexpr std::uint64_t writtenToDiskEvery = std::uint64_t{8} << 20;

// Where a destination's symbolic links lead, joined from the links' own texts so that a
// relative name stays relative to the working directory.
std::filesystem::path linkTarget(std::filesystem::path file) {
    for (int followed = 0; followed < mostLinksFollowed; ++followed) {
        std::error_code failed;
        if (!std::filesystem::is_symlink(file, failed)) return file;
        const std::filesystem::path target = std::filesystem::read_symlink(file, failed);
        if (failed) return file;
        file = target.is_absolute() ? target : file.parent_path() / target;
    }
    return file;
}

std::string randomPendingName() {
    // Seeded by the system's randomness and the clock, so that runs started together draw
    // different names; a name taken all the same is only drawn again.
    static std::mt19937 draw(std::random_device{}() ^
                             static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count()));
    static constexpr char hexDigits[] = "0123456789abcdef";
    std::string name = pendingPrefix;
    std::uniform_int_distribution<int> digit(0, sizeof hexDigits - 2);
    for (int i = 0; i < pendingNameHexDigits; ++i) name += hexDigits[digit(draw)];
    return name + pendingSuffix;
}

}  // namespace

PendingOutputFile::PendingOutputFile(const std::filesystem::path& destination, std::string what)
    : destination_(destination), what_(std::move(what)) {
    switch (fileKind(destination_)) {
        case FileKind::directory:
            fail("it is a directory");
        case FileKind::stream:
            file_ = openStreamForWriting(destination_);
            if (file_ == nullptr) fail(std::strerror(errno));
            return;
        case FileKind::absent:
        case FileKind::regularFile:
            replaced_ = linkTarget(destination_);
            createPendingFile();
            return;
    }
}

void PendingOutputFile::createPendingFile() {
    const std::filesystem::path folder = replaced_.parent_path();
    for (int tried = 0; tried < mostPendingNamesTried; ++tried) {
        const std::filesystem::path pending = folder / randomPendingName();
        // Registered in the same breath as made: an end in between would leave it behind, and
        // a name registered before it is ours might be another run's.
        const AbnormalEndHeldOff heldOff;
        file_ = createForWriting(pending);
        if (file_ != nullptr) {
            pending_ = pending;
            removedOnAbnormalEnd_.emplace(pending_);
            return;
        }
        if (errno != EEXIST) break;
    }
    throw RunError(fileError, "cannot create the " + what_ + " '" + destination_.string() + "': " + std::strerror(errno));
}

PendingOutputFile::~PendingOutputFile() {
    if (file_ != nullptr) std::fclose(file_);
    std::error_code ignored;
    if (!pending_.empty()) std::filesystem::remove(pending_, ignored);
}

void PendingOutputFile::fail(const std::string& reason) const {
    throw RunError(fileError, "cannot write the " + what_ + " '" + destination_.string() + "': " + reason);
}

void PendingOutputFile::write(const char* bytes, std::size_t count) {
    if (count > 0 && std::fwrite(bytes, 1, count, file_) != count) fail(std::strerror(errno));
    written_ += count;
    if (!pending_.empty() && written_ - askedToDisk_ >= writtenToDiskEvery) {
        startWritingToDisk(file_, askedToDisk_, written_);
        askedToDisk_ = written_;
    }
}

void PendingOutputFile::finish() {
    std::FILE* file = file_;
    file_ = nullptr;
    if (file != nullptr && std::fclose(file) != 0) fail(std::strerror(errno));
}

void PendingOutputFile::commit() {
    finish();
    if (pending_.empty()) return;
    std::error_code renameError;
    std::filesystem::rename(pending_, replaced_, renameError);
    if (renameError) fail(renameError.message());
    pending_.clear();
    removedOnAbnormalEnd_.reset();
}

PendingOutputFile& PendingOutputs::open(const std::filesystem::path& destination, std::string what) {
    return *files_.emplace_back(std::make_unique<PendingOutputFile>(destination, std::move(what)));
}

void PendingOutputs::commit() {
    for (const auto& file : files_) {
        if (!file->finished()) file->finish();
    }
    const AbnormalEndHeldOff heldOff;
    for (const auto& file : files_) file->commit();
}

}  // namespace type274run
