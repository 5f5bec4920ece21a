/*
 * Turns a finding into display text; with no steps counted, firstTime is meaningless and is left
 * out.
 */
#include "Findings.h"

#include "NumberText.h"

namespace type274run {

std::string findingValue(const Finding& finding) {
    if (finding.steps == 0) return "none";
    return std::to_string(finding.steps) + (finding.steps == 1 ? " step" : " steps") + ", first at time " +
           roundTrip(finding.firstTime);
}

}  // namespace type274run
