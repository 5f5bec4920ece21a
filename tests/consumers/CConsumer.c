/* A C program linked against the library, as a component author or a host links one: the
 * component through its handshake and one heating step (load 3000, entering temperature 10,
 * parameters 1000 and 4.19), a scalar and a text query. Prints each mismatch; exits 1 on any. */
#include <stdio.h>
#include <string.h>

#include "type274.h"

/* Plays the host towards TYPE274: one info record is filled once, and between the three calls only
   its call kind changes, from version query to initialisation to an ordinary step. Each call must
   return 1, and the answers are read from the same record and from outputs. The queries of
   ZODIRAFUNCTIONS follow. A mismatch is added to this tally and does not stop the run, so one run
   reports all of them. */
static int failures = 0;

static void expectInteger(const char* what, int32_t actual, int32_t expected) {
    if (actual != expected) {
        printf("FAILED: %s is %d, expected %d\n", what, (int)actual, (int)expected);
        ++failures;
    }
}

/* Equal when rounded to the ten significant digits the figures are known to. */
static void expectClose(const char* what, double actual, double expected) {
    /* "%.9e" prints one digit before the point and nine after it, ten in all: 8.340275561 becomes
       8.340275561e+00. Comparing the texts applies the same relative precision to 0.42 and to 253. */
    char actualDigits[32];
    char expectedDigits[32];
    snprintf(actualDigits, sizeof actualDigits, "%.9e", actual);
    snprintf(expectedDigits, sizeof expectedDigits, "%.9e", expected);
    if (strcmp(actualDigits, expectedDigits) != 0) {
        printf("FAILED: %s is %s, expected %s\n", what, actualDigits, expectedDigits);
        ++failures;
    }
}

int main(void) {
    int32_t info[ZODIRA_INFO_LENGTH] = {0};
    /* The header's element constants count from 1, as in Fortran, so a C index is one less. */
    info[ZODIRA_INFO_UNIT_NUMBER - 1] = 5;
    info[ZODIRA_INFO_TYPE_NUMBER - 1] = 274;
    info[ZODIRA_INFO_INPUTS - 1] = 2;
    info[ZODIRA_INFO_PARAMETERS - 1] = 2;
    const double inputs[2] = {3000.0, 10.0};
    const double parameters[2] = {1000.0, 4.19};
    double outputs[4] = {0};
    const double unused[1] = {0};
    const double startTime = 0.0;
    const double laterTime = 1.0;

    /* The kind is set anew before each call, because the record is passed again with whatever it
       held. */
    info[ZODIRA_INFO_CALL_KIND - 1] = ZODIRA_CALL_VERSION_QUERY;
    expectInteger("TYPE274 result", TYPE274(&startTime, inputs, outputs, unused, unused, parameters, info), 1);
    expectInteger("protocol version", info[ZODIRA_INFO_PROTOCOL_VERSION - 1], ZODIRA_PROTOCOL_VERSION);
    info[ZODIRA_INFO_CALL_KIND - 1] = ZODIRA_CALL_INITIALISATION;
    expectInteger("TYPE274 result", TYPE274(&startTime, inputs, outputs, unused, unused, parameters, info), 1);
    expectInteger("number of outputs", info[ZODIRA_INFO_OUTPUTS - 1], 4);
    info[ZODIRA_INFO_CALL_KIND - 1] = ZODIRA_CALL_ORDINARY;
    expectInteger("TYPE274 result", TYPE274(&laterTime, inputs, outputs, unused, unused, parameters, info), 1);
    expectClose("part-load ratio", outputs[0], 0.4248240756);
    expectClose("leaving temperature", outputs[1], 8.340275561);
    expectClose("capacity to power", outputs[2], 27.90664815);
    expectClose("power", outputs[3], 253.0489018);

    expectInteger("path length", ZODIRAFUNCTIONS_mp_GETMAXPATHLENGTH(), 300);
    /* Also shows that none of the calls above was counted as an error. */
    expectInteger("errors", ZODIRAFUNCTIONS_mp_GETNUMBEROFERRORS(), 0);

    /* An enum constant is a constant expression in C, which a const int is not, so units is an
       ordinary array of fixed size. */
    enum { unitsLength = 20 };
    char units[unitsLength];
    const int32_t unit = 1;
    const int32_t index = 1;
    const char* result = ZODIRAFUNCTIONS_mp_GETVARIABLEUNITS(units, unitsLength, &unit, &index);
    /* The text is padded with blanks and has no terminating zero, so all 20 characters are
       compared: 7 of "Unknown" and 13 blanks. The returned pointer must be the caller's own
       buffer. */
    if (result != units || memcmp(units, "Unknown             ", unitsLength) != 0) {
        /* The precision stops printf after 20 characters, since no zero ends the text. */
        printf("FAILED: units are \"%.*s\", expected \"Unknown\" and 13 blanks in the buffer given\n", unitsLength,
               units);
        ++failures;
    }

    if (failures > 0) {
        printf("%d checks failed\n", failures);
        return 1;
    }
    printf("all checks passed\n");
    return 0;
}
