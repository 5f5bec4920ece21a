// Counting in the Windows library: its import table entries for the heap functions of the C
// runtime and of the system are pointed at counters that pass each call on. What the system
// allocates inside its own functions on the library's behalf (for example while opening a
// file) is not the library's heap use and is not seen.
#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>

#include "AllocationCounter.h"

namespace {

// Counts by rewriting addresses. watchLibrary walks the import table of a library that is already
// loaded, and redirect saves the address in each watched entry and puts a counter in its place.
// From then on the library's call enters the counter, which calls note and goes on to the saved
// address. startCounting and stopCounting only handle the shared flag and total, so the
// redirection stays in force between counts. watchLibrary has to run first: before it no call
// reaches a counter and libraryMallocSlot is null.
bool counting = false;
std::int64_t counted = 0;

void note() {
    // Runs before the call is passed on, so a request that then fails is counted too.
    if (counting) ++counted;
}

// One counter per watched import, each with the signature of the function it stands for and
// the address of the function it passes the call on to.
#define COUNTED(name, result, convention, parameters, arguments)      \
    using name##Function = result(convention*) parameters;            \
    name##Function original##name = nullptr;                          \
    result convention counted##name parameters {                      \
        note();                                                       \
        return original##name arguments;                              \
    }

// Defines MallocFunction, originalMalloc and countedMalloc. The convention must match the real
// function, since on 32-bit x86 it decides whether caller or callee clears the stack.
COUNTED(Malloc, void*, __cdecl, (std::size_t size), (size))
COUNTED(Calloc, void*, __cdecl, (std::size_t count, std::size_t size), (count, size))
COUNTED(Realloc, void*, __cdecl, (void* block, std::size_t size), (block, size))
COUNTED(Strdup, char*, __cdecl, (const char* text), (text))
COUNTED(AlignedMalloc, void*, __cdecl, (std::size_t size, std::size_t alignment), (size, alignment))
COUNTED(HeapAlloc, LPVOID, WINAPI, (HANDLE heap, DWORD flags, SIZE_T size), (heap, flags, size))
COUNTED(HeapReAlloc, LPVOID, WINAPI, (HANDLE heap, DWORD flags, LPVOID block, SIZE_T size),
        (heap, flags, block, size))
COUNTED(LocalAlloc, HLOCAL, WINAPI, (UINT flags, SIZE_T size), (flags, size))
COUNTED(GlobalAlloc, HGLOBAL, WINAPI, (UINT flags, SIZE_T size), (flags, size))
COUNTED(VirtualAlloc, LPVOID, WINAPI, (LPVOID address, SIZE_T size, DWORD type, DWORD protection),
        (address, size, type, protection))
#undef COUNTED

struct Watched {
    const char* module;
    const char* name;
    // Where redirect stores the real address; the counter calls through it, so it must be filled
    // before the counter can be reached.
    void** original;
    void* counter;
};

// Only the library's own table is altered, so a HeapAlloc that msvcrt makes inside malloc does not
// count a second time.
const Watched watched[] = {
    {"msvcrt.dll", "malloc", reinterpret_cast<void**>(&originalMalloc), reinterpret_cast<void*>(&countedMalloc)},
    {"msvcrt.dll", "calloc", reinterpret_cast<void**>(&originalCalloc), reinterpret_cast<void*>(&countedCalloc)},
    {"msvcrt.dll", "realloc", reinterpret_cast<void**>(&originalRealloc), reinterpret_cast<void*>(&countedRealloc)},
    {"msvcrt.dll", "_strdup", reinterpret_cast<void**>(&originalStrdup), reinterpret_cast<void*>(&countedStrdup)},
    {"msvcrt.dll", "_aligned_malloc", reinterpret_cast<void**>(&originalAlignedMalloc),
     reinterpret_cast<void*>(&countedAlignedMalloc)},
    {"kernel32.dll", "HeapAlloc", reinterpret_cast<void**>(&originalHeapAlloc),
     reinterpret_cast<void*>(&countedHeapAlloc)},
    {"kernel32.dll", "HeapReAlloc", reinterpret_cast<void**>(&originalHeapReAlloc),
     reinterpret_cast<void*>(&countedHeapReAlloc)},
    {"kernel32.dll", "LocalAlloc", reinterpret_cast<void**>(&originalLocalAlloc),
     reinterpret_cast<void*>(&countedLocalAlloc)},
    {"kernel32.dll", "GlobalAlloc", reinterpret_cast<void**>(&originalGlobalAlloc),
     reinterpret_cast<void*>(&countedGlobalAlloc)},
    {"kernel32.dll", "VirtualAlloc", reinterpret_cast<void**>(&originalVirtualAlloc),
     reinterpret_cast<void*>(&countedVirtualAlloc)},
};

// Set by watchLibrary when the library imports malloc by name from msvcrt.dll, otherwise null.
void** libraryMallocSlot = nullptr;

// The real address is saved before the slot is overwritten. Redirecting the same slot twice would
// save the counter as its own original and make it call itself without end.
void redirect(void** slot, const Watched& function) {
    *function.original = *slot;
    DWORD previous = 0;
    // Import slots are commonly read-only once the library is loaded, so writing needs the page
    // opened first.
    VirtualProtect(slot, sizeof *slot, PAGE_READWRITE, &previous);
    *slot = function.counter;
    // VirtualProtect needs somewhere to write the old protection even when restoring, so previous
    // serves as both.
    VirtualProtect(slot, sizeof *slot, previous, &previous);
}

}  // namespace

namespace alloc {

void watchLibrary(const char* libraryFile) {
    // GetModuleHandleA finds only modules already in the process and loads nothing, so the library
    // must be loaded beforehand.
    auto* base = reinterpret_cast<std::uint8_t*>(GetModuleHandleA(libraryFile));
    if (base == nullptr) throw std::runtime_error(std::string("not loaded: ") + libraryFile);
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& imports = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    // Offsets in the headers are relative to the load address, hence base + everywhere. A
    // descriptor whose Name is zero ends the table.
    for (auto* module = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress);
         module->Name != 0; ++module) {
        const char* moduleName = reinterpret_cast<const char*>(base + module->Name);
        // Two parallel arrays: this one still holds the names, while the slots hold the addresses
        // the loader filled in. They advance together, so a name's index is its slot's index.
        const auto* names = reinterpret_cast<const IMAGE_THUNK_DATA*>(base + module->OriginalFirstThunk);
        auto** slots = reinterpret_cast<void**>(base + module->FirstThunk);
        for (; names->u1.AddressOfData != 0; ++names, ++slots) {
            // An import by ordinal carries no name to compare.
            if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
            const char* name = reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData)->Name;
            for (const Watched& function : watched) {
                // Module names are compared without regard to case, as Windows treats file names;
                // function names are case-sensitive.
                if (_stricmp(moduleName, function.module) != 0 || std::strcmp(name, function.name) != 0) continue;
                redirect(slots, function);
                if (function.original == reinterpret_cast<void**>(&originalMalloc)) libraryMallocSlot = slots;
            }
        }
    }
}

void startCounting() {
    counted = 0;
    counting = true;
}

std::int64_t stopCounting() {
    counting = false;
    return counted;
}

bool canShowAnAllocation() { return libraryMallocSlot != nullptr; }

void allocateAsTheLibraryWould() {
    // Reads the slot at the time of the call, so it gets countedMalloc and the allocation is
    // counted. The slot must not be null, which canShowAnAllocation tells.
    auto* libraryMalloc = reinterpret_cast<MallocFunction>(*libraryMallocSlot);
    std::free(libraryMalloc(16));
}

}  // namespace alloc
