// Every test of this program starts from the library as loaded: the store, the reporter's state
// and the catalogue hold their load-time values again, and no file unit is connected. Their
// values are taken before main, when they still hold what the library image gives them, so
// that the load-time values stay written in one place, the product's definitions.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "FileUnits.h"
#include "MessageCatalogue.h"
#include "Messages.h"
#include "ZodiraData.h"
#include "ZodiraFunctions.h"

namespace {

using namespace zodira;

class LoadTimeState : public ::testing::EmptyTestEventListener {
public:
    LoadTimeState() {
        keep(START_TIME, STOP_TIME, TIME_STEP, START_TIME_V15, SIMULATION_TIME, CONVERGENCE_TOLERANCE);
        keep(MAX_ITERATIONS, MAX_WARNINGS, NTIMESTEPS, NUMERICAL_SOLVER, STABILITY_CHECK, TIME_REPORT);
        keep(VERSION_NUMBER, MINOR_VERSION_NUMBER, NERRORS, NWARNINGS, LISTING_LU, LOG_LU);
        keep(S_ARRAY_SIZE, S_ARRAY_NEXT, NOPENED_LU, NFORMATS, NLABELS, NDESCRIPS, NVARUNITS);
        keep(DECKFILENAME, ZODIRA_EXE_DIR, ZODIRA_INPUT_FILE_DIR, ZODIRA_ROOT_DIR, ZODIRA_USER_LIB_DIR,
             ZODIRA_DEBUG_LIB_DIR, ZODIRA_RELEASE);
        keep(INFO, INP, IOUTPT, INCON, INCON_ORIG, OCHECK, CHTYP1, CHTYP2);
        keep(FORMAT_UNIT, FORMAT_LINE, LABEL_UNIT, LABEL, DESCRIP_UNIT, DESCRIP, VARUNIT_UNIT, VARUNIT);
        keep(OPENED_LU, OPENED_FNAME, largestUnrecordedUnit);
        keep(LOG_OPENED, LOGFILENAME, NOTICE_COUNT, WARNING_COUNT, ERROR_COUNT, TIME_TEXT, MESSAGEBLOCK, HEADER);
        keep(ERROR);
    }

    void OnTestStart(const ::testing::TestInfo&) override {
        platform::closeEveryUnit();
        for (const auto& restore : restorers_) restore();
    }

private:
    template <typename... Variables>
    void keep(Variables&... variables) {
        (restorers_.push_back([&variables, loadTime = variables] { variables = loadTime; }), ...);
    }

    std::vector<std::function<void()>> restorers_;
};

// The listener is registered while the program starts, before any test has run.
const bool registered = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new LoadTimeState);
    return true;
}();

}  // namespace
