#include "AbiTest.h"

#include <atomic>
#include <fstream>
#include <sstream>

#if defined(_WIN32)
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

std::vector<std::string> readLines(const fs::path& file) {
#if defined(_WIN32)
    const std::string ending = "\r\n";
#else
    const std::string ending = "\n";
#endif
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
    std::error_code ignored;
    fs::current_path(previous_, ignored);
    fs::remove_all(path_, ignored);
}

StandardErrorCapture::StandardErrorCapture(const fs::path& file) : file_(file) {
#if defined(_WIN32)
    saved_ = reinterpret_cast<std::intptr_t>(GetStdHandle(STD_ERROR_HANDLE));
    HANDLE capture = CreateFileW(file.wstring().c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                 CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    SetStdHandle(STD_ERROR_HANDLE, capture);
#else
    std::fflush(stderr);
    saved_ = dup(STDERR_FILENO);
    const int capture = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(capture, STDERR_FILENO);
    close(capture);
#endif
}

StandardErrorCapture::~StandardErrorCapture() {
#if defined(_WIN32)
    HANDLE capture = GetStdHandle(STD_ERROR_HANDLE);
    SetStdHandle(STD_ERROR_HANDLE, reinterpret_cast<HANDLE>(saved_));
    CloseHandle(capture);
#else
    std::fflush(stderr);
    dup2(static_cast<int>(saved_), STDERR_FILENO);
    close(static_cast<int>(saved_));
#endif
}
