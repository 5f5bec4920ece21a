// Process-wide replacements of the allocation functions that count while counting is on and
// hand the work to the C library's own allocator. The program exports them, so that the
// library's calls of malloc (and the C++ runtime's, for operator new) resolve to them.
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

#include "AllocationCounter.h"

extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* block, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
void __libc_free(void* block);
}

namespace {

bool counting = false;
std::int64_t counted = 0;

void note() {
    if (counting) ++counted;
}

}  // namespace

extern "C" {

void* malloc(std::size_t size) {
    note();
    return __libc_malloc(size);
}
void* calloc(std::size_t count, std::size_t size) {
    note();
    return __libc_calloc(count, size);
}
void* realloc(void* block, std::size_t size) {
    note();
    return __libc_realloc(block, size);
}
void* memalign(std::size_t alignment, std::size_t size) {
    note();
    return __libc_memalign(alignment, size);
}
void* aligned_alloc(std::size_t alignment, std::size_t size) {
    note();
    return __libc_memalign(alignment, size);
}
int posix_memalign(void** block, std::size_t alignment, std::size_t size) {
    note();
    *block = __libc_memalign(alignment, size);
    return *block != nullptr ? 0 : ENOMEM;
}
void* valloc(std::size_t size) {
    note();
    return __libc_memalign(4096, size);
}
void free(void* block) { __libc_free(block); }

}  // extern "C"

void* operator new(std::size_t size) {
    note();
    if (void* block = __libc_malloc(size != 0 ? size : 1)) return block;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    note();
    return __libc_malloc(size != 0 ? size : 1);
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void operator delete(void* block) noexcept { __libc_free(block); }
void operator delete[](void* block) noexcept { __libc_free(block); }
void operator delete(void* block, std::size_t) noexcept { __libc_free(block); }
void operator delete[](void* block, std::size_t) noexcept { __libc_free(block); }

namespace alloc {

void watchLibrary(const char*) {}

void startCounting() {
    counted = 0;
    counting = true;
}

std::int64_t stopCounting() {
    counting = false;
    return counted;
}

bool canShowAnAllocation() { return true; }

void allocateAsTheLibraryWould() {
    // strdup allocates inside the C library, which reaches malloc through the dynamic linker
    // exactly as the loaded library would. Called through a pointer, so that the compiler does
    // not turn it into a malloc of this program's own.
    char* (*volatile duplicate)(const char*) = strdup;
    char* copy = duplicate("counted");
    __libc_free(copy);
}

}  // namespace alloc
