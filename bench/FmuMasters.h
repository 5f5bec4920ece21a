// The masters of the FMU step benchmarks: a co-simulation instance of an FMU binary of either
// FMI version, loaded by its path and initialised from time 0, and one heating step as a master
// makes it (inputs set, the step, outputs read) through the binary's exported functions.
#pragma once

#include <array>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <string_view>

#include "FmuModel.h"
#include "LoadedLibrary.h"
#include "fmi2Functions.h"
#include "fmi3Functions.h"

namespace fmu_bench {

inline constexpr double load = 3000.0;
inline constexpr double entering = 10.0;
// Used both as the length of the step and by the callers to advance their time. The two must
// agree, so that each step starts where the last one ended.
inline constexpr double stepSize = 1.0;

// Runs while the arrays below are initialised, outside any try block, so a name missing from the
// model ends the program there and not in a measured loop.
inline std::uint32_t referenceOf(std::string_view name) {
    for (const fmu::ModelVariable& variable : fmu::model.variables) {
        if (variable.name == name) return variable.valueReference;
    }
    throw std::runtime_error("no variable " + std::string(name));
}

// One pair of arrays serves both versions, as value references are 32-bit unsigned integers in
// each. Their order is the order of the values in the callers' input and output arrays.
inline const std::array<std::uint32_t, 2> inputReferences{referenceOf("load"), referenceOf("entering_temperature")};
inline const std::array<std::uint32_t, 4> outputReferences{
    referenceOf("part_load_ratio"), referenceOf("leaving_temperature"), referenceOf("capacity_to_power"),
    referenceOf("power")};

inline void ignoreMessages(fmi2ComponentEnvironment, fmi2String, fmi2Status, fmi2String, fmi2String, ...) {}

// An FMI 2.0 co-simulation instance of a binary, initialised from time 0, and its step.
class Fmi2Master {
public:
    // Only the functions needed after construction are kept in members; those of the
    // initialisation are looked up where they are called.
    explicit Fmi2Master(const char* path)
        : binary_(path),
          freeInstance_(EXPORT(binary_, fmi2FreeInstance)),
          setReal_(EXPORT(binary_, fmi2SetReal)),
          getReal_(EXPORT(binary_, fmi2GetReal)),
          doStep_(EXPORT(binary_, fmi2DoStep)) {
        const std::string guid(fmu::model.instantiationToken);
        instance_ = EXPORT(binary_, fmi2Instantiate)("bench", fmi2CoSimulation, guid.c_str(), "", &callbacks_,
                                                     fmi2False, fmi2False);
        // Each call is made only if the one before succeeded, in the order FMI 2.0 requires. A
        // refusal does not throw but leaves ready_ false, so callers must ask ready() before they
        // step.
        ready_ = instance_ != nullptr &&
                 EXPORT(binary_, fmi2SetupExperiment)(instance_, fmi2False, 0.0, 0.0, fmi2False, 0.0) == fmi2OK &&
                 EXPORT(binary_, fmi2EnterInitializationMode)(instance_) == fmi2OK &&
                 EXPORT(binary_, fmi2ExitInitializationMode)(instance_) == fmi2OK;
    }
    // A copy would free the same instance a second time, and the FMU holds the address of this
    // object's callbacks_.
    Fmi2Master(const Fmi2Master&) = delete;
    Fmi2Master& operator=(const Fmi2Master&) = delete;
    // The body runs before the members are destroyed, so binary_ still exists during the call. FMI
    // 2.0 ignores a null instance, so a failed instantiation needs no test.
    ~Fmi2Master() { freeInstance_(instance_); }

    bool ready() const { return ready_; }

    // One step's calls, held apart from the master so that the loop keeps them in registers.
    struct Step {
        fmi2Component instance;
        decltype(&fmi2SetReal) setReal;
        decltype(&fmi2DoStep) doStep;
        decltype(&fmi2GetReal) getReal;

        // Here the inputs are set before the step, which runs from time to time + stepSize: called
        // with 3, it covers 3 to 4. The caller advances the time.
        void operator()(double time, const std::array<double, 2>& inputs, std::array<double, 4>& outputs) const {
            setReal(instance, inputReferences.data(), inputReferences.size(), inputs.data());
            // The last argument promises that the master will not return to a state before this
            // point.
            doStep(instance, time, stepSize, fmi2True);
            getReal(instance, outputReferences.data(), outputReferences.size(), outputs.data());
        }
    };
    // The members are filled in the order Step declares them. The result borrows the instance and
    // the functions, so it must not be used after the master is destroyed.
    Step step() const { return {instance_, setReal_, doStep_, getReal_}; }

private:
    // Must stay the first member: members are initialised in the order of declaration, and the
    // function pointers below are looked up in it.
    LoadedLibrary binary_;
    // A member and not a local of the constructor, because the FMU may use it for as long as the
    // instance lives.
    const fmi2CallbackFunctions callbacks_{ignoreMessages, std::calloc, std::free, nullptr, nullptr};
    decltype(&fmi2FreeInstance) freeInstance_;
    decltype(&fmi2SetReal) setReal_;
    decltype(&fmi2GetReal) getReal_;
    decltype(&fmi2DoStep) doStep_;
    fmi2Component instance_ = nullptr;
    bool ready_ = false;
};

// An FMI 3.0 co-simulation instance of a binary, initialised from time 0, and its step.
class Fmi3Master {
public:
    explicit Fmi3Master(const char* path)
        : binary_(path),
          freeInstance_(EXPORT(binary_, fmi3FreeInstance)),
          setFloat64_(EXPORT(binary_, fmi3SetFloat64)),
          getFloat64_(EXPORT(binary_, fmi3GetFloat64)),
          doStep_(EXPORT(binary_, fmi3DoStep)) {
        const std::string token(fmu::model.instantiationToken);
        // Asks for no logging, event mode or early return and passes no callbacks, so a step is
        // one plain call.
        instance_ = EXPORT(binary_, fmi3InstantiateCoSimulation)("bench", token.c_str(), nullptr, false, false, false,
                                                                 false, nullptr, 0, nullptr, nullptr, nullptr);
        // FMI 3.0 has no separate set-up call: the start time 0 goes in on entering the
        // initialisation mode.
        ready_ = instance_ != nullptr &&
                 EXPORT(binary_, fmi3EnterInitializationMode)(instance_, false, 0.0, 0.0, false, 0.0) == fmi3OK &&
                 EXPORT(binary_, fmi3ExitInitializationMode)(instance_) == fmi3OK;
    }
    Fmi3Master(const Fmi3Master&) = delete;
    Fmi3Master& operator=(const Fmi3Master&) = delete;
    ~Fmi3Master() { freeInstance_(instance_); }

    bool ready() const { return ready_; }

    // One step's calls, held apart from the master so that the loop keeps them in registers.
    struct Step {
        fmi3Instance instance;
        decltype(&fmi3SetFloat64) setFloat64;
        decltype(&fmi3DoStep) doStep;
        decltype(&fmi3GetFloat64) getFloat64;

        void operator()(double time, const std::array<double, 2>& inputs, std::array<double, 4>& outputs) const {
            // The step reports through these four, so they need storage, but nothing reads them:
            // event mode and early return were declined at instantiation.
            fmi3Boolean eventHandlingNeeded = false;
            fmi3Boolean terminateSimulation = false;
            fmi3Boolean earlyReturn = false;
            fmi3Float64 lastSuccessfulTime = 0.0;
            // FMI 3.0 takes the number of values besides the number of references, since a
            // variable may be an array. These are scalars, so both are 2 here, and 4 for the
            // outputs.
            setFloat64(instance, inputReferences.data(), inputReferences.size(), inputs.data(), inputs.size());
            doStep(instance, time, stepSize, true, &eventHandlingNeeded, &terminateSimulation, &earlyReturn,
                   &lastSuccessfulTime);
            getFloat64(instance, outputReferences.data(), outputReferences.size(), outputs.data(), outputs.size());
        }
    };
    Step step() const { return {instance_, setFloat64_, doStep_, getFloat64_}; }

private:
    // First for the same reason as in Fmi2Master: the pointers below are looked up in it.
    LoadedLibrary binary_;
    decltype(&fmi3FreeInstance) freeInstance_;
    decltype(&fmi3SetFloat64) setFloat64_;
    decltype(&fmi3GetFloat64) getFloat64_;
    decltype(&fmi3DoStep) doStep_;
    fmi3Instance instance_ = nullptr;
    bool ready_ = false;
};

}  // namespace fmu_bench
