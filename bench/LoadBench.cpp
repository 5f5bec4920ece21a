// Loading: dlopen, the first query and dlclose of the library against the same for a library
// that holds nothing but one query. The library does no work at load, so the two should differ
// only by the size of what is mapped.
#include <benchmark/benchmark.h>

#include <dlfcn.h>

#include <cstdint>

namespace {

void loadAndQuery(benchmark::State& state, const char* path, const char* query) {
    for (auto _ : state) {
        void* handle = dlopen(path, RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr) {
            state.SkipWithError(dlerror());
            break;
        }
        auto* first = reinterpret_cast<std::int32_t (*)()>(dlsym(handle, query));
        if (first == nullptr) {
            state.SkipWithError("query not exported");
            break;
        }
        benchmark::DoNotOptimize(first());
        dlclose(handle);
    }
}

BENCHMARK_CAPTURE(loadAndQuery, library, TYPE274_LIBRARY_PATH, "ZODIRAFUNCTIONS_mp_GETMAXPATHLENGTH")
    ->Name("loading/library");
BENCHMARK_CAPTURE(loadAndQuery, empty, EMPTY_LIBRARY_PATH, "EMPTY_QUERY")->Name("loading/floor");

}  // namespace

BENCHMARK_MAIN();
