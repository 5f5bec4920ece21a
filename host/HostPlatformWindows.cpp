#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <csignal>
#include <cstdint>
#include <optional>
#include <utility>

#include "HostPlatform.h"
#include "RemovedFileRegistry.h"
#include "RunError.h"
#include "type274.h"

namespace type274run {

namespace {

std::string systemErrorText(DWORD code) {
    char text[512] = {};
    const DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0,
                                        text, sizeof text, nullptr);
    std::string message(text, length);
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == ' ')) {
        message.pop_back();
    }
    // Some texts name the file as an insert, which is not filled in here.
    if (const std::size_t insert = message.find("%1"); insert != std::string::npos) {
        message.replace(insert, 2, "this file");
    }
    return (message.empty() ? "system error" : message) + " (error " + std::to_string(code) + ")";
}

RemovedFileRegistry<wchar_t> removedFiles;

void removeRegisteredFiles() {
    removedFiles.removeAll([](const wchar_t* path) { DeleteFileW(path); });
}

constexpr int signalExitBase = 128;

// Held by the run while it renames its products into place; a console event waits for it.
SRWLOCK productsBeingRenamed = SRWLOCK_INIT;

// Console events as the signals that POSIX sends for them.
BOOL WINAPI endOnConsoleEvent(DWORD event) {
    int signal = SIGTERM;
    if (event == CTRL_C_EVENT) signal = SIGINT;
    if (event == CTRL_BREAK_EVENT) signal = SIGBREAK;
    AcquireSRWLockExclusive(&productsBeingRenamed);
    removeRegisteredFiles();
    std::fputs("type274-run: interrupted; the unfinished outputs were removed\n", userErrors());
    std::fflush(userErrors());
    ExitProcess(static_cast<UINT>(signalExitBase + signal));
}

// A structured exception that nothing handles, such as the one with which the library ends
// the simulation after a "Stop" message, is told to the user and ends the process with the
// status simulationEnded instead of a crash report. (Natively the library's abort is a C++
// exception, which the tool catches.)
LONG WINAPI endOnUnhandledException(EXCEPTION_POINTERS* exception) {
    removeRegisteredFiles();
    const DWORD code = exception->ExceptionRecord->ExceptionCode;
    if (code == zodira::simulationAbortCode) {
        std::fprintf(stderr, "type274-run: %s\n", stoppedByLibrary);
    } else {
        std::fprintf(stderr, "type274-run: the run ended with exception 0x%08lX\n", static_cast<unsigned long>(code));
    }
    std::fflush(stderr);
    ExitProcess(simulationEnded);
}

}  // namespace

std::filesystem::path executableDirectory() {
    wchar_t path[MAX_PATH * 4];
    const DWORD length = GetModuleFileNameW(nullptr, path, static_cast<DWORD>(std::size(path)));
    return std::filesystem::path(std::wstring(path, length)).parent_path();
}

void prepareForAbnormalEnd() {
    SetConsoleCtrlHandler(endOnConsoleEvent, TRUE);
    SetUnhandledExceptionFilter(endOnUnhandledException);
}

RemovedOnAbnormalEnd::RemovedOnAbnormalEnd(const std::filesystem::path& file) : slot_(removedFiles.add(file.native())) {}

RemovedOnAbnormalEnd::~RemovedOnAbnormalEnd() { removedFiles.release(slot_); }

AbnormalEndHeldOff::AbnormalEndHeldOff() { AcquireSRWLockExclusive(&productsBeingRenamed); }

AbnormalEndHeldOff::~AbnormalEndHeldOff() { ReleaseSRWLockExclusive(&productsBeingRenamed); }

// A process started without a standard handle has none to inherit either; the C runtime's
// descriptors 0 to 2 are then not open.
void connectMissingStandardStreams() {
    for (int descriptor = 0; descriptor <= 2; ++descriptor) {
        if (_get_osfhandle(descriptor) >= 0) continue;
        const int opened = _open("NUL", _O_RDONLY);
        if (opened >= 0 && opened != descriptor) {
            _dup2(opened, descriptor);
            _close(opened);
        }
    }
}

namespace {
HANDLE createListing(const std::filesystem::path& file) {
    HANDLE listing = CreateFileW(file.wstring().c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                 CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (listing == INVALID_HANDLE_VALUE) {
        throw RunError(fileError, "cannot create the listing file '" + file.string() + "': " +
                                      systemErrorText(GetLastError()));
    }
    return listing;
}
}  // namespace

// The C runtime's stderr keeps the handle it started with when the process's standard error
// handle is changed, and the library looks the handle up on every write.
void connectStandardErrorTo(const std::filesystem::path& file) { SetStdHandle(STD_ERROR_HANDLE, createListing(file)); }

struct RelayedListing::Relay {
    std::filesystem::path file;
    HANDLE listing = INVALID_HANDLE_VALUE;
    HANDLE pipeInlet = INVALID_HANDLE_VALUE;
    HANDLE pipeOutlet = INVALID_HANDLE_VALUE;
    HANDLE draining = nullptr;
    DWORD refusal = ERROR_SUCCESS;  // the first write the file refused

    // Everything that comes through the pipe, until its writer is gone; what the file refuses
    // is counted and dropped, so that the library is never held up by it.
    static DWORD WINAPI drain(void* relayed) {
        Relay& relay = *static_cast<Relay*>(relayed);
        static constexpr DWORD blockSize = 65536;
        static char block[blockSize];
        DWORD got = 0;
        while (ReadFile(relay.pipeOutlet, block, blockSize, &got, nullptr) && got > 0) {
            DWORD written = 0;
            while (relay.refusal == ERROR_SUCCESS && written < got) {
                DWORD some = 0;
                if (!WriteFile(relay.listing, block + written, got - written, &some, nullptr)) {
                    relay.refusal = GetLastError();
                } else if (some == 0) {
                    relay.refusal = ERROR_DISK_FULL;  // a write that takes nothing: no room left
                }
                written += some;
            }
        }
        return 0;
    }
};

RelayedListing::RelayedListing(const std::filesystem::path& file) : relay_(std::make_unique<Relay>()) {
    relay_->file = file;
    relay_->listing = createListing(file);
    if (!CreatePipe(&relay_->pipeOutlet, &relay_->pipeInlet, nullptr, 0)) {
        const DWORD error = GetLastError();
        CloseHandle(relay_->listing);
        throw RunError(fileError, "cannot relay the listing to '" + file.string() + "': " + systemErrorText(error));
    }
    relay_->draining = CreateThread(nullptr, 0, Relay::drain, relay_.get(), 0, nullptr);
    if (relay_->draining == nullptr) {
        const DWORD error = GetLastError();
        for (HANDLE handle : {relay_->listing, relay_->pipeInlet, relay_->pipeOutlet}) CloseHandle(handle);
        relay_->pipeInlet = INVALID_HANDLE_VALUE;
        throw RunError(fileError, "cannot relay the listing to '" + file.string() + "': " + systemErrorText(error));
    }
    SetStdHandle(STD_ERROR_HANDLE, relay_->pipeInlet);
}

RelayedListing::~RelayedListing() {
    try {
        finish();
    } catch (const RunError&) {
        // Only a run that ends well is told; one that failed already has its message.
    }
}

void RelayedListing::finish() {
    if (relay_->pipeInlet == INVALID_HANDLE_VALUE) return;
    SetStdHandle(STD_ERROR_HANDLE, relay_->listing);
    CloseHandle(relay_->pipeInlet);
    relay_->pipeInlet = INVALID_HANDLE_VALUE;
    WaitForSingleObject(relay_->draining, INFINITE);
    CloseHandle(relay_->draining);
    CloseHandle(relay_->pipeOutlet);
    if (relay_->refusal != ERROR_SUCCESS) {
        throw RunError(fileError, "cannot write the listing file '" + relay_->file.string() +
                                      "': " + systemErrorText(relay_->refusal) + "; it lacks lines the library wrote");
    }
}

std::FILE* userErrors() { return stderr; }

std::FILE* standardInputBytes() {
    _setmode(_fileno(stdin), _O_BINARY);
    return stdin;
}

std::FILE* openForReading(const std::filesystem::path& file) { return _wfopen(file.wstring().c_str(), L"rb"); }

// A handle that asks for no access tells what the name is without touching the file; folders
// open only with backup semantics.
FileKind fileKind(const std::filesystem::path& file) {
    HANDLE handle = CreateFileW(file.wstring().c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return FileKind::absent;
    FileKind kind = FileKind::stream;
    BY_HANDLE_FILE_INFORMATION information{};
    if (GetFileType(handle) == FILE_TYPE_DISK && GetFileInformationByHandle(handle, &information)) {
        kind = (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? FileKind::directory : FileKind::regularFile;
    }
    CloseHandle(handle);
    return kind;
}

namespace {
// The volume and index of a file on disk, or nothing for anything else.
std::optional<std::pair<DWORD, std::uint64_t>> diskFileIdentity(HANDLE handle) {
    BY_HANDLE_FILE_INFORMATION information{};
    if (GetFileType(handle) != FILE_TYPE_DISK || !GetFileInformationByHandle(handle, &information)) return std::nullopt;
    constexpr int highWordShift = 32;
    return std::pair{information.dwVolumeSerialNumber,
                     (std::uint64_t{information.nFileIndexHigh} << highWordShift) | information.nFileIndexLow};
}
}  // namespace

bool isStandardOutput(const std::filesystem::path& file) {
    const auto output = diskFileIdentity(GetStdHandle(STD_OUTPUT_HANDLE));
    if (!output) return false;
    HANDLE named = CreateFileW(file.wstring().c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                               nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (named == INVALID_HANDLE_VALUE) return false;
    const auto identity = diskFileIdentity(named);
    CloseHandle(named);
    return identity == output;
}

namespace {
std::FILE* writtenStream(int descriptor) {
    if (descriptor < 0) return nullptr;
    std::FILE* stream = _fdopen(descriptor, "w");
    if (stream == nullptr) _close(descriptor);
    return stream;
}
}  // namespace

std::FILE* createForWriting(const std::filesystem::path& file) {
    return writtenStream(
        _wopen(file.wstring().c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_TEXT | _O_NOINHERIT, _S_IREAD | _S_IWRITE));
}

// Nothing to ask here: the system writes a file back on its own schedule.
void startWritingToDisk(std::FILE*, std::uint64_t, std::uint64_t) {}

std::FILE* openStreamForWriting(const std::filesystem::path& file) {
    const int descriptor = _wopen(file.wstring().c_str(), _O_WRONLY | _O_TEXT | _O_NOINHERIT);
    if (descriptor >= 0 && GetFileType(reinterpret_cast<HANDLE>(_get_osfhandle(descriptor))) == FILE_TYPE_DISK) {
        _close(descriptor);
        errno = EINVAL;
        return nullptr;
    }
    return writtenStream(descriptor);
}

void* loadLibrary(const std::filesystem::path& file, std::string& reason) {
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    HMODULE handle = LoadLibraryW(file.wstring().c_str());
    if (handle == nullptr) reason = systemErrorText(GetLastError());
    return reinterpret_cast<void*>(handle);
}

void* findExport(void* library, const char* name) {
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), name));
}

void unloadLibrary(void* library) { FreeLibrary(static_cast<HMODULE>(library)); }

// A file opened with no sharing is the lock; the system removes it when the handle is
// closed, also when the process ends in any other way.
FileLock::FileLock(const std::filesystem::path& file, Outcome& outcome, std::string& reason)
    : file_(file), handle_(reinterpret_cast<std::intptr_t>(INVALID_HANDLE_VALUE)) {
    HANDLE lock = CreateFileW(file.wstring().c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (lock == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        outcome = error == ERROR_SHARING_VIOLATION ? Outcome::heldByAnother : Outcome::failed;
        reason = systemErrorText(error);
        return;
    }
    handle_ = reinterpret_cast<std::intptr_t>(lock);
    outcome = Outcome::locked;
}

FileLock::~FileLock() {
    HANDLE lock = reinterpret_cast<HANDLE>(handle_);
    if (lock != INVALID_HANDLE_VALUE) CloseHandle(lock);
}

}  // namespace type274run
