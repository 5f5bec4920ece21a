/*
 * Swaps what a standard stream leads to while an object lives. The constructor opens the file,
 * keeps the stream's present descriptor or handle in saved_ and puts the file in its place; the
 * destructor puts the old one back. redirected_ is set last, so after a failed open the destructor
 * has nothing to undo. Redirects of one stream that overlap must end in reverse order, since each
 * gives back what it found.
 */
#include "StandardStreamRedirect.h"

#include <cstdio>

#if defined(_WIN32)
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace streams {

namespace {

#if defined(_WIN32)
DWORD standardHandleOf(Stream stream) {
    switch (stream) {
        case Stream::input: return STD_INPUT_HANDLE;
        case Stream::output: return STD_OUTPUT_HANDLE;
        case Stream::error: return STD_ERROR_HANDLE;
    }
    return STD_ERROR_HANDLE;
}
#else
int descriptorOf(Stream stream) {
    switch (stream) {
        case Stream::input: return STDIN_FILENO;
        case Stream::output: return STDOUT_FILENO;
        case Stream::error: return STDERR_FILENO;
    }
    return STDERR_FILENO;
}
#endif

}  // namespace

StandardStreamRedirect::StandardStreamRedirect(Stream stream, const std::filesystem::path& file, Target target)
    : stream_(stream) {
    // What the C library holds for the stream so far belongs before the switch.
    std::fflush(nullptr);
#if defined(_WIN32)
    const DWORD access = stream == Stream::input ? GENERIC_READ : GENERIC_WRITE;
    const DWORD disposition = target == Target::newFile ? CREATE_ALWAYS : OPEN_EXISTING;
    HANDLE opened = CreateFileW(file.wstring().c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (opened == INVALID_HANDLE_VALUE) return;
    saved_ = reinterpret_cast<std::intptr_t>(GetStdHandle(standardHandleOf(stream)));
    SetStdHandle(standardHandleOf(stream), opened);
#else
    const int flags = stream == Stream::input ? O_RDONLY
                      : target == Target::newFile ? O_WRONLY | O_CREAT | O_TRUNC
                                                  : O_WRONLY;
    // O_CLOEXEC keeps this descriptor out of programs started meanwhile; the copy that dup2 makes
    // does not carry the flag.
    const int opened = ::open(file.c_str(), flags | O_CLOEXEC, 0644);
    if (opened < 0) return;
    // Yields -1 when the stream is closed, which tells the destructor to close it again.
    saved_ = ::fcntl(descriptorOf(stream), F_DUPFD_CLOEXEC, 0);
    ::dup2(opened, descriptorOf(stream));
    ::close(opened);
#endif
    redirected_ = true;
}

StandardStreamRedirect::~StandardStreamRedirect() {
    if (!redirected_) return;
    // Text still buffered belongs to the file, so it must go out before the stream is given back.
    std::fflush(nullptr);
#if defined(_WIN32)
    // The opened handle is kept in no field, so it is fetched here before the old one replaces it.
    HANDLE redirectedTo = GetStdHandle(standardHandleOf(stream_));
    SetStdHandle(standardHandleOf(stream_), reinterpret_cast<HANDLE>(saved_));
    CloseHandle(redirectedTo);
#else
    // A stream that was closed before is closed again.
    if (saved_ < 0) {
        ::close(descriptorOf(stream_));
        return;
    }
    ::dup2(static_cast<int>(saved_), descriptorOf(stream_));
    ::close(static_cast<int>(saved_));
#endif
}

}  // namespace streams
