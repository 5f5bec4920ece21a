// A co-simulation step of the FMI 2.0 FMU as a master makes it (inputs set, fmi2DoStep, outputs
// read, through the binary's exported functions), against an ordinary TYPE274 call through the
// host protocol on the loaded library, for the same heating step.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "FmuModel.h"
#include "LoadedLibrary.h"
#include "fmi2Functions.h"

namespace {

constexpr double load = 3000.0;
constexpr double entering = 10.0;
constexpr double stepSize = 1.0;

fmi2ValueReference referenceOf(std::string_view name) {
    for (const fmu::ModelVariable& variable : fmu::model.variables) {
        if (variable.name == name) return variable.valueReference;
    }
    throw std::runtime_error("no variable " + std::string(name));
}

void ignoreMessages(fmi2ComponentEnvironment, fmi2String, fmi2Status, fmi2String, fmi2String, ...) {}

void fmuStep(benchmark::State& state) {
    LoadedLibrary binary(FMU_FMI2_BINARY_PATH);
    auto* instantiate = EXPORT(binary, fmi2Instantiate);
    auto* freeInstance = EXPORT(binary, fmi2FreeInstance);
    auto* setupExperiment = EXPORT(binary, fmi2SetupExperiment);
    auto* enterInitializationMode = EXPORT(binary, fmi2EnterInitializationMode);
    auto* exitInitializationMode = EXPORT(binary, fmi2ExitInitializationMode);
    auto* setReal = EXPORT(binary, fmi2SetReal);
    auto* getReal = EXPORT(binary, fmi2GetReal);
    auto* doStep = EXPORT(binary, fmi2DoStep);

    const fmi2CallbackFunctions callbacks{ignoreMessages, std::calloc, std::free, nullptr, nullptr};
    const std::string guid(fmu::model.instantiationToken);
    fmi2Component instance = instantiate("bench", fmi2CoSimulation, guid.c_str(), "", &callbacks, fmi2False, fmi2False);
    if (instance == nullptr || setupExperiment(instance, fmi2False, 0.0, 0.0, fmi2False, 0.0) != fmi2OK ||
        enterInitializationMode(instance) != fmi2OK || exitInitializationMode(instance) != fmi2OK) {
        state.SkipWithError("the FMU did not initialise");
        return;
    }
    const std::array<fmi2ValueReference, 2> inputReferences{referenceOf("load"), referenceOf("entering_temperature")};
    const std::array<fmi2ValueReference, 4> outputReferences{referenceOf("part_load_ratio"),
                                                             referenceOf("leaving_temperature"),
                                                             referenceOf("capacity_to_power"), referenceOf("power")};
    std::array<double, 2> inputs{load, entering};
    std::array<double, 4> outputs{};
    double time = 0.0;
    // The inputs read from memory on every step, as the host's side reads them.
    benchmark::DoNotOptimize(inputs);
    for (auto _ : state) {
        setReal(instance, inputReferences.data(), inputReferences.size(), inputs.data());
        doStep(instance, time, stepSize, fmi2True);
        getReal(instance, outputReferences.data(), outputReferences.size(), outputs.data());
        time += stepSize;
        benchmark::DoNotOptimize(outputs);
        benchmark::ClobberMemory();
    }
    freeInstance(instance);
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

BENCHMARK(fmuStep)->Name("FMI 2.0 co-simulation step/library");
BENCHMARK(type274Call)->Name("FMI 2.0 co-simulation step/floor");

}  // namespace

BENCHMARK_MAIN();
