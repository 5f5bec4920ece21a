// A component library whose component fails with a C++ exception on its ordinary calls: to
// the tool, an exception it does not expect.
#include <stdexcept>

#include "type274.h"

#define FAULTY_EXPORT extern "C"

FAULTY_EXPORT int32_t TYPE274(const double*, const double*, double*, const void*, const void*, const double*,
                              int32_t* info) {
    const zodira::InfoRecord record(info);
    if (record[ZODIRA_INFO_CALL_KIND] == ZODIRA_CALL_VERSION_QUERY) record[ZODIRA_INFO_PROTOCOL_VERSION] = ZODIRA_PROTOCOL_VERSION;
    if (record[ZODIRA_INFO_CALL_KIND] == ZODIRA_CALL_ORDINARY) throw std::logic_error("the faulty component failed");
    return 1;
}

FAULTY_EXPORT void MESSAGES(const int32_t*, const char*, const char*, const int32_t*, const int32_t*, int32_t,
                            int32_t) {}
FAULTY_EXPORT int32_t ZODIRAFUNCTIONS_mp_GETNUMBEROFERRORS() { return 0; }
FAULTY_EXPORT int32_t ZODIRAFUNCTIONS_mp_GETNUMBEROFWARNINGS() { return 0; }
FAULTY_EXPORT double ZODIRAFUNCTIONS_mp_GETSIMULATIONSTARTTIME() { return 0.0; }
FAULTY_EXPORT double ZODIRAFUNCTIONS_mp_GETSIMULATIONTIMESTEP() { return 1.0; }
