#include "ComponentLibrary.h"

#include <string>
#include <type_traits>

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

#include "HostPlatform.h"
#include "RunError.h"

namespace type274run {

namespace {

#if defined(_WIN32)
void* load(const std::filesystem::path& file, std::string& reason) {
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    HMODULE handle = LoadLibraryW(file.wstring().c_str());
    if (handle == nullptr) reason = systemErrorText(GetLastError());
    return reinterpret_cast<void*>(handle);
}
void* find(void* handle, const char* name) {
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle), name));
}
void unload(void* handle) { FreeLibrary(static_cast<HMODULE>(handle)); }
#else
void* load(const std::filesystem::path& file, std::string& reason) {
    void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) reason = dlerror();
    return handle;
}
void* find(void* handle, const char* name) { return dlsym(handle, name); }
void unload(void* handle) { dlclose(handle); }
#endif

}  // namespace

ComponentLibrary::ComponentLibrary(const std::filesystem::path& file) : file_(std::filesystem::absolute(file)) {
    std::string reason;
    handle_ = load(file_, reason);
    if (handle_ == nullptr) {
        throw RunError(libraryError, "cannot load the component library '" + file_.string() + "': " + reason);
    }
    std::string missing;
    const auto resolve = [&](auto& entry, const char* name) {
        entry = reinterpret_cast<std::remove_reference_t<decltype(entry)>>(find(handle_, name));
        if (entry == nullptr) missing += (missing.empty() ? "" : ", ") + std::string(name);
    };
    resolve(exports_.type274, "TYPE274");
    resolve(exports_.messages, "MESSAGES");
    resolve(exports_.numberOfErrors, "ZODIRAFUNCTIONS_mp_GETNUMBEROFERRORS");
    resolve(exports_.numberOfWarnings, "ZODIRAFUNCTIONS_mp_GETNUMBEROFWARNINGS");
    resolve(exports_.startTime, "ZODIRAFUNCTIONS_mp_GETSIMULATIONSTARTTIME");
    resolve(exports_.timeStep, "ZODIRAFUNCTIONS_mp_GETSIMULATIONTIMESTEP");
    if (!missing.empty()) {
        unload(handle_);
        throw RunError(libraryError, "'" + file_.string() + "' is not the component library: it does not export " +
                                         missing);
    }
}

ComponentLibrary::~ComponentLibrary() { unload(handle_); }

std::filesystem::path defaultLibraryFile() { return executableDirectory() / TYPE274_LIBRARY_FILE_NAME; }

}  // namespace type274run
