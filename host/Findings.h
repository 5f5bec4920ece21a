// Plausibility findings: steps whose results a person should not trust without a look, each
// counted with the time it first happened. The component itself validates nothing.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "ResultSink.h"

namespace type274run {

struct Finding {
    std::string_view label;    // as the summary shows it
    std::string_view meaning;  // one line, as the report explains it
    std::uint64_t steps = 0;
    double firstTime = 0.0;  // meaningful when steps > 0
};

class PlausibilityFindings : public ResultSink {
public:
    PlausibilityFindings();
    void begin(const RunSetting&) override;
    void step(const StepResult& result) override;

    // Part-load ratio above 1, outputs that are not finite, and entering temperatures outside
    // the fits' sound range, in that order.
    const std::array<Finding, 3>& findings() const { return findings_; }

private:
    std::array<Finding, 3> findings_;
};

// "none", or the count and first time: "12 steps, first at time 4.5".
std::string findingValue(const Finding& finding);

}  // namespace type274run
