// Co-simulation steps of both FMUs as a master makes them (inputs set, the step, outputs read,
// through the binary's exported functions), against the same steps of the minimal FMU of each
// version (bench/MinimalFmu.h: no state machine, no logging) and against an ordinary TYPE274
// call through the host protocol on the loaded library, for the same heating step.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>

#include "FmuMasters.h"
#include "LoadedLibrary.h"

namespace {

using fmu_bench::entering;
using fmu_bench::Fmi2Master;
using fmu_bench::Fmi3Master;
using fmu_bench::load;
using fmu_bench::stepSize;

template <class Master>
void fmuStep(benchmark::State& state, const char* binaryPath) {
    Master master(binaryPath);
    if (!master.ready()) {
        state.SkipWithError("the FMU did not initialise");
        return;
    }
    std::array<double, 2> inputs{load, entering};
    std::array<double, 4> outputs{};
    double time = 0.0;
    const auto step = master.step();
    // The inputs read from memory on every step, as the host's side reads them.
    benchmark::DoNotOptimize(inputs);
    for (auto _ : state) {
        step(time, inputs, outputs);
        time += stepSize;
        benchmark::DoNotOptimize(outputs);
        benchmark::ClobberMemory();
    }
}

// The arguments of one unit's call, kept in memory as a host keeps them.
struct UnitArguments {
    double time = 10.0;
    double inputs[2] = {load, entering};
    double outputs[4] = {};
    double parameters[2] = {1000.0, 4.19};
    std::int32_t info[ZODIRA_INFO_LENGTH] = {};
};

void type274Call(benchmark::State& state) {
    LoadedLibrary library;
    auto* type274 = EXPORT(library, TYPE274);
    UnitArguments unit;
    const zodira::InfoRecord info(unit.info);
    info[ZODIRA_INFO_UNIT_NUMBER] = 1;
    info[ZODIRA_INFO_TYPE_NUMBER] = 274;
    info[ZODIRA_INFO_INPUTS] = 2;
    info[ZODIRA_INFO_PARAMETERS] = 2;
    info[ZODIRA_INFO_DERIVATIVES] = 0;
    for (const std::int32_t kind : {ZODIRA_CALL_VERSION_QUERY, ZODIRA_CALL_INITIALISATION}) {
        info[ZODIRA_INFO_CALL_KIND] = kind;
        type274(&unit.time, unit.inputs, unit.outputs, nullptr, nullptr, unit.parameters, unit.info);
    }
    info[ZODIRA_INFO_CALL_KIND] = ZODIRA_CALL_ORDINARY;
    // As a host makes each step: the inputs written, the call, the outputs read.
    std::array<double, 2> inputs{load, entering};
    std::array<double, 4> outputs{};
    // The inputs read from memory on every step, not written as constants the compiler knows.
    benchmark::DoNotOptimize(inputs);
    for (auto _ : state) {
        unit.inputs[0] = inputs[0];
        unit.inputs[1] = inputs[1];
        type274(&unit.time, unit.inputs, unit.outputs, nullptr, nullptr, unit.parameters, unit.info);
        for (std::size_t i = 0; i < outputs.size(); ++i) outputs[i] = unit.outputs[i];
        unit.time += stepSize;
        benchmark::DoNotOptimize(outputs);
        benchmark::ClobberMemory();
    }
}

BENCHMARK_CAPTURE(fmuStep<Fmi2Master>, library, FMU_FMI2_BINARY_PATH)->Name("FMI 2.0 co-simulation step/library");
BENCHMARK_CAPTURE(fmuStep<Fmi2Master>, minimal, MINIMAL_FMI2_BINARY_PATH)->Name("FMI 2.0 co-simulation step/minimal");
BENCHMARK_CAPTURE(fmuStep<Fmi3Master>, library, FMU_FMI3_BINARY_PATH)->Name("FMI 3.0 co-simulation step/library");
BENCHMARK_CAPTURE(fmuStep<Fmi3Master>, minimal, MINIMAL_FMI3_BINARY_PATH)->Name("FMI 3.0 co-simulation step/minimal");
BENCHMARK(type274Call)->Name("FMU co-simulation step/TYPE274 call");

}  // namespace

BENCHMARK_MAIN();
