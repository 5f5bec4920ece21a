// One unit of type 274 driven through the host protocol: the headers, the version query, the
// initialisation call, one ordinary call for each step and the closing summary of the log.
#pragma once

#include <array>
#include <cstdint>

#include "ComponentLibrary.h"
#include "RunSetting.h"
#include "Series.h"

namespace type274run {

using UnitOutputs = std::array<double, zodira::heatpump::outputs.size()>;

struct SessionEnd {
    std::int32_t warnings = 0;
    std::int32_t errors = 0;
};

class UnitSession {
public:
    UnitSession(const ComponentExports& library, const UnitDeck& deck);
    UnitSession(const UnitSession&) = delete;
    UnitSession& operator=(const UnitSession&) = delete;

    // The protocol version the component answers; the query writes nothing.
    std::int32_t queryVersion();
    // Starts the simulation: writes the headers of the listing and the log, then makes the
    // initialisation call, on which the component's checker reports any count of the deck
    // that does not fit it.
    void initialise();
    // The library's start time and time step, read after the initialisation.
    double startTime() const { return library_.startTime(); }
    double timeStep() const { return library_.timeStep(); }
    // The outputs of an ordinary call at `time`; an output the component left unwritten is NaN.
    const UnitOutputs& step(double time, const UnitInputs& inputs);
    // Writes the log's closing summary: a normal end, or a stop with errors when any were counted.
    SessionEnd finish();

private:
    void call(const UnitInputs& inputs);

    const ComponentExports& library_;
    std::array<std::int32_t, ZODIRA_INFO_LENGTH> elements_{};
    zodira::InfoRecord info_{elements_.data()};
    std::array<double, zodira::heatpump::parameters.size()> parameters_{};
    double time_ = 0.0;
    UnitOutputs outputs_{};
};

}  // namespace type274run
