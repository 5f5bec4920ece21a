/*
 * Diverts the process's standard error into a file for the lifetime of one object: the constructor
 * saves the current stream and installs the file, and the destructor puts the saved one back.
 */
#include "AbiTest.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

StandardErrorCapture::StandardErrorCapture(const fs::path& file) : file_(file) {
#if defined(_WIN32)
    saved_ = reinterpret_cast<std::intptr_t>(GetStdHandle(STD_ERROR_HANDLE));
    HANDLE capture = CreateFileW(file.wstring().c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                 CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    SetStdHandle(STD_ERROR_HANDLE, capture);
#else
    // Text buffered before the switch must still reach the old stream.
    std::fflush(stderr);
    saved_ = dup(STDERR_FILENO);
    const int capture = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(capture, STDERR_FILENO);
    close(capture);
#endif
}

StandardErrorCapture::~StandardErrorCapture() {
#if defined(_WIN32)
    // The capture's handle is kept only in the standard slot, so it is fetched before the slot is
    // restored.
    HANDLE capture = GetStdHandle(STD_ERROR_HANDLE);
    SetStdHandle(STD_ERROR_HANDLE, reinterpret_cast<HANDLE>(saved_));
    CloseHandle(capture);
#else
    std::fflush(stderr);
    dup2(static_cast<int>(saved_), STDERR_FILENO);
    close(static_cast<int>(saved_));
#endif
}
