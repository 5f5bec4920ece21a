/* Loads and unloads the DLL many times in one process, as a host that reopens its component
 * libraries does, asking it a query each time; fails on the first load or answer that goes
 * wrong. A runtime that keeps a per-process resource for each load runs out long before the
 * last cycle. Usage: ReloadCycles LIBRARY CYCLES */
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <windows.h>

typedef int32_t(__cdecl* IntegerQuery)(void);

int main(int argc, char** argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: %s LIBRARY CYCLES\n", argv[0]);
        return 2;
    }
    const char* library = argv[1];
    const long cycles = strtol(argv[2], NULL, 10);
    int32_t firstAnswer = 0;
    for (long cycle = 1; cycle <= cycles; ++cycle) {
        HMODULE module = LoadLibraryA(library);
        if (module == NULL) {
            fprintf(stderr, "load %ld of %s failed: error %lu\n", cycle, library, GetLastError());
            return 1;
        }
        IntegerQuery query = (IntegerQuery)(void (*)(void))GetProcAddress(module, "ZODIRAFUNCTIONS_mp_GETMAXPATHLENGTH");
        if (query == NULL) {
            fprintf(stderr, "load %ld: no ZODIRAFUNCTIONS_mp_GETMAXPATHLENGTH\n", cycle);
            return 1;
        }
        const int32_t answer = query();
        if (cycle == 1) firstAnswer = answer;
        if (answer != firstAnswer || answer <= 0) {
            fprintf(stderr, "load %ld: the query answered %d, on the first load %d\n", cycle, (int)answer,
                    (int)firstAnswer);
            return 1;
        }
        if (!FreeLibrary(module)) {
            fprintf(stderr, "unload %ld failed: error %lu\n", cycle, GetLastError());
            return 1;
        }
    }
    /* The process itself can still take a thread-local slot. */
    const DWORD slot = TlsAlloc();
    if (slot == TLS_OUT_OF_INDEXES) {
        fprintf(stderr, "after %ld cycles no thread-local slot is left\n", cycles);
        return 1;
    }
    TlsFree(slot);
    printf("%ld loads and unloads of %s\n", cycles, library);
    return 0;
}
