// The minimal FMU's FMI 3.0 functions, those that a co-simulation master's steps call, with the
// standard's signatures (MinimalFmu.h).
#include "MinimalFmu.h"
#include "fmi3Functions.h"

namespace {

fmi3Status status(bool done) { return done ? fmi3OK : fmi3Error; }

}  // namespace

extern "C" {

fmi3Instance fmi3InstantiateCoSimulation(fmi3String, fmi3String, fmi3String, fmi3Boolean, fmi3Boolean, fmi3Boolean,
                                         fmi3Boolean, const fmi3ValueReference[], size_t, fmi3InstanceEnvironment,
                                         fmi3LogMessageCallback, fmi3IntermediateUpdateCallback) {
    // The caller owns the instance and releases it through fmi3FreeInstance; null means an
    // allocation failed.
    return minimal::instantiate();
}

void fmi3FreeInstance(fmi3Instance instance) { minimal::freeInstance(instance); }

fmi3Status fmi3EnterInitializationMode(fmi3Instance instance, fmi3Boolean, fmi3Float64, fmi3Float64, fmi3Boolean,
                                       fmi3Float64) {
    // Tolerance, start time and stop time are not kept; fmi3DoStep takes the time from its own
    // arguments.
    return status(instance != nullptr);
}

fmi3Status fmi3ExitInitializationMode(fmi3Instance instance) { return status(instance != nullptr); }

fmi3Status fmi3SetFloat64(fmi3Instance instance, const fmi3ValueReference valueReferences[], size_t nValueReferences,
                          const fmi3Float64 values[], size_t) {
    // The separate count of values is unused: one double is read per reference, so the array must
    // hold at least nValueReferences.
    return status(minimal::setReals(instance, valueReferences, nValueReferences, values));
}

fmi3Status fmi3GetFloat64(fmi3Instance instance, const fmi3ValueReference valueReferences[], size_t nValueReferences,
                          fmi3Float64 values[], size_t) {
    // On an out-of-range reference, the values before it are already in the caller's array when
    // fmi3Error returns.
    return status(minimal::getReals(instance, valueReferences, nValueReferences, values));
}

[[gnu::flatten]] fmi3Status fmi3DoStep(fmi3Instance instance, fmi3Float64 currentCommunicationPoint,
                                       fmi3Float64 communicationStepSize, fmi3Boolean,
                                       fmi3Boolean* eventHandlingNeeded, fmi3Boolean* terminateSimulation,
                                       fmi3Boolean* earlyReturn, fmi3Float64* lastSuccessfulTime) {
    // A null instance returns before the four results are written, so after fmi3Error the caller
    // must not read them.
    if (!minimal::step(instance, currentCommunicationPoint, communicationStepSize)) return fmi3Error;
    *eventHandlingNeeded = fmi3False;
    *terminateSimulation = fmi3False;
    *earlyReturn = fmi3False;
    *lastSuccessfulTime = currentCommunicationPoint + communicationStepSize;
    // The step is taken whole: from 2.0 with a step of 0.5, the independent variable and
    // lastSuccessfulTime are both set to 2.5.
    return fmi3OK;
}

}  // extern "C"
