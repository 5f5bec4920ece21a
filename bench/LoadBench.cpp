// Loading: load, the first query and unload of the library, against the same for a library of
// its shape (same imports, relocations, text, data and zero-initialised data) whose only code
// is the query. The library does no work at load, so the two should differ only by noise.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <exception>

#include "LoadedLibrary.h"

namespace {

using Query = std::int32_t ZODIRA_CALL();

void loadAndQuery(benchmark::State& state, const char* path, const char* query) {
    try {
        for (auto _ : state) {
            const LoadedLibrary library(path);
            benchmark::DoNotOptimize(library.get<Query>(query)());
        }
    } catch (const std::exception& failure) {
        state.SkipWithError(failure.what());
    }
}

BENCHMARK_CAPTURE(loadAndQuery, library, TYPE274_LIBRARY_PATH, "ZODIRAFUNCTIONS_mp_GETMAXPATHLENGTH")
    ->Name("loading/library");
BENCHMARK_CAPTURE(loadAndQuery, shape, SHAPE_LIBRARY_PATH, "SHAPE_QUERY")->Name("loading/floor");

}  // namespace

BENCHMARK_MAIN();
