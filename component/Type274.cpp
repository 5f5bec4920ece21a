// TYPE274, the ground-source heat pump component: the host protocol around the performance
// model of HeatPumpModel.h.
#include "HeatPumpModel.h"
#include "Type274Descriptor.h"
#include "Typeck.h"
#include "ZodiraFunctions.h"
#include "type274.h"

namespace {

namespace heatpump = zodira::heatpump;

// The routine's exported name carries the TYPE number it serves.
static_assert(heatpump::typeNumber == 274, "TYPE274 is the component of TYPE 274");

constexpr std::int32_t numberOfOutputs = static_cast<std::int32_t>(heatpump::outputs.size());
// What the host is told on initialisation about a unit of this component.
constexpr std::int32_t initialisedMark = 1;
constexpr std::int32_t noStorageSpots = 0;

// What the component needs of its unit, as the type checker's main option compares it.
constexpr std::int32_t checkCounts = 1;
constexpr std::int32_t requiredInputs = static_cast<std::int32_t>(heatpump::inputs.size());
constexpr std::int32_t requiredParameters = static_cast<std::int32_t>(heatpump::parameters.size());
constexpr std::int32_t requiredDerivatives = heatpump::derivativeCount;

// The initialisation call's work, cold and out of line, so that the ordinary path is laid out
// without it. It returns what the routine returns.
[[gnu::cold, gnu::noinline]] std::int32_t initialise(zodira::InfoRecord info) {
    info[ZODIRA_INFO_OUTPUTS] = numberOfOutputs;
    info[ZODIRA_INFO_SET_ON_INITIALISATION] = initialisedMark;
    info[ZODIRA_INFO_STORAGE_SPOTS] = noStorageSpots;
    zodira::typeCheck(checkCounts, info, &requiredInputs, &requiredParameters, &requiredDerivatives);
    return 1;
}

// Hands the initialisation call on. On x86-64 by a tail call, so that the ordinary path, which
// then makes no call, needs no stack frame. On 32-bit x86 the ordinary path has a realigned
// frame anyway (the cooling branch's absolute value passes through the x87 stack), and a tail
// call would make it save three registers more, so there the call returns here.
[[gnu::always_inline]] inline std::int32_t initialisationCall(zodira::InfoRecord info) {
#if defined(__i386__)
    const std::int32_t result = initialise(info);
    asm("" ::: "memory");  // keeps the call out of tail position
    return result;
#else
    return initialise(info);
#endif
}

}  // namespace

extern "C" int32_t TYPE274(const double* time, const double* inputs, double* outputs, const void*, const void*,
                           const double* parameters, int32_t* infoElements) {
    const zodira::InfoRecord info(infoElements);

    if (info[ZODIRA_INFO_CALL_KIND] == ZODIRA_CALL_VERSION_QUERY) {
        info[ZODIRA_INFO_PROTOCOL_VERSION] = ZODIRA_PROTOCOL_VERSION;
        return 1;
    }
    if (info[ZODIRA_INFO_ITERATION] == ZODIRA_SKIP_CALL || info[ZODIRA_INFO_SKIP_WHEN_POSITIVE] > 0) return 1;
    if (info[ZODIRA_INFO_CALL_KIND] == ZODIRA_CALL_INITIALISATION) return initialisationCall(info);

    // The start time and time step of the library's own store, as its two scalar queries
    // answer them, read inline so that the ordinary call makes no calls.
    const double startTime = zodira::simulationStartTime();
    const double timeStep = zodira::simulationTimeStep();
    // The first time step yields zeros; an unordered comparison (a NaN) evaluates the model.
    if (*time < startTime + timeStep * 0.5) {
        for (int position = 0; position < numberOfOutputs; ++position) outputs[position] = 0.0;
        return 1;
    }
    heatpump::evaluateUnit(inputs, parameters, outputs);
    return 1;
}
