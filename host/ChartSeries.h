// The series as the report's charts draw it, gathered as the steps stream: every step while
// there are at most largestChartSteps of them; beyond, buckets of time about a pixel of a chart
// wide, each with the lowest and the highest value of every line the charts draw. Neighbouring
// buckets merge whenever their number passes bucketLimit, so memory and the page stay small
// however long the series.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "RunSetting.h"

namespace type274run {

// Above this many steps the charts take buckets: the steps before are held until then, and
// that is most of what a long run's report needs of memory.
inline constexpr std::uint64_t largestChartSteps = 20000;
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

// The columns of a step in the page's flat array, by name: the time, the inputs and the
// outputs, each list in the descriptor's order.
inline constexpr std::size_t stepColumnCount = 1 + heatpump::input::count + heatpump::output::count;
constexpr std::array<std::string_view, stepColumnCount> stepColumnNames() {
    std::array<std::string_view, stepColumnCount> names{heatpump::time.name};
    for (std::size_t input = 0; input < heatpump::input::count; ++input) names[1 + input] = heatpump::inputs[input].name;
    for (std::size_t output = 0; output < heatpump::output::count; ++output) {
        names[1 + heatpump::input::count + output] = heatpump::outputs[output].name;
    }
    return names;
}

class ChartSeries {
public:
    void add(const StepResult& step);
    // The page's series data: the steps' time, inputs and outputs as one flat array, or the
    // buckets as {"limit", "width", "time", "lines": {name: [lowest, highest]}}.
    // Handed to `write` in pieces.
    void writeJson(const std::function<void(std::string_view)>& write) const;

private:
    using Numbers = std::array<double, stepColumnCount>;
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
