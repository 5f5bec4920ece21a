// TYPE274 on an ordinary call, as a host makes it (a function pointer resolved from the loaded
// library, every argument by address), against the floor library's copy of the same dispatch
// and model called the same way, and against the model written out inline.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "FloorLibrary.h"
#include "InlineHeatPump.h"
#include "LoadedLibrary.h"
#include "ProtocolRecord.h"

namespace {

struct Step {
    double time;
    double load;
    double entering;
};

constexpr Step heating{10.0, 3000.0, 10.0};
constexpr Step cooling{10.0, -3000.0, 25.0};
constexpr Step firstStep{0.25, 3000.0, 10.0};

// The arguments of one unit's call, kept in memory as a host keeps them.
struct UnitArguments {
    double time;
    double inputs[2];
    double outputs[4] = {};
    double parameters[2] = {1000.0, 4.19};
    InfoElements info = heatPumpUnit(ZODIRA_CALL_VERSION_QUERY, 1);

    explicit UnitArguments(const Step& step) : time(step.time), inputs{step.load, step.entering} {}
};

using Component = decltype(&TYPE274);

// The host's protocol: version query, initialisation, then ordinary calls, timed.
void ordinaryCalls(benchmark::State& state, Component component, const Step& step) {
    UnitArguments unit(step);
    const zodira::InfoRecord record = named(unit.info);
    component(&unit.time, unit.inputs, unit.outputs, nullptr, nullptr, unit.parameters, unit.info.data());
    record[ZODIRA_INFO_CALL_KIND] = ZODIRA_CALL_INITIALISATION;
    component(&unit.time, unit.inputs, unit.outputs, nullptr, nullptr, unit.parameters, unit.info.data());
    record[ZODIRA_INFO_CALL_KIND] = ZODIRA_CALL_ORDINARY;
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            component(&unit.time, unit.inputs, unit.outputs, nullptr, nullptr, unit.parameters, unit.info.data()));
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

BENCHMARK_CAPTURE(libraryCall, heating, heating)->Name("TYPE274 heating/library");
BENCHMARK_CAPTURE(floorLibraryCall, heating, heating)->Name("TYPE274 heating/floor");
BENCHMARK_CAPTURE(inlineFloor, heating, heating)->Name("TYPE274 heating/inline");
BENCHMARK_CAPTURE(libraryCall, cooling, cooling)->Name("TYPE274 cooling/library");
BENCHMARK_CAPTURE(floorLibraryCall, cooling, cooling)->Name("TYPE274 cooling/floor");
BENCHMARK_CAPTURE(inlineFloor, cooling, cooling)->Name("TYPE274 cooling/inline");
BENCHMARK_CAPTURE(libraryCall, first step, firstStep)->Name("TYPE274 first step/library");
BENCHMARK_CAPTURE(floorLibraryCall, first step, firstStep)->Name("TYPE274 first step/floor");
BENCHMARK_CAPTURE(inlineFloor, first step, firstStep)->Name("TYPE274 first step/inline");

}  // namespace

BENCHMARK_MAIN();
