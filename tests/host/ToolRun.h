// Runs the built type274-run as a child process in a fresh working directory, with its
// standard input, output and error connected to files or pipes.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

struct ToolResult {
    int exitCode = -1;  // 128 + the signal's number for a process ended by a signal
    std::string out;
    std::string err;
};

::testing::AssertionResult Contains(const char*, const char* partExpression, const std::string& text,
                                    const std::string& part);
::testing::AssertionResult BeginsWith(const char*, const char* startExpression, const std::string& text,
                                      const std::string& start);

// The "Label: value" lines of the summary.
std::map<std::string, std::string> summaryOf(const std::string& text);

// The directory of the test program, where the tool, the library and the test library lie.
std::filesystem::path programDirectory();

// The names in a folder that are pending files of a run, not yet renamed into place.
std::vector<std::string> pendingFiles(const std::filesystem::path& folder);

// The system's null device (everything written is discarded) and full device (every write
// fails for want of room), made afresh in a test's own folder (POSIX only; it takes root).
enum class Device { null, full };
bool mayMakeDevices();
void makeDevice(const std::filesystem::path& file, Device device);

// A text file's content with CR removed from CRLF line endings.
std::string readText(const std::filesystem::path& file);
std::vector<std::string> splitLines(const std::string& text);

// A run of the tool that goes on while the test does other things. Its standard output is a
// pipe that nobody reads until finish(), so a run that writes its outputs there stops once
// the pipe is full, holding everything it holds.
class BackgroundRun {
public:
    BackgroundRun(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                  const std::filesystem::path& directory, const std::filesystem::path& captured);
    BackgroundRun(const BackgroundRun&) = delete;
    BackgroundRun& operator=(const BackgroundRun&) = delete;
    ~BackgroundRun();

    bool started() const;
    // Sends a signal to the run (POSIX only).
    void signal(int signal);
    // Reads standard output to its end and waits for the run.
    ToolResult finish();
    // Reads no more than `bytes` of standard output, closes the pipe, as a reader that has
    // seen enough does, and waits for the run (POSIX only).
    ToolResult finishAfterReading(std::size_t bytes);

private:
    std::filesystem::path errorFile_;
    std::intptr_t process_ = -1;
    std::intptr_t outputPipe_ = -1;
    bool finished_ = false;
};

// Waits up to a generous limit for the condition; whether it came true.
bool eventually(const std::function<bool()>& condition);

class ToolTest : public ::testing::Test {
protected:
    ToolTest();
    ~ToolTest() override;

    // The working directory of the tool; empty at the start of each test.
    const std::filesystem::path& work() const { return work_; }
    void writeFile(const std::filesystem::path& relative, const std::string& content) const;
    std::vector<std::string> fileLines(const std::filesystem::path& relative) const;
    // The names of the files and directories in the working directory, sorted.
    std::vector<std::string> workFiles() const;

    ToolResult runTool(const std::vector<std::string>& arguments,
                       const std::optional<std::string>& standardInput = std::nullopt) const;
    // Standard output goes to `standardOutput` (a file or a device) and is not read back.
    ToolResult runToolWithOutputTo(const std::vector<std::string>& arguments,
                                   const std::filesystem::path& standardOutput,
                                   const std::optional<std::string>& standardInput = std::nullopt) const;
    // Standard input is a pipe into which `feed` writes, from another thread (POSIX only).
    ToolResult runToolFeeding(const std::vector<std::string>& arguments,
                              const std::function<void(int pipe)>& feed) const;
    // The run in another working directory, which may be one whose full name is longer than
    // the system takes in one call (POSIX).
    ToolResult runToolIn(const std::filesystem::path& directory, const std::vector<std::string>& arguments,
                         const std::filesystem::path& standardOutput,
                         const std::optional<std::string>& standardInput = std::nullopt) const;
    // A file outside the working directory for a run's standard output.
    std::filesystem::path capturedOutput() const;
    BackgroundRun startTool(const std::vector<std::string>& arguments) const;
    // The run started without the standard descriptors in `closed` (0, 1, 2), and standard
    // input empty otherwise (POSIX only).
    ToolResult runToolWithStandardStreamsClosed(const std::vector<std::string>& arguments,
                                                const std::vector<int>& closed) const;

private:
    std::filesystem::path root_;
    std::filesystem::path work_;
    std::filesystem::path captured_;
};
