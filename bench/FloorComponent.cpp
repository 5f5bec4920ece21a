// The floor of the component's and the scalar query's calls: the least a component library
// can do for them. The same dispatch on the call kind and the two skip marks, the same time
// test and the same model as TYPE274, in a library of its own built with the product's flags,
// its start time and time step stored in it as the product's store holds them. The strict
// floor's initialisation only writes the record; the other also calls a unit check, as the
// product calls its type checker.
#include "FloorLibrary.h"
#include "HeatPumpModel.h"
#include "Type274Descriptor.h"

namespace floor_library {

// Defined here, written nowhere, but reachable from other objects: read from memory on every
// call, as the store's values are.
double startTime = 0.0;
double timeStep = 1.0;

}  // namespace floor_library

extern "C" {

FLOOR_EXPORT std::int32_t ZODIRA_CALL FLOOR_TYPE274(const double* time, const double* inputs, double* outputs,
                                                    const void*, const void*, const double* parameters,
                                                    std::int32_t* infoElements) {
    namespace heatpump = zodira::heatpump;
    constexpr auto numberOfOutputs = static_cast<std::int32_t>(heatpump::outputs.size());
    constexpr std::int32_t initialisedMark = 1;
    constexpr std::int32_t noStorageSpots = 0;
    const zodira::InfoRecord info(infoElements);
    if (info[ZODIRA_INFO_CALL_KIND] == ZODIRA_CALL_VERSION_QUERY) {
        info[ZODIRA_INFO_PROTOCOL_VERSION] = ZODIRA_PROTOCOL_VERSION;
        return 1;
    }
    if (info[ZODIRA_INFO_ITERATION] == ZODIRA_SKIP_CALL || info[ZODIRA_INFO_SKIP_WHEN_POSITIVE] > 0) return 1;
    if (info[ZODIRA_INFO_CALL_KIND] == ZODIRA_CALL_INITIALISATION) {
        info[ZODIRA_INFO_OUTPUTS] = numberOfOutputs;
        info[ZODIRA_INFO_SET_ON_INITIALISATION] = initialisedMark;
        info[ZODIRA_INFO_STORAGE_SPOTS] = noStorageSpots;
        floor_library::checkUnit(infoElements);
        return 1;
    }
    if (*time < floor_library::startTime + floor_library::timeStep * 0.5) {
        for (int output = 0; output < numberOfOutputs; ++output) outputs[output] = 0.0;
        return 1;
    }
    const auto result = heatpump::heatPumpPerformance(inputs[0], inputs[1], parameters[1] * parameters[0]);
    outputs[0] = result.partLoadRatio;
    outputs[1] = result.leavingTemperature;
    outputs[2] = result.capacityToPower;
    outputs[3] = result.power;
    return 1;
}

// The strict floor: the same, but its initialisation only writes the record, so that no call
// site anywhere in the routine asks the ordinary path for a stack frame.
FLOOR_EXPORT std::int32_t ZODIRA_CALL FLOOR_TYPE274_STRICT(const double* time, const double* inputs, double* outputs,
                                                           const void*, const void*, const double* parameters,
                                                           std::int32_t* infoElements) {
    namespace heatpump = zodira::heatpump;
    constexpr auto numberOfOutputs = static_cast<std::int32_t>(heatpump::outputs.size());
    constexpr std::int32_t initialisedMark = 1;
    constexpr std::int32_t noStorageSpots = 0;
    const zodira::InfoRecord info(infoElements);
    if (info[ZODIRA_INFO_CALL_KIND] == ZODIRA_CALL_VERSION_QUERY) {
        info[ZODIRA_INFO_PROTOCOL_VERSION] = ZODIRA_PROTOCOL_VERSION;
        return 1;
    }
    if (info[ZODIRA_INFO_ITERATION] == ZODIRA_SKIP_CALL || info[ZODIRA_INFO_SKIP_WHEN_POSITIVE] > 0) return 1;
    if (info[ZODIRA_INFO_CALL_KIND] == ZODIRA_CALL_INITIALISATION) {
        info[ZODIRA_INFO_OUTPUTS] = numberOfOutputs;
        info[ZODIRA_INFO_SET_ON_INITIALISATION] = initialisedMark;
        info[ZODIRA_INFO_STORAGE_SPOTS] = noStorageSpots;
        return 1;
    }
    if (*time < floor_library::startTime + floor_library::timeStep * 0.5) {
        for (int output = 0; output < numberOfOutputs; ++output) outputs[output] = 0.0;
        return 1;
    }
    const auto result = heatpump::heatPumpPerformance(inputs[0], inputs[1], parameters[1] * parameters[0]);
    outputs[0] = result.partLoadRatio;
    outputs[1] = result.leavingTemperature;
    outputs[2] = result.capacityToPower;
    outputs[3] = result.power;
    return 1;
}

FLOOR_EXPORT double ZODIRA_CALL FLOOR_GETSIMULATIONTIMESTEP() { return floor_library::timeStep; }

}  // extern "C"
