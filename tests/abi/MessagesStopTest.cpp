// A "Stop" message: both files complete, then the abort raised to the host. Natively the abort
// is the C++ exception, caught here; the Windows library raises the structured exception
// 0xC0000025, which this program sees as a host does, in a child run of itself whose vectored
// exception handler records the exception and ends the run.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "MessagesAbiTest.h"

#if defined(_WIN32)
#include <cstdio>
#include <windows.h>
#endif

namespace fs = std::filesystem;

namespace {

// Checks that a "Stop" message writes its block and the abort line to the listing and the log, and
// then raises an abort. reportNoticeThenStop hides how the abort is observed: natively it catches
// an exception in this process, on Windows it starts this program again and learns the outcome
// from an exit code and the files the child leaves. Both ways fill a StopOutcome, so the shared
// tests compare the same fields on either platform.
const std::string abortLine = "*** An error has forced ZODIRA to abort";
const Lines noticeBlock = {noticeAtZero, noUnit, noType, messageLine("going on")};
// A catalogue code adds a line: this block has five lines, while noticeBlock, reported with code
// -1, has four. The listing positions below rest on these sizes.
const Lines stopBlock = {fatalAtZero, unitLine(5), typeLine(274), catalogueLine(103, row103),
                         reportedLine("cannot go on")};

struct StopOutcome {
    bool raised = false;
    std::uint32_t code = 0;
    std::uint32_t parameterCount = 0;
    Lines listing;
    Lines log;
};

#if defined(_WIN32)
constexpr const char* stopSeverityVariable = "TYPE274_STOP_SEVERITY";
// Exit codes tell the parent how the child ended: 77 from the handler, 78 if MESSAGES returned, 79
// if the library did not load.
constexpr UINT handlerSawTheException = 77;
constexpr UINT messagesReturned = 78;
constexpr const char* exceptionRecordFile = "exception.txt";

LONG CALLBACK recordTheAbort(EXCEPTION_POINTERS* pointers) {
    const EXCEPTION_RECORD& record = *pointers->ExceptionRecord;
    // The top two bits of an exception code are its severity. 0xC0000025 gives 3 and is recorded,
    // while 0x40010006, a debug string, gives 1 and is passed on.
    if ((record.ExceptionCode >> 30) == 1) return EXCEPTION_CONTINUE_SEARCH;  // informational, such as debug output
    char text[64];
    const int length = std::snprintf(text, sizeof text, "%lu %lu", static_cast<unsigned long>(record.ExceptionCode),
                                     static_cast<unsigned long>(record.NumberParameters));
    HANDLE file = CreateFileA(exceptionRecordFile, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                              nullptr);
    DWORD written = 0;
    WriteFile(file, text, static_cast<DWORD>(length), &written, nullptr);
    CloseHandle(file);
    // Ending the process this way skips the libraries' detach code, so the files hold just what
    // MESSAGES had written before it raised the exception.
    TerminateProcess(GetCurrentProcess(), handlerSawTheException);
    return EXCEPTION_CONTINUE_SEARCH;
}

// Started by runStopHost with the variable set, this program is a host whose simulation ends
// with a "Stop" message, in its working directory; it never reaches the tests.
bool hostAStopIfAsked() {
    char severity[64];
    const DWORD length = GetEnvironmentVariableA(stopSeverityVariable, severity, sizeof severity);
    // The length is 0 when the variable is unset, as in a normal test run, and is the size needed
    // when the buffer is too small.
    if (length == 0 || length >= sizeof severity) return false;
    HANDLE listing = CreateFileA("listing.txt", GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
    // The listing goes to standard error, so the handle is replaced before the library is loaded
    // and can look it up.
    SetStdHandle(STD_ERROR_HANDLE, listing);
    HMODULE library = LoadLibraryA(TYPE274_LIBRARY_PATH);
    if (library == nullptr) ExitProcess(messagesReturned + 1);
    const auto messages = reinterpret_cast<decltype(&MESSAGES)>(
        reinterpret_cast<void*>(GetProcAddress(library, "MESSAGES")));
    int32_t code = -1, unit = 0, type = 0;
    // The last two arguments are the lengths of the two texts, passed by value: 8 for "going on"
    // and 6 for "Notice".
    messages(&code, "going on", "Notice", &unit, &type, 8, 6);
    code = 103, unit = 5, type = 274;
    // Installed only now, so that an exception during loading or the notice is not taken for the
    // abort. The 1 puts this handler ahead of those already registered.
    AddVectoredExceptionHandler(1, recordTheAbort);
    messages(&code, "cannot go on", severity, &unit, &type, 12, static_cast<int32_t>(length));
    ExitProcess(messagesReturned);
}

// Initialising this constant runs the host before main, which is why a child run ends without
// starting a test.
[[maybe_unused]] const bool stopHost = hostAStopIfAsked();

StopOutcome runStopHost(const fs::path& directory, const std::string& severity) {
    StopOutcome outcome;
    fs::create_directories(directory);
    char program[MAX_PATH];
    GetModuleFileNameA(nullptr, program, MAX_PATH);
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    SetEnvironmentVariableA(stopSeverityVariable, severity.c_str());
    const BOOL started = CreateProcessA(program, nullptr, nullptr, nullptr, FALSE, 0, nullptr,
                                        directory.string().c_str(), &startup, &process);
    // The child has its own copy of the environment by now. Clearing the variable keeps processes
    // started later from turning into hosts.
    SetEnvironmentVariableA(stopSeverityVariable, nullptr);
    if (!started) {
        ADD_FAILURE() << "cannot start " << program;
        return outcome;
    }
    WaitForSingleObject(process.hProcess, 60000);
    DWORD exitCode = 0;
    GetExitCodeProcess(process.hProcess, &exitCode);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    // A child still running after the 60 seconds reports 259 here, which fails this check as well.
    EXPECT_EQ(exitCode, handlerSawTheException) << "the host's handler did not see an exception";
    unsigned long code = 0, parameterCount = 0;
    std::ifstream record(directory / exceptionRecordFile);
    // True only if both numbers could be read, so an absent record leaves raised false.
    outcome.raised = static_cast<bool>(record >> code >> parameterCount);
    outcome.code = static_cast<std::uint32_t>(code);
    outcome.parameterCount = static_cast<std::uint32_t>(parameterCount);
    outcome.listing = readLines(directory / "listing.txt");
    outcome.log = readLines(directory / "log");
    return outcome;
}
#endif

class StopMessages : public MessagesTest {
protected:
    // A notice, then code 103 with `severity` from unit 5 of type 274, and what the host saw.
    StopOutcome reportNoticeThenStop(const std::string& severity) {
#if defined(_WIN32)
        // A fresh directory for each run keeps the child's listing, log and exception record apart
        // from those of earlier runs.
        return runStopHost(scratch.path() / ("host " + std::to_string(runs++)), severity);
#else
        StopOutcome outcome;
        report(-1, "going on", "Notice");
        try {
            report(103, "cannot go on", severity, 5, 274);
            ADD_FAILURE() << "MESSAGES returned from " << severity;
        } catch (const zodira::SimulationAborted& abort) {
            outcome.raised = true;
            outcome.code = abort.code();
        }
        outcome.listing = listingLines();
        outcome.log = logLines();
        return outcome;
#endif
    }
    int runs = 0;
};

TEST_F(StopMessages, BothFilesAreCompleteWhenTheAbortIsRaisedWithoutArguments) {
    const StopOutcome outcome = reportNoticeThenStop("Stop");
    EXPECT_TRUE(outcome.raised);
    EXPECT_EQ(outcome.code, 0xC0000025u);
    EXPECT_EQ(outcome.parameterCount, 0u);

    Lines listing = inListing({noticeBlock, stopBlock});
    // The abort line follows the closing blank of the last block and brings a blank of its own on
    // either side.
    listing.insert(listing.end(), {"", abortLine, ""});
    Lines log = inLog({noticeBlock, stopBlock});
    log.insert(log.end(), {"", abortLine, ""});
    EXPECT_EQ(outcome.listing, listing);
    EXPECT_EQ(outcome.log, log);
}

TEST_F(StopMessages, EveryAcceptedSpellingAborts) {
    for (const std::string severity : {"stop", "STOP", "Stop   "}) {
        const StopOutcome outcome = reportNoticeThenStop(severity);
        EXPECT_TRUE(outcome.raised) << severity;
        EXPECT_EQ(outcome.code, 0xC0000025u) << severity;
        ASSERT_GE(outcome.listing.size(), 10u) << severity;
        // Only the tail is compared, because natively the runs of this loop append to the same two
        // files. Its ten lines are the block of five with its two blanks, then the three abort
        // lines.
        EXPECT_EQ(linesFrom(outcome.listing, outcome.listing.size() - 10),
                  (Lines{"", stopBlock[0], stopBlock[1], stopBlock[2], stopBlock[3], stopBlock[4], "", "", abortLine,
                         ""}))
            << severity;
        ASSERT_GE(outcome.log.size(), 3u) << severity;
        EXPECT_EQ(linesFrom(outcome.log, outcome.log.size() - 3), (Lines{"", abortLine, ""})) << severity;
    }
}

#if !defined(_WIN32)
TEST_F(StopMessages, AStopCountsOneErrorAndTheReporterGoesOnAfterTheHostCatchesIt) {
    EXPECT_THROW(report(-1, "end", "Stop"), zodira::SimulationAborted);
    EXPECT_EQ(errors(), 1);
    EXPECT_EQ(warnings(), 0);
    report(-1, "afterwards", "Notice");
    special(ZODIRA_MESSAGES_ENDED_WITH_ERRORS);
    const Lines log = logLines();
    EXPECT_EQ(log.back(), "    Total Fatal Errors    :         1");
    // The stop took nine lines, six for its four-line block and three for the abort, so the notice
    // starts at index 9. Nothing follows it, as the totals go to the log alone.
    EXPECT_EQ(linesFrom(listingLines(), 9), inListing({{noticeAtZero, noUnit, noType, messageLine("afterwards")}}));
}
#endif

}  // namespace
