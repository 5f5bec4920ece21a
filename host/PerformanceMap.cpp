#include "PerformanceMap.h"

#include <cmath>

#include "Series.h"

namespace type274run {

namespace {

// This many intervals across the range of entering temperatures.
constexpr int mapIntervals = 200;
constexpr double heatingMapLoad = 1.0;
constexpr double coolingMapLoad = -1.0;

PerformanceCurves curves(UnitSession& session, double load, const ValueRange& range) {
    PerformanceCurves curve;
    curve.load = load;
    curve.time = session.startTime() + session.timeStep();
    for (int point = 0; point <= mapIntervals; ++point) {
        // Weighted ends rather than lowest + (highest - lowest) * share: the difference of two
        // finite temperatures can overflow, their weighted sum cannot.
        const double share = static_cast<double>(point) / mapIntervals;
        const double temperature =
            point == mapIntervals ? range.highest : range.lowest * (1.0 - share) + range.highest * share;
        UnitInputs inputs{};
        inputs[heatpump::input::load] = load;
        inputs[heatpump::input::enteringTemperature] = temperature;
        const UnitOutputs& outputs = session.step(curve.time, inputs);
        curve.enteringTemperature.push_back(temperature);
        curve.capacity.push_back(std::fabs(load) / outputs[heatpump::output::partLoadRatio]);
        curve.power.push_back(outputs[heatpump::output::power]);
        curve.capacityToPower.push_back(outputs[heatpump::output::capacityToPower]);
    }
    return curve;
}

}  // namespace

PerformanceMap performanceMap(UnitSession& session, const ValueRange& seriesEntering) {
    // fmin and fmax take the other side of a NaN: a series without a finite temperature
    // leaves the built-in year's range.
    const ValueRange range{std::fmin(seriesEntering.lowest, builtInYearEnteringTemperatures.lowest),
                           std::fmax(seriesEntering.highest, builtInYearEnteringTemperatures.highest)};
    return {curves(session, heatingMapLoad, range), curves(session, coolingMapLoad, range)};
}

}  // namespace type274run
