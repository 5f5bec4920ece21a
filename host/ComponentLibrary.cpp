#include "ComponentLibrary.h"

#include <string>
#include <type_traits>

#include "HostPlatform.h"
#include "RunError.h"

namespace type274run {

ComponentLibrary::ComponentLibrary(const std::filesystem::path& file) : file_(std::filesystem::absolute(file)) {
    std::string reason;
    handle_ = loadLibrary(file_, reason);
    if (handle_ == nullptr) {
        throw RunError(libraryError, "cannot load the component library '" + file_.string() + "': " + reason);
    }
    std::string missing;
    const auto resolve = [&](auto& entry, const char* name) {
        entry = reinterpret_cast<std::remove_reference_t<decltype(entry)>>(findExport(handle_, name));
        if (entry == nullptr) missing += (missing.empty() ? "" : ", ") + std::string(name);
    };
    resolve(exports_.type274, "TYPE274");
    resolve(exports_.messages, "MESSAGES");
    resolve(exports_.numberOfErrors, "ZODIRAFUNCTIONS_mp_GETNUMBEROFERRORS");
    resolve(exports_.numberOfWarnings, "ZODIRAFUNCTIONS_mp_GETNUMBEROFWARNINGS");
    resolve(exports_.startTime, "ZODIRAFUNCTIONS_mp_GETSIMULATIONSTARTTIME");
    resolve(exports_.timeStep, "ZODIRAFUNCTIONS_mp_GETSIMULATIONTIMESTEP");
    if (!missing.empty()) {
        unloadLibrary(handle_);
        throw RunError(libraryError, "'" + file_.string() + "' is not the component library: it does not export " +
                                         missing);
    }
}

ComponentLibrary::~ComponentLibrary() { unloadLibrary(handle_); }

std::filesystem::path defaultLibraryFile() { return executableDirectory() / TYPE274_LIBRARY_FILE_NAME; }

}  // namespace type274run
