// The report's page: everything but the run's data. The template is made at build time from
// the page's markup, script and style and the chart library with its licence; the page is the
// template with the model's section in it.
#pragma once

#include <string_view>

namespace type274run {

std::string_view reportTemplate();
extern const std::string_view reportPage;

// Where the model's section goes in the template.
inline constexpr std::string_view modelMarker = "@@MODEL@@";
// Where the run's data go in the page: the series' numbers, and the rest of the report.
inline constexpr std::string_view seriesMarker = "@@SERIES@@";
inline constexpr std::string_view reportMarker = "@@REPORT@@";

}  // namespace type274run
