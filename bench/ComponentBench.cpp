// TYPE274 on an ordinary call, as a host makes it (a function pointer resolved from the loaded
// library, every argument by address), against the floor library's copy of the same dispatch
// and model called the same way, and against the model written out inline.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "FloorLibrary.h"
#include "InlineHeatPump.h"
#include "LoadedLibrary.h"
#include "Type274Descriptor.h"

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
    std::int32_t elements[ZODIRA_INFO_LENGTH] = {};
    zodira::InfoRecord info{elements};

    explicit UnitArguments(const Step& step) : time(step.time), inputs{step.load, step.entering} {
        namespace heatpump = zodira::heatpump;
        info[ZODIRA_INFO_UNIT_NUMBER] = 1;
        info[ZODIRA_INFO_TYPE_NUMBER] = heatpump::typeNumber;
        info[ZODIRA_INFO_INPUTS] = static_cast<std::int32_t>(heatpump::inputs.size());  // as the component needs them
        info[ZODIRA_INFO_PARAMETERS] = static_cast<std::int32_t>(heatpump::parameters.size());
        info[ZODIRA_INFO_DERIVATIVES] = heatpump::derivativeCount;
    }
};

using Component = decltype(&TYPE274);

// The host's protocol: version query, initialisation, then ordinary calls, timed.
void ordinaryCalls(benchmark::State& state, Component component, const Step& step) {
    UnitArguments unit(step);
    unit.info[ZODIRA_INFO_CALL_KIND] = ZODIRA_CALL_VERSION_QUERY;
    component(&unit.time, unit.inputs, unit.outputs, nullptr, nullptr, unit.parameters, unit.elements);
    unit.info[ZODIRA_INFO_CALL_KIND] = ZODIRA_CALL_INITIALISATION;
    component(&unit.time, unit.inputs, unit.outputs, nullptr, nullptr, unit.parameters, unit.elements);
    unit.info[ZODIRA_INFO_CALL_KIND] = ZODIRA_CALL_ORDINARY;
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            component(&unit.time, unit.inputs, unit.outputs, nullptr, nullptr, unit.parameters, unit.elements));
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
