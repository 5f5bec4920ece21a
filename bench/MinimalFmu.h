// The least that an FMU's co-simulation step can do through the FMI functions, the floor of the
// FMU's step: an instance holding the variables, a null check of the instance and a bound check
// of each value reference, and the model evaluated at the end of the step. No state machine, no
// refusal beyond those checks and no logging.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "FmuModel.h"

namespace minimal {

struct Instance {
    double* values;
};

inline Instance* instantiate() {
    auto* instance = static_cast<Instance*>(std::calloc(1, sizeof(Instance)));
    if (instance == nullptr) return nullptr;
    instance->values = static_cast<double*>(std::calloc(fmu::model.variables.size(), sizeof(double)));
    if (instance->values == nullptr) {
        std::free(instance);
        return nullptr;
    }
    fmu::setStartValues({instance->values, fmu::model.variables.size()});
    return instance;
}

inline void freeInstance(void* handle) {
    auto* instance = static_cast<Instance*>(handle);
    if (instance == nullptr) return;
    std::free(instance->values);
    std::free(instance);
}

// Whether the handle is an instance and every reference is one of the model's; the values set.
inline bool setReals(void* handle, const std::uint32_t references[], std::size_t count, const double values[]) {
    auto* instance = static_cast<Instance*>(handle);
    if (instance == nullptr) return false;
    const std::size_t variableCount = fmu::model.variables.size();
    double* const current = instance->values;
    for (std::size_t i = 0; i < count; ++i) {
        if (references[i] >= variableCount) return false;
        current[references[i]] = values[i];
    }
    return true;
}

inline bool getReals(void* handle, const std::uint32_t references[], std::size_t count, double values[]) {
    auto* instance = static_cast<Instance*>(handle);
    if (instance == nullptr) return false;
    const std::size_t variableCount = fmu::model.variables.size();
    const double* const current = instance->values;
    for (std::size_t i = 0; i < count; ++i) {
        if (references[i] >= variableCount) return false;
        values[i] = current[references[i]];
    }
    return true;
}

// The time moved to the end of the step and the outputs computed there.
inline bool step(void* handle, double communicationPoint, double stepSize) {
    auto* instance = static_cast<Instance*>(handle);
    if (instance == nullptr) return false;
    instance->values[fmu::model.independentVariable] = communicationPoint + stepSize;
    fmu::evaluateModel({instance->values, fmu::model.variables.size()});
    return true;
}

}  // namespace minimal
