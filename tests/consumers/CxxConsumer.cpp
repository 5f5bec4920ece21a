// A C++ program linked against the library through the header's C++ part: the unit's record
// read and written by element name, and the exception with which a "Stop" message leaves
// MESSAGES natively. Built once for each C++ standard from C++11 on, without warnings.
// Prints each mismatch; exits 1 on any.
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "type274.h"

namespace {

int failures = 0;

void expect(bool holds, const char* what) {
    if (!holds) {
        std::printf("FAILED: %s\n", what);
        ++failures;
    }
}

}  // namespace

int main() {
    std::int32_t elements[ZODIRA_INFO_LENGTH] = {};
    const zodira::InfoRecord info(elements);
    info[ZODIRA_INFO_INPUTS] = 2;
    info[ZODIRA_INFO_PARAMETERS] = 2;
    info[ZODIRA_INFO_CALL_KIND] = ZODIRA_CALL_VERSION_QUERY;
    const double time = 0.0;
    const double inputs[2] = {3000.0, 10.0};
    const double parameters[2] = {1000.0, 4.19};
    double outputs[4] = {};
    TYPE274(&time, inputs, outputs, nullptr, nullptr, parameters, info.data());
    expect(elements[ZODIRA_INFO_PROTOCOL_VERSION - 1] == ZODIRA_PROTOCOL_VERSION,
           "the version query answers the protocol version in the element of that name");

    const std::int32_t freeText = -1;
    const char message[] = "stopped by the C++ consumer";
    const char severity[] = "Stop";
    const std::int32_t noUnit = 0;
    bool aborted = false;
    try {
        MESSAGES(&freeText, message, severity, &noUnit, &noUnit, static_cast<std::int32_t>(std::strlen(message)),
                 static_cast<std::int32_t>(std::strlen(severity)));
    } catch (const zodira::SimulationAborted& abort) {
        aborted = true;
        expect(abort.code() == zodira::simulationAbortCode && zodira::simulationAbortCode == 0xC0000025u,
               "the abort carries the code 0xC0000025");
        expect(std::strlen(abort.what()) > 0, "the abort says what it is");
    }
    expect(aborted, "a Stop message leaves MESSAGES with zodira::SimulationAborted");
    expect(ZODIRAFUNCTIONS_mp_GETNUMBEROFERRORS() == 1, "the Stop message is counted as an error");

    if (failures > 0) {
        std::printf("%d checks failed\n", failures);
        return 1;
    }
    std::printf("all checks passed\n");
    return 0;
}
