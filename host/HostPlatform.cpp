/*
 * Finds the tool's own directory and moves standard error to a listing file, with one
 * implementation for Windows and one for POSIX. connectStandardErrorTo redirects the system's
 * handle or descriptor, while userErrors gives the stream for the tool's own messages. On Windows,
 * a last-resort filter also turns an unhandled exception into a message and an exit code.
 */
#include "HostPlatform.h"

#include "RunError.h"
#include "type274.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace type274run {

#if defined(_WIN32)

std::filesystem::path executableDirectory() {
    wchar_t path[MAX_PATH * 4];
    const DWORD length = GetModuleFileNameW(nullptr, path, static_cast<DWORD>(std::size(path)));
    return std::filesystem::path(std::wstring(path, length)).parent_path();
}

std::string systemErrorText(std::uint32_t code) {
    char text[512] = {};
    const DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0,
                                        text, sizeof text, nullptr);
    std::string message(text, length);
    // System messages usually end in a line break, which would split the sentence this text is put
    // into.
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == ' ')) {
        message.pop_back();
    }
    // Some texts name the file as an insert, which is not filled in here.
    if (const std::size_t insert = message.find("%1"); insert != std::string::npos) {
        message.replace(insert, 2, "this file");
    }
    return (message.empty() ? "system error" : message) + " (error " + std::to_string(code) + ")";
}

// The C runtime's stderr keeps the handle it started with when the process's standard error
// handle is changed, and the library looks the handle up on every write.
void connectStandardErrorTo(const std::filesystem::path& file) {
    // Sharing lets other programs open the listing while the run still writes it.
    HANDLE listing = CreateFileW(file.wstring().c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                 CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (listing == INVALID_HANDLE_VALUE) {
        throw RunError(fileError, "cannot create the listing file '" + file.string() + "': " +
                                      systemErrorText(GetLastError()));
    }
    SetStdHandle(STD_ERROR_HANDLE, listing);
}

std::FILE* userErrors() { return stderr; }

namespace {
LONG WINAPI reportUnhandled(EXCEPTION_POINTERS* exception) {
    const DWORD code = exception->ExceptionRecord->ExceptionCode;
    if (code == zodira::simulationAbortCode) {
        std::fputs("type274-run: the library ended the simulation after a Stop message (see the listing and log)\n",
                   stderr);
    } else {
        std::fprintf(stderr, "type274-run: the run ended with exception 0x%08lX\n", static_cast<unsigned long>(code));
    }
    std::fflush(stderr);
    // The process ends inside the filter, so no value is returned to the system; both kinds of
    // exception give the same exit code.
    ExitProcess(simulationEnded);
}
}  // namespace

void reportUnhandledExceptions() { SetUnhandledExceptionFilter(reportUnhandled); }

#else

std::filesystem::path executableDirectory() { return std::filesystem::read_symlink("/proc/self/exe").parent_path(); }

namespace {
std::FILE* startingStandardError = stderr;
}  // namespace

void connectStandardErrorTo(const std::filesystem::path& file) {
    // Opened before anything is redirected, so a failure leaves standard error as it was.
    const int listing = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (listing < 0) {
        throw RunError(fileError, "cannot create the listing file '" + file.string() + "': " + std::strerror(errno));
    }
    // Text still buffered must reach the old destination before the descriptor changes under the
    // stream.
    std::fflush(stderr);
    // Only the first move saves a copy: on a later call the descriptor already leads to a listing.
    if (startingStandardError == stderr) {
        const int saved = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
        // When no copy can be made, the tool's messages stay on stderr and so go to the listing.
        if (std::FILE* stream = saved >= 0 ? ::fdopen(saved, "w") : nullptr) startingStandardError = stream;
    }
    ::dup2(listing, STDERR_FILENO);
    ::close(listing);
}

// Call this again after connectStandardErrorTo: a pointer taken before the first move is stderr
// itself, which writes to the listing from then on.
std::FILE* userErrors() { return startingStandardError; }

#endif

}  // namespace type274run
