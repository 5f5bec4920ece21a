// The time series that drives the unit: the built-in year, or a user's CSV.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace type274run {

struct SeriesStep {
    double time = 0.0;
    double load = 0.0;
    double enteringTemperature = 0.0;
};

struct Series {
    std::string description;
    std::vector<SeriesStep> steps;
};

inline constexpr int hoursPerYear = 8760;

// 8760 hourly steps at times 1 to 8760: heating loads in winter, cooling loads in summer,
// both with a daily swing, and a ground-loop temperature that lags the seasons.
Series builtInYear();

// Parses a CSV series; `source` names it in messages. Throws RunError with inputError,
// naming the line and column at fault.
Series parseSeries(std::string_view text, const std::string& source);

}  // namespace type274run
