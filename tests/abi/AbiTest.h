// Fixture of the tests that use the built library as a host does: a fresh working directory
// (where the log file goes), the listing unit (standard error) captured to a file, and the
// library loaded. Each test runs in its own process, so each sees a freshly loaded store.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "LoadedLibrary.h"
#include "ScratchDirectory.h"

// Standard error redirected to a file for the life of the object.
class StandardErrorCapture {
public:
    explicit StandardErrorCapture(const std::filesystem::path& file);
    ~StandardErrorCapture();
    const std::filesystem::path& file() const { return file_; }

private:
    std::filesystem::path file_;
    std::intptr_t saved_ = -1;
};

class AbiTest : public ::testing::Test {
protected:
    ScratchDirectory scratch;
    StandardErrorCapture listing{scratch.path() / "listing.txt"};
    LoadedLibrary library;

    std::vector<std::string> listingLines() const { return readLines(listing.file()); }
    std::vector<std::string> logLines(const std::string& name = "log") const {
        return readLines(scratch.path() / name);
    }
};
