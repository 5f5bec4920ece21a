// The queries that hand the store's values to components, as plain functions. The exported
// ZODIRAFUNCTIONS_mp_ routines wrap these with the calling contract.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "ZodiraData.h"

namespace zodira {

// Scalar queries with a rule of their own; the others return a store variable as it stands.
std::int32_t iterationNumber(std::int32_t unit);
bool errorFound();
std::int32_t checkStability();

// The two time queries that the component asks on every ordinary call, inline so that the
// component's ordinary call reads them without calls of its own.
inline double simulationStartTime() { return START_TIME; }
inline double simulationTimeStep() { return TIME_STEP; }

// The store values that the message reporter reads. The exports of the same names wrap the
// first four; the time has no export.
inline std::int32_t listingFileLogicalUnit() { return LISTING_LU; }
inline std::int32_t maxWarnings() { return MAX_WARNINGS; }
inline std::string_view deckFileName() { return DECKFILENAME.whole(); }
inline std::string_view zodiraRootDirectory() { return ZODIRA_ROOT_DIR.whole(); }
inline double simulationTime() { return SIMULATION_TIME; }

// Text queries. Each answer is the text of the query's declared length, or a fallback text
// that the caller blank-fills to that length.
inline constexpr std::string_view formatFallback = "***";
inline constexpr std::string_view labelFallback = "Label not available";
inline constexpr std::string_view descriptionFallback = "Not available";
inline constexpr std::string_view unitsFallback = "Unknown";

std::string_view formatLine(std::int32_t unit, std::int32_t index);
std::string_view label(std::int32_t unit, std::int32_t index);
std::string_view variableDescription(std::int32_t unit, std::int32_t index);
std::string_view variableUnits(std::int32_t unit, std::int32_t index);

// Logical unit queries over the table of recorded units OPENED_LU (slots 1 to NOPENED_LU in
// use) and their file names OPENED_FNAME.
inline constexpr std::string_view fileNameFallback = "cannot find a file associated with that logical unit";

// Hands out the unit one above the largest handed out so far and records it in the next slot;
// with every slot taken it records nothing.
std::int32_t nextAvailableLogicalUnit();
// The largest unit handed out while every slot of OPENED_LU was taken: recorded nowhere else,
// and every later unit must still lie above it. 0 at load.
extern std::int32_t largestUnrecordedUnit;
bool logicalUnitIsOpen(std::int32_t unit);
// The file name of the first slot of the whole table holding the unit, or the fallback text,
// each as the 300 characters delivered.
const PathText& logicalUnitFileName(std::int32_t unit);

// Connection queries: what feeds input `input` of unit `unit`. `connections` is INCON or its
// twin INCON_ORIG; every other table is shared. No index outside the store is read: a unit or
// input slot outside it answers like a slot fed by nothing (unit 0, output 0); a feeding unit
// outside it has type number 0, and it or an output slot outside the store has code "NAV".
using ConnectionTable = Table2<std::int32_t, nMaxInputs, 2>;
inline constexpr std::string_view notAvailableCode = "NAV";
inline constexpr std::size_t variableTypeLength = 3;
inline constexpr std::size_t variableUnitLength = 20;

std::int32_t connectedUnitNumber(const ConnectionTable& connections, std::int32_t unit, std::int32_t input);
std::int32_t connectedOutputNumber(const ConnectionTable& connections, std::int32_t unit, std::int32_t input);
std::int32_t connectedTypeNumber(const ConnectionTable& connections, std::int32_t unit, std::int32_t input);
std::string_view connectedVariableType(const ConnectionTable& connections, std::int32_t unit, std::int32_t input);
// The unit of measure (CHTYP2) of the last CHTYP1 entry holding the input's variable type,
// delivered blank-filled to its 20 characters; when no entry holds it the buffer is left as it was.
// The scan and the delivery are one function, so that the query makes no call of its own, and
// the table is a constant of it (for INCON and INCON_ORIG), so that an export passes on no more
// arguments than it takes and jumps to it.
template <const ConnectionTable& connections>
char* deliverConnectedVariableUnit(char* result, std::int32_t resultLength, std::int32_t unit, std::int32_t input);

}  // namespace zodira
