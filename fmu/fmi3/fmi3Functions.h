/* The FMI 3.0 interface of an FMU binary: the platform types, the callback types and the
 * functions it exports, declared from the prototypes of the FMI 3.0 standard (names, types and
 * argument order as documented there). C and C++. */
#ifndef FMI3_FUNCTIONS_H
#define FMI3_FUNCTIONS_H

#include <stddef.h>
#include <stdint.h>
#ifndef __cplusplus
#include <stdbool.h>
#endif

#ifdef __cplusplus
extern "C" {
#endif

#if defined(_WIN32)
/* Windows keeps the symbols of a DLL private unless they are exported. The macro expands to
   dllexport in both C and C++, with no dllimport variant, so it suits building the binary; an
   importer usually looks the functions up by name at run time. */
#define FMI3_EXPORT __declspec(dllexport)
#else
/* Default visibility keeps the functions in the dynamic symbol table even when the library is
   built with -fvisibility=hidden. Without it a lookup with dlsym would fail in such a build. */
#define FMI3_EXPORT __attribute__((visibility("default")))
#endif

/* This is a string literal, so it can't be tested in an #if. Having static storage, it can be
   returned from fmi3GetVersion without any allocation. */
#define fmi3Version "3.0"

/* Platform types. */
typedef void* fmi3Instance;
/* A pointer owned by the importer and opaque to the FMU, which hands it back as the first argument
   of the callbacks that take one. It is a plain void* like fmi3Instance and fmi3FMUState, so the
   compiler doesn't notice when one is passed in place of another. */
typedef void* fmi3InstanceEnvironment;
typedef void* fmi3FMUState;
/* Shares its underlying type with fmi3UInt32, so C++ overloads can't tell a handle from a value. */
typedef uint32_t fmi3ValueReference;
/* Unlike the integer types below, whose widths are fixed by stdint.h, the two floating-point types
   rely on the platform's float having 32 bits and its double 64. */
typedef float fmi3Float32;
typedef double fmi3Float64;
typedef int8_t fmi3Int8;
typedef uint8_t fmi3UInt8;
typedef int16_t fmi3Int16;
typedef uint16_t fmi3UInt16;
typedef int32_t fmi3Int32;
typedef uint32_t fmi3UInt32;
typedef int64_t fmi3Int64;
typedef uint64_t fmi3UInt64;
/* C takes bool from stdbool.h and C++ has it built in, hence the guarded include above. Arrays of
   this type cross the binary boundary, so importer and FMU must agree on the size of bool. */
typedef bool fmi3Boolean;
typedef char fmi3Char;
/* The const applies to the characters, not to the pointer. A parameter written as const fmi3String
   values[] therefore makes the pointers read-only too. */
typedef const fmi3Char* fmi3String;
typedef uint8_t fmi3Byte;
/* Carries no length and no terminator, and the data may contain zero bytes. The size has to travel
   separately, as valueSizes does in fmi3GetBinary and fmi3SetBinary. */
typedef const fmi3Byte* fmi3Binary;
/* The same type as fmi3Boolean, so mixing the two compiles silently; the choice of function tells
   a clock from a Boolean variable. */
typedef bool fmi3Clock;

#define fmi3True true
#define fmi3False false
#define fmi3ClockActive true
#define fmi3ClockInactive false

/* The enumerators number 0 to 4 in rising severity, so results can be compared or merged by taking
   the larger: fmi3Warning (1) and fmi3Error (3) give fmi3Error. The order is part of the binary
   interface and must not change. */
typedef enum { fmi3OK, fmi3Warning, fmi3Discard, fmi3Error, fmi3Fatal } fmi3Status;

/* Numbered 0 to 2 in this order; the values cross the binary boundary as integers, so a reordering
   would silently change their meaning for the other side. */
typedef enum { fmi3IntervalNotYetKnown, fmi3IntervalUnchanged, fmi3IntervalChanged } fmi3IntervalQualifier;

typedef enum {
    fmi3Independent,
    fmi3Constant,
    fmi3Fixed,
    fmi3Tunable,
    fmi3Discrete,
    fmi3Dependent
} fmi3DependencyKind;

/* The environment pointer lets a plain C function find the importer's object for this instance
   without global variables. */
typedef void (*fmi3LogMessageCallback)(fmi3InstanceEnvironment instanceEnvironment, fmi3Status status,
                                       fmi3String category, fmi3String message);
/* Receives no clock reference, so the importer has to query the instance to learn which clocks
   ticked or changed their interval. */
typedef void (*fmi3ClockUpdateCallback)(fmi3InstanceEnvironment instanceEnvironment);
/* The last two parameters are outputs filled in by the importer; earlyReturnTime has meaning only
   if earlyReturnRequested was set to true. The four Boolean inputs in a row share one type, so a
   swapped pair isn't caught by the compiler. */
typedef void (*fmi3IntermediateUpdateCallback)(fmi3InstanceEnvironment instanceEnvironment,
                                               fmi3Float64 intermediateUpdateTime,
                                               fmi3Boolean intermediateVariableSetRequested,
                                               fmi3Boolean intermediateVariableGetAllowed,
                                               fmi3Boolean intermediateStepFinished, fmi3Boolean canReturnEarly,
                                               fmi3Boolean* earlyReturnRequested, fmi3Float64* earlyReturnTime);
/* Takes no environment pointer, so the lock must be reachable through static or global state. Each
   call has to be paired with the unlock callback, or preemption stays blocked. */
typedef void (*fmi3LockPreemptionCallback)(void);
typedef void (*fmi3UnlockPreemptionCallback)(void);

/* Inquire version and set debug logging. */
FMI3_EXPORT const char* fmi3GetVersion(void);
/* With nCategories of 0 the switch applies to all log categories and the array isn't read. */
FMI3_EXPORT fmi3Status fmi3SetDebugLogging(fmi3Instance instance, fmi3Boolean loggingOn, size_t nCategories,
                                           const fmi3String categories[]);

/* Creation and destruction of instances. */
FMI3_EXPORT fmi3Instance fmi3InstantiateModelExchange(fmi3String instanceName, fmi3String instantiationToken,
                                                      fmi3String resourcePath, fmi3Boolean visible,
                                                      fmi3Boolean loggingOn,
                                                      fmi3InstanceEnvironment instanceEnvironment,
                                                      fmi3LogMessageCallback logMessage);
/* Returns a pointer instead of a status, so null is the sign of failure and details can come only
   through logMessage. The value given for eventModeUsed decides later whether the importer must
   handle events itself after fmi3DoStep. */
FMI3_EXPORT fmi3Instance fmi3InstantiateCoSimulation(
    fmi3String instanceName, fmi3String instantiationToken, fmi3String resourcePath, fmi3Boolean visible,
    fmi3Boolean loggingOn, fmi3Boolean eventModeUsed, fmi3Boolean earlyReturnAllowed,
    const fmi3ValueReference requiredIntermediateVariables[], size_t nRequiredIntermediateVariables,
    fmi3InstanceEnvironment instanceEnvironment, fmi3LogMessageCallback logMessage,
    fmi3IntermediateUpdateCallback intermediateUpdate);
/* lockPreemption and unlockPreemption have identical types, so passing them in the wrong order
   compiles without complaint. */
FMI3_EXPORT fmi3Instance fmi3InstantiateScheduledExecution(
    fmi3String instanceName, fmi3String instantiationToken, fmi3String resourcePath, fmi3Boolean visible,
    fmi3Boolean loggingOn, fmi3InstanceEnvironment instanceEnvironment, fmi3LogMessageCallback logMessage,
    fmi3ClockUpdateCallback clockUpdate, fmi3LockPreemptionCallback lockPreemption,
    fmi3UnlockPreemptionCallback unlockPreemption);
/* The handle is passed by value, so the caller's copy dangles afterwards and must not be used
   again. */
FMI3_EXPORT void fmi3FreeInstance(fmi3Instance instance);

/* Enter and exit initialization mode, enter event mode, terminate and reset. */
FMI3_EXPORT fmi3Status fmi3EnterInitializationMode(fmi3Instance instance, fmi3Boolean toleranceDefined,
                                                   fmi3Float64 tolerance, fmi3Float64 startTime,
                                                   fmi3Boolean stopTimeDefined, fmi3Float64 stopTime);
/* The mode that follows depends on the kind of instance: event mode for model exchange, step mode
   for co-simulation without event mode, event mode for co-simulation with it, and clock activation
   mode for scheduled execution. */
FMI3_EXPORT fmi3Status fmi3ExitInitializationMode(fmi3Instance instance);
FMI3_EXPORT fmi3Status fmi3EnterEventMode(fmi3Instance instance);
/* Ends the simulation run but doesn't release the instance, which still needs fmi3FreeInstance or
   can be reused through fmi3Reset. */
FMI3_EXPORT fmi3Status fmi3Terminate(fmi3Instance instance);
/* Takes the instance back to its state just after instantiation, so start values have to be set
   and initialization mode passed through again. */
FMI3_EXPORT fmi3Status fmi3Reset(fmi3Instance instance);

/* Getting and setting variable values. */
FMI3_EXPORT fmi3Status fmi3GetFloat32(fmi3Instance instance, const fmi3ValueReference valueReferences[],
                                      size_t nValueReferences, fmi3Float32 values[], size_t nValues);
/* nValues counts elements, not variables. Reading a scalar and a 2x3 array takes nValueReferences
   of 2 and nValues of 1 + 6 = 7: values[0] is the scalar and values[1] to values[6] hold the array
   row by row. */
FMI3_EXPORT fmi3Status fmi3GetFloat64(fmi3Instance instance, const fmi3ValueReference valueReferences[],
                                      size_t nValueReferences, fmi3Float64 values[], size_t nValues);
FMI3_EXPORT fmi3Status fmi3GetInt8(fmi3Instance instance, const fmi3ValueReference valueReferences[],
                                   size_t nValueReferences, fmi3Int8 values[], size_t nValues);
FMI3_EXPORT fmi3Status fmi3GetUInt8(fmi3Instance instance, const fmi3ValueReference valueReferences[],
                                    size_t nValueReferences, fmi3UInt8 values[], size_t nValues);
FMI3_EXPORT fmi3Status fmi3GetInt16(fmi3Instance instance, const fmi3ValueReference valueReferences[],
                                    size_t nValueReferences, fmi3Int16 values[], size_t nValues);
FMI3_EXPORT fmi3Status fmi3GetUInt16(fmi3Instance instance, const fmi3ValueReference valueReferences[],
                                     size_t nValueReferences, fmi3UInt16 values[], size_t nValues);
FMI3_EXPORT fmi3Status fmi3GetInt32(fmi3Instance instance, const fmi3ValueReference valueReferences[],
                                    size_t nValueReferences, fmi3Int32 values[], size_t nValues);
FMI3_EXPORT fmi3Status fmi3GetUInt32(fmi3Instance instance, const fmi3ValueReference valueReferences[],
                                     size_t nValueReferences, fmi3UInt32 values[], size_t nValues);
/* Integers above 2^53 can't all be represented in a double, so 64-bit values need their own
   functions to pass without loss. */
FMI3_EXPORT fmi3Status fmi3GetInt64(fmi3Instance instance, const fmi3ValueReference valueReferences[],
                                    size_t nValueReferences, fmi3Int64 values[], size_t nValues);
FMI3_EXPORT fmi3Status fmi3GetUInt64(fmi3Instance instance, const fmi3ValueReference valueReferences[],
                                     size_t nValueReferences, fmi3UInt64 values[], size_t nValues);
FMI3_EXPORT fmi3Status fmi3GetBoolean(fmi3Instance instance, const fmi3ValueReference valueReferences[],
                                      size_t nValueReferences, fmi3Boolean values[], size_t nValues);
/* Fills the array with pointers to text held by the FMU. The caller must not free them and should
   copy what it needs before further calls on the instance can replace it. */
FMI3_EXPORT fmi3Status fmi3GetString(fmi3Instance instance, const fmi3ValueReference valueReferences[],
                                     size_t nValueReferences, fmi3String values[], size_t nValues);
/* valueSizes runs parallel to values and has nValues entries, not nValueReferences; each entry is
   a length in bytes. The data remains the property of the FMU. */
FMI3_EXPORT fmi3Status fmi3GetBinary(fmi3Instance instance, const fmi3ValueReference valueReferences[],
                                     size_t nValueReferences, size_t valueSizes[], fmi3Binary values[],
                                     size_t nValues);
/* Clocks are scalar, so there is one value per reference and no separate nValues. */
FMI3_EXPORT fmi3Status fmi3GetClock(fmi3Instance instance, const fmi3ValueReference valueReferences[],
                                    size_t nValueReferences, fmi3Clock values[]);
FMI3_EXPORT fmi3Status fmi3SetFloat32(fmi3Instance instance, const fmi3ValueReference valueReferences[],
                                      size_t nValueReferences, const fmi3Float32 values[], size_t nValues);
FMI3_EXPORT fmi3Status fmi3SetFloat64(fmi3Instance instance, const fmi3ValueReference valueReferences[],
                                      size_t nValueReferences, const fmi3Float64 values[], size_t nValues);
FMI3_EXPORT fmi3Status fmi3SetInt8(fmi3Instance instance, const fmi3ValueReference valueReferences[],
                                   size_t nValueReferences, const fmi3Int8 values[], size_t nValues);
FMI3_EXPORT fmi3Status fmi3SetUInt8(fmi3Instance instance, const fmi3ValueReference valueReferences[],
                                    size_t nValueReferences, const fmi3UInt8 values[], size_t nValues);
FMI3_EXPORT fmi3Status fmi3SetInt16(fmi3Instance instance, const fmi3ValueReference valueReferences[],
                                    size_t nValueReferences, const fmi3Int16 values[], size_t nValues);
FMI3_EXPORT fmi3Status fmi3SetUInt16(fmi3Instance instance, const fmi3ValueReference valueReferences[],
                                     size_t nValueReferences, const fmi3UInt16 values[], size_t nValues);
FMI3_EXPORT fmi3Status fmi3SetInt32(fmi3Instance instance, const fmi3ValueReference valueReferences[],
                                    size_t nValueReferences, const fmi3Int32 values[], size_t nValues);
FMI3_EXPORT fmi3Status fmi3SetUInt32(fmi3Instance instance, const fmi3ValueReference valueReferences[],
                                     size_t nValueReferences, const fmi3UInt32 values[], size_t nValues);
FMI3_EXPORT fmi3Status fmi3SetInt64(fmi3Instance instance, const fmi3ValueReference valueReferences[],
                                    size_t nValueReferences, const fmi3Int64 values[], size_t nValues);
FMI3_EXPORT fmi3Status fmi3SetUInt64(fmi3Instance instance, const fmi3ValueReference valueReferences[],
                                     size_t nValueReferences, const fmi3UInt64 values[], size_t nValues);
FMI3_EXPORT fmi3Status fmi3SetBoolean(fmi3Instance instance, const fmi3ValueReference valueReferences[],
                                      size_t nValueReferences, const fmi3Boolean values[], size_t nValues);
/* The strings belong to the caller and may vanish after the call, so an implementation has to copy
   the text it keeps. */
FMI3_EXPORT fmi3Status fmi3SetString(fmi3Instance instance, const fmi3ValueReference valueReferences[],
                                     size_t nValueReferences, const fmi3String values[], size_t nValues);
FMI3_EXPORT fmi3Status fmi3SetBinary(fmi3Instance instance, const fmi3ValueReference valueReferences[],
                                     size_t nValueReferences, const size_t valueSizes[], const fmi3Binary values[],
                                     size_t nValues);
FMI3_EXPORT fmi3Status fmi3SetClock(fmi3Instance instance, const fmi3ValueReference valueReferences[],
                                    size_t nValueReferences, const fmi3Clock values[]);

/* Variable dependencies. */
FMI3_EXPORT fmi3Status fmi3GetNumberOfVariableDependencies(fmi3Instance instance, fmi3ValueReference valueReference,
                                                           size_t* nDependencies);
/* nDependencies comes from fmi3GetNumberOfVariableDependencies and is the length of all four
   output arrays, in which entry i describes one dependency. Element indices start at 1, and 0
   stands for all elements of the variable. */
FMI3_EXPORT fmi3Status fmi3GetVariableDependencies(fmi3Instance instance, fmi3ValueReference dependent,
                                                   size_t elementIndicesOfDependent[],
                                                   fmi3ValueReference independents[],
                                                   size_t elementIndicesOfIndependents[],
                                                   fmi3DependencyKind dependencyKinds[], size_t nDependencies);

/* FMU state. */
FMI3_EXPORT fmi3Status fmi3GetFMUState(fmi3Instance instance, fmi3FMUState* FMUState);
/* Restores a saved state without consuming it, so the same state can be set repeatedly, for
   example to retry a step with a smaller size. */
FMI3_EXPORT fmi3Status fmi3SetFMUState(fmi3Instance instance, fmi3FMUState FMUState);
/* Takes the address of the handle, unlike fmi3FreeInstance, so that the caller's copy can be reset
   to null. */
FMI3_EXPORT fmi3Status fmi3FreeFMUState(fmi3Instance instance, fmi3FMUState* FMUState);
/* Must come before fmi3SerializeFMUState, since the caller allocates the byte buffer and needs its
   size. */
FMI3_EXPORT fmi3Status fmi3SerializedFMUStateSize(fmi3Instance instance, fmi3FMUState FMUState, size_t* size);
FMI3_EXPORT fmi3Status fmi3SerializeFMUState(fmi3Instance instance, fmi3FMUState FMUState,
                                             fmi3Byte serializedState[], size_t size);
/* Produces a state handle from the bytes but doesn't apply it; fmi3SetFMUState does that, and the
   handle must be freed like one from fmi3GetFMUState. */
FMI3_EXPORT fmi3Status fmi3DeserializeFMUState(fmi3Instance instance, const fmi3Byte serializedState[], size_t size,
                                               fmi3FMUState* FMUState);

/* Partial derivatives. */
FMI3_EXPORT fmi3Status fmi3GetDirectionalDerivative(fmi3Instance instance, const fmi3ValueReference unknowns[],
                                                    size_t nUnknowns, const fmi3ValueReference knowns[],
                                                    size_t nKnowns, const fmi3Float64 seed[], size_t nSeed,
                                                    fmi3Float64 sensitivity[], size_t nSensitivity);
/* Multiplies the seed by the Jacobian from the left, so the lengths swap compared with
   fmi3GetDirectionalDerivative. For two scalar unknowns and three scalar knowns, nSeed is 2 and
   nSensitivity is 3; with Jacobian rows (1, 2, 0) and (0, 3, 4), the seed (1, 0) gives (1, 2, 0). */
FMI3_EXPORT fmi3Status fmi3GetAdjointDerivative(fmi3Instance instance, const fmi3ValueReference unknowns[],
                                                size_t nUnknowns, const fmi3ValueReference knowns[], size_t nKnowns,
                                                const fmi3Float64 seed[], size_t nSeed, fmi3Float64 sensitivity[],
                                                size_t nSensitivity);

/* Configuration mode. */
FMI3_EXPORT fmi3Status fmi3EnterConfigurationMode(fmi3Instance instance);
/* Structural parameters changed in this mode can resize arrays, so counts of values, states and
   event indicators obtained earlier have to be queried again. */
FMI3_EXPORT fmi3Status fmi3ExitConfigurationMode(fmi3Instance instance);

/* Clocks. */
FMI3_EXPORT fmi3Status fmi3GetIntervalDecimal(fmi3Instance instance, const fmi3ValueReference valueReferences[],
                                              size_t nValueReferences, fmi3Float64 intervals[],
                                              fmi3IntervalQualifier qualifiers[]);
/* Expresses each interval as counter divided by resolution, in seconds: counter 3 with resolution
   1000 is 0.003 s. Integers keep this exact where a double would round. */
FMI3_EXPORT fmi3Status fmi3GetIntervalFraction(fmi3Instance instance, const fmi3ValueReference valueReferences[],
                                               size_t nValueReferences, fmi3UInt64 counters[],
                                               fmi3UInt64 resolutions[], fmi3IntervalQualifier qualifiers[]);
FMI3_EXPORT fmi3Status fmi3GetShiftDecimal(fmi3Instance instance, const fmi3ValueReference valueReferences[],
                                           size_t nValueReferences, fmi3Float64 shifts[]);
FMI3_EXPORT fmi3Status fmi3GetShiftFraction(fmi3Instance instance, const fmi3ValueReference valueReferences[],
                                            size_t nValueReferences, fmi3UInt64 counters[],
                                            fmi3UInt64 resolutions[]);
/* The setters have no qualifiers array, because the importer supplies a definite interval for each
   clock. */
FMI3_EXPORT fmi3Status fmi3SetIntervalDecimal(fmi3Instance instance, const fmi3ValueReference valueReferences[],
                                              size_t nValueReferences, const fmi3Float64 intervals[]);
FMI3_EXPORT fmi3Status fmi3SetIntervalFraction(fmi3Instance instance, const fmi3ValueReference valueReferences[],
                                               size_t nValueReferences, const fmi3UInt64 counters[],
                                               const fmi3UInt64 resolutions[]);
FMI3_EXPORT fmi3Status fmi3SetShiftDecimal(fmi3Instance instance, const fmi3ValueReference valueReferences[],
                                           size_t nValueReferences, const fmi3Float64 shifts[]);
/* counters and resolutions are parallel arrays with one entry per clock, and a resolution of 0
   would make the fraction undefined. */
FMI3_EXPORT fmi3Status fmi3SetShiftFraction(fmi3Instance instance, const fmi3ValueReference valueReferences[],
                                            size_t nValueReferences, const fmi3UInt64 counters[],
                                            const fmi3UInt64 resolutions[]);
FMI3_EXPORT fmi3Status fmi3EvaluateDiscreteStates(fmi3Instance instance);
/* Called repeatedly in event mode until discreteStatesNeedUpdate comes back false. The importer
   should combine the two "changed" flags over all rounds, as a later round may report false after
   an earlier one reported true. nextEventTime is meaningful only if nextEventTimeDefined is true. */
FMI3_EXPORT fmi3Status fmi3UpdateDiscreteStates(fmi3Instance instance, fmi3Boolean* discreteStatesNeedUpdate,
                                                fmi3Boolean* terminateSimulation,
                                                fmi3Boolean* nominalsOfContinuousStatesChanged,
                                                fmi3Boolean* valuesOfContinuousStatesChanged,
                                                fmi3Boolean* nextEventTimeDefined, fmi3Float64* nextEventTime);

/* Model exchange. */
FMI3_EXPORT fmi3Status fmi3EnterContinuousTimeMode(fmi3Instance instance);
/* Called after an accepted integrator step, not for trial evaluations. If enterEventMode comes
   back true, the importer continues with fmi3EnterEventMode. */
FMI3_EXPORT fmi3Status fmi3CompletedIntegratorStep(fmi3Instance instance, fmi3Boolean noSetFMUStatePriorToCurrentPoint,
                                                   fmi3Boolean* enterEventMode, fmi3Boolean* terminateSimulation);
/* Time and continuous states have to be set before derivatives or event indicators are fetched,
   since those are evaluated for the values last set. */
FMI3_EXPORT fmi3Status fmi3SetTime(fmi3Instance instance, fmi3Float64 time);
FMI3_EXPORT fmi3Status fmi3SetContinuousStates(fmi3Instance instance, const fmi3Float64 continuousStates[],
                                               size_t nContinuousStates);
/* Entry i is the derivative of entry i in the continuous state vector, so both arrays share one
   order and one length. */
FMI3_EXPORT fmi3Status fmi3GetContinuousStateDerivatives(fmi3Instance instance, fmi3Float64 derivatives[],
                                                         size_t nContinuousStates);
/* The importer compares signs between calls: an indicator going from 0.2 to -0.1 marks a state
   event inside that step, which it can then locate. */
FMI3_EXPORT fmi3Status fmi3GetEventIndicators(fmi3Instance instance, fmi3Float64 eventIndicators[],
                                              size_t nEventIndicators);
/* Needed after event handling when valuesOfContinuousStatesChanged was true, because the solver's
   own copy of the states is then out of date. */
FMI3_EXPORT fmi3Status fmi3GetContinuousStates(fmi3Instance instance, fmi3Float64 continuousStates[],
                                               size_t nContinuousStates);
/* Solvers use these magnitudes to scale absolute tolerances; fetch them again when
   nominalsOfContinuousStatesChanged was reported. */
FMI3_EXPORT fmi3Status fmi3GetNominalsOfContinuousStates(fmi3Instance instance, fmi3Float64 nominals[],
                                                         size_t nContinuousStates);
FMI3_EXPORT fmi3Status fmi3GetNumberOfEventIndicators(fmi3Instance instance, size_t* nEventIndicators);
FMI3_EXPORT fmi3Status fmi3GetNumberOfContinuousStates(fmi3Instance instance, size_t* nContinuousStates);

/* Co-simulation. */
FMI3_EXPORT fmi3Status fmi3EnterStepMode(fmi3Instance instance);
/* orders has one entry per value reference, with 1 for the first derivative, whereas nValues
   counts elements and is larger when an output is an array. */
FMI3_EXPORT fmi3Status fmi3GetOutputDerivatives(fmi3Instance instance, const fmi3ValueReference valueReferences[],
                                                size_t nValueReferences, const fmi3Int32 orders[],
                                                fmi3Float64 values[], size_t nValues);
/* With a communication point of 2.0 and a step size of 0.5 the target is 2.5. If earlyReturn is
   true and lastSuccessfulTime is 2.3, the next step has to start from 2.3. When
   eventHandlingNeeded is true, event mode must be entered before stepping on. */
FMI3_EXPORT fmi3Status fmi3DoStep(fmi3Instance instance, fmi3Float64 currentCommunicationPoint,
                                  fmi3Float64 communicationStepSize, fmi3Boolean noSetFMUStatePriorToCurrentPoint,
                                  fmi3Boolean* eventHandlingNeeded, fmi3Boolean* terminateSimulation,
                                  fmi3Boolean* earlyReturn, fmi3Float64* lastSuccessfulTime);

/* Scheduled execution. */
FMI3_EXPORT fmi3Status fmi3ActivateModelPartition(fmi3Instance instance, fmi3ValueReference clockReference,
                                                  fmi3Float64 activationTime);

#ifdef __cplusplus
}
#endif

#endif /* FMI3_FUNCTIONS_H */
