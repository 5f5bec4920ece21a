// A host that loads and unloads the library once per run, 5,000 times: each cycle opens the log
// with a message, and unloading closes it, so the process's descriptors (handles in the DLL)
// stay as many as they were and every load still works.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>

#include "LoadedLibrary.h"
#include "ScratchDirectory.h"
#include "StandardStreamRedirect.h"

#if defined(_WIN32)
#include <windows.h>
#endif

namespace fs = std::filesystem;

namespace {

constexpr int loadCycles = 5000;

// What the process holds open: its descriptors natively, its handles in the Windows build.
std::int64_t openFiles() {
#if defined(_WIN32)
    // Every handle value that names an open handle, since Wine does not count them for
    // GetProcessHandleCount.
    constexpr std::uintptr_t handleStep = 4;
    constexpr std::uintptr_t handlesSearched = 1 << 16;
    std::int64_t count = 0;
    for (std::uintptr_t value = handleStep; value < handlesSearched; value += handleStep) {
        DWORD flags = 0;
        if (GetHandleInformation(reinterpret_cast<HANDLE>(value), &flags)) ++count;
    }
    return count;
#else
    std::int64_t count = 0;
    for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
        static_cast<void>(entry);
        ++count;
    }
    return count;
#endif
}

// One run of a host: load the library, report a notice (which opens the log), unload it.
// Returns whether the log can be removed afterwards: in the DLL, a log still open (it shares no
// deletion) could not be.
bool loadReportAndUnload() {
    {
        LoadedLibrary library;
        const int32_t code = -1, unit = 0, type = 0;
        EXPORT(library, MESSAGES)(&code, "one run", "Notice", &unit, &type, 7, 6);
    }
    std::error_code error;
    return fs::remove("log", error) && !error;
}

TEST(LoadCycles, FiveThousandLoadsAndUnloadsKeepTheOpenFilesAsTheyWere) {
    const ScratchDirectory scratch;
    const streams::StandardStreamRedirect listing(streams::Stream::error, scratch.path() / "listing.txt");
    ASSERT_TRUE(loadReportAndUnload());
    const std::int64_t before = openFiles();
    ASSERT_GT(before, 0) << "no count of the open files";
    for (int cycle = 2; cycle <= loadCycles; ++cycle) {
        ASSERT_TRUE(loadReportAndUnload()) << "cycle " << cycle;
        if (cycle % 1000 == 0) {
            ASSERT_EQ(openFiles(), before) << "cycle " << cycle;
        }
    }
    EXPECT_EQ(openFiles(), before);
}

}  // namespace
