// Faults around the reporter, through the exports: the listing on a device where every write
// fails, ini files that cannot be read or hold lines of 100 000 characters, and the host killed
// right after a "Fatal" or a "Stop" message. Each leaves every line written before in place and
// the library working. All of them run natively and in the Windows build under Wine.
#include <filesystem>
#include <fstream>
#include <string>

#include "MessagesAbiTest.h"
#include "StandardStreamRedirect.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <csignal>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace {

const std::string abortLine = "*** An error has forced ZODIRA to abort";
const std::string releasePrefix = "                           Release ";
const std::string releaseKey = "ZodiraRelease = ";
constexpr const char* killedHostListing = "killed-host-listing.txt";

// Standard error, the listing unit as loaded, on a device where every write fails (/dev/full,
// in the Windows build through Wine's drive of the root directory) for the life of the object.
class ListingOnAFullDevice {
public:
    ListingOnAFullDevice() { EXPECT_TRUE(full_.redirected()) << "no full device"; }

private:
#if defined(_WIN32)
    static constexpr const char* fullDevice = "Z:\\dev\\full";
#else
    static constexpr const char* fullDevice = "/dev/full";
#endif
    streams::StandardStreamRedirect full_{streams::Stream::error, fullDevice, streams::Target::existing};
};

// The ini file of the root directory as loaded ("NotSet"), made impossible to read for the life
// of the object although it exists: in the Windows build it is held open without sharing; natively
// it leads to a file whose every read fails (this process's memory at address 0), since
// permission bits do not stop a test that runs as root.
class UnreadableIniFile {
public:
    explicit UnreadableIniFile(const fs::path& file) {
        fs::create_directories(file.parent_path());
#if defined(_WIN32)
        std::ofstream(file, std::ios::binary) << releaseKey << "99.99\r\n";
        lock_ = CreateFileW(file.wstring().c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
        EXPECT_NE(lock_, INVALID_HANDLE_VALUE);
#else
        fs::create_symlink("/proc/self/mem", file);
        char byte = 0;
        const int probe = open(file.c_str(), O_RDONLY);
        EXPECT_GE(probe, 0) << "the ini file cannot be opened at all";
        EXPECT_LT(read(probe, &byte, 1), 0) << "the ini file can be read";
        close(probe);
#endif
    }
    ~UnreadableIniFile() {
#if defined(_WIN32)
        CloseHandle(lock_);
#endif
    }

private:
#if defined(_WIN32)
    HANDLE lock_ = nullptr;
#endif
};

#if defined(_WIN32)
constexpr const char* killedHostVariable = "TYPE274_KILLED_HOST_SEVERITY";
constexpr UINT killedRightAfterTheCall = 137;

LONG CALLBACK killAtTheAbort(EXCEPTION_POINTERS* pointers) {
    if ((pointers->ExceptionRecord->ExceptionCode >> 30) == 1) return EXCEPTION_CONTINUE_SEARCH;  // informational
    TerminateProcess(GetCurrentProcess(), killedRightAfterTheCall);
    return EXCEPTION_CONTINUE_SEARCH;
}

// Started by hostKilledAfter with the variable set, this program is the host: a notice, then
// the message of the given severity, and the process is terminated at once, as the abort
// reaches it or as the call returns. It never reaches the tests.
bool runKilledHostIfAsked() {
    char severity[64];
    const DWORD length = GetEnvironmentVariableA(killedHostVariable, severity, sizeof severity);
    if (length == 0 || length >= sizeof severity) return false;
    const streams::StandardStreamRedirect listing(streams::Stream::error, killedHostListing);
    HMODULE library = LoadLibraryA(TYPE274_LIBRARY_PATH);
    if (library == nullptr) ExitProcess(1);
    const auto messages =
        reinterpret_cast<decltype(&MESSAGES)>(reinterpret_cast<void*>(GetProcAddress(library, "MESSAGES")));
    int32_t code = -1, unit = 0, type = 0;
    messages(&code, "going on", "Notice", &unit, &type, 8, 6);
    code = 103, unit = 5, type = 274;
    AddVectoredExceptionHandler(1, killAtTheAbort);
    messages(&code, "last words", severity, &unit, &type, 10, static_cast<int32_t>(length));
    TerminateProcess(GetCurrentProcess(), killedRightAfterTheCall);
    return true;
}

[[maybe_unused]] const bool killedHost = runKilledHostIfAsked();
#endif

class FaultInjection : public MessagesTest {
protected:
    fs::path iniFile() const { return scratch.path() / "NotSet" / "Zodira.ini"; }

    // The release line of a new header, which must be the same in both files.
    std::string releaseLineOfANewHeader() {
        special(ZODIRA_MESSAGES_HEADERS);
        const Lines listing = listingLines();
        const Lines log = logLines();
        if (listing.size() < 10 || log.size() < 10) return "header missing";
        EXPECT_EQ(log[log.size() - 3], listing[listing.size() - 3]);
        return listing[listing.size() - 3];
    }

    // Runs a host in a child process, in the scratch directory with its listing in
    // killedHostListing: a notice, then code 103 with `severity` from unit 5 of type 274; the
    // child is killed (SIGKILL natively, terminated in the Windows build) as soon as MESSAGES
    // returns or raises its abort. Returns whether the child ended so.
    bool hostKilledAfter(const std::string& severity) {
#if defined(_WIN32)
        char program[MAX_PATH];
        GetModuleFileNameA(nullptr, program, MAX_PATH);
        STARTUPINFOA startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION process{};
        SetEnvironmentVariableA(killedHostVariable, severity.c_str());
        const BOOL started = CreateProcessA(program, nullptr, nullptr, nullptr, FALSE, 0, nullptr,
                                            scratch.path().string().c_str(), &startup, &process);
        SetEnvironmentVariableA(killedHostVariable, nullptr);
        if (!started) return false;
        WaitForSingleObject(process.hProcess, 60000);
        DWORD exitCode = 0;
        GetExitCodeProcess(process.hProcess, &exitCode);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
        return exitCode == killedRightAfterTheCall;
#else
        const pid_t child = fork();
        if (child == 0) {
            const streams::StandardStreamRedirect listing(streams::Stream::error, killedHostListing);
            report(-1, "going on", "Notice");
            try {
                report(103, "last words", severity, 5, 274);
            } catch (const zodira::SimulationAborted&) {
            }
            kill(getpid(), SIGKILL);
        }
        int status = 0;
        if (child < 0 || waitpid(child, &status, 0) != child) return false;
        return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
#endif
    }
};

TEST_F(FaultInjection, AListingOnAFullDeviceLosesOnlyItsOwnLinesAndTheLibraryGoesOn) {
    {
        const ListingOnAFullDevice full;
        report(-1, "first", "Fatal");
        report(-1, "second", "Warning");
        special(ZODIRA_MESSAGES_HEADERS);
    }
    report(-1, "third", "Notice");

    EXPECT_EQ(errors(), 1);
    EXPECT_EQ(warnings(), 1);
    EXPECT_EQ(listingLines(), inListing({{noticeAtZero, noUnit, noType, messageLine("third")}}));
    const Lines log = logLines();
    ASSERT_EQ(log.size(), 5u + 5u + 10u + 5u);
    EXPECT_EQ(Lines(log.begin(), log.begin() + 10), inLog({{fatalAtZero, noUnit, noType, messageLine("first")},
                                                           {warningAtZero, noUnit, noType, messageLine("second")}}));
    EXPECT_EQ(log[10], "            ZODIRA - the DAvUvuzoz ORezad Idiridazoz program");
    EXPECT_EQ(log[19], "Simulation log for: \"\"");
    EXPECT_EQ(linesFrom(log, 20), inLog({{noticeAtZero, noUnit, noType, messageLine("third")}}));
}

TEST_F(FaultInjection, AnIniFileThatCannotBeReadKeepsTheReleaseAndTheLibraryGoesOn) {
    {
        const UnreadableIniFile unreadable(iniFile());
        EXPECT_EQ(releaseLineOfANewHeader(), releasePrefix + "16.xx.xxxx");
    }
    report(-1, "after the header", "Fatal");
    EXPECT_EQ(errors(), 1);
    const Lines block = {fatalAtZero, noUnit, noType, messageLine("after the header")};
    EXPECT_EQ(linesFrom(listingLines(), 10), inListing({block}));
    EXPECT_EQ(linesFrom(logLines(), 10), inLog({block}));
}

TEST_F(FaultInjection, IniLinesOf100000CharactersAreReadWholeAndCutAtTheThousandthCharacter) {
    // A key at character 50001 lies in no 1000-character line: a reader that cut a long line into
    // pieces would find it at the start of one.
    const std::string keyDeepInALine = std::string(50000, 'x') + releaseKey + "77.77" + std::string(49979, 'x');
    const struct {
        const char* what;
        std::string bytes;
        std::string release;
    } cases[] = {
        {"a key deep in a long line, then a release line", keyDeepInALine + "\n" + releaseKey + "16.09\n", "16.09"},
        {"a long release line", releaseKey + std::string(99984, 'v') + "\r\n", std::string(25, 'v')},
        {"long lines without a key keep the last value", keyDeepInALine + "\n" + keyDeepInALine + "\n" + keyDeepInALine,
         std::string(25, 'v')},
    };
    fs::create_directories(iniFile().parent_path());
    for (const auto& c : cases) {
        std::ofstream(iniFile(), std::ios::binary | std::ios::trunc) << c.bytes;
        EXPECT_EQ(releaseLineOfANewHeader(), releasePrefix + c.release) << c.what;
    }
    report(-1, "after the headers", "Warning");
    EXPECT_EQ(warnings(), 1);
    EXPECT_EQ(linesFrom(logLines(), 30), inLog({{warningAtZero, noUnit, noType, messageLine("after the headers")}}));
}

TEST_F(FaultInjection, AHostKilledRightAfterAFatalOrStopMessageLeavesEveryLineItWrote) {
    const Lines notice = {noticeAtZero, noUnit, noType, messageLine("going on")};
    const Lines last = {fatalAtZero, unitLine(5), typeLine(274), catalogueLine(103, row103), reportedLine("last words")};
    const Lines abortLines = {"", abortLine, ""};
    for (const std::string severity : {"Fatal", "Stop"}) {
        SCOPED_TRACE(severity);
        ASSERT_TRUE(hostKilledAfter(severity)) << "the host was not killed right after the call";
        Lines listing = inListing({notice, last});
        Lines log = inLog({notice, last});
        if (severity == "Stop") {
            listing.insert(listing.end(), abortLines.begin(), abortLines.end());
            log.insert(log.end(), abortLines.begin(), abortLines.end());
        }
        EXPECT_EQ(readLines(scratch.path() / killedHostListing), listing);
        EXPECT_EQ(logLines(), log);
    }

    // The next host in the same directory starts a new log and counts from nothing.
    report(-1, "the next run", "Warning");
    EXPECT_EQ(warnings(), 1);
    EXPECT_EQ(errors(), 0);
    EXPECT_EQ(logLines(), inLog({{warningAtZero, noUnit, noType, messageLine("the next run")}}));
}

}  // namespace
