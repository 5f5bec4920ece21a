/* A host of one heat pump unit, in the order of calls the component expects: the version
 * query, the initialisation call, then one ordinary call per time step. Prints the outputs
 * of each step; exits 1 when the library does not follow this protocol version or the unit
 * does not fit the component.
 *
 *   cc HostExample.c $(pkg-config --cflags --libs type274) \
 *     -Wl,-rpath,$(pkg-config --variable=libdir type274) -o host-example
 */
#include <stdio.h>

#include "type274.h"

/* The series of this example: a load and an entering temperature for each step. */
enum { steps = 3 };
static const double loads[steps] = {3000.0, 0.0, -3000.0};
static const double enteringTemperatures[steps] = {10.0, 10.0, 25.0};

int main(void) {
    int32_t info[ZODIRA_INFO_LENGTH] = {0};
    const double parameters[2] = {1000.0, 4.19}; /* flow rate, specific heat */
    double inputs[2] = {0.0, 0.0};               /* load, entering temperature */
    double outputs[4] = {0.0, 0.0, 0.0, 0.0};
    double time = 0.0;
    int step;

    /* The unit as the deck gives it: unit 1 of TYPE 274 with 2 inputs, 2 parameters and no
     * derivatives. */
    info[ZODIRA_INFO_UNIT_NUMBER - 1] = 1;
    info[ZODIRA_INFO_TYPE_NUMBER - 1] = 274;
    info[ZODIRA_INFO_INPUTS - 1] = 2;
    info[ZODIRA_INFO_PARAMETERS - 1] = 2;
    info[ZODIRA_INFO_DERIVATIVES - 1] = 0;

    /* 1. The version query: the component answers the protocol version it follows. */
    info[ZODIRA_INFO_CALL_KIND - 1] = ZODIRA_CALL_VERSION_QUERY;
    TYPE274(&time, inputs, outputs, NULL, NULL, parameters, info);
    if (info[ZODIRA_INFO_PROTOCOL_VERSION - 1] != ZODIRA_PROTOCOL_VERSION) {
        fprintf(stderr, "the component follows protocol version %d\n", (int)info[ZODIRA_INFO_PROTOCOL_VERSION - 1]);
        return 1;
    }

    /* 2. The initialisation call: the component declares its outputs and has the type checker
     * compare the unit with its needs; a mismatch is written to the file "log" and counted. */
    info[ZODIRA_INFO_CALL_KIND - 1] = ZODIRA_CALL_INITIALISATION;
    TYPE274(&time, inputs, outputs, NULL, NULL, parameters, info);
    if (ZODIRAFUNCTIONS_mp_ERRORFOUND()) {
        fprintf(stderr, "the unit does not fit the component: see the file \"log\"\n");
        return 1;
    }

    /* 3. Ordinary calls, one per step at the step's end time. The component gives zeros before
     * the library's start time plus half its time step, so the steps start one step in. */
    info[ZODIRA_INFO_CALL_KIND - 1] = ZODIRA_CALL_ORDINARY;
    printf("time,part_load_ratio,leaving_temperature,capacity_to_power,power\n");
    for (step = 0; step < steps; ++step) {
        time = ZODIRAFUNCTIONS_mp_GETSIMULATIONSTARTTIME() + (step + 1) * ZODIRAFUNCTIONS_mp_GETSIMULATIONTIMESTEP();
        inputs[0] = loads[step];
        inputs[1] = enteringTemperatures[step];
        TYPE274(&time, inputs, outputs, NULL, NULL, parameters, info);
        printf("%g,%.10g,%.10g,%.10g,%.10g\n", time, outputs[0], outputs[1], outputs[2], outputs[3]);
    }
    return 0;
}
