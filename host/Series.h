// The time series that drives the unit: the built-in year, or a user's CSV.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "RunSetting.h"

namespace type274run {

using UnitInputs = std::array<double, zodira::heatpump::inputs.size()>;

// Left without default values, so that the blocks of a long series are not filled twice.
struct SeriesStep {
    double time;
    UnitInputs inputs;
};

// The steps in blocks of fixed size: growing it never copies what it holds, so a long series
// takes its own size and no more.
class StepTable {
public:
    void push_back(const SeriesStep& step);
    std::uint64_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    const SeriesStep& operator[](std::uint64_t index) const { return blocks_[index / blockSteps][index % blockSteps]; }
    const SeriesStep& front() const { return (*this)[0]; }
    const SeriesStep& back() const { return (*this)[size_ - 1]; }

private:
    static constexpr std::uint64_t blockSteps = 16384;
    std::vector<std::unique_ptr<SeriesStep[]>> blocks_;
    std::uint64_t size_ = 0;
};

struct Series {
    std::string description;
    StepTable steps;
};

inline constexpr int hoursPerYear = 8760;

// The built-in year's ground loop: its mean temperature and the amplitudes of its seasonal
// and daily swings, which bound the temperatures it holds.
inline constexpr double builtInGroundMean = 13.0;
inline constexpr double builtInGroundSeasonalSwing = 8.0;
inline constexpr double builtInGroundDailySwing = 0.4;
inline constexpr ValueRange builtInYearEnteringTemperatures{
    builtInGroundMean - builtInGroundSeasonalSwing - builtInGroundDailySwing,
    builtInGroundMean + builtInGroundSeasonalSwing + builtInGroundDailySwing};

// 8760 hourly steps at times 1 to 8760: heating loads in winter, cooling loads in summer,
// both with a daily swing, and a ground-loop temperature that lags the seasons.
Series builtInYear();

// The columns a series must name: time, then the unit's inputs.
inline constexpr std::string_view timeColumn = "time";

// Reads a CSV series from the stream in large blocks; `source` names it in messages. Throws
// RunError with inputError, naming the line and column at fault.
Series readSeries(std::FILE* stream, const std::string& source);

}  // namespace type274run
