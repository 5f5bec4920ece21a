// The built library loaded at run time and called only through its exported names, as a
// host calls it: dlopen natively, LoadLibrary in the Windows build.
#pragma once

#include <stdexcept>
#include <string>

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

#include "type274.h"

class LoadedLibrary {
public:
    explicit LoadedLibrary(const std::string& path = TYPE274_LIBRARY_PATH) {
#if defined(_WIN32)
        handle_ = LoadLibraryA(path.c_str());
#else
        handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
#endif
        if (handle_ == nullptr) throw std::runtime_error("cannot load " + path);
    }
    LoadedLibrary(const LoadedLibrary&) = delete;
    LoadedLibrary& operator=(const LoadedLibrary&) = delete;
    ~LoadedLibrary() {
#if defined(_WIN32)
        FreeLibrary(static_cast<HMODULE>(handle_));
#else
        dlclose(handle_);
#endif
    }

    void* address(const char* name) const {
#if defined(_WIN32)
        return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle_), name));
#else
        return dlsym(handle_, name);
#endif
    }

    // The export `name`, typed like the declaration `Function` of the public header.
    template <typename Function>
    Function* get(const char* name) const {
        void* found = address(name);
        if (found == nullptr) throw std::runtime_error(std::string("missing export ") + name);
        return reinterpret_cast<Function*>(found);
    }

private:
    void* handle_ = nullptr;
};

// Resolves the export of the same name as the declaration: EXPORT(lib, TYPE274)(...).
#define EXPORT(library, name) ((library).get<decltype(name)>(#name))
