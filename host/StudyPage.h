// The study report's page, made at build time from its template, script and style, and the
// chart library with its licence: everything but the study's table.
#pragma once

#include <string_view>

namespace type274run {

extern const std::string_view studyPage;

// Where the study's table goes in the page.
inline constexpr std::string_view studyMarker = "@@STUDY@@";

}  // namespace type274run
