// Plausibility findings: steps whose results a person should not trust without a look, each
// counted with the time it first happened. The component itself validates nothing; the run's
// statistics count them.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace type274run {

namespace finding {
enum : std::size_t { aboveFullLoad, unlikeRealHeatPumps, notFinite, outsideSoundRange, monthUnknown, count };
}

struct Finding {
    std::string_view label;    // as the summary shows it
    std::string_view meaning;  // one line, as the report explains it
    std::uint64_t steps = 0;
    double firstTime = 0.0;  // meaningful when steps > 0
};

using Findings = std::array<Finding, finding::count>;

// Every finding with no step counted, in the order of the enumeration.
inline constexpr Findings noFindings{{
    {"Part-load ratio above 1", "steps whose load is larger than the capacity (part-load ratio above 1)"},
    {"Implausible capacity/power",
     "steps whose capacity/power lies outside the range of real heat pumps (the model's section says which and "
     "why): the fits' capacity and power are not in one unit, or the fits are used where they do not hold"},
    {"Values not finite",
     "steps with an output, a length or a loop energy that is infinite or not a number; the figures leave such "
     "values out"},
    {"Outside the fits' sound range",
     "steps whose entering temperature lies where the active mode's capacity or power is zero or below"},
    {"Month not known",
     "steps whose time is too large for a calendar month to be told; the monthly table leaves them out"},
}};

// "none", or the count and first time: "12 steps, first at time 4.5".
std::string findingValue(const Finding& finding);

}  // namespace type274run
