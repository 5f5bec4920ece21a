// A component library for the study's fault tests. Its component answers every call with zero
// outputs, except that it crashes its process when the flow rate is crashingFlowRate and ends
// the simulation as the library does after a "Stop" message when it is stoppingFlowRate.
#include "type274.h"

#if defined(_WIN32)
#include <windows.h>
#endif

#define FAULTS_EXPORT extern "C"

namespace {

constexpr double crashingFlowRate = 13.0;
constexpr double stoppingFlowRate = 7.0;

}  // namespace

FAULTS_EXPORT int32_t TYPE274(const double*, const double*, double* outputs, const void*, const void*,
                              const double* parameters, int32_t* info) {
    const zodira::InfoRecord record(info);
    if (record[ZODIRA_INFO_CALL_KIND] == ZODIRA_CALL_VERSION_QUERY) record[ZODIRA_INFO_PROTOCOL_VERSION] = ZODIRA_PROTOCOL_VERSION;
    if (record[ZODIRA_INFO_CALL_KIND] != ZODIRA_CALL_ORDINARY) return 1;
    if (parameters[0] == crashingFlowRate) __builtin_trap();
    if (parameters[0] == stoppingFlowRate) {
#if defined(_WIN32)
        RaiseException(zodira::simulationAbortCode, 0, 0, nullptr);
#else
        throw zodira::SimulationAborted{};
#endif
    }
    for (int output = 0; output < 4; ++output) outputs[output] = 0.0;
    return 1;
}

FAULTS_EXPORT void MESSAGES(const int32_t*, const char*, const char*, const int32_t*, const int32_t*, int32_t,
                            int32_t) {}
FAULTS_EXPORT int32_t ZODIRAFUNCTIONS_mp_GETNUMBEROFERRORS() { return 0; }
FAULTS_EXPORT int32_t ZODIRAFUNCTIONS_mp_GETNUMBEROFWARNINGS() { return 0; }
FAULTS_EXPORT double ZODIRAFUNCTIONS_mp_GETSIMULATIONSTARTTIME() { return 0.0; }
FAULTS_EXPORT double ZODIRAFUNCTIONS_mp_GETSIMULATIONTIMESTEP() { return 1.0; }
