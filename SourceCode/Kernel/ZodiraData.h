// The kernel data store: the simulation-wide variables that the kernel routines share.
// One instance per loaded library; every value comes from the library image at load.
#pragma once

#include <cstdint>

#include "FixedText.h"
#include "OneBased.h"
#include "ZodiraConstants.h"

// The store lives inside the library and is never exported: declared hidden, the library's code
// reads it directly instead of through the table of addresses that the dynamic linker fills.
#pragma GCC visibility push(hidden)

namespace zodira {

using PathText = FixedText<maxPathLength>;

extern double START_TIME;
extern double STOP_TIME;
extern double TIME_STEP;
extern double START_TIME_V15;
extern double SIMULATION_TIME;
extern double CONVERGENCE_TOLERANCE;
extern std::int32_t MAX_ITERATIONS;
extern std::int32_t MAX_WARNINGS;
extern std::int32_t NTIMESTEPS;
extern std::int32_t NUMERICAL_SOLVER;
extern std::int32_t STABILITY_CHECK;  // logical: -1 true, 0 false, tested by its lowest bit
extern std::int32_t TIME_REPORT;
extern std::int32_t VERSION_NUMBER;
extern std::int32_t MINOR_VERSION_NUMBER;
extern std::int32_t NERRORS;
extern std::int32_t NWARNINGS;
extern std::int32_t LISTING_LU;
extern std::int32_t LOG_LU;
extern std::int32_t S_ARRAY_SIZE;
extern std::int32_t S_ARRAY_NEXT;
extern std::int32_t NOPENED_LU;
extern std::int32_t NFORMATS;
extern std::int32_t NLABELS;
extern std::int32_t NDESCRIPS;
extern std::int32_t NVARUNITS;

extern PathText DECKFILENAME;
extern PathText ZODIRA_EXE_DIR;
extern PathText ZODIRA_INPUT_FILE_DIR;
extern PathText ZODIRA_ROOT_DIR;
extern PathText ZODIRA_USER_LIB_DIR;
extern PathText ZODIRA_DEBUG_LIB_DIR;
extern FixedText<25> ZODIRA_RELEASE;

extern Table2<std::int32_t, infoLength, nMaxUnits> INFO;  // INFO(element, unit)
extern Table<std::int32_t, nMaxUnits> INP;
extern Table<std::int32_t, nMaxUnits> IOUTPT;
extern Table2<std::int32_t, nMaxInputs, 2> INCON;  // INCON(slot, column)
extern Table2<std::int32_t, nMaxInputs, 2> INCON_ORIG;
extern Table<FixedText<3>, nMaxOutputs> OCHECK;
extern Table<FixedText<3>, nMaxVarTypes> CHTYP1;
extern Table<FixedText<10>, nMaxVarTypes> CHTYP2;
extern Table<std::int32_t, nMaxFormats> FORMAT_UNIT;
extern Table<FixedText<maxFileWidth>, nMaxFormats> FORMAT_LINE;
extern Table<std::int32_t, nMaxLabels> LABEL_UNIT;
extern Table<FixedText<maxLabelLength>, nMaxLabels> LABEL;
extern Table<std::int32_t, nMaxDescriptions> DESCRIP_UNIT;
extern Table<FixedText<maxDescripLength>, nMaxDescriptions> DESCRIP;
extern Table<std::int32_t, nMaxDescriptions> VARUNIT_UNIT;
extern Table<FixedText<maxVarUnitLength>, nMaxDescriptions> VARUNIT;
extern Table<std::int32_t, nMaxFiles> OPENED_LU;
extern Table<PathText, nMaxFiles> OPENED_FNAME;

}  // namespace zodira

#pragma GCC visibility pop
