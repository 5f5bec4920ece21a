// The exported queries: the calling contract around the store and the plain query functions.
#include "type274.h"
#include "ZodiraFunctions.h"

using namespace zodira;

extern "C" {

// Gives the store and its query functions C linkage. Numbers come back by value; a text goes into
// the caller's buffer, passed first with its length. Unit, index and input arrive as pointers that
// are read unconditionally, so they must point to valid integers. The connection queries come in
// pairs that share their code: the plain name reads INCON, the name ending in S1 reads INCON_ORIG.
// Almost all routines only read the store; the one that hands out a logical unit changes it.
int32_t ZODIRAFUNCTIONS_mp_GETMAXDESCRIPLENGTH() { return maxDescripLength; }
int32_t ZODIRAFUNCTIONS_mp_GETMAXFILEWIDTH() { return maxFileWidth; }
int32_t ZODIRAFUNCTIONS_mp_GETMAXLABELLENGTH() { return maxLabelLength; }
int32_t ZODIRAFUNCTIONS_mp_GETMAXPATHLENGTH() { return maxPathLength; }
int32_t ZODIRAFUNCTIONS_mp_GETNMAXSTORAGESPOTS() { return nMaxStorageSpots; }
// Not equal to 1.0 / 36000.0 computed in double precision, because the quotient was rounded to
// single precision before widening.
double ZODIRAFUNCTIONS_mp_GETMINIMUMTIMESTEP() { return minimumTimeStep; }
double ZODIRAFUNCTIONS_mp_GETSIMULATIONSTARTTIME() { return simulationStartTime(); }
double ZODIRAFUNCTIONS_mp_GETSIMULATIONSTARTTIMEV15() { return START_TIME_V15; }
double ZODIRAFUNCTIONS_mp_GETSIMULATIONSTOPTIME() { return STOP_TIME; }
double ZODIRAFUNCTIONS_mp_GETSIMULATIONTIMESTEP() { return simulationTimeStep(); }
double ZODIRAFUNCTIONS_mp_GETCONVERGENCETOLERANCE() { return CONVERGENCE_TOLERANCE; }
int32_t ZODIRAFUNCTIONS_mp_GETNMAXITERATIONS() { return MAX_ITERATIONS; }
int32_t ZODIRAFUNCTIONS_mp_GETNMAXWARNINGS() { return maxWarnings(); }
int32_t ZODIRAFUNCTIONS_mp_GETNTIMESTEPS() { return NTIMESTEPS; }
int32_t ZODIRAFUNCTIONS_mp_GETNUMERICALSOLVER() { return NUMERICAL_SOLVER; }
int32_t ZODIRAFUNCTIONS_mp_GETTIMEREPORT() { return TIME_REPORT; }
int32_t ZODIRAFUNCTIONS_mp_GETVERSIONNUMBER() { return VERSION_NUMBER; }
int32_t ZODIRAFUNCTIONS_mp_GETMINORVERSIONNUMBER() { return MINOR_VERSION_NUMBER; }
int32_t ZODIRAFUNCTIONS_mp_GETLISTINGFILELOGICALUNIT() { return listingFileLogicalUnit(); }
int32_t ZODIRAFUNCTIONS_mp_GETNUMBEROFERRORS() { return NERRORS; }
int32_t ZODIRAFUNCTIONS_mp_GETNUMBEROFWARNINGS() { return NWARNINGS; }
// True is -1 here, with every bit set, so a caller should test for nonzero and not for 1.
int32_t ZODIRAFUNCTIONS_mp_ERRORFOUND() { return errorFound() ? -1 : 0; }
// True is 1 here, unlike the -1 of the other logical answers.
int32_t ZODIRAFUNCTIONS_mp_CHECKSTABILITY() { return checkStability(); }
// A unit outside 1 to 1000 answers -1, which keeps it apart from a stored count of 0.
int32_t ZODIRAFUNCTIONS_mp_GETITERATIONNUMBER(const int32_t* unit) { return iterationNumber(*unit); }

char* ZODIRAFUNCTIONS_mp_GETDECKFILENAME(char* result, int32_t resultLength) {
    return deliverText(result, resultLength, deckFileName(), maxPathLength);
}
char* ZODIRAFUNCTIONS_mp_GETZODIRAEXEDIR(char* result, int32_t resultLength) {
    return deliverText(result, resultLength, ZODIRA_EXE_DIR.whole(), maxPathLength);
}
char* ZODIRAFUNCTIONS_mp_GETZODIRAINPUTFILEDIR(char* result, int32_t resultLength) {
    return deliverText(result, resultLength, ZODIRA_INPUT_FILE_DIR.whole(), maxPathLength);
}
char* ZODIRAFUNCTIONS_mp_GETZODIRAROOTDIR(char* result, int32_t resultLength) {
    return deliverText(result, resultLength, zodiraRootDirectory(), maxPathLength);
}
char* ZODIRAFUNCTIONS_mp_GETZODIRAUSERLIBDIR(char* result, int32_t resultLength) {
    return deliverText(result, resultLength, ZODIRA_USER_LIB_DIR.whole(), maxPathLength);
}
char* ZODIRAFUNCTIONS_mp_GETZODIRADEBUGLIBDIR(char* result, int32_t resultLength) {
    return deliverText(result, resultLength, ZODIRA_DEBUG_LIB_DIR.whole(), maxPathLength);
}
// The index counts the unit's own entries, not table slots: with owners 4, 7, 4, index 2 of unit 4
// is entry 3. An index below 1 matches no entry and gives the fallback.
char* ZODIRAFUNCTIONS_mp_GETFORMAT(char* result, int32_t resultLength, const int32_t* unit, const int32_t* index) {
    return deliverText(result, resultLength, formatLine(*unit, *index), maxFileWidth);
}
char* ZODIRAFUNCTIONS_mp_GETLABEL(char* result, int32_t resultLength, const int32_t* unit, const int32_t* index) {
    return deliverText(result, resultLength, label(*unit, *index), maxLabelLength);
}
char* ZODIRAFUNCTIONS_mp_GETVARIABLEDESCRIPTION(char* result, int32_t resultLength, const int32_t* unit,
                                                const int32_t* index) {
    return deliverText(result, resultLength, variableDescription(*unit, *index), maxDescripLength);
}
char* ZODIRAFUNCTIONS_mp_GETVARIABLEUNITS(char* result, int32_t resultLength, const int32_t* unit,
                                          const int32_t* index) {
    return deliverText(result, resultLength, variableUnits(*unit, *index), maxVarUnitLength);
}

// With INP(unit) = 11, input 3 is slot 11 + 3 - 1 = 13, and the answer is column 1 of that slot.
int32_t ZODIRAFUNCTIONS_mp_GETCONNECTEDUNITNUMBER(const int32_t* unit, const int32_t* input) {
    return connectedUnitNumber(INCON, *unit, *input);
}
// Only the connection table differs: the slot still comes from the shared INP, so both tables must
// be laid out alike.
int32_t ZODIRAFUNCTIONS_mp_GETCONNECTEDUNITNUMBERS1(const int32_t* unit, const int32_t* input) {
    return connectedUnitNumber(INCON_ORIG, *unit, *input);
}
int32_t ZODIRAFUNCTIONS_mp_GETCONNECTEDOUTPUTNUMBER(const int32_t* unit, const int32_t* input) {
    return connectedOutputNumber(INCON, *unit, *input);
}
int32_t ZODIRAFUNCTIONS_mp_GETCONNECTEDOUTPUTNUMBERS1(const int32_t* unit, const int32_t* input) {
    return connectedOutputNumber(INCON_ORIG, *unit, *input);
}
// Takes two lookups: the feeding unit from the connection slot, then that unit's type number from
// INFO. An unfed input gives unit 0, which lies outside INFO, and so type 0.
int32_t ZODIRAFUNCTIONS_mp_GETCONNECTEDTYPENUMBER(const int32_t* unit, const int32_t* input) {
    return connectedTypeNumber(INCON, *unit, *input);
}
int32_t ZODIRAFUNCTIONS_mp_GETCONNECTEDTYPENUMBERS1(const int32_t* unit, const int32_t* input) {
    return connectedTypeNumber(INCON_ORIG, *unit, *input);
}
// Follows the connection to the feeding output: if that unit has IOUTPT = 21 and feeds from output
// 2, the code is OCHECK(22).
char* ZODIRAFUNCTIONS_mp_GETCONNECTEDVARIABLETYPE(char* result, int32_t resultLength, const int32_t* unit,
                                                  const int32_t* input) {
    return deliverText(result, resultLength, connectedVariableType(INCON, *unit, *input), variableTypeLength);
}
char* ZODIRAFUNCTIONS_mp_GETCONNECTEDVARIABLETYPES1(char* result, int32_t resultLength, const int32_t* unit,
                                                    const int32_t* input) {
    return deliverText(result, resultLength, connectedVariableType(INCON_ORIG, *unit, *input), variableTypeLength);
}
// May return without writing, so a reused buffer can still hold the text of an earlier call. If
// entries 5 and 9 both hold the code, entry 9 supplies the unit.
char* ZODIRAFUNCTIONS_mp_GETCONNECTEDVARIABLEUNIT(char* result, int32_t resultLength, const int32_t* unit,
                                                  const int32_t* input) {
    return deliverConnectedVariableUnit<INCON>(result, resultLength, *unit, *input);
}
char* ZODIRAFUNCTIONS_mp_GETCONNECTEDVARIABLEUNITS1(char* result, int32_t resultLength, const int32_t* unit,
                                                    const int32_t* input) {
    return deliverConnectedVariableUnit<INCON_ORIG>(result, resultLength, *unit, *input);
}

// Each call takes a new number, so callers must keep the answer and not ask again. Recorded units
// 5 and 12 give 13: gaps are not filled.
int32_t ZODIRAFUNCTIONS_mp_GETNEXTAVAILABLELOGICALUNIT() { return nextAvailableLogicalUnit(); }
// Looks only at the slots in use. A unit counts as open once it is recorded there, which happens
// when it is handed out; one handed out with the table full is not found.
int32_t ZODIRAFUNCTIONS_mp_LOGICALUNITISOPEN(const int32_t* unit) { return logicalUnitIsOpen(*unit) ? -1 : 0; }
// Searches all 300 slots, used or not, so it can find a unit that the open query above does not.
char* ZODIRAFUNCTIONS_mp_GETLUFILENAME(char* result, int32_t resultLength, const int32_t* unit) {
    return deliverFixedText<maxPathLength>(result, resultLength, logicalUnitFileName(*unit));
}

}  // extern "C"
