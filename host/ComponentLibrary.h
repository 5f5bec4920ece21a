// The component library, loaded at run time as the host loads it, and the exports the tool
// calls, resolved by name.
#pragma once

#include <filesystem>

#include "type274.h"

namespace type274run {

struct ComponentExports {
    decltype(&TYPE274) type274 = nullptr;
    decltype(&MESSAGES) messages = nullptr;
    decltype(&ZODIRAFUNCTIONS_mp_GETNUMBEROFERRORS) numberOfErrors = nullptr;
    decltype(&ZODIRAFUNCTIONS_mp_GETNUMBEROFWARNINGS) numberOfWarnings = nullptr;
    decltype(&ZODIRAFUNCTIONS_mp_GETSIMULATIONSTARTTIME) startTime = nullptr;
    decltype(&ZODIRAFUNCTIONS_mp_GETSIMULATIONTIMESTEP) timeStep = nullptr;
};

class ComponentLibrary {
public:
    // Throws RunError with libraryError when the file cannot be loaded or lacks any of the
    // exports, naming the file and every missing export.
    explicit ComponentLibrary(const std::filesystem::path& file);
    ComponentLibrary(const ComponentLibrary&) = delete;
    ComponentLibrary& operator=(const ComponentLibrary&) = delete;
    ~ComponentLibrary();

    const ComponentExports& exports() const { return exports_; }
    const std::filesystem::path& file() const { return file_; }

private:
    void* handle_ = nullptr;
    std::filesystem::path file_;
    ComponentExports exports_;
};

// The library built with the tool: in the tool's own directory, as the build lays them out, or
// else where an installation puts it beside the tool's directory.
std::filesystem::path defaultLibraryFile();

}  // namespace type274run
