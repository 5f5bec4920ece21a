// The performance map: the component's capacity, power and their ratio across the entering
// temperatures of a run, at a fixed load in each mode, from ordinary calls of the run's own
// library.
#pragma once

#include <vector>

#include "RunSetting.h"
#include "UnitSession.h"

namespace type274run {

struct PerformanceCurves {
    double load = 0.0;
    double time = 0.0;  // of the calls: past the first step, where the component evaluates its model
    std::vector<double> enteringTemperature;
    std::vector<double> capacity;
    std::vector<double> power;
    std::vector<double> capacityToPower;
};

struct PerformanceMap {
    PerformanceCurves heating;
    PerformanceCurves cooling;
};

// The map over the series' entering temperatures, and at least those of the built-in year, by
// calls of the session's unit, which has been initialised. Every temperature is finite.
PerformanceMap performanceMap(UnitSession& session, const ValueRange& seriesEntering);

}  // namespace type274run
