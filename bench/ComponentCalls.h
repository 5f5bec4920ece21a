// The calls of one unit of TYPE 274 as a host makes them, shared by the component's timing and
// instruction-count programs: the three steps measured, and the protocol that precedes them.
#pragma once

#include <cstdint>

#include "ProtocolRecord.h"
#include "type274.h"

namespace bench {

struct Step {
    double time;
    double load;
    double entering;
};

inline constexpr Step heating{10.0, 3000.0, 10.0};
inline constexpr Step cooling{10.0, -3000.0, 25.0};
inline constexpr Step firstStep{0.25, 3000.0, 10.0};

// The arguments of one unit's call, kept in memory as a host keeps them.
struct UnitArguments {
    double time;
    double inputs[2];
    double outputs[4] = {};
    double parameters[2] = {1000.0, 4.19};
    InfoElements info = heatPumpUnit(ZODIRA_CALL_VERSION_QUERY, 1);

    explicit UnitArguments(const Step& step) : time(step.time), inputs{step.load, step.entering} {}
};

using Component = decltype(&TYPE274);

inline std::int32_t call(Component component, UnitArguments& unit) {
    return component(&unit.time, unit.inputs, unit.outputs, nullptr, nullptr, unit.parameters, unit.info.data());
}

// The host's protocol before the ordinary calls: the version query, then the initialisation.
inline void prepare(Component component, UnitArguments& unit) {
    const zodira::InfoRecord record = named(unit.info);
    call(component, unit);
    record[ZODIRA_INFO_CALL_KIND] = ZODIRA_CALL_INITIALISATION;
    call(component, unit);
    record[ZODIRA_INFO_CALL_KIND] = ZODIRA_CALL_ORDINARY;
}

}  // namespace bench
