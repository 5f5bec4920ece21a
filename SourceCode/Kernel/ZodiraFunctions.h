// The queries that hand the store's values to components, as plain functions. The exported
// ZODIRAFUNCTIONS_mp_ routines wrap these with the calling contract.
#pragma once

#include <cstdint>
#include <string_view>

#include "ZodiraData.h"

namespace zodira {

// Scalar queries with a rule of their own; the others return a store variable as it stands.
std::int32_t iterationNumber(std::int32_t unit);
bool errorFound();
std::int32_t checkStability();

// Text queries. Each answer is the text of the query's declared length, or a fallback text
// that the caller blank-fills to that length.
inline constexpr std::string_view formatFallback = "***";
inline constexpr std::string_view labelFallback = "Label not available";
inline constexpr std::string_view descriptionFallback = "Not available";
inline constexpr std::string_view unitsFallback = "Unknown";

std::string_view formatLine(std::int32_t unit, std::int32_t index);
std::string_view label(std::int32_t unit, std::int32_t index);
std::string_view variableDescription(std::int32_t unit, std::int32_t index);
std::string_view variableUnits(std::int32_t unit, std::int32_t index);

}  // namespace zodira
