// TYPE274 on an ordinary call, as a host makes it (a function pointer resolved from the loaded
// library, every argument by address), against the floor library's copies of the same dispatch
// and model called the same way (the strict one without a call on its initialisation path), and
// against the model written out inline.
#include <benchmark/benchmark.h>

#include "ComponentCalls.h"
#include "FloorLibrary.h"
#include "InlineHeatPump.h"
#include "LoadedLibrary.h"

namespace {

using bench::Component;
using bench::Step;
using bench::UnitArguments;

// The host's protocol: version query, initialisation, then ordinary calls, timed.
void ordinaryCalls(benchmark::State& state, Component component, const Step& step) {
    UnitArguments unit(step);
    bench::prepare(component, unit);
    for (auto _ : state) {
        benchmark::DoNotOptimize(bench::call(component, unit));
        benchmark::ClobberMemory();
    }
}

void libraryCall(benchmark::State& state, Step step) {
    LoadedLibrary library;
    ordinaryCalls(state, EXPORT(library, TYPE274), step);
}

void floorLibraryCall(benchmark::State& state, Step step) {
    LoadedLibrary floor(FLOOR_LIBRARY_PATH);
    ordinaryCalls(state, EXPORT(floor, FLOOR_TYPE274), step);
}

void strictFloorLibraryCall(benchmark::State& state, Step step) {
    LoadedLibrary floor(FLOOR_LIBRARY_PATH);
    ordinaryCalls(state, EXPORT(floor, FLOOR_TYPE274_STRICT), step);
}

void inlineFloor(benchmark::State& state, Step step) {
    UnitArguments unit(step);
    struct {
        double startTime = 0.0;
        double timeStep = 1.0;
    } store;
    // Both escape, so that every step reads them from memory as a host's call does.
    benchmark::DoNotOptimize(&unit);
    benchmark::DoNotOptimize(&store);
    for (auto _ : state) {
        bench::heatPumpStep(unit.time, unit.inputs, unit.outputs, unit.parameters, store.startTime, store.timeStep);
        benchmark::ClobberMemory();
    }
}

BENCHMARK_CAPTURE(libraryCall, heating, bench::heating)->Name("TYPE274 heating/library");
BENCHMARK_CAPTURE(strictFloorLibraryCall, heating, bench::heating)->Name("TYPE274 heating/strict floor");
BENCHMARK_CAPTURE(floorLibraryCall, heating, bench::heating)->Name("TYPE274 heating/floor");
BENCHMARK_CAPTURE(inlineFloor, heating, bench::heating)->Name("TYPE274 heating/inline");
BENCHMARK_CAPTURE(libraryCall, cooling, bench::cooling)->Name("TYPE274 cooling/library");
BENCHMARK_CAPTURE(strictFloorLibraryCall, cooling, bench::cooling)->Name("TYPE274 cooling/strict floor");
BENCHMARK_CAPTURE(floorLibraryCall, cooling, bench::cooling)->Name("TYPE274 cooling/floor");
BENCHMARK_CAPTURE(inlineFloor, cooling, bench::cooling)->Name("TYPE274 cooling/inline");
BENCHMARK_CAPTURE(libraryCall, first step, bench::firstStep)->Name("TYPE274 first step/library");
BENCHMARK_CAPTURE(strictFloorLibraryCall, first step, bench::firstStep)->Name("TYPE274 first step/strict floor");
BENCHMARK_CAPTURE(floorLibraryCall, first step, bench::firstStep)->Name("TYPE274 first step/floor");
BENCHMARK_CAPTURE(inlineFloor, first step, bench::firstStep)->Name("TYPE274 first step/inline");

}  // namespace

BENCHMARK_MAIN();
