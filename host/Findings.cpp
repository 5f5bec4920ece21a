#include "Findings.h"

#include <cmath>

#include "NumberText.h"

namespace type274run {

namespace {

enum FindingIndex : std::size_t { aboveFullLoad, notFinite, outsideSoundRange };

constexpr double fullLoad = 1.0;

constexpr std::array<Finding, 3> noFindings{{
    {"Part-load ratio above 1", "steps whose load is larger than the capacity (part-load ratio above 1)"},
    {"Outputs not finite", "steps with an output that is infinite or not a number"},
    {"Outside the fits' sound range",
     "steps whose entering temperature lies where the active mode's capacity or power is zero or below"},
}};

void count(Finding& finding, double time) {
    if (finding.steps == 0) finding.firstTime = time;
    ++finding.steps;
}

}  // namespace

PlausibilityFindings::PlausibilityFindings() : findings_(noFindings) {}

void PlausibilityFindings::begin(const RunSetting&) { findings_ = noFindings; }

void PlausibilityFindings::step(const StepResult& result) {
    if (!result.evaluated) return;
    const auto& out = result.outputs;
    const double partLoadRatio = out[slot::partLoadRatio];
    const double capacityToPower = out[slot::capacityToPower];
    const double power = out[slot::power];
    if (partLoadRatio > fullLoad) count(findings_[aboveFullLoad], result.time);
    bool finite = true;
    for (const double value : out) finite = finite && std::isfinite(value);
    if (!finite) count(findings_[notFinite], result.time);
    // The capacity is the ratio times the power; a zero or negative one, or a zero or negative
    // power, means the fits were used past the temperatures where they make sense.
    const double capacity = capacityToPower * power;
    if (power <= 0.0 || capacity <= 0.0) count(findings_[outsideSoundRange], result.time);
}

std::string findingValue(const Finding& finding) {
    if (finding.steps == 0) return "none";
    return std::to_string(finding.steps) + (finding.steps == 1 ? " step" : " steps") + ", first at time " +
           roundTrip(finding.firstTime);
}

}  // namespace type274run
