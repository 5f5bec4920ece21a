// Counts the heap allocations that the loaded library makes while counting is on. Natively
// the test program replaces malloc and operator new for the whole process; on Windows the
// library's own imports of the C runtime's allocation functions are redirected to counters.
#pragma once

#include <cstdint>

namespace alloc {

// Prepares counting for the library loaded from `libraryFile` (Windows: redirects its imports).
void watchLibrary(const char* libraryFile);

void startCounting();
// The allocations counted since startCounting.
std::int64_t stopCounting();

// An allocation made the way the library would make one (natively a call of malloc from
// inside a shared library, on Windows a call through the library's import of malloc), so
// that a test can show that the counter sees the library's allocations at all. Possible only
// when canShowAnAllocation(): a Windows library that imports no malloc has none to show.
bool canShowAnAllocation();
void allocateAsTheLibraryWould();

template <typename Action>
std::int64_t allocationsDuring(Action&& action) {
    startCounting();
    action();
    return stopCounting();
}

}  // namespace alloc
