// The series as the report's charts draw it, gathered as the steps stream: every step while
// there are at most largestChartSteps of them; beyond, buckets of time about a pixel of a chart
// wide, each with the lowest and the highest value of every line the charts draw. Neighbouring
// buckets merge whenever their number passes bucketLimit, so memory and the page stay small
// however long the series.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "RunSetting.h"

namespace type274run {

inline constexpr std::uint64_t largestChartSteps = 50000;
inline constexpr std::size_t bucketLimit = 4096;

// The lines of the series charts: outputs only where the model was evaluated, power and
// capacity/power apart for each mode.
namespace chartLine {
enum : std::size_t {
    load,
    enteringTemperature,
    leavingTemperature,
    partLoadRatio,
    heatingPower,
    coolingPower,
    heatingCapacityToPower,
    coolingCapacityToPower,
    count
};
}
inline constexpr std::array<std::string_view, chartLine::count> chartLineNames{
    "load",         "entering_temperature", "leaving_temperature",       "part_load_ratio",
    "heating_power", "cooling_power",       "heating_capacity_to_power", "cooling_capacity_to_power"};

class ChartSeries {
public:
    void add(const StepResult& step);
    // The page's series data: the steps' time, inputs and outputs as one flat array, or the
    // buckets as {"limit", "width", "time", "lines": {name: [lowest, highest]}}.
    void appendJson(std::string& out) const;

private:
    using Numbers = std::array<double, 1 + heatpump::input::count + heatpump::output::count>;
    struct Bucket {
        double firstTime;  // NaN while the bucket holds no step
        std::array<double, chartLine::count> lowest;
        std::array<double, chartLine::count> highest;
    };
    static Bucket emptyBucket();
    void startBuckets();
    void addToBucket(const Numbers& step, bool evaluated);
    void mergeNeighbours();

    std::vector<Numbers> steps_;
    std::vector<bool> evaluated_;
    std::uint64_t stepCount_ = 0;
    bool bucketed_ = false;
    double origin_ = 0.0;
    double width_ = 0.0;
    std::vector<Bucket> buckets_;
};

}  // namespace type274run
