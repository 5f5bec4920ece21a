/* type274.h -- interface of the Type274 component library, written to version
 * ZODIRA_PROTOCOL_VERSION of the host's component interface
 *
 * The library holds the ground-source heat pump component TYPE274 and its own copies of the
 * kernel routines a component relies on: the kernel data store with its 47 queries, the
 * message reporter MESSAGES, the type checker TYPECK and the link checker LINKCK. A host loads
 * it (libType274.so.16, or Type274.dll on 32-bit Windows) and calls TYPE274 for every unit of
 * TYPE 274 in its deck; a component may call any of the kernel routines.
 *
 * Calling contract of every routine (on 32-bit Windows cdecl, with undecorated names):
 *  - Every argument is passed by address, numbers included.
 *  - The length of each text argument follows by value, as a 32-bit integer, after all other
 *    arguments, in the order of the texts. A text is a run of 8-bit characters of that length,
 *    with no terminator; its trailing blanks carry no meaning. A negative length counts as 0,
 *    and nothing beyond the stated length is read.
 *  - A routine whose result is text takes the caller's buffer and that buffer's length first,
 *    before its own arguments, and returns the buffer's address. The result has a declared
 *    length L (given with each routine): the text, cut at L or filled with blanks to L. Of it,
 *    as many characters as the buffer's length allows are written (all L when the buffer holds
 *    L or more); characters of the buffer beyond L are left as they were. A null buffer gets
 *    nothing and the null address is returned.
 *  - Logicals are 32-bit integers, -1 for true and 0 for false.
 *
 * No routine returns an error code. What goes wrong in a simulation is reported through
 * MESSAGES to the listing and log files and counted in the store, where
 * ZODIRAFUNCTIONS_mp_GETNUMBEROFERRORS, ZODIRAFUNCTIONS_mp_GETNUMBEROFWARNINGS and
 * ZODIRAFUNCTIONS_mp_ERRORFOUND report it. A "Fatal" message returns to its caller, which goes
 * on; only a "Stop" message ends the call, by the abort described with MESSAGES.
 *
 * The store: one per loaded library, created with the library and kept until it is unloaded.
 * Nothing in the library copies the host's values into it, so each query answers the value
 * the store was loaded with (given below, "as loaded") or what the library's own routines
 * have written there since: MESSAGES (the error and warning counts, the table of logical
 * units), ZODIRAFUNCTIONS_mp_GETNEXTAVAILABLELOGICALUNIT (the table of logical units) and
 * TYPECK (the storage booking). Units, table entries and slots are numbered from 1.
 *
 * Bad input: every unit number, index, option and code may be any 32-bit value, and every
 * double any value, NaN and infinities included. A query asked for an entry the store does
 * not hold gives its answer for a miss, stated with each routine; nothing is read or written
 * outside the store. Counters stop at the largest 32-bit integer.
 *
 * Threads: the library starts no thread and takes no lock. Calls must not overlap.
 */
#ifndef TYPE274_H
#define TYPE274_H

#include <stdint.h>

#if defined(_WIN32)
#define ZODIRA_CALL __cdecl
#define ZODIRA_EXPORT
#elif defined(TYPE274_BUILDING)
#define ZODIRA_CALL
#define ZODIRA_EXPORT __attribute__((visibility("default")))
#else
#define ZODIRA_CALL
#define ZODIRA_EXPORT
#endif

/* The host protocol record INFO of a unit: ZODIRA_INFO_LENGTH 32-bit integers, numbered from 1
 * as the host numbers them (element e is info[e - 1] in C). Elements 11, 14 and 15 are the
 * host's and unused here. */
typedef enum ZodiraInfoElement {
    ZODIRA_INFO_UNIT_NUMBER = 1,      /* the unit being called */
    ZODIRA_INFO_TYPE_NUMBER = 2,      /* its TYPE number */
    ZODIRA_INFO_INPUTS = 3,           /* number of inputs the deck gives the unit */
    ZODIRA_INFO_PARAMETERS = 4,       /* number of parameters the deck gives the unit */
    ZODIRA_INFO_DERIVATIVES = 5,      /* number of derivatives the deck gives the unit */
    ZODIRA_INFO_OUTPUTS = 6,          /* number of outputs, set by the component on initialisation */
    ZODIRA_INFO_CALL_KIND = 7,        /* one of the ZODIRA_CALL_ kinds below */
    ZODIRA_INFO_ITERATION = 8,        /* the iteration number of the call; ZODIRA_SKIP_CALL marks a call on
                                         which the component does nothing */
    ZODIRA_INFO_SET_ON_INITIALISATION = 9, /* set to 1 by the component on initialisation; its meaning is the host's */
    ZODIRA_INFO_STORAGE_SPOTS = 10,   /* spots requested in the storage array; booked by TYPECK */
    ZODIRA_INFO_PROTOCOL_VERSION = 12, /* the component's answer to the version query */
    ZODIRA_INFO_SKIP_WHEN_POSITIVE = 13, /* a positive value marks a call on which the component does nothing */
    ZODIRA_INFO_LENGTH = 15
} ZodiraInfoElement;

/* Kinds of call, as ZODIRA_INFO_CALL_KIND tells them; any other value is an ordinary call. */
typedef enum ZodiraCallKind {
    ZODIRA_CALL_VERSION_QUERY = -2,
    ZODIRA_CALL_INITIALISATION = -1,
    ZODIRA_CALL_ORDINARY = 0
} ZodiraCallKind;

/* The value of ZODIRA_INFO_ITERATION on a call the component leaves alone. */
enum { ZODIRA_SKIP_CALL = -1 };

/* The protocol version this library's component follows. */
enum { ZODIRA_PROTOCOL_VERSION = 16 };

/* Special error codes of MESSAGES, passed by the caller that drives a simulation. */
typedef enum ZodiraSpecialMessage {
    ZODIRA_MESSAGES_HEADERS = -1000,          /* write the headers of the listing and the log */
    ZODIRA_MESSAGES_ENDED_NORMALLY = -500,    /* write the log's closing summary of a normal end */
    ZODIRA_MESSAGES_ENDED_WITH_ERRORS = -400  /* the same, for a simulation stopped with errors */
} ZodiraSpecialMessage;

#ifdef __cplusplus
extern "C" {
#endif

/* ------------------------------------------------------------------------------------------
 * The heat pump component
 */

ZODIRA_EXPORT int32_t ZODIRA_CALL TYPE274(const double* time, const double* inputs, double* outputs,
                                           const void* states, const void* derivatives,
                                           const double* parameters, int32_t* info);
/*
 * The component routine of TYPE 274: a ground-source heat pump whose capacity and power are
 * fixed linear fits against the temperature of the fluid entering from the ground loop. The
 * host calls it for each unit of TYPE 274, in this order: the version query, the
 * initialisation call, then ordinary calls, one or more per time step.
 *
 *   time        the simulation time; read on ordinary calls only.
 *   inputs      2 doubles, read on ordinary calls: the heat load asked of the heat pump (zero or
 *               positive heats, negative or NaN cools) and the temperature of the fluid
 *               entering from the ground loop.
 *   outputs     4 doubles, written on ordinary calls only: the part-load ratio (load over
 *               capacity), the temperature of the fluid leaving to the ground loop, capacity
 *               over power, and the power of the active mode.
 *   states, derivatives
 *               not read; they may be null.
 *   parameters  2 doubles, read on ordinary calls: the flow rate and the specific heat of the
 *               ground-loop fluid, of which only their product, the capacity rate, is used.
 *   info        the unit's ZODIRA_INFO_LENGTH elements (ZodiraInfoElement below); read on
 *               every call, some elements written.
 *
 * What a call does is decided by the first of these tests that holds:
 *  1. Version query (ZODIRA_INFO_CALL_KIND is ZODIRA_CALL_VERSION_QUERY): writes
 *     ZODIRA_PROTOCOL_VERSION (16) into ZODIRA_INFO_PROTOCOL_VERSION; nothing else.
 *  2. ZODIRA_INFO_ITERATION is ZODIRA_SKIP_CALL, or ZODIRA_INFO_SKIP_WHEN_POSITIVE is
 *     positive: nothing at all, not even the outputs.
 *  3. Initialisation (ZODIRA_CALL_INITIALISATION): sets ZODIRA_INFO_OUTPUTS to 4,
 *     ZODIRA_INFO_SET_ON_INITIALISATION to 1 and ZODIRA_INFO_STORAGE_SPOTS to 0, then calls
 *     TYPECK with option 1 and the counts the component needs: 2 inputs, 2 parameters, 0
 *     derivatives. Each count of the deck (ZODIRA_INFO_INPUTS, _PARAMETERS, _DERIVATIVES) that
 *     differs is reported as a fatal message (code 103) to the listing and log files and
 *     counted as an error; the call still returns normally. The outputs are not written.
 *  4. Ordinary call (any other call kind): at a time before the store's start time plus half
 *     its time step (0.5, as loaded), the four outputs are 0. Otherwise the model is evaluated;
 *     a NaN time evaluates it too.
 *
 * Returns 1 on every call. Inputs and parameters are not checked: a zero capacity or power
 * or a zero capacity rate gives the IEEE results of a division by zero (infinities or NaN)
 * in the outputs, and no message. A deck whose counts were reported is still computed with
 * whatever inputs and parameters the later calls pass. The component keeps no state between
 * calls; units are independent of one another.
 */

/* ------------------------------------------------------------------------------------------
 * Reporting and checking
 */

ZODIRA_EXPORT void ZODIRA_CALL MESSAGES(const int32_t* errorCode, const char* message, const char* severity,
                                        const int32_t* unitNo, const int32_t* typeNo, int32_t messageLength,
                                        int32_t severityLength);
/*
 * Reports one message to the listing file and to the simulation log, and counts it; or, for
 * one of the ZodiraSpecialMessage codes, writes the files' headers or the log's summary.
 *
 *   errorCode   2 to 999: the message is that row of the message catalogue, and `message` is
 *               shown as its reported information. A ZodiraSpecialMessage code: see below.
 *               Any other value: the message is `message` itself (free text).
 *   message     the caller's text, of messageLength characters; trailing blanks ignored.
 *   severity    of severityLength characters, trailing blanks ignored: "Notice", "Warning",
 *               "Fatal" or "Stop", each also all in lower case or all in capitals. Anything
 *               else (a leading blank, other capitals, an empty word) is an unknown severity.
 *   unitNo      the unit that reports; 0 or negative shows as "Not applicable or not
 *               available".
 *   typeNo      its TYPE number; the same for 0 or negative.
 *
 * The first call of the loaded library, whatever its code, opens the simulation log on
 * logical unit 4: the file named after the deck file with its extension replaced by "log",
 * which with the store as loaded (no deck name) is the file "log" in the working directory,
 * created or rewritten from its beginning. The listing file is the logical unit that
 * ZODIRAFUNCTIONS_mp_GETLISTINGFILELOGICALUNIT answers (unit 0, standard error, as loaded).
 *
 * A message is a block of lines: its severity with the simulation time, the unit line, the
 * type line, and the catalogue row with the reported information ("Not available" when the
 * message is blank) or the free text. It is written to both files, preceded by an empty line
 * in both and followed by one in the listing. Every line is cut at 1000 characters and written
 * without its trailing blanks; a number too wide for its field shows as asterisks.
 *   Notice    counted in the notice total.
 *   Warning   counted as a warning. The warning that first passes the limit
 *             ZODIRAFUNCTIONS_mp_GETNMAXWARNINGS (50) is followed by a fatal block of row 450,
 *             counted as one error, once.
 *   Fatal     counted as an error; the call returns and the caller goes on.
 *   Stop      counted as an error; the block is followed by the line "*** An error has forced
 *             ZODIRA to abort" in both files, and the call does not return: the Windows
 *             library raises the structured exception 0xC0000025 with no arguments; the
 *             native library throws zodira::SimulationAborted (see the C++ part below).
 *   unknown   counted as two errors: the block as a fatal one, followed by a fatal block of
 *             row 451 naming the severity as it was passed, without its trailing blanks.
 *
 * Special codes, which read no argument but errorCode (the others may be null):
 *   ZODIRA_MESSAGES_HEADERS            the ten-line header to the listing file and to the log,
 *                                      with the release read from Zodira.ini in the host's
 *                                      root directory when that file is there.
 *   ZODIRA_MESSAGES_ENDED_NORMALLY     the closing summary of a normal end to the log: its
 *                                      line and the totals of notices, warnings and errors.
 *   ZODIRA_MESSAGES_ENDED_WITH_ERRORS  the same, for a simulation stopped with errors.
 * They report and count nothing.
 *
 * Failures: none is returned. A null message or severity counts as empty. A file that cannot
 * be created or written leaves the rest working: the other file still gets its lines, the
 * counts still count and later calls still write; a log that cannot be created sends its lines
 * to the file "fort.4" in the working directory. Every line is with the system when the call
 * returns.
 */

ZODIRA_EXPORT void ZODIRA_CALL TYPECK(const int32_t* option, int32_t* info, const int32_t* nInputs,
                                      const int32_t* nParameters, const int32_t* nDerivatives);
/*
 * The type checker: compares a unit with what its component needs, books the unit's storage,
 * or reports a standard fatal condition for the component. Every report goes through MESSAGES
 * with the unit and TYPE numbers of `info`, as a fatal message of catalogue row 103 unless
 * stated otherwise. Only the absolute value of *option counts:
 *
 *   2   an unspecified error of the component.
 *   3   an illegal value of input number *nInputs.
 *   4   an illegal value of parameter number *nParameters.
 *   5   an illegal value of derivative number *nDerivatives.
 *   6   too many units of this component in the deck.
 *   7   nothing; no other argument is read, so all may be null.
 *   8   a TYPE that stands in for one not linked: LINKCK with option 5 and the TYPE number of
 *       `info` (catalogue row 105, "TYPE " and the number, with no unit).
 *   1, 0 and every other value: the main check, below.
 *
 *   info          the unit's record: elements 1 and 2 (unit and TYPE number) name the unit in
 *                 reports; the main check reads elements 3 to 5 (the deck's counts) and 10
 *                 (the storage spots requested), and writes element 10.
 *   nInputs, nParameters, nDerivatives
 *                 for the main check, the counts the component needs; for options 3 to 5, the
 *                 number of the input, parameter or derivative at fault. An option reads only
 *                 the counts it uses; the others may be null.
 *
 * The main check reports each needed count that differs from the deck's, in the order
 * inputs, parameters, derivatives (a negative needed count is not checked). Then, when
 * ZODIRA_INFO_STORAGE_SPOTS is positive, it books that many spots of the store's
 * single-precision storage array for good: the element becomes the first spot of the block,
 * the next free spot moves past the block, and a notice (code -1, "Notice") tells of the
 * request. A block that runs past the array's last spot is also reported as fatal, yet stays
 * booked; as loaded the array has no spots, so a request of 2 or more is reported.
 * Returns nothing; a wrong count is a report, not a failure of the call.
 */

ZODIRA_EXPORT void ZODIRA_CALL LINKCK(const char* callerName, const char* missingName, const int32_t* option,
                                      const int32_t* number, int32_t callerNameLength,
                                      int32_t missingNameLength);
/*
 * The link checker: reports a routine or TYPE that was called but not linked, in the standard
 * wording, through one call of MESSAGES.
 *
 *   callerName   the routine that needs the missing one, or that called the checker; taken as
 *                its first 12 characters, shown without the blanks around it.
 *   missingName  the routine that is missing; taken the same way.
 *   option       which report, compared with its sign:
 *                  1  "<caller> requires the routine <missing> which was called but not linked
 *                     into VODODO.dll or into an external DLL.", catalogue row 104, "FATAL".
 *                  2  the same as a warning ("WARNING").
 *                  3  "Reported by LINKCK", row 105, "FATAL", for TYPE *number.
 *                  4  a notice ("NOTICE", code -1) that unit *number calls the TAUALPHA
 *                     subroutine of the kernel file Talf.
 *                  5  "TYPE " and *number, row 105, "FATAL", for TYPE *number.
 *                  any other value: "The subroutine <caller> has called LINKCK with an
 *                     invalid operand.", fatal free text (code -1), for TYPE *number.
 *   number       the unit (option 4) or TYPE (options 3, 5 and the others) reported; options 1
 *                and 2 do not read it, and it may then be null. The number the report does not
 *                know is shown as not applicable.
 *
 * Returns nothing; an option outside 1 to 5 is itself the report. Options 3, 4 and 5 read no
 * name, so those may be null.
 */

/* ------------------------------------------------------------------------------------------
 * Scalar queries. None takes an argument but ZODIRAFUNCTIONS_mp_GETITERATIONNUMBER, none has a
 * failure case, and none changes the store. The value given is the store's as loaded; only the
 * error and warning counts move while the library is loaded.
 */

/* Characters of a variable description: 25. */
ZODIRA_EXPORT int32_t ZODIRA_CALL ZODIRAFUNCTIONS_mp_GETMAXDESCRIPLENGTH(void);
/* Characters of a FORMAT line: 1000. */
ZODIRA_EXPORT int32_t ZODIRA_CALL ZODIRAFUNCTIONS_mp_GETMAXFILEWIDTH(void);
/* Characters of a LABEL: 300. */
ZODIRA_EXPORT int32_t ZODIRA_CALL ZODIRAFUNCTIONS_mp_GETMAXLABELLENGTH(void);
/* Characters of a path, of the deck file name and of a logical unit's file name: 300. */
ZODIRA_EXPORT int32_t ZODIRA_CALL ZODIRAFUNCTIONS_mp_GETMAXPATHLENGTH(void);
/* The limit on storage spots: 10000. */
ZODIRA_EXPORT int32_t ZODIRA_CALL ZODIRAFUNCTIONS_mp_GETNMAXSTORAGESPOTS(void);
/* The smallest time step: the single-precision value of 1/36000, 2.7777778086601757e-05. */
ZODIRA_EXPORT double ZODIRA_CALL ZODIRAFUNCTIONS_mp_GETMINIMUMTIMESTEP(void);
/* The simulation's start time: 0.0. TYPE274 reads it on every ordinary call. */
ZODIRA_EXPORT double ZODIRA_CALL ZODIRAFUNCTIONS_mp_GETSIMULATIONSTARTTIME(void);
/* The start time in the sense of version 15 of the interface, kept on its own: -9999.0. */
ZODIRA_EXPORT double ZODIRA_CALL ZODIRAFUNCTIONS_mp_GETSIMULATIONSTARTTIMEV15(void);
/* The simulation's stop time: 0.0. */
ZODIRA_EXPORT double ZODIRA_CALL ZODIRAFUNCTIONS_mp_GETSIMULATIONSTOPTIME(void);
/* The simulation's time step: 1.0. TYPE274 reads it on every ordinary call. */
ZODIRA_EXPORT double ZODIRA_CALL ZODIRAFUNCTIONS_mp_GETSIMULATIONTIMESTEP(void);
/* The convergence tolerance: 0.001. */
ZODIRA_EXPORT double ZODIRA_CALL ZODIRAFUNCTIONS_mp_GETCONVERGENCETOLERANCE(void);
/* The limit on iterations: 50. */
ZODIRA_EXPORT int32_t ZODIRA_CALL ZODIRAFUNCTIONS_mp_GETNMAXITERATIONS(void);
/* The limit on warnings, past which MESSAGES adds its fatal note: 50. */
ZODIRA_EXPORT int32_t ZODIRA_CALL ZODIRAFUNCTIONS_mp_GETNMAXWARNINGS(void);
/* The number of time steps of the simulation: 0. */
ZODIRA_EXPORT int32_t ZODIRA_CALL ZODIRAFUNCTIONS_mp_GETNTIMESTEPS(void);
/* The numerical solver selected: 0. */
ZODIRA_EXPORT int32_t ZODIRA_CALL ZODIRAFUNCTIONS_mp_GETNUMERICALSOLVER(void);
/* The time report setting, 1 when the time spent in each unit is recorded: 0. */
ZODIRA_EXPORT int32_t ZODIRA_CALL ZODIRAFUNCTIONS_mp_GETTIMEREPORT(void);
/* The version number of the deck: 0. */
ZODIRA_EXPORT int32_t ZODIRA_CALL ZODIRAFUNCTIONS_mp_GETVERSIONNUMBER(void);
/* The minor version number of the deck: 0. */
ZODIRA_EXPORT int32_t ZODIRA_CALL ZODIRAFUNCTIONS_mp_GETMINORVERSIONNUMBER(void);
/* The logical unit of the listing file, to which MESSAGES writes: 0. */
ZODIRA_EXPORT int32_t ZODIRA_CALL ZODIRAFUNCTIONS_mp_GETLISTINGFILELOGICALUNIT(void);
/* The errors MESSAGES has counted since the library was loaded (0 at first). */
ZODIRA_EXPORT int32_t ZODIRA_CALL ZODIRAFUNCTIONS_mp_GETNUMBEROFERRORS(void);
/* The warnings MESSAGES has counted since the library was loaded (0 at first). */
ZODIRA_EXPORT int32_t ZODIRA_CALL ZODIRAFUNCTIONS_mp_GETNUMBEROFWARNINGS(void);
/* Logical: -1 once MESSAGES has counted an error, 0 before. */
ZODIRA_EXPORT int32_t ZODIRA_CALL ZODIRAFUNCTIONS_mp_ERRORFOUND(void);
/* The stability check switch as the integer 1 (on) or 0 (off), not as a logical: 1. */
ZODIRA_EXPORT int32_t ZODIRA_CALL ZODIRAFUNCTIONS_mp_CHECKSTABILITY(void);
/* The iteration number (INFO element 8) of the store's record of unit *unit: 0 for every unit
 * as loaded. A unit outside 1 to 1000 gets -1. */
ZODIRA_EXPORT int32_t ZODIRA_CALL ZODIRAFUNCTIONS_mp_GETITERATIONNUMBER(const int32_t* unit);

/* ------------------------------------------------------------------------------------------
 * Text queries. Each delivers its declared length L into the caller's buffer as the calling
 * contract says, and returns the buffer's address. None changes the store.
 */

/* The deck (input) file name, L = 300: 300 blanks as loaded. */
ZODIRA_EXPORT char* ZODIRA_CALL ZODIRAFUNCTIONS_mp_GETDECKFILENAME(char* result, int32_t resultLength);
/* The host's directories, L = 300 each: as loaded "NotSet" and 294 blanks. In turn the
 * directory of the host's program, of the deck, the host's root directory (where MESSAGES looks
 * for Zodira.ini), the user library directory and the debug library directory. */
ZODIRA_EXPORT char* ZODIRA_CALL ZODIRAFUNCTIONS_mp_GETZODIRAEXEDIR(char* result, int32_t resultLength);
ZODIRA_EXPORT char* ZODIRA_CALL ZODIRAFUNCTIONS_mp_GETZODIRAINPUTFILEDIR(char* result, int32_t resultLength);
ZODIRA_EXPORT char* ZODIRA_CALL ZODIRAFUNCTIONS_mp_GETZODIRAROOTDIR(char* result, int32_t resultLength);
ZODIRA_EXPORT char* ZODIRA_CALL ZODIRAFUNCTIONS_mp_GETZODIRAUSERLIBDIR(char* result, int32_t resultLength);
ZODIRA_EXPORT char* ZODIRA_CALL ZODIRAFUNCTIONS_mp_GETZODIRADEBUGLIBDIR(char* result, int32_t resultLength);

/* The per-unit texts. Each answers the *index-th entry that belongs to unit *unit, counting
 * only that unit's entries in table order from 1. A unit without such an entry, an index of 0
 * or less, or one beyond the unit's entries gets the fallback text, blank-filled to L. As
 * loaded the tables hold no entries, so every call answers the fallback.
 *   GETFORMAT                the unit's FORMAT line, L = 1000; fallback "***".
 *   GETLABEL                 its LABEL, L = 300; fallback "Label not available".
 *   GETVARIABLEDESCRIPTION   a variable's description, L = 25; fallback "Not available".
 *   GETVARIABLEUNITS         a variable's units, L = 20; fallback "Unknown". */
ZODIRA_EXPORT char* ZODIRA_CALL ZODIRAFUNCTIONS_mp_GETFORMAT(char* result, int32_t resultLength, const int32_t* unit,
                                                             const int32_t* index);
ZODIRA_EXPORT char* ZODIRA_CALL ZODIRAFUNCTIONS_mp_GETLABEL(char* result, int32_t resultLength, const int32_t* unit,
                                                            const int32_t* index);
ZODIRA_EXPORT char* ZODIRA_CALL ZODIRAFUNCTIONS_mp_GETVARIABLEDESCRIPTION(char* result, int32_t resultLength,
                                                                          const int32_t* unit, const int32_t* index);
ZODIRA_EXPORT char* ZODIRA_CALL ZODIRAFUNCTIONS_mp_GETVARIABLEUNITS(char* result, int32_t resultLength,
                                                                    const int32_t* unit, const int32_t* index);

/* ------------------------------------------------------------------------------------------
 * Connection queries: what feeds input *input of unit *unit. The input lies in slot
 * INP(unit) + input - 1 of the connection table, and that slot names the feeding unit and its
 * output; as loaded, input i of every unit is slot i, and every slot names unit 0 and output 0.
 * Each query comes in two forms: the plain one reads the connection table, its twin ending in
 * S1 the original connection table; nothing else differs. A unit outside 1 to 1000 or a slot
 * outside 1 to 10000 is answered as a slot that names unit 0 and output 0. None changes the
 * store.
 */

/* The feeding unit's number; 0 on a miss. */
ZODIRA_EXPORT int32_t ZODIRA_CALL ZODIRAFUNCTIONS_mp_GETCONNECTEDUNITNUMBER(const int32_t* unit, const int32_t* input);
ZODIRA_EXPORT int32_t ZODIRA_CALL ZODIRAFUNCTIONS_mp_GETCONNECTEDUNITNUMBERS1(const int32_t* unit,
                                                                             const int32_t* input);
/* The number of the feeding unit's output, as the slot holds it (it may be 0 or negative); 0
 * on a miss. */
ZODIRA_EXPORT int32_t ZODIRA_CALL ZODIRAFUNCTIONS_mp_GETCONNECTEDOUTPUTNUMBER(const int32_t* unit,
                                                                             const int32_t* input);
ZODIRA_EXPORT int32_t ZODIRA_CALL ZODIRAFUNCTIONS_mp_GETCONNECTEDOUTPUTNUMBERS1(const int32_t* unit,
                                                                               const int32_t* input);
/* The TYPE number (INFO element 2) of the store's record of the feeding unit: 0 as loaded, and
 * 0 when the feeding unit lies outside 1 to 1000, unit 0 included. */
ZODIRA_EXPORT int32_t ZODIRA_CALL ZODIRAFUNCTIONS_mp_GETCONNECTEDTYPENUMBER(const int32_t* unit, const int32_t* input);
ZODIRA_EXPORT int32_t ZODIRA_CALL ZODIRAFUNCTIONS_mp_GETCONNECTEDTYPENUMBERS1(const int32_t* unit,
                                                                             const int32_t* input);
/* The variable-type code of the feeding output, L = 3: the code of output slot
 * IOUTPT(feeding unit) + output - 1. "NAV" when the slot names unit 0, an output of 0 or
 * less, a unit outside 1 to 1000 or an output slot outside 1 to 3000; "NAV" as loaded. */
ZODIRA_EXPORT char* ZODIRA_CALL ZODIRAFUNCTIONS_mp_GETCONNECTEDVARIABLETYPE(char* result, int32_t resultLength,
                                                                            const int32_t* unit, const int32_t* input);
ZODIRA_EXPORT char* ZODIRA_CALL ZODIRAFUNCTIONS_mp_GETCONNECTEDVARIABLETYPES1(char* result, int32_t resultLength,
                                                                              const int32_t* unit,
                                                                              const int32_t* input);
/* The unit of measure that goes with that variable-type code, L = 20: the 10 characters of the
 * last entry of the unit-of-measure table that holds the code, blank-filled to 20. As loaded
 * every entry holds "NAV", so the answer is "NAV" and 17 blanks. When no entry holds the code,
 * nothing is written: the buffer keeps what it held. */
ZODIRA_EXPORT char* ZODIRA_CALL ZODIRAFUNCTIONS_mp_GETCONNECTEDVARIABLEUNIT(char* result, int32_t resultLength,
                                                                            const int32_t* unit, const int32_t* input);
ZODIRA_EXPORT char* ZODIRA_CALL ZODIRAFUNCTIONS_mp_GETCONNECTEDVARIABLEUNITS1(char* result, int32_t resultLength,
                                                                              const int32_t* unit,
                                                                              const int32_t* input);

/* ------------------------------------------------------------------------------------------
 * Logical unit queries, over the store's table of the logical units handed out or opened: 300
 * slots, each a unit number and a file name, filled in order. A unit counts as open when its
 * number is recorded; these queries open, close and ask about no file. MESSAGES records its log
 * unit 4 on its first call.
 */

/* Hands out a new logical unit: one above the largest recorded (1 as loaded, 5 after MESSAGES
 * has recorded unit 4), and records it in the next slot, with no file name. Numbers below the
 * largest are never offered. With all 300 slots in use the unit is handed out without being
 * recorded, and later ones still lie above it; at the largest 32-bit integer that number is
 * answered again. */
ZODIRA_EXPORT int32_t ZODIRA_CALL ZODIRAFUNCTIONS_mp_GETNEXTAVAILABLELOGICALUNIT(void);
/* Logical: -1 when *unit is recorded in a slot in use, 0 otherwise. */
ZODIRA_EXPORT int32_t ZODIRA_CALL ZODIRAFUNCTIONS_mp_LOGICALUNITISOPEN(const int32_t* unit);
/* The file name recorded with unit *unit, L = 300, from the first of all 300 slots that holds
 * the number, in use or not. Nothing in the library records a file name, so a slot's name is
 * 300 characters of code 0 (for a unit handed out, and for unit 0, which every slot not yet
 * used holds). A number in no slot gets "cannot find a file associated with that logical unit",
 * blank-filled. */
ZODIRA_EXPORT char* ZODIRA_CALL ZODIRAFUNCTIONS_mp_GETLUFILENAME(char* result, int32_t resultLength,
                                                                 const int32_t* unit);

#ifdef __cplusplus
}

#include <cstdint>
#include <exception>

namespace zodira {

/* A unit's protocol record as the caller passed it, read and written by element name. */
class InfoRecord {
public:
    explicit constexpr InfoRecord(std::int32_t* elements) noexcept : elements_(elements) {}
    constexpr std::int32_t& operator[](ZodiraInfoElement element) const noexcept { return elements_[element - 1]; }
    constexpr std::int32_t* data() const noexcept { return elements_; }

private:
    std::int32_t* elements_;
};

/* The exception code with which a "Stop" message ends the simulation. A namespace constant
 * rather than an inline variable, so that the header compiles from C++11 on. */
constexpr std::uint32_t simulationAbortCode = 0xC0000025u;

/* Natively, a "Stop" message leaves MESSAGES with this exception; the Windows library raises
 * the structured exception simulationAbortCode with no arguments instead. */
class SimulationAborted : public std::exception {
public:
    std::uint32_t code() const noexcept { return simulationAbortCode; }
    const char* what() const noexcept override { return "simulation aborted by a Stop message"; }
};

}  // namespace zodira
#endif

#endif /* TYPE274_H */
