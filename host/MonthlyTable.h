// Energy and performance month by month. Time is in hours, as in the built-in year: months of
// a 365-day year, the first January starting at time 0; a step belongs to the month that holds
// the middle of the time it stands for.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "PendingOutputFile.h"
#include "ResultSink.h"

namespace type274run {

struct MonthFigures {
    std::int64_t year = 1;  // from 1; a step before time 0 falls in year 0 or earlier
    int month = 1;          // 1 is January
    double heatingHours = 0.0;
    double coolingHours = 0.0;
    double energyDrawnFromLoop = 0.0;
    double energyRejectedToLoop = 0.0;
    double heatingCapacityToPowerSum = 0.0;
    std::uint64_t heatingCapacityToPowerSteps = 0;
    double coolingCapacityToPowerSum = 0.0;
    std::uint64_t coolingCapacityToPowerSteps = 0;
    double largestPartLoadRatio = 0.0;  // NaN while no step of the month gave a number
    std::uint64_t stepsAboveFullLoad = 0;  // part-load ratio above 1

    double meanHeatingCapacityToPower() const;  // NaN without a heating step
    double meanCoolingCapacityToPower() const;
};

std::string_view monthName(int month);

// Adds up the evaluated steps; the steps before the start (zero outputs) only make their
// month appear. Values that are not finite are left out of the sums; the findings count them.
class MonthlyTable : public ResultSink {
public:
    void begin(const RunSetting& setting) override;
    void step(const StepResult& result) override;

    // In time order, one for each month the series touches.
    const std::map<std::int64_t, MonthFigures>& months() const { return months_; }

private:
    double capacityRate_ = 0.0;
    std::map<std::int64_t, MonthFigures> months_;
    // The month of the step before, and the times it spans.
    MonthFigures* last_ = nullptr;
    double lastStart_ = 0.0;
    double lastEnd_ = 0.0;
};

inline constexpr std::string_view monthlyHeader =
    "year,month,heating_hours,cooling_hours,energy_drawn_from_loop,energy_rejected_to_loop,"
    "mean_capacity_to_power_heating,mean_capacity_to_power_cooling,largest_part_load_ratio,"
    "steps_part_load_ratio_above_1";

// The table as CSV, the header above and one line per month; a figure without a value is empty.
std::string monthlyCsv(const MonthlyTable& table);

// Writes the table's CSV to its file when the run has ended.
class MonthlyCsvSink : public ResultSink {
public:
    MonthlyCsvSink(PendingOutputFile& file, const MonthlyTable& table);
    void step(const StepResult&) override {}
    void finish(const RunEnd&) override;

private:
    const MonthlyTable& table_;
    PendingOutputFile& file_;
};

}  // namespace type274run
