// A fresh working directory for a test, and the lines of the files the library writes there.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

// The lines of a text file written by the library; fails the test when a line does not end
// with the platform's line ending (CRLF on Windows, LF elsewhere).
std::vector<std::string> readLines(const std::filesystem::path& file);

// A fresh, empty directory made the working directory for the life of the object.
class ScratchDirectory {
public:
    ScratchDirectory();
    ~ScratchDirectory();
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path previous_;
    std::filesystem::path path_;
};
