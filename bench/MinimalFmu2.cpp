// The minimal FMU's FMI 2.0 functions, those that a co-simulation master's steps call, with the
// standard's signatures (MinimalFmu.h).
#include "MinimalFmu.h"
#include "fmi2Functions.h"

namespace {

fmi2Status status(bool done) { return done ? fmi2OK : fmi2Error; }

}  // namespace

extern "C" {

// No argument is read; the instance begins with the model's start values, and null comes back when
// an allocation fails.
fmi2Component fmi2Instantiate(fmi2String, fmi2Type, fmi2String, fmi2String, const fmi2CallbackFunctions*,
                              fmi2Boolean, fmi2Boolean) {
    return minimal::instantiate();
}

void fmi2FreeInstance(fmi2Component c) { minimal::freeInstance(c); }

fmi2Status fmi2SetupExperiment(fmi2Component c, fmi2Boolean, fmi2Real, fmi2Real, fmi2Boolean, fmi2Real) {
    // The start time is not stored; fmi2DoStep derives the time from its own arguments.
    return status(c != nullptr);
}

fmi2Status fmi2EnterInitializationMode(fmi2Component c) { return status(c != nullptr); }

fmi2Status fmi2ExitInitializationMode(fmi2Component c) { return status(c != nullptr); }

fmi2Status fmi2SetReal(fmi2Component c, const fmi2ValueReference vr[], size_t nvr, const fmi2Real value[]) {
    // With references 0, one out of range, then 1, only the first value is stored before fmi2Error
    // comes back.
    return status(minimal::setReals(c, vr, nvr, value));
}

fmi2Status fmi2GetReal(fmi2Component c, const fmi2ValueReference vr[], size_t nvr, fmi2Real value[]) {
    return status(minimal::getReals(c, vr, nvr, value));
}

[[gnu::flatten]] fmi2Status fmi2DoStep(fmi2Component c, fmi2Real currentCommunicationPoint,
                                       fmi2Real communicationStepSize, fmi2Boolean) {
    // The model is evaluated here and not in fmi2SetReal, so new inputs reach the outputs only
    // through a step.
    return status(minimal::step(c, currentCommunicationPoint, communicationStepSize));
}

}  // extern "C"
