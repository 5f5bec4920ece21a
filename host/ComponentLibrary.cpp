/*
 * Loads the component library, finds the tool's exports in it by name and unloads it when the
 * object goes. Loading or finding that fails throws, so an object that exists has every export. A
 * separate function chooses the file to load by default.
 */
#include "ComponentLibrary.h"

#include <string>
#include <system_error>
#include <type_traits>

#include "HostPlatform.h"
#include "RunError.h"

namespace type274run {

// Made absolute once, so that file() and the messages name the same place even if the working
// directory changes.
ComponentLibrary::ComponentLibrary(const std::filesystem::path& file) : file_(std::filesystem::absolute(file)) {
    std::string reason;
    handle_ = loadLibrary(file_, reason);
    if (handle_ == nullptr) {
        throw RunError(libraryError, "cannot load the component library '" + file_.string() + "': " + reason);
    }
    std::string missing;
    // Collects the missing names instead of stopping at the first, so that one message lists them
    // all.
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
        // The destructor does not run for an object whose constructor throws, so the handle is
        // released here.
        unloadLibrary(handle_);
        throw RunError(libraryError, "'" + file_.string() + "' is not the component library: it does not export " +
                                         missing);
    }
}

ComponentLibrary::~ComponentLibrary() { unloadLibrary(handle_); }

std::filesystem::path defaultLibraryFile() {
    const std::filesystem::path directory = executableDirectory();
    const std::filesystem::path besideTool = directory / TYPE274_LIBRARY_FILE_NAME;
    const std::filesystem::path installed = (directory / TYPE274_INSTALLED_LIBRARY_PATH).lexically_normal();
    std::error_code ignored;
    // The copy beside the tool wins when both exist. When neither does, its path is returned all
    // the same, and the load error then names it. An error while looking counts as absent.
    if (!std::filesystem::exists(besideTool, ignored) && std::filesystem::exists(installed, ignored)) return installed;
    return besideTool;
}

}  // namespace type274run
