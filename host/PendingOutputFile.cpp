#include "PendingOutputFile.h"

#include <cerrno>
#include <cstring>

#include "RunError.h"

namespace type274run {

namespace {
constexpr char temporarySuffix[] = ".partial";
}  // namespace

std::filesystem::path PendingOutputFile::temporaryFor(const std::filesystem::path& destination) {
    return destination.string() + temporarySuffix;
}

PendingOutputFile::PendingOutputFile(const std::filesystem::path& destination, std::string what)
    : destination_(std::filesystem::absolute(destination)),
      temporary_(temporaryFor(destination_)),
      what_(std::move(what)),
      removedOnAbnormalEnd_(temporary_) {
    file_ = openForWriting(temporary_);
    if (file_ == nullptr) {
        throw RunError(fileError, "cannot create the " + what_ + " '" + temporary_.string() + "': " +
                                      std::strerror(errno));
    }
}

PendingOutputFile::~PendingOutputFile() {
    if (file_ != nullptr) std::fclose(file_);
    std::error_code ignored;
    if (!temporary_.empty()) std::filesystem::remove(temporary_, ignored);
}

void PendingOutputFile::fail(const std::string& reason) {
    throw RunError(fileError, "cannot write the " + what_ + " '" + destination_.string() + "': " + reason);
}

void PendingOutputFile::write(const char* bytes, std::size_t count) {
    if (std::fwrite(bytes, 1, count, file_) != count) fail(std::strerror(errno));
}

void PendingOutputFile::commit() {
    std::FILE* file = file_;
    file_ = nullptr;
    if (std::fclose(file) != 0) fail(std::strerror(errno));
    std::error_code renameError;
    std::filesystem::rename(temporary_, destination_, renameError);
    if (renameError) fail(renameError.message());
    temporary_.clear();
}

}  // namespace type274run
