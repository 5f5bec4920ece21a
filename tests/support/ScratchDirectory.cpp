/*
 * Gives a test its own working directory and checks the text files found there. The constructor
 * remembers the current directory, then creates and enters one named after the running test, the
 * process id and a counter; the destructor goes back and deletes it. readLines splits a file at
 * the platform's line ending and reports a deviation as a test failure, yet still returns the
 * line.
 */
#include "ScratchDirectory.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <sstream>

#if defined(_WIN32)
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace fs = std::filesystem;

std::vector<std::string> readLines(const fs::path& file) {
#if defined(_WIN32)
    const std::string ending = "\r\n";
#else
    const std::string ending = "\n";
#endif
    // Binary mode keeps a CRLF visible on Windows, where text mode would turn it into a plain
    // newline.
    std::ifstream in(file, std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    const std::string text = content.str();
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find(ending, start);
        if (end == std::string::npos) {
            ADD_FAILURE() << file << ": last line has no line ending: " << text.substr(start);
            lines.push_back(text.substr(start));
            break;
        }
        std::string line = text.substr(start, end - start);
        if (line.find_first_of("\r\n") != std::string::npos) ADD_FAILURE() << file << ": stray line break in " << line;
        lines.push_back(std::move(line));
        start = end + ending.size();
    }
    return lines;
}

ScratchDirectory::ScratchDirectory() : previous_(fs::current_path()) {
    static std::atomic<int> counter{0};
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = test != nullptr ? std::string(test->test_suite_name()) + "." + test->name() : "scratch";
    for (char& c : name) {
        if (c == '/' || c == '\\') c = '_';
    }
#if defined(_WIN32)
    const unsigned long process = GetCurrentProcessId();
#else
    const long process = getpid();
#endif
    // The process id keeps runs of the same test in other build trees apart.
    path_ = fs::temp_directory_path() /
            ("type274-" + name + "-" + std::to_string(process) + "-" + std::to_string(counter++));
    fs::remove_all(path_);
    fs::create_directories(path_);
    fs::current_path(path_);
}

ScratchDirectory::~ScratchDirectory() {
    // With an error code a failure does not throw out of the destructor. The directory is left
    // before it is deleted, since Windows does not remove a current directory.
    std::error_code ignored;
    fs::current_path(previous_, ignored);
    fs::remove_all(path_, ignored);
}
