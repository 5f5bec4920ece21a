// TYPE274, the ground-source heat pump component: the host protocol around the performance
// model of HeatPumpModel.h.
#include "HeatPumpModel.h"
#include "Typeck.h"
#include "ZodiraFunctions.h"
#include "type274.h"

namespace {

constexpr int32_t versionQuery = -2;
constexpr int32_t initialisation = -1;
constexpr int32_t protocolVersion = 16;
constexpr int32_t numberOfOutputs = 4;

// What the component needs of its unit, as the type checker's main option compares it.
constexpr int32_t checkOption = 1;
constexpr int32_t requiredInputs = 2;
constexpr int32_t requiredParameters = 2;
constexpr int32_t requiredDerivatives = 0;

}  // namespace

extern "C" int32_t TYPE274(const double* time, const double* inputs, double* outputs, const void*, const void*,
                           const double* parameters, int32_t* infoElements) {
    const zodira::InfoRecord info(infoElements);

    if (info[ZODIRA_INFO_CALL_KIND] == versionQuery) {
        info[ZODIRA_INFO_PROTOCOL_VERSION] = protocolVersion;
        return 1;
    }
    if (info[ZODIRA_INFO_SKIP_CALL] == -1 || info[ZODIRA_INFO_SKIP_WHEN_POSITIVE] > 0) return 1;
    if (info[ZODIRA_INFO_CALL_KIND] == initialisation) {
        info[ZODIRA_INFO_OUTPUTS] = numberOfOutputs;
        info[ZODIRA_INFO_SET_ON_INITIALISATION] = 1;
        info[ZODIRA_INFO_STORAGE_SPOTS] = 0;
        TYPECK(&checkOption, infoElements, &requiredInputs, &requiredParameters, &requiredDerivatives);
        return 1;
    }

    // The start time and time step of the library's own store, as its two scalar queries
    // answer them (zodira::simulationStartTime is what ZODIRAFUNCTIONS_mp_GETSIMULATIONSTARTTIME
    // returns), read inline so that the ordinary call makes no calls.
    const double startTime = zodira::simulationStartTime();
    const double timeStep = zodira::simulationTimeStep();
    // The first time step yields zeros; an unordered comparison (a NaN) evaluates the model.
    if (*time < startTime + timeStep * 0.5) {
        for (int output = 0; output < numberOfOutputs; ++output) outputs[output] = 0.0;
        return 1;
    }
    const auto result = zodira::heatpump::heatPumpPerformance(inputs[0], inputs[1], parameters[1] * parameters[0]);
    outputs[0] = result.partLoadRatio;
    outputs[1] = result.leavingTemperature;
    outputs[2] = result.capacityToPower;
    outputs[3] = result.power;
    return 1;
}
