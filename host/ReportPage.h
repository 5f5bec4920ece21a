// The report's page, made at build time from the template, the page's script and style, and
// the chart library with its licence: everything but the run's data.
#pragma once

#include <string_view>

namespace type274run {

extern const std::string_view reportPage;

// Where the run's data go in the page: the series' numbers, and the rest of the report.
inline constexpr std::string_view seriesMarker = "@@SERIES@@";
inline constexpr std::string_view reportMarker = "@@REPORT@@";

}  // namespace type274run
