// One run as its products see it at the end: the setting, the statistics of its steps, the
// performance map when a product shows it, and how the library ended the simulation.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

#include "PerformanceMap.h"
#include "RunError.h"
#include "RunSetting.h"
#include "RunStatistics.h"

namespace type274run {

struct LibraryEnd {
    std::int32_t warnings = 0;
    std::int32_t errors = 0;
    std::optional<std::int64_t> notices;  // as the log's closing summary counts them
    std::filesystem::path logFile;  // where the library's log lines really went, in the working directory
};

struct RunRecord {
    RunSetting setting;
    RunStatistics statistics;
    std::optional<PerformanceMap> performanceMap;
    LibraryEnd end;

    // completed, or errorsReported when the library counted errors.
    ExitStatus status() const { return end.errors > 0 ? errorsReported : completed; }
};

}  // namespace type274run
