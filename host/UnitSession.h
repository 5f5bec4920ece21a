// One unit of type 274 driven through the host protocol: the headers, the version query, the
// initialisation call, one ordinary call for each step and the closing summary of the log.
#pragma once

#include <array>
#include <cstdint>
#include <limits>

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
    // Inline, as the run makes it for every step.
    const UnitOutputs& step(double time, const UnitInputs& inputs) {
        step(time, inputs, outputs_);
        return outputs_;
    }
    // The same, the outputs written where the caller keeps them.
    void step(double time, const UnitInputs& inputs, UnitOutputs& outputs) {
        time_ = time;
        outputs.fill(std::numeric_limits<double>::quiet_NaN());
        info_[ZODIRA_INFO_CALL_KIND] = ZODIRA_CALL_ORDINARY;
        call(inputs, outputs);
    }
    // Writes the log's closing summary: a normal end, or a stop with errors when any were counted.
    SessionEnd finish();

private:
    void call(const UnitInputs& inputs, UnitOutputs& outputs) {
        // The component reads no states or derivatives; the host still passes their arrays.
        static constexpr std::array<double, 1> states{};
        static constexpr std::array<double, 1> derivatives{};
        library_.type274(&time_, inputs.data(), outputs.data(), states.data(), derivatives.data(),
                         parameters_.data(), info_.data());
    }

    const ComponentExports& library_;
    std::array<std::int32_t, ZODIRA_INFO_LENGTH> elements_{};
    zodira::InfoRecord info_{elements_.data()};
    std::array<double, zodira::heatpump::parameters.size()> parameters_{};
    double time_ = 0.0;
    UnitOutputs outputs_{};
};

}  // namespace type274run
