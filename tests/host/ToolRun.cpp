/*
 * Runs the tool as a child process with its standard streams redirected, and returns its exit code
 * and what it wrote. A ToolTest makes a fresh folder holding a work folder, where the tool
 * normally runs, and a captured folder, which keeps stream files out of the work folder's listing.
 * Foreground runs pass through runChild, which opens the files, starts the child and waits. A
 * BackgroundRun starts the child in its constructor and collects output through a pipe when
 * finished. Captured files are shared by a test's runs, so a later run overwrites what an earlier
 * one left there.
 */
#include "ToolRun.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <atomic>
#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#if defined(_WIN32)
#include <windows.h>

#include "CommandLineWindows.h"
#else
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace {

// Slashes in a parameterized test's name would make nested folders, so
// "Ranges/SweepValues.AreTheDecimalsWritten/0" becomes
// "Ranges_SweepValues.AreTheDecimalsWritten_0". Outside a running test the name is "run".
std::string currentTestName() {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = test != nullptr ? std::string(test->test_suite_name()) + "." + test->name() : "run";
    for (char& c : name) {
        if (c == '/' || c == '\\') c = '_';
    }
    return name;
}

// Goes into the test folder's name, so that test programs running at the same time keep apart.
int processId() {
#if defined(_WIN32)
    return static_cast<int>(GetCurrentProcessId());
#else
    return static_cast<int>(getpid());
#endif
}

#if defined(_WIN32)
// A child can use a handle as a standard stream only if the handle is inheritable. Writing creates
// or empties the file; reading needs it to exist.
HANDLE inheritableFile(const fs::path& file, bool forWriting) {
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    return CreateFileW(file.wstring().c_str(), forWriting ? GENERIC_WRITE : GENERIC_READ,
                       FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, forWriting ? CREATE_ALWAYS : OPEN_EXISTING,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
}

// Starts the program with the given standard handles, which the child inherits; the process
// handle, or null.
HANDLE startChild(const fs::path& program, const std::vector<std::string>& arguments, const fs::path& directory,
                  HANDLE input, HANDLE output, HANDLE error) {
    // CreateProcessW may write into its command line, so this must be a modifiable string of our
    // own.
    std::wstring commandLine = type274run::windowsCommandLine(program, arguments);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = input;
    startup.hStdOutput = output;
    startup.hStdError = error;
    PROCESS_INFORMATION process{};
    // TRUE passes the inheritable handles on. The null environment gives the child this program's
    // environment, including variables a test has set.
    const BOOL started = CreateProcessW(program.wstring().c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0,
                                        nullptr, directory.wstring().c_str(), &startup, &process);
    if (!started) return nullptr;
    // Closing the thread handle does not stop the child. The process handle stays open for
    // waitForChild to close.
    CloseHandle(process.hThread);
    return process.hProcess;
}

// Waits without a time limit and closes the handle, so call it once for a process.
int waitForChild(HANDLE process) {
    WaitForSingleObject(process, INFINITE);
    DWORD exitCode = 0;
    GetExitCodeProcess(process, &exitCode);
    CloseHandle(process);
    return static_cast<int>(exitCode);
}

int runChild(const fs::path& program, const std::vector<std::string>& arguments, const fs::path& directory,
             const fs::path& input, const fs::path& output, const fs::path& error) {
    HANDLE in = inheritableFile(input, false);
    HANDLE out = inheritableFile(output, true);
    HANDLE err = inheritableFile(error, true);
    HANDLE process = startChild(program, arguments, directory, in, out, err);
    // The child holds its own copies by now, so these can be closed whether or not it started.
    CloseHandle(in);
    CloseHandle(out);
    CloseHandle(err);
    return process == nullptr ? -1 : waitForChild(process);
}
#else
// The folders to change into one after the other to reach `directory`, so that a directory
// whose full name is longer than the system takes in one call is reached all the same.
std::vector<std::string> directorySteps(const fs::path& directory) {
    // Iterating "/tmp/a/b" gives "/", "tmp", "a" and "b". A trailing slash gives an empty part,
    // which is left out because chdir("") fails.
    std::vector<std::string> steps;
    for (const fs::path& part : directory) {
        if (!part.empty()) steps.push_back(part.string());
    }
    return steps;
}

// Starts the program with the given descriptors as its standard streams, less the standard
// descriptors in `closed`; the process id, or -1.
pid_t startChild(const fs::path& program, const std::vector<std::string>& arguments, const fs::path& directory,
                 int input, int output, int error, const std::vector<int>& closed = {}) {
    // The strings are built before fork, since the child of a threaded program must not allocate
    // memory before exec. argv points into words, so words must not change once argv is filled.
    const std::vector<std::string> steps = directorySteps(directory);
    std::vector<std::string> words{program.string()};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        // _exit skips the exit handlers and buffered output copied from the test program. The
        // caller sees 126 when the setup fails and 127 when the program cannot be executed, as in
        // a shell.
        if (input < 0 || output < 0 || error < 0) _exit(126);
        for (const std::string& step : steps) {
            if (chdir(step.c_str()) != 0) _exit(126);
        }
        // Copies made by dup2 stay open across exec, while the originals, opened with O_CLOEXEC,
        // close by themselves.
        dup2(input, STDIN_FILENO);
        dup2(output, STDOUT_FILENO);
        dup2(error, STDERR_FILENO);
        // This comes after the dup2 calls, which would open these descriptors again.
        for (const int descriptor : closed) close(descriptor);
        execv(argv[0], argv.data());
        _exit(127);
    }
    return child;
}

int waitForChild(pid_t child) {
    int status = 0;
    // A failed fork is caught first, because waitpid(-1) would wait for any other child.
    if (child < 0 || waitpid(child, &status, 0) != child) return -1;
    // A run ended by a signal reports 128 plus its number, so SIGKILL, 9, gives 137.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

int runChild(const fs::path& program, const std::vector<std::string>& arguments, const fs::path& directory,
             const fs::path& input, const fs::path& output, const fs::path& error, const std::vector<int>& closed = {}) {
    // The files are opened before the child changes directory, so relative paths start from the
    // test program's directory. A failed open is left as -1, which the child turns into exit code
    // 126.
    const int in = open(input.c_str(), O_RDONLY | O_CLOEXEC);
    const int out = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const int err = open(error.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const pid_t child = startChild(program, arguments, directory, in, out, err, closed);
    for (const int descriptor : {in, out, err}) {
        if (descriptor >= 0) close(descriptor);
    }
    return waitForChild(child);
}
#endif

}  // namespace

::testing::AssertionResult Contains(const char*, const char* partExpression, const std::string& text,
                                    const std::string& part) {
    // The signature is that of a GoogleTest predicate formatter, which also receives the source
    // text of both arguments. An empty part is found in any text.
    if (text.find(part) != std::string::npos) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << partExpression << " \"" << part << "\" is not in:\n" << text;
}

::testing::AssertionResult BeginsWith(const char*, const char* startExpression, const std::string& text,
                                      const std::string& start) {
    if (text.starts_with(start)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << startExpression << " \"" << start << "\" does not begin:\n" << text;
}

// Reads "name: value" lines: "Cases: 12" gives "Cases" the value "12". The split is at the first
// colon, so a value may hold more of them. A name that occurs twice keeps its last value.
std::map<std::string, std::string> summaryOf(const std::string& text) {
    std::map<std::string, std::string> summary;
    for (const std::string& line : splitLines(text)) {
        const std::size_t colon = line.find(':');
        // An empty line has no colon and is skipped before line[0] is looked at. Indented lines
        // are not summary entries.
        if (colon == std::string::npos || colon == 0 || line[0] == ' ') continue;
        const std::size_t value = line.find_first_not_of(' ', colon + 1);
        summary[line.substr(0, colon)] = value == std::string::npos ? "" : line.substr(value);
    }
    return summary;
}

// Asks the system where the running program lies, so the tool is found beside it whatever the
// current directory is.
fs::path programDirectory() {
#if defined(_WIN32)
    wchar_t path[4096];
    const DWORD length = GetModuleFileNameW(nullptr, path, 4096);
    return fs::path(std::wstring(path, length)).parent_path();
#else
    return fs::read_symlink("/proc/self/exe").parent_path();
#endif
}

// Making a device node takes privileges on Linux, so the answer is yes only for effective user id
// 0.
bool mayMakeDevices() {
#if defined(_WIN32)
    return false;
#else
    return geteuid() == 0;
#endif
}

void makeDevice(const fs::path& file, Device device) {
#if defined(_WIN32)
    static_cast<void>(file);
    static_cast<void>(device);
    ADD_FAILURE() << "devices are made on POSIX only";
#else
    // The numbers Linux gives the memory devices.
    constexpr unsigned memoryDevices = 1;
    constexpr unsigned nullDevice = 3;
    constexpr unsigned fullDevice = 7;
    // Device::null gives 1:3, which discards what is written; otherwise the number is 1:7, where
    // writes fail as on a full disk.
    const dev_t number = makedev(memoryDevices, device == Device::null ? nullDevice : fullDevice);
    // A failed ASSERT leaves only this function, so the caller goes on unless it checks for the
    // failure.
    ASSERT_EQ(mknod(file.c_str(), S_IFCHR | 0666, number), 0) << file << ": " << std::strerror(errno);
#endif
}

// Looks in the folder itself, not its subfolders, and returns names in the order the system lists
// them. A missing folder throws.
std::vector<std::string> pendingFiles(const fs::path& folder) {
    std::vector<std::string> pending;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name.ends_with(".partial")) pending.push_back(name);
    }
    return pending;
}

// Drops a carriage return only before a newline, so texts compare alike on all platforms:
// "a\r\nb\r" becomes "a\nb\r". A file that cannot be opened reads as empty.
std::string readText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    std::string text = content.str();
    std::string withoutCarriageReturns;
    withoutCarriageReturns.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        withoutCarriageReturns += text[i];
    }
    return withoutCarriageReturns;
}

// A newline ends a line rather than starting another: "a\n\nb\n" gives "a", "" and "b", and an
// empty text gives no lines.
std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        // Without a further newline, end - start is larger than what is left, and substr stops at
        // the end of the text.
        lines.push_back(text.substr(start, end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return lines;
}

// Test name, process id and counter together keep folders apart, even for two fixtures in one
// test.
ToolTest::ToolTest() {
    static std::atomic<int> counter{0};
    root_ = fs::temp_directory_path() /
            ("type274-run-" + currentTestName() + "-" + std::to_string(processId()) + "-" + std::to_string(counter++));
    // A folder left by an earlier process with the same id would otherwise bring old files into
    // this test.
    fs::remove_all(root_);
    work_ = root_ / "work";
    captured_ = root_ / "captured";
    fs::create_directories(work_);
    fs::create_directories(captured_);
}

ToolTest::~ToolTest() {
    // With an error code, remove_all reports a failure without throwing out of the destructor.
    std::error_code ignored;
    fs::remove_all(root_, ignored);
}

void ToolTest::writeFile(const fs::path& relative, const std::string& content) const {
    const fs::path file = work_ / relative;
    fs::create_directories(file.parent_path());
    // The temporary stream closes at the end of this statement, so the content is written before a
    // run starts.
    std::ofstream(file, std::ios::binary) << content;
}

std::vector<std::string> ToolTest::fileLines(const fs::path& relative) const {
    return splitLines(readText(work_ / relative));
}

ToolResult ToolTest::runTool(const std::vector<std::string>& arguments,
                             const std::optional<std::string>& standardInput) const {
    const fs::path output = captured_ / "stdout";
    ToolResult result = runToolWithOutputTo(arguments, output, standardInput);
    result.out = readText(output);
    return result;
}

// Leaves result.out empty; the caller reads the file it named.
ToolResult ToolTest::runToolWithOutputTo(const std::vector<std::string>& arguments, const fs::path& standardOutput,
                                         const std::optional<std::string>& standardInput) const {
    return runToolIn(work_, arguments, standardOutput, standardInput);
}

ToolResult ToolTest::runToolIn(const fs::path& directory, const std::vector<std::string>& arguments,
                               const fs::path& standardOutput, const std::optional<std::string>& standardInput) const {
    const fs::path input = captured_ / "stdin";
    // Without given input the file is empty, so a tool that reads standard input meets its end at
    // once instead of waiting.
    std::ofstream(input, std::ios::binary) << standardInput.value_or("");
    const fs::path error = captured_ / "stderr";
    ToolResult result;
    result.exitCode = runChild(programDirectory() / TOOL_FILE_NAME, arguments, directory, input, standardOutput, error);
    result.err = readText(error);
    return result;
}

fs::path ToolTest::capturedOutput() const { return captured_ / "stdout"; }

std::vector<std::string> ToolTest::workFiles() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(work_)) names.push_back(entry.path().filename().string());
    // Directory order is unspecified; sorting lets tests compare the list directly.
    std::sort(names.begin(), names.end());
    return names;
}

// The returned object is built in place, so no temporary copy ends the run. Its error file lies in
// captured_, so the run should finish before the fixture goes.
BackgroundRun ToolTest::startTool(const std::vector<std::string>& arguments) const {
    return BackgroundRun(programDirectory() / TOOL_FILE_NAME, arguments, work_, captured_);
}

// Checks the condition at least once, then every 5 ms or so, and gives up after about 60 seconds.
// The steady clock is unaffected by changes to the system time.
bool eventually(const std::function<bool()>& condition) {
    constexpr auto limit = std::chrono::seconds(60);
    constexpr auto pause = std::chrono::milliseconds(5);
    const auto until = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(pause);
    }
    return true;
}

#if defined(_WIN32)

BackgroundRun::BackgroundRun(const fs::path& program, const std::vector<std::string>& arguments,
                             const fs::path& directory, const fs::path& captured)
    : errorFile_(captured / "background-stderr") {
    const fs::path input = captured / "background-stdin";
    std::ofstream(input, std::ios::binary) << "";
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE readEnd = nullptr;
    HANDLE writeEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0)) return;
    // Only the write end is for the child; the read end stays with this program.
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    HANDLE in = inheritableFile(input, false);
    HANDLE err = inheritableFile(errorFile_, true);
    HANDLE process = startChild(program, arguments, directory, in, writeEnd, err);
    CloseHandle(in);
    CloseHandle(err);
    // While this program held a write end, finish would never see the end of the output.
    CloseHandle(writeEnd);
    outputPipe_ = reinterpret_cast<std::intptr_t>(readEnd);
    if (process != nullptr) process_ = reinterpret_cast<std::intptr_t>(process);
}

bool BackgroundRun::started() const { return process_ != -1; }

void BackgroundRun::signal(int) { ADD_FAILURE() << "signals are sent to a run on POSIX only"; }

// Reads to the end of the pipe before waiting, since a child blocked on a full pipe would never
// exit. It closes the pipe and the process handle, so it is called once.
ToolResult BackgroundRun::finish() {
    ToolResult result;
    HANDLE pipe = reinterpret_cast<HANDLE>(outputPipe_);
    char block[65536];
    DWORD read = 0;
    while (ReadFile(pipe, block, sizeof block, &read, nullptr) && read > 0) result.out.append(block, read);
    CloseHandle(pipe);
    outputPipe_ = -1;
    if (started()) result.exitCode = waitForChild(reinterpret_cast<HANDLE>(process_));
    finished_ = true;
    result.err = readText(errorFile_);
    // Done on the joined output, because a carriage return and its newline may arrive in separate
    // reads.
    std::string withoutCarriageReturns;
    for (std::size_t i = 0; i < result.out.size(); ++i) {
        if (result.out[i] == '\r' && i + 1 < result.out.size() && result.out[i + 1] == '\n') continue;
        withoutCarriageReturns += result.out[i];
    }
    result.out = withoutCarriageReturns;
    return result;
}

// A test that failed before finishing its run ends the run, rather than wait for it.
BackgroundRun::~BackgroundRun() {
    if (finished_) return;
    if (started()) TerminateProcess(reinterpret_cast<HANDLE>(process_), 1);
    finish();
}

ToolResult BackgroundRun::finishAfterReading(std::size_t) {
    ADD_FAILURE() << "a run's standard output is closed early on POSIX only";
    // The run is still finished, so its process and pipe are released.
    return finish();
}

ToolResult ToolTest::runToolFeeding(const std::vector<std::string>&, const std::function<void(int)>&) const {
    ADD_FAILURE() << "standard input is fed through a pipe on POSIX only";
    return {};
}

ToolResult ToolTest::runToolWithStandardStreamsClosed(const std::vector<std::string>&, const std::vector<int>&) const {
    ADD_FAILURE() << "a run's standard streams are closed on POSIX only";
    return {};
}

#else

BackgroundRun::BackgroundRun(const fs::path& program, const std::vector<std::string>& arguments,
                             const fs::path& directory, const fs::path& captured)
    : errorFile_(captured / "background-stderr") {
    int pipeEnds[2];
    if (pipe2(pipeEnds, O_CLOEXEC) != 0) return;
    const int in = open("/dev/null", O_RDONLY | O_CLOEXEC);
    const int err = open(errorFile_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    process_ = startChild(program, arguments, directory, in, pipeEnds[1], err);
    close(in);
    close(err);
    // The child has its own copy of the write end. This one must close, or reading would not end
    // when the child exits.
    close(pipeEnds[1]);
    outputPipe_ = pipeEnds[0];
}

bool BackgroundRun::started() const { return process_ > 0; }

void BackgroundRun::signal(int signal) {
    // kill with -1 would signal every process it may reach, so a failed start is skipped. Signal
    // before finishing, as the id may be reused once the child has been waited for.
    if (started()) kill(static_cast<pid_t>(process_), signal);
}

ToolResult BackgroundRun::finish() {
    ToolResult result;
    char block[65536];
    ssize_t read = 0;
    // Output is drained before the wait, so a child with more to write than the pipe holds can
    // still exit.
    while ((read = ::read(static_cast<int>(outputPipe_), block, sizeof block)) > 0) {
        result.out.append(block, static_cast<std::size_t>(read));
    }
    close(static_cast<int>(outputPipe_));
    outputPipe_ = -1;
    result.exitCode = waitForChild(static_cast<pid_t>(process_));
    finished_ = true;
    result.err = readText(errorFile_);
    return result;
}

// Reads up to the given number of bytes, then closes the pipe while the tool may still be writing,
// so its later writes meet a broken pipe.
ToolResult BackgroundRun::finishAfterReading(std::size_t bytes) {
    std::string read(bytes, '\0');
    std::size_t got = 0;
    // One read may return less than asked for, so reading goes on until the count is reached or
    // the output ends.
    while (got < bytes) {
        const ssize_t some = ::read(static_cast<int>(outputPipe_), read.data() + got, bytes - got);
        if (some <= 0) break;
        got += static_cast<std::size_t>(some);
    }
    // Closing before the wait matters: a tool blocked on a full pipe would otherwise never exit.
    close(static_cast<int>(outputPipe_));
    outputPipe_ = -1;
    ToolResult result;
    result.exitCode = waitForChild(static_cast<pid_t>(process_));
    finished_ = true;
    result.out = read.substr(0, got);
    result.err = readText(errorFile_);
    return result;
}

// A test that failed before finishing its run ends the run, rather than wait for it.
BackgroundRun::~BackgroundRun() {
    if (finished_) return;
    // SIGKILL cannot be caught, and finish then collects the ended process.
    signal(SIGKILL);
    finish();
}

ToolResult ToolTest::runToolWithStandardStreamsClosed(const std::vector<std::string>& arguments,
                                                      const std::vector<int>& closed) const {
    const fs::path input = captured_ / "stdin";
    std::ofstream(input, std::ios::binary) << "";
    const fs::path output = captured_ / "stdout";
    const fs::path error = captured_ / "stderr";
    ToolResult result;
    result.exitCode = runChild(programDirectory() / TOOL_FILE_NAME, arguments, work_, input, output, error, closed);
    result.out = readText(output);
    result.err = readText(error);
    return result;
}

ToolResult ToolTest::runToolFeeding(const std::vector<std::string>& arguments,
                                    const std::function<void(int)>& feed) const {
    int pipeEnds[2];
    if (pipe2(pipeEnds, O_CLOEXEC) != 0) return {};
    const fs::path output = captured_ / "stdout";
    const fs::path error = captured_ / "stderr";
    const int out = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const int err = open(error.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const pid_t child = startChild(programDirectory() / TOOL_FILE_NAME, arguments, work_, pipeEnds[0], out, err);
    // With this read end closed, writing to a tool that has ended fails instead of blocking.
    close(pipeEnds[0]);
    close(out);
    close(err);
    // Feeding runs on its own thread while this one waits for the child. Ignoring SIGPIPE applies
    // to the whole process and turns such a write into an error that feed sees.
    std::thread feeder([&] {
        // A run that stopped reading must not end the test program with SIGPIPE.
        signal(SIGPIPE, SIG_IGN);
        feed(pipeEnds[1]);
        // Closing the last write end tells the tool that its input is over.
        close(pipeEnds[1]);
    });
    ToolResult result;
    result.exitCode = waitForChild(child);
    // The thread uses pipeEnds and feed by reference, so it must end before this function returns.
    feeder.join();
    result.out = readText(output);
    result.err = readText(error);
    return result;
}

#endif
