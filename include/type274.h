/* Type274 component library: the heat pump component TYPE274 and the kernel routines it
 * relies on, as a host loads and calls them.
 *
 * Calling contract of every routine: every argument by address, numbers included; the length
 * of each text argument follows by value, as a 32-bit integer, after all other arguments.
 * A routine whose result is text takes the caller's buffer and that buffer's length first and
 * returns the buffer's address; it never writes past the length given. Logicals are 32-bit
 * integers, -1 for true and 0 for false.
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

/* The heat pump component. Arguments 4 and 5 are not read. Returns 1. */
ZODIRA_EXPORT int32_t ZODIRA_CALL TYPE274(const double* time, const double* inputs, double* outputs,
                                           const void* states, const void* derivatives,
                                           const double* parameters, int32_t* info);

/* Reports one message, or for a special ZODIRA_MESSAGES_ code writes the headers or a summary. */
ZODIRA_EXPORT void ZODIRA_CALL MESSAGES(const int32_t* errorCode, const char* message, const char* severity,
                                        const int32_t* unitNo, const int32_t* typeNo, int32_t messageLength,
                                        int32_t severityLength);

ZODIRA_EXPORT void ZODIRA_CALL TYPECK(const int32_t* option, int32_t* info, const int32_t* nInputs,
                                      const int32_t* nParameters, const int32_t* nDerivatives);

ZODIRA_EXPORT void ZODIRA_CALL LINKCK(const char* callerName, const char* missingName, const int32_t* option,
                                      const int32_t* number, int32_t callerNameLength,
                                      int32_t missingNameLength);

/* Scalar queries. */
ZODIRA_EXPORT int32_t ZODIRA_CALL ZODIRAFUNCTIONS_mp_GETMAXDESCRIPLENGTH(void);
ZODIRA_EXPORT int32_t ZODIRA_CALL ZODIRAFUNCTIONS_mp_GETMAXFILEWIDTH(void);
ZODIRA_EXPORT int32_t ZODIRA_CALL ZODIRAFUNCTIONS_mp_GETMAXLABELLENGTH(void);
ZODIRA_EXPORT int32_t ZODIRA_CALL ZODIRAFUNCTIONS_mp_GETMAXPATHLENGTH(void);
ZODIRA_EXPORT int32_t ZODIRA_CALL ZODIRAFUNCTIONS_mp_GETNMAXSTORAGESPOTS(void);
ZODIRA_EXPORT double ZODIRA_CALL ZODIRAFUNCTIONS_mp_GETMINIMUMTIMESTEP(void);
ZODIRA_EXPORT double ZODIRA_CALL ZODIRAFUNCTIONS_mp_GETSIMULATIONSTARTTIME(void);
ZODIRA_EXPORT double ZODIRA_CALL ZODIRAFUNCTIONS_mp_GETSIMULATIONSTARTTIMEV15(void);
ZODIRA_EXPORT double ZODIRA_CALL ZODIRAFUNCTIONS_mp_GETSIMULATIONSTOPTIME(void);
ZODIRA_EXPORT double ZODIRA_CALL ZODIRAFUNCTIONS_mp_GETSIMULATIONTIMESTEP(void);
ZODIRA_EXPORT double ZODIRA_CALL ZODIRAFUNCTIONS_mp_GETCONVERGENCETOLERANCE(void);
ZODIRA_EXPORT int32_t ZODIRA_CALL ZODIRAFUNCTIONS_mp_GETNMAXITERATIONS(void);
ZODIRA_EXPORT int32_t ZODIRA_CALL ZODIRAFUNCTIONS_mp_GETNMAXWARNINGS(void);
ZODIRA_EXPORT int32_t ZODIRA_CALL ZODIRAFUNCTIONS_mp_GETNTIMESTEPS(void);
ZODIRA_EXPORT int32_t ZODIRA_CALL ZODIRAFUNCTIONS_mp_GETNUMERICALSOLVER(void);
ZODIRA_EXPORT int32_t ZODIRA_CALL ZODIRAFUNCTIONS_mp_GETTIMEREPORT(void);
ZODIRA_EXPORT int32_t ZODIRA_CALL ZODIRAFUNCTIONS_mp_GETVERSIONNUMBER(void);
ZODIRA_EXPORT int32_t ZODIRA_CALL ZODIRAFUNCTIONS_mp_GETMINORVERSIONNUMBER(void);
ZODIRA_EXPORT int32_t ZODIRA_CALL ZODIRAFUNCTIONS_mp_GETLISTINGFILELOGICALUNIT(void);
ZODIRA_EXPORT int32_t ZODIRA_CALL ZODIRAFUNCTIONS_mp_GETNUMBEROFERRORS(void);
ZODIRA_EXPORT int32_t ZODIRA_CALL ZODIRAFUNCTIONS_mp_GETNUMBEROFWARNINGS(void);
ZODIRA_EXPORT int32_t ZODIRA_CALL ZODIRAFUNCTIONS_mp_ERRORFOUND(void);
ZODIRA_EXPORT int32_t ZODIRA_CALL ZODIRAFUNCTIONS_mp_CHECKSTABILITY(void);
ZODIRA_EXPORT int32_t ZODIRA_CALL ZODIRAFUNCTIONS_mp_GETITERATIONNUMBER(const int32_t* unit);

/* Text queries: result buffer and its length first. */
ZODIRA_EXPORT char* ZODIRA_CALL ZODIRAFUNCTIONS_mp_GETDECKFILENAME(char* result, int32_t resultLength);
ZODIRA_EXPORT char* ZODIRA_CALL ZODIRAFUNCTIONS_mp_GETZODIRAEXEDIR(char* result, int32_t resultLength);
ZODIRA_EXPORT char* ZODIRA_CALL ZODIRAFUNCTIONS_mp_GETZODIRAINPUTFILEDIR(char* result, int32_t resultLength);
ZODIRA_EXPORT char* ZODIRA_CALL ZODIRAFUNCTIONS_mp_GETZODIRAROOTDIR(char* result, int32_t resultLength);
ZODIRA_EXPORT char* ZODIRA_CALL ZODIRAFUNCTIONS_mp_GETZODIRAUSERLIBDIR(char* result, int32_t resultLength);
ZODIRA_EXPORT char* ZODIRA_CALL ZODIRAFUNCTIONS_mp_GETZODIRADEBUGLIBDIR(char* result, int32_t resultLength);
ZODIRA_EXPORT char* ZODIRA_CALL ZODIRAFUNCTIONS_mp_GETFORMAT(char* result, int32_t resultLength, const int32_t* unit,
                                                             const int32_t* index);
ZODIRA_EXPORT char* ZODIRA_CALL ZODIRAFUNCTIONS_mp_GETLABEL(char* result, int32_t resultLength, const int32_t* unit,
                                                            const int32_t* index);
ZODIRA_EXPORT char* ZODIRA_CALL ZODIRAFUNCTIONS_mp_GETVARIABLEDESCRIPTION(char* result, int32_t resultLength,
                                                                          const int32_t* unit, const int32_t* index);
ZODIRA_EXPORT char* ZODIRA_CALL ZODIRAFUNCTIONS_mp_GETVARIABLEUNITS(char* result, int32_t resultLength,
                                                                    const int32_t* unit, const int32_t* index);

/* Connection queries: the plain function reads the connection table, its S1 twin the original one. */
ZODIRA_EXPORT int32_t ZODIRA_CALL ZODIRAFUNCTIONS_mp_GETCONNECTEDUNITNUMBER(const int32_t* unit, const int32_t* input);
ZODIRA_EXPORT int32_t ZODIRA_CALL ZODIRAFUNCTIONS_mp_GETCONNECTEDUNITNUMBERS1(const int32_t* unit,
                                                                             const int32_t* input);
ZODIRA_EXPORT int32_t ZODIRA_CALL ZODIRAFUNCTIONS_mp_GETCONNECTEDOUTPUTNUMBER(const int32_t* unit,
                                                                             const int32_t* input);
ZODIRA_EXPORT int32_t ZODIRA_CALL ZODIRAFUNCTIONS_mp_GETCONNECTEDOUTPUTNUMBERS1(const int32_t* unit,
                                                                               const int32_t* input);
ZODIRA_EXPORT int32_t ZODIRA_CALL ZODIRAFUNCTIONS_mp_GETCONNECTEDTYPENUMBER(const int32_t* unit, const int32_t* input);
ZODIRA_EXPORT int32_t ZODIRA_CALL ZODIRAFUNCTIONS_mp_GETCONNECTEDTYPENUMBERS1(const int32_t* unit,
                                                                             const int32_t* input);
ZODIRA_EXPORT char* ZODIRA_CALL ZODIRAFUNCTIONS_mp_GETCONNECTEDVARIABLETYPE(char* result, int32_t resultLength,
                                                                            const int32_t* unit, const int32_t* input);
ZODIRA_EXPORT char* ZODIRA_CALL ZODIRAFUNCTIONS_mp_GETCONNECTEDVARIABLETYPES1(char* result, int32_t resultLength,
                                                                              const int32_t* unit,
                                                                              const int32_t* input);
ZODIRA_EXPORT char* ZODIRA_CALL ZODIRAFUNCTIONS_mp_GETCONNECTEDVARIABLEUNIT(char* result, int32_t resultLength,
                                                                            const int32_t* unit, const int32_t* input);
ZODIRA_EXPORT char* ZODIRA_CALL ZODIRAFUNCTIONS_mp_GETCONNECTEDVARIABLEUNITS1(char* result, int32_t resultLength,
                                                                              const int32_t* unit,
                                                                              const int32_t* input);

/* Logical unit queries. */
ZODIRA_EXPORT int32_t ZODIRA_CALL ZODIRAFUNCTIONS_mp_GETNEXTAVAILABLELOGICALUNIT(void);
ZODIRA_EXPORT int32_t ZODIRA_CALL ZODIRAFUNCTIONS_mp_LOGICALUNITISOPEN(const int32_t* unit);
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

/* The exception code with which a "Stop" message ends the simulation. */
inline constexpr std::uint32_t simulationAbortCode = 0xC0000025u;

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
