// TYPE274 on an ordinary call, as a host makes it (a function pointer resolved from the loaded
// library, every argument by address), against the same arithmetic done inline.
#include <benchmark/benchmark.h>

#include <cstdint>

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

void libraryCall(benchmark::State& state, Step step) {
    LoadedLibrary library;
    auto* type274 = EXPORT(library, TYPE274);
    UnitArguments unit(step);
    // The host's protocol: version query, initialisation, then ordinary calls.
    const zodira::InfoRecord record = named(unit.info);
    type274(&unit.time, unit.inputs, unit.outputs, nullptr, nullptr, unit.parameters, unit.info.data());
    record[ZODIRA_INFO_CALL_KIND] = ZODIRA_CALL_INITIALISATION;
    type274(&unit.time, unit.inputs, unit.outputs, nullptr, nullptr, unit.parameters, unit.info.data());
    record[ZODIRA_INFO_CALL_KIND] = ZODIRA_CALL_ORDINARY;
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            type274(&unit.time, unit.inputs, unit.outputs, nullptr, nullptr, unit.parameters, unit.info.data()));
        benchmark::ClobberMemory();
    }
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

BENCHMARK_CAPTURE(libraryCall, TYPE274 heating, heating)->Name("TYPE274 heating/library");
BENCHMARK_CAPTURE(inlineFloor, TYPE274 heating, heating)->Name("TYPE274 heating/floor");
BENCHMARK_CAPTURE(libraryCall, TYPE274 cooling, cooling)->Name("TYPE274 cooling/library");
BENCHMARK_CAPTURE(inlineFloor, TYPE274 cooling, cooling)->Name("TYPE274 cooling/floor");
BENCHMARK_CAPTURE(libraryCall, TYPE274 first step, firstStep)->Name("TYPE274 first step/library");
BENCHMARK_CAPTURE(inlineFloor, TYPE274 first step, firstStep)->Name("TYPE274 first step/floor");

}  // namespace

BENCHMARK_MAIN();
