// The heat pump's model in words: its two branches' equations, their coefficients, a worked
// example and what the outputs are, written from the constants of HeatPumpModel.h. The README,
// the run report and the FMU's documentation page all show this one text.
#pragma once

#include <string>
#include <string_view>

namespace zodira::heatpump {

// The ratios of capacity to power that real heat pumps have; a ratio outside them shows that
// capacity and power are not in one unit, or that the fits are used where they do not hold.
inline constexpr double lowestRealCapacityToPower = 1.0;
inline constexpr double highestRealCapacityToPower = 15.0;

// The section "The model" in Markdown, from its heading to the end of its last paragraph.
std::string modelSectionMarkdown();

// The same section as HTML: a <section id="model"> whose headings start at <h2>.
std::string modelSectionHtml();

// A Markdown text with its section "The model" (from that heading to the next heading of its
// level, or to the end) made what modelSectionMarkdown gives; a text without one gets it at the end.
std::string withModelSection(std::string_view markdown);

// The model in two lines for a command's help, each ending with a line feed.
std::string modelHelpLines();

}  // namespace zodira::heatpump
