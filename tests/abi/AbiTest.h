// Fixture of the tests that use the built library as a host does: a fresh working directory
// (where the log file goes), the listing unit (standard error) captured to a file, and the
// library loaded. The library is unloaded after each test, so each test sees a freshly loaded
// store, also when the whole program runs in one process.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "LoadedLibrary.h"
#include "ScratchDirectory.h"
#include "StandardStreamRedirect.h"

class AbiTest : public ::testing::Test {
protected:
    ScratchDirectory scratch;
    const std::filesystem::path listingFile = scratch.path() / "listing.txt";
    streams::StandardStreamRedirect listing{streams::Stream::error, listingFile};
    LoadedLibrary library;

    std::vector<std::string> listingLines() const { return readLines(listingFile); }
    std::vector<std::string> logLines(const std::string& name = "log") const {
        return readLines(scratch.path() / name);
    }
};
