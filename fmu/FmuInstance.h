// The instance of an FMU, whichever FMI version's functions reach it: its state machine, the
// refusal of wrong calls with a logged reason, access to the variables by value reference and
// the check of a co-simulation step. Each version's functions are thin maps onto these; the
// importer's logger is reached through the version's own sending function, so nothing here
// depends on a version's declarations.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>

#include "FmuModel.h"

namespace fmu {

// The statuses a call ends with, valued as both standards value OK and Error.
enum class Status { ok = 0, error = 3 };

enum class Interface { modelExchange, coSimulation };

// The states of both interfaces' state machines, as bits so that a function names every state
// in which it may be called. FMI 2.0's "step complete" is the step mode.
enum State : unsigned {
    instantiated = 1u << 0,
    initializationMode = 1u << 1,
    eventMode = 1u << 2,
    continuousTimeMode = 1u << 3,
    stepMode = 1u << 4,
    terminated = 1u << 5,
    failed = 1u << 6,
};
inline constexpr std::size_t stateCount = 7;

inline constexpr unsigned anyState =
    instantiated | initializationMode | eventMode | continuousTimeMode | stepMode | terminated | failed;
inline constexpr unsigned settable = instantiated | initializationMode | eventMode | continuousTimeMode | stepMode;
inline constexpr unsigned modelExchangeEvaluation = initializationMode | eventMode | continuousTimeMode | terminated;

// Every count of value references, or none, as the unchecked counts of an instance.
inline constexpr std::size_t everyCount = SIZE_MAX;
inline constexpr std::size_t uncheckedCounts(bool unchecked) { return unchecked ? everyCount : 0; }

// The one log category: the reports of failed calls.
inline constexpr const char* errorCategory = "logStatusError";

struct Instance;

// The importer's log function, held without its type: only the version's sending function,
// which knows the type, calls it.
using ImporterLogger = void (*)();
using Allocate = void* (*)(std::size_t count, std::size_t size);
using Release = void (*)(void* memory);

// What differs between the versions in what an instance says.
struct Version {
    // Hands a formatted message to the instance's importer logger.
    void (*send)(const Instance& instance, const char* message);
    // Each state's name, by the position of its bit.
    const char* stateNames[stateCount];
    // What the standard calls the token that an importer passes at instantiation.
    const char* tokenName;
    // Whether a model exchange time before the experiment's start time is refused.
    bool timeFromStart;
    // The states in which the getters read variables.
    unsigned readableStates;
};

// What the importer hands over when it instantiates.
struct Importer {
    const Version* version;
    ImporterLogger logger;
    void* environment;
    bool loggingOn;
    Allocate allocate;
    Release release;
};

struct Instance {
    const Version* version;
    ImporterLogger logger;
    void* environment;
    const char* name;
    Release release;
    // The counts of value references, from one on, that the setter takes with no check of the
    // state: all in a state in which inputs may be set and variables read (when no input's value
    // is restricted), none in another. The count less one is compared with it, so that one test
    // also sends a call without references, whose count wraps round, to the checked path.
    std::size_t uncheckedSetCounts;
    // The same for the getter: all when the outputs are those of the present inputs and
    // parameters, in a state in which variables are read; none otherwise.
    std::size_t uncheckedGetCounts;
    Interface kind;
    State state;  // changed through enterState, which keeps the unchecked counts and stepLimit its own
    bool loggingOn;
    // A co-simulation instance that goes through event mode (FMI 3.0).
    bool eventModeUsed;
    bool stopTimeDefined;
    double startTime;
    double stopTime;
    // The latest end of a step that needs no further check: in step mode the stop time when
    // there is one, and the largest finite time at the most; in any other state minus infinity,
    // so that the same comparison refuses a step there.
    double stepLimit;

    // The variables' values, by value reference, follow the instance in its allocation, so that
    // the calls of a step reach them from the instance itself, with no pointer to load.
    double* values() { return reinterpret_cast<double*>(this + 1); }
    const double* values() const { return reinterpret_cast<const double*>(this + 1); }
    double& time() { return values()[model.independentVariable]; }
    double time() const { return values()[model.independentVariable]; }
};
static_assert(sizeof(Instance) % alignof(double) == 0, "the values that follow an instance are aligned");

// Reports why a call failed (when logging is on) and leaves the instance in its error state.
// Kept out of the callers' line, so that their checks stay short.
[[gnu::format(printf, 3, 4), gnu::cold, gnu::noinline]] Status fail(Instance& instance, const char* function,
                                                                    const char* format, ...);

// A stand-in that reports why a call failed before there is an instance.
Instance reporter(const Importer& importer, const char* instanceName);

// A new instance in its first state, or null with the reason reported.
Instance* instantiate(const Importer& importer, Interface kind, const char* function, const char* instanceName,
                      const char* token);
void freeInstance(void* handle);
// The instance as instantiated: its first state, the start values, no experiment yet.
void startOver(Instance& instance);
void enterState(Instance& instance, State state);

[[gnu::cold, gnu::noinline]] Status refuseInState(Instance& instance, const char* function);
[[gnu::cold, gnu::noinline]] Status refuseInterface(Instance& instance, const char* function, Interface wanted);

inline bool allowedIn(const Instance& instance, unsigned allowedStates) {
    return (instance.state & allowedStates) != 0;
}

// The instance behind the handle when the call is allowed in its state (and, for enterAs, is
// of the interface); otherwise null, the refusal logged and the instance in its error state.
Instance* enter(void* handle, const char* function, unsigned allowedStates);
Instance* enterAs(Interface kind, void* handle, const char* function, unsigned allowedStates);

Status setLogging(Instance& instance, const char* function, bool loggingOn, std::size_t categoryCount,
                  const char* const categories[]);
// The experiment's start and stop time, checked.
Status setExperiment(Instance& instance, const char* function, double startTime, bool stopTimeDefined,
                     double stopTime);
// Model exchange: the time set, checked; into continuous-time mode; the instance of a completed
// integrator step, or null with the refusal logged (the version writes its results).
Status setTime(void* handle, const char* function, double time);
Status enterContinuousTimeMode(void* handle, const char* function);
Instance* enterCompletedIntegratorStep(void* handle, const char* function, const void* enterEventMode,
                                       const void* terminateSimulation);

inline bool nullArrays(std::size_t count, const void* references, const void* values) {
    return count > 0 && (references == nullptr || values == nullptr);
}

// Whether none of the pointers is null, for the usual call in one test of their bits taken
// together: where one is null they have none in common. Only real pointers with no bit in common,
// which a master's rarely are, need the test of each.
template <class... Pointee>
bool noneNull(const Pointee*... pointers) {
    const std::uintptr_t common = (reinterpret_cast<std::uintptr_t>(pointers) & ...);
    if (common != 0) [[likely]] return true;
    return ((pointers != nullptr) && ...);
}

[[gnu::cold, gnu::noinline]] Status refuseNullArrays(Instance& instance, const char* function, std::size_t count);

// The getter, in the version's readable states, and the setter of the model's variables; the
// state, the arrays and every value reference checked, and a value where the model restricts it.
Status getReals(void* handle, const char* function, const ValueReference references[], std::size_t count,
                double values[]);
Status setReals(void* handle, const char* function, const ValueReference references[], std::size_t count,
                const double values[]);
// A getter or setter of a type that the model has no variables of, once the version has
// checked its arrays.
Status noVariablesOfType(Instance& instance, const char* function, const ValueReference references[],
                         std::size_t count, const char* typeName);
// The model has no continuous states and no event indicators: only empty arrays are right.
Status noStates(void* handle, const char* function, unsigned allowedStates, std::size_t count);
Status notSupported(void* handle, const char* function, const char* reason);

// Whether a step needs no check beyond these: in step mode (which only a co-simulation instance
// reaches), from the FMU's time exactly, ending after it (so of a positive size) and by the step
// limit. A NaN point passes the first test but not the second, so that the end is a number in
// the third; a positive step too small to move the time goes to the checked path.
inline bool usualStep(const Instance& instance, double communicationPoint, double stepSize) {
    const double end = communicationPoint + stepSize;
    return !std::islessgreater(communicationPoint, instance.time()) && end > communicationPoint &&
           !(end > instance.stepLimit);
}

// A usual step made: the time moved to its end and the outputs there computed, unless current.
void completeStep(Instance& instance, double end);
// The step from the communication point, checked against the state, the instance's time and
// its stop time; the outputs at its end computed.
Status advance(Instance& instance, const char* function, double communicationPoint, double stepSize);
// The same for a step that is not usual: every check in turn, each refusal with its reason.
[[gnu::cold, gnu::noinline]] Status advanceChecked(Instance& instance, const char* function,
                                                   double communicationPoint, double stepSize);

// Counts in messages, in a form that every C runtime's formatter takes.
inline unsigned long long wide(std::size_t count) { return count; }

}  // namespace fmu
