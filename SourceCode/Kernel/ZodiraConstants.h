// Sizes and limits of the kernel data store.
#pragma once

#include <cstdint>

#include "type274.h"

namespace zodira {

inline constexpr std::int32_t nMaxUnits = 1000;
inline constexpr std::int32_t nMaxInputs = 10000;
inline constexpr std::int32_t nMaxOutputs = 3000;
inline constexpr std::int32_t nMaxFiles = 300;
inline constexpr std::int32_t nMaxFormats = 100;
inline constexpr std::int32_t nMaxLabels = 100;
inline constexpr std::int32_t nMaxDescriptions = 750;
inline constexpr std::int32_t nMaxVarTypes = 250;
inline constexpr std::int32_t nMaxStorageSpots = 10000;
inline constexpr std::int32_t maxDescripLength = 25;
inline constexpr std::int32_t maxVarUnitLength = 20;
inline constexpr std::int32_t maxLabelLength = 300;
inline constexpr std::int32_t maxPathLength = 300;
inline constexpr std::int32_t maxFileWidth = 1000;
// The single-precision value of 1/36000, widened: the host keeps this limit in single precision.
inline constexpr double minimumTimeStep = static_cast<double>(1.0f / 36000.0f);

// Elements of a unit's protocol record.
inline constexpr std::int32_t infoLength = ZODIRA_INFO_LENGTH;

}  // namespace zodira
