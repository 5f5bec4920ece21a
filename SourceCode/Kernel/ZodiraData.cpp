// Load-time values of the store. Every definition is constant-initialised, so loading the
// library runs no code: the values are part of the image (zeros in .bss, the rest in .data).
#include "ZodiraData.h"

namespace zodira {

namespace {
// Defines the variables and tables that the kernel routines and the exported queries share, each
// with the value it holds until something writes to it. constinit makes the compiler reject an
// initialiser that would need code at load, so no value depends on the order in which source files
// are initialised. The entry counts start at 0, so a query that stops at its count finds nothing
// and answers with its fallback.
constexpr PathText notSet = PathText::blankFilled("NotSet");
}

constinit double START_TIME = 0.0;
constinit double STOP_TIME = 0.0;
constinit double TIME_STEP = 1.0;
constinit double START_TIME_V15 = -9999.0;
constinit double SIMULATION_TIME = 0.0;
constinit double CONVERGENCE_TOLERANCE = 0.001;
constinit std::int32_t MAX_ITERATIONS = 50;
constinit std::int32_t MAX_WARNINGS = 50;
constinit std::int32_t NTIMESTEPS = 0;
constinit std::int32_t NUMERICAL_SOLVER = 0;
// -1 has its lowest bit set, so checkStability answers 1 until this changes.
constinit std::int32_t STABILITY_CHECK = -1;
constinit std::int32_t TIME_REPORT = 0;
constinit std::int32_t VERSION_NUMBER = 0;
constinit std::int32_t MINOR_VERSION_NUMBER = 0;
constinit std::int32_t NERRORS = 0;
constinit std::int32_t NWARNINGS = 0;
constinit std::int32_t LISTING_LU = 0;
constinit std::int32_t LOG_LU = 0;
constinit std::int32_t S_ARRAY_SIZE = 0;
constinit std::int32_t S_ARRAY_NEXT = 0;
// The first call of nextAvailableLogicalUnit finds no slot in use and a largest unit of 0, so it
// hands out 1 and records it in slot 1.
constinit std::int32_t NOPENED_LU = 0;
constinit std::int32_t NFORMATS = 0;
constinit std::int32_t NLABELS = 0;
constinit std::int32_t NDESCRIPS = 0;
constinit std::int32_t NVARUNITS = 0;

constinit PathText DECKFILENAME = PathText::blankFilled("");
constinit PathText ZODIRA_EXE_DIR = notSet;
constinit PathText ZODIRA_INPUT_FILE_DIR = notSet;
constinit PathText ZODIRA_ROOT_DIR = notSet;
constinit PathText ZODIRA_USER_LIB_DIR = notSet;
constinit PathText ZODIRA_DEBUG_LIB_DIR = notSet;
constinit FixedText<25> ZODIRA_RELEASE = FixedText<25>::blankFilled("16.xx.xxxx");

constinit Table2<std::int32_t, infoLength, nMaxUnits> INFO{};
// Input 3 of a unit that starts at 1 reads connection slot 1 + 3 - 1 = 3, which holds unit 0 and
// output 0 at load.
constinit Table<std::int32_t, nMaxUnits> INP = Table<std::int32_t, nMaxUnits>::filledWith(1);
constinit Table<std::int32_t, nMaxUnits> IOUTPT = Table<std::int32_t, nMaxUnits>::filledWith(1);
constinit Table2<std::int32_t, nMaxInputs, 2> INCON{};
constinit Table2<std::int32_t, nMaxInputs, 2> INCON_ORIG{};
constinit Table<FixedText<3>, nMaxOutputs> OCHECK =
    Table<FixedText<3>, nMaxOutputs>::filledWith(FixedText<3>::blankFilled("NAV"));
// An input fed by nothing has the code "NAV", which matches here at load, so the variable-unit
// query then delivers the "NAV" of CHTYP2.
constinit Table<FixedText<3>, nMaxVarTypes> CHTYP1 =
    Table<FixedText<3>, nMaxVarTypes>::filledWith(FixedText<3>::blankFilled("NAV"));
constinit Table<FixedText<10>, nMaxVarTypes> CHTYP2 =
    Table<FixedText<10>, nMaxVarTypes>::filledWith(FixedText<10>::blankFilled("NAV"));
constinit Table<std::int32_t, nMaxFormats> FORMAT_UNIT{};
constinit Table<FixedText<maxFileWidth>, nMaxFormats> FORMAT_LINE{};
constinit Table<std::int32_t, nMaxLabels> LABEL_UNIT{};
constinit Table<FixedText<maxLabelLength>, nMaxLabels> LABEL =
    Table<FixedText<maxLabelLength>, nMaxLabels>::filledWith(FixedText<maxLabelLength>::blankFilled(""));
constinit Table<std::int32_t, nMaxDescriptions> DESCRIP_UNIT{};
constinit Table<FixedText<maxDescripLength>, nMaxDescriptions> DESCRIP{};
constinit Table<std::int32_t, nMaxDescriptions> VARUNIT_UNIT{};
constinit Table<FixedText<maxVarUnitLength>, nMaxDescriptions> VARUNIT{};
constinit Table<std::int32_t, nMaxFiles> OPENED_LU{};
constinit Table<PathText, nMaxFiles> OPENED_FNAME{};

}  // namespace zodira
