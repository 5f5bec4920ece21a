// Runs the built type274-run as a child process in a fresh working directory, with its
// standard input, output and error connected to files.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

struct ToolResult {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// The directory of the test program, where the tool, the library and the test library lie.
std::filesystem::path programDirectory();

// A text file's content with CR removed from CRLF line endings.
std::string readText(const std::filesystem::path& file);
std::vector<std::string> splitLines(const std::string& text);

class ToolTest : public ::testing::Test {
protected:
    ToolTest();
    ~ToolTest() override;

    // The working directory of the tool; empty at the start of each test.
    const std::filesystem::path& work() const { return work_; }
    void writeFile(const std::filesystem::path& relative, const std::string& content) const;
    std::vector<std::string> fileLines(const std::filesystem::path& relative) const;

    ToolResult runTool(const std::vector<std::string>& arguments,
                       const std::optional<std::string>& standardInput = std::nullopt) const;

private:
    std::filesystem::path root_;
    std::filesystem::path work_;
    std::filesystem::path captured_;
};
