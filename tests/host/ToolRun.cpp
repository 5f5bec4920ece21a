#include "ToolRun.h"

#include <atomic>
#include <fstream>
#include <sstream>

#if defined(_WIN32)
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace {

std::string currentTestName() {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = test != nullptr ? std::string(test->test_suite_name()) + "." + test->name() : "run";
    for (char& c : name) {
        if (c == '/' || c == '\\') c = '_';
    }
    return name;
}

int processId() {
#if defined(_WIN32)
    return static_cast<int>(GetCurrentProcessId());
#else
    return static_cast<int>(getpid());
#endif
}

#if defined(_WIN32)
std::wstring quotedArgument(const std::wstring& argument) {
    if (!argument.empty() && argument.find_first_of(L" \t\"") == std::wstring::npos) return argument;
    std::wstring quoted = L"\"";
    std::size_t backslashes = 0;
    for (const wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        quoted.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        quoted += c;
    }
    quoted.append(backslashes * 2, L'\\');
    return quoted + L"\"";
}

HANDLE inheritableFile(const fs::path& file, bool forWriting) {
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    return CreateFileW(file.wstring().c_str(), forWriting ? GENERIC_WRITE : GENERIC_READ,
                       FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, forWriting ? CREATE_ALWAYS : OPEN_EXISTING,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
}

int runChild(const fs::path& program, const std::vector<std::string>& arguments, const fs::path& directory,
             const fs::path& input, const fs::path& output, const fs::path& error) {
    std::wstring commandLine = quotedArgument(program.wstring());
    for (const std::string& argument : arguments) commandLine += L" " + quotedArgument(fs::path(argument).wstring());
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = inheritableFile(input, false);
    startup.hStdOutput = inheritableFile(output, true);
    startup.hStdError = inheritableFile(error, true);
    PROCESS_INFORMATION process{};
    const BOOL started = CreateProcessW(program.wstring().c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0,
                                        nullptr, directory.wstring().c_str(), &startup, &process);
    CloseHandle(startup.hStdInput);
    CloseHandle(startup.hStdOutput);
    CloseHandle(startup.hStdError);
    if (!started) return -1;
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD exitCode = 0;
    GetExitCodeProcess(process.hProcess, &exitCode);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return static_cast<int>(exitCode);
}
#else
int runChild(const fs::path& program, const std::vector<std::string>& arguments, const fs::path& directory,
             const fs::path& input, const fs::path& output, const fs::path& error) {
    std::vector<std::string> words{program.string()};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        const int in = open(input.c_str(), O_RDONLY);
        const int out = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = open(error.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (in < 0 || out < 0 || err < 0 || chdir(directory.c_str()) != 0) _exit(126);
        dup2(in, STDIN_FILENO);
        dup2(out, STDOUT_FILENO);
        dup2(err, STDERR_FILENO);
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
#endif

}  // namespace

fs::path programDirectory() {
#if defined(_WIN32)
    wchar_t path[4096];
    const DWORD length = GetModuleFileNameW(nullptr, path, 4096);
    return fs::path(std::wstring(path, length)).parent_path();
#else
    return fs::read_symlink("/proc/self/exe").parent_path();
#endif
}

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

std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        lines.push_back(text.substr(start, end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return lines;
}

ToolTest::ToolTest() {
    static std::atomic<int> counter{0};
    root_ = fs::temp_directory_path() /
            ("type274-run-" + currentTestName() + "-" + std::to_string(processId()) + "-" + std::to_string(counter++));
    fs::remove_all(root_);
    work_ = root_ / "work";
    captured_ = root_ / "captured";
    fs::create_directories(work_);
    fs::create_directories(captured_);
}

ToolTest::~ToolTest() {
    std::error_code ignored;
    fs::remove_all(root_, ignored);
}

void ToolTest::writeFile(const fs::path& relative, const std::string& content) const {
    const fs::path file = work_ / relative;
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << content;
}

std::vector<std::string> ToolTest::fileLines(const fs::path& relative) const {
    return splitLines(readText(work_ / relative));
}

ToolResult ToolTest::runTool(const std::vector<std::string>& arguments,
                             const std::optional<std::string>& standardInput) const {
    const fs::path input = captured_ / "stdin";
    std::ofstream(input, std::ios::binary) << standardInput.value_or("");
    const fs::path output = captured_ / "stdout";
    const fs::path error = captured_ / "stderr";
    ToolResult result;
    result.exitCode = runChild(programDirectory() / TOOL_FILE_NAME, arguments, work_, input, output, error);
    result.out = readText(output);
    result.err = readText(error);
    return result;
}
