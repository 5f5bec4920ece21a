/*
 * Starts a study's workers with redirected standard handles, sends them requests and turns their
 * replies, their ends and console interrupts into events. A read is kept pending on each worker's
 * reply pipe, and nextEvent waits on the events of those reads together with the one for
 * interrupts. Finished reads add to the worker's received text, from which lines are handed out; a
 * broken pipe is reported as the worker's end. The functions for faults and listings act inside a
 * worker, on its own process. The interrupt's event and signal are shared by the whole process, so
 * two pools must not live at once.
 */
#include <windows.h>

#include <atomic>
#include <csignal>
#include <cstdio>

#include "CommandLineWindows.h"
#include "RunError.h"
#include "StudyWorkers.h"
#include "type274.h"

namespace type274run {

namespace {

constexpr int signalExitBase = 128;
// The first of the status codes that Windows gives a process ended by an exception.
constexpr DWORD firstExceptionStatus = 0xC0000000;
constexpr DWORD pipeBufferSize = 4096;
// Room for the few requests a worker holds, so that sending one does not wait for the worker.
constexpr DWORD requestsBufferSize = 65536;

HANDLE interruptEvent = nullptr;
std::atomic<int> interruptSignal{SIGINT};
HANDLE startingStandardError = INVALID_HANDLE_VALUE;

// Console events as the signals that POSIX sends for them.
BOOL WINAPI tellConsoleEvent(DWORD event) {
    // The system calls this on a thread of its own. The signal is stored before the event is set,
    // so that the loop it wakes reads the right one.
    interruptSignal.store(event == CTRL_C_EVENT ? SIGINT : event == CTRL_BREAK_EVENT ? SIGBREAK : SIGTERM);
    SetEvent(interruptEvent);
    return TRUE;
}

// A worker ends with the code of the exception nothing handled, so that the study can tell
// the library's abort from a crash.
LONG WINAPI endWithExceptionCode(EXCEPTION_POINTERS* exception) {
    ExitProcess(exception->ExceptionRecord->ExceptionCode);
}

std::filesystem::path programFile() {
    wchar_t path[MAX_PATH * 4];
    const DWORD length = GetModuleFileNameW(nullptr, path, static_cast<DWORD>(std::size(path)));
    return std::filesystem::path(std::wstring(path, length));
}

// Reads the thread's last error, so it must follow the failed call directly, or a SetLastError
// that puts the error back.
[[noreturn]] void cannot(const std::string& what) {
    throw RunError(internalError, "cannot " + what + " (error " + std::to_string(GetLastError()) + ")");
}

// While a read is pending the system writes to overlapped and block, so a Worker must not move in
// memory: the pool sizes its vector once, in the constructor. A null process marks an empty place.
struct Worker {
    HANDLE process = nullptr;
    HANDLE requests = nullptr;  // the worker's standard input
    HANDLE replies = nullptr;   // the study's end of the worker's standard output, read overlapped
    HANDLE readDone = nullptr;
    OVERLAPPED overlapped{};
    char block[pipeBufferSize] = {};
    bool ended = false;  // its standard output has closed
    std::string received;
};

void closeHandle(HANDLE& handle) {
    if (handle != nullptr && handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
    handle = nullptr;
}

// Starts the next read of the worker's replies; a pipe closed already is told by its event.
void startRead(Worker& worker) {
    worker.overlapped = OVERLAPPED{};
    worker.overlapped.hEvent = worker.readDone;
    // A read that finishes at once sets readDone as a pending one does later, so nextEvent handles
    // both alike. A read that cannot start sets the event by hand, so that the loop comes to this
    // worker.
    if (!ReadFile(worker.replies, worker.block, sizeof worker.block, nullptr, &worker.overlapped) &&
        GetLastError() != ERROR_IO_PENDING) {
        worker.ended = true;
        SetEvent(worker.readDone);
    }
}

WorkerEnd waitFor(HANDLE process) {
    WaitForSingleObject(process, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(process, &code);
    WorkerEnd end;
    // The bits are kept: 0xC0000005 becomes -1073741819 here, and a cast to DWORD gives the code
    // back where it is compared or printed.
    end.exitStatus = static_cast<int>(code);
    return end;
}

}  // namespace

std::size_t processorCount() {
    SYSTEM_INFO system{};
    GetSystemInfo(&system);
    return system.dwNumberOfProcessors > 0 ? system.dwNumberOfProcessors : 1;
}

// One wait takes at most MAXIMUM_WAIT_OBJECTS handles, and one is the interrupt's.
std::size_t mostWorkers() { return MAXIMUM_WAIT_OBJECTS - 1; }

// Must run before a case connects standard error to its listing, since releaseCaseListing restores
// the handle found here.
void prepareWorkerForFaults() {
    startingStandardError = GetStdHandle(STD_ERROR_HANDLE);
    SetUnhandledExceptionFilter(endWithExceptionCode);
}

// The listing's handle would keep its folder from being removed, and one is made per case.
void releaseCaseListing() {
    HANDLE listing = GetStdHandle(STD_ERROR_HANDLE);
    // No listing is connected, and the worker's own standard error must stay open.
    if (listing == startingStandardError) return;
    SetStdHandle(STD_ERROR_HANDLE, startingStandardError);
    CloseHandle(listing);
}

bool WorkerEnd::endedByStop() const { return static_cast<DWORD>(exitStatus) == zodira::simulationAbortCode; }

std::optional<int> WorkerEnd::interruption() const {
    for (const int interrupting : {SIGINT, SIGTERM, SIGBREAK}) {
        // Here a signal shows only in the exit status: 130 is 128 + SIGINT (2), 149 is 128 +
        // SIGBREAK (21).
        if (exitStatus == signalExitBase + interrupting) return interrupting;
    }
    return std::nullopt;
}

std::string WorkerEnd::description() const {
    const auto code = static_cast<DWORD>(exitStatus);
    // Code 0xC0000005 is told as an exception in hexadecimal; status 3 lies below the limit and is
    // told as a plain number.
    if (code >= firstExceptionStatus) {
        char text[32];
        std::snprintf(text, sizeof text, "0x%08lX", static_cast<unsigned long>(code));
        return std::string("was ended by exception ") + text;
    }
    return "exited with status " + std::to_string(exitStatus);
}

struct WorkerPool::Platform {
    std::vector<std::string> arguments;
    std::vector<Worker> workers;

    // The next event; nothing when `wait` is false and none is there yet.
    std::optional<WorkerEvent> nextEvent(bool wait);
};

WorkerPool::WorkerPool(std::vector<std::string> arguments, std::size_t workers)
    : platform_(std::make_unique<Platform>()) {
    platform_->arguments = std::move(arguments);
    platform_->workers.resize(workers);
    // A manual-reset event stays set after a wait has noticed it, until nextEvent resets it and
    // reports the interrupt.
    interruptEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (interruptEvent == nullptr) cannot("make an event for the study");
    SetConsoleCtrlHandler(tellConsoleEvent, TRUE);
}

// The handler is removed before its event is closed, or a late Ctrl+C would set a closed handle.
WorkerPool::~WorkerPool() {
    stopAll();
    SetConsoleCtrlHandler(tellConsoleEvent, FALSE);
    closeHandle(interruptEvent);
}

// The place must be empty, as its handles are overwritten. They are stored only once the process
// runs, so a failure leaves the place as it was.
void WorkerPool::start(std::size_t index) {
    static std::atomic<unsigned> pipesMade{0};
    Worker& worker = platform_->workers[index];
    SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};

    HANDLE childRequests = nullptr;
    HANDLE requests = nullptr;
    if (!CreatePipe(&childRequests, &requests, &inherited, requestsBufferSize)) cannot("make a pipe for a worker");
    // CreatePipe made both ends inheritable. A worker that inherited the study's end would hold
    // its own input open and never see it end.
    SetHandleInformation(requests, HANDLE_FLAG_INHERIT, 0);
    // Anonymous pipes cannot be read overlapped, so replies come through a named one. The process
    // number and the counter keep names apart between studies and between restarts.
    const std::wstring pipeName = L"\\\\.\\pipe\\type274-run-study-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                                  std::to_wstring(pipesMade++);
    HANDLE replies = CreateNamedPipeW(pipeName.c_str(), PIPE_ACCESS_INBOUND | FILE_FLAG_OVERLAPPED | FILE_FLAG_FIRST_PIPE_INSTANCE,
                                      PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS, 1, 0,
                                      pipeBufferSize, 0, nullptr);
    HANDLE childReplies = replies == INVALID_HANDLE_VALUE
                              ? INVALID_HANDLE_VALUE
                              : CreateFileW(pipeName.c_str(), GENERIC_WRITE, 0, &inherited, OPEN_EXISTING,
                                            FILE_ATTRIBUTE_NORMAL, nullptr);
    // The worker can only be given an inheritable handle, which the study's standard error need
    // not be, so an inheritable copy is made.
    HANDLE childErrors = nullptr;
    DuplicateHandle(GetCurrentProcess(), GetStdHandle(STD_ERROR_HANDLE), GetCurrentProcess(), &childErrors, 0, TRUE,
                    DUPLICATE_SAME_ACCESS);
    // CreateProcessW may write into the command line, so it gets a buffer that can be changed.
    std::wstring commandLine = windowsCommandLine(programFile(), platform_->arguments);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = childRequests;
    startup.hStdOutput = childReplies;
    startup.hStdError = childErrors;
    PROCESS_INFORMATION process{};
    const bool started = childReplies != INVALID_HANDLE_VALUE &&
                         CreateProcessW(programFile().wstring().c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0,
                                        nullptr, nullptr, &startup, &process);
    // Closing handles may change the last error, so it is saved here and put back for cannot.
    const DWORD error = GetLastError();
    // The study must let go of the worker's ends: with childReplies open here, or inherited by a
    // later worker, the reply pipe would not break when this worker ends.
    closeHandle(childRequests);
    closeHandle(childReplies);
    closeHandle(childErrors);
    if (!started) {
        closeHandle(requests);
        closeHandle(replies);
        SetLastError(error);
        cannot("start a worker process");
    }
    CloseHandle(process.hThread);
    worker.process = process.hProcess;
    worker.requests = requests;
    worker.replies = replies;
    // An unfinished line from an earlier worker in this place must not run into the new one's
    // first reply.
    worker.received.clear();
    worker.ended = false;
    if (worker.readDone == nullptr) worker.readDone = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    startRead(worker);
}

// Waits when the request does not fit in the room left in the pipe. Once the worker has gone the
// write fails and gives false, and its end follows from nextEvent.
bool WorkerPool::send(std::size_t index, std::string_view request) {
    const Worker& worker = platform_->workers[index];
    while (!request.empty()) {
        DWORD written = 0;
        if (!WriteFile(worker.requests, request.data(), static_cast<DWORD>(request.size()), &written, nullptr) ||
            written == 0) {
            return false;
        }
        request.remove_prefix(written);
    }
    return true;
}

WorkerEvent WorkerPool::next() { return *platform_->nextEvent(true); }

std::optional<WorkerEvent> WorkerPool::ready() { return platform_->nextEvent(false); }

// Each round reports an interrupt first, then a whole line already received, and only then waits.
// A finished read is stored and the next one started before the loop turns, so a reply split over
// two reads is returned once its line end has come.
std::optional<WorkerEvent> WorkerPool::Platform::nextEvent(bool wait) {
    for (;;) {
        if (WaitForSingleObject(interruptEvent, 0) == WAIT_OBJECT_0) {
            ResetEvent(interruptEvent);
            WorkerEvent event;
            event.kind = WorkerEvent::Kind::interrupted;
            event.signal = interruptSignal.load();
            return event;
        }
        for (std::size_t index = 0; index < workers.size(); ++index) {
            Worker& worker = workers[index];
            const std::size_t lineEnd = worker.received.find('\n');
            if (lineEnd == std::string::npos) continue;
            WorkerEvent event;
            event.worker = index;
            event.reply = worker.received.substr(0, lineEnd);
            // A C runtime stream in text mode ends lines with CR LF, and the CR is not part of the
            // reply.
            if (!event.reply.empty() && event.reply.back() == '\r') event.reply.pop_back();
            worker.received.erase(0, lineEnd + 1);
            return event;
        }
        std::vector<HANDLE> watched{interruptEvent};
        // Runs beside watched, with a filler for the interrupt's slot. If place 0 is empty and
        // place 1 runs, slot 1 leads to worker 1.
        std::vector<std::size_t> watchedWorker{0};
        for (std::size_t index = 0; index < workers.size(); ++index) {
            if (workers[index].process == nullptr) continue;
            watched.push_back(workers[index].readDone);
            watchedWorker.push_back(index);
        }
        const DWORD signalled =
            WaitForMultipleObjects(static_cast<DWORD>(watched.size()), watched.data(), FALSE, wait ? INFINITE : 0);
        if (signalled == WAIT_TIMEOUT) return std::nullopt;
        if (signalled == WAIT_FAILED) cannot("wait for the workers");
        const std::size_t slot = signalled - WAIT_OBJECT_0;
        // The interrupt's event is still set, so the next round reports it.
        if (slot == 0) continue;
        Worker& worker = workers[watchedWorker[slot]];
        DWORD read = 0;
        // The read is over, so this does not wait. It fails when the pipe has broken, which, like
        // a read that could not start, means the worker's end.
        if (!worker.ended && GetOverlappedResult(worker.replies, &worker.overlapped, &read, FALSE)) {
            worker.received.append(worker.block, read);
            startRead(worker);
            continue;
        }
        closeHandle(worker.requests);
        closeHandle(worker.replies);
        WorkerEvent event;
        event.kind = WorkerEvent::Kind::ended;
        event.worker = watchedWorker[slot];
        event.end = waitFor(worker.process);
        closeHandle(worker.process);
        // The event is kept for the next worker in this place and must not look like a finished
        // read.
        ResetEvent(worker.readDone);
        return event;
    }
}

void WorkerPool::stopAll() {
    // Every worker is told first and waited for after, so that they end side by side.
    for (Worker& worker : platform_->workers) {
        if (worker.process != nullptr) TerminateProcess(worker.process, 1);
    }
    for (Worker& worker : platform_->workers) {
        if (worker.process != nullptr) {
            // When ended is set no read is pending, and there is nothing to cancel or wait for.
            if (!worker.ended) {
                // The read must be over before its buffer goes.
                CancelIo(worker.replies);
                DWORD read = 0;
                GetOverlappedResult(worker.replies, &worker.overlapped, &read, TRUE);
            }
            closeHandle(worker.requests);
            closeHandle(worker.replies);
            WaitForSingleObject(worker.process, INFINITE);
            closeHandle(worker.process);
        }
        closeHandle(worker.readDone);
    }
}

}  // namespace type274run
