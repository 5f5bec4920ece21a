// The monthly table as CSV: the header below and one line per month of the run's statistics;
// a figure without a value is empty.
#pragma once

#include <string>
#include <string_view>

#include "PendingOutputFile.h"
#include "ResultSink.h"

namespace type274run {

inline constexpr std::string_view monthlyHeader =
    "year,month,heating_hours,cooling_hours,energy_drawn_from_loop,energy_rejected_to_loop,"
    "mean_capacity_to_power_heating,mean_capacity_to_power_cooling,largest_part_load_ratio,"
    "steps_part_load_ratio_above_1";

std::string monthlyCsv(const RunStatistics& statistics);

// Writes the table to its file when the run has ended.
class MonthlyCsvSink : public ResultSink {
public:
    explicit MonthlyCsvSink(PendingOutputFile& file);
    void finish(const RunRecord& run) override;

private:
    PendingOutputFile& file_;
};

}  // namespace type274run
