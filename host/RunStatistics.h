// The figures of one run, gathered once as the steps go by: the counts, the extremes, the means
// per mode, the loop energies, the months and the findings. The summary, the monthly CSV, the
// report and a study's tables all read them from here and only format them.
//
// One rule for values that are not finite: a step's output, length or loop energy that is
// infinite or not a number is left out of every sum, mean and extreme it would enter, and the
// "Values not finite" finding counts the step.
//
// Months are those of a 365-day year in the run's time unit taken as hours, the first January
// starting at time 0; a step belongs to the month that holds the middle of the time it stands
// for. The steps before the start (zero outputs) are counted and make their month appear, but
// add nothing to the figures.
#pragma once

#include <cstdint>
#include <map>
#include <span>
#include <string_view>

#include "Findings.h"
#include "RunSetting.h"

namespace type274run {

// What a stretch of evaluated steps adds up to: one month, or the whole run.
struct PeriodFigures {
    std::uint64_t heatingSteps = 0;  // load >= 0
    std::uint64_t coolingSteps = 0;  // load < 0, or not a number, as the component takes it
    double heatingHours = 0.0;
    double coolingHours = 0.0;
    // Heat-capacity rate x |entering - leaving| x step: drawn when the fluid leaves colder.
    double energyDrawnFromLoop = 0.0;
    double energyRejectedToLoop = 0.0;
    double heatingCapacityToPowerSum = 0.0;
    std::uint64_t heatingCapacityToPowerSteps = 0;  // the steps in the sum
    double coolingCapacityToPowerSum = 0.0;
    std::uint64_t coolingCapacityToPowerSteps = 0;
    // NaN while no step gave a finite value.
    double lowestPartLoadRatio;
    double highestPartLoadRatio;
    double lowestLeavingTemperature;
    double highestLeavingTemperature;
    std::uint64_t stepsAboveFullLoad = 0;  // part-load ratio above 1

    PeriodFigures();
    double meanHeatingCapacityToPower() const;  // NaN without a finite heating value
    double meanCoolingCapacityToPower() const;
    // Adds the figures of a later stretch to these.
    void add(const PeriodFigures& later);
};

struct MonthFigures {
    std::int64_t year = 1;  // from 1; a step before time 0 falls in year 0 or earlier
    int month = 1;          // 1 is January
    PeriodFigures figures;
};

inline constexpr int monthsPerYear = 12;
std::string_view monthName(int month);

class RunStatistics {
public:
    explicit RunStatistics(const RunSetting& setting);

    // Feeds one step, or a block of them; the steps come in time order.
    void add(const StepResult& step) { add({&step, 1}); }
    void add(std::span<const StepResult> steps);
    // Sums the months into the run's totals once every step is in.
    void close();

    std::uint64_t steps() const { return steps_; }
    std::uint64_t stepsBeforeStart() const { return stepsBeforeStart_; }
    double firstTime() const { return firstTime_; }  // meaningful when steps() > 0
    double lastTime() const { return lastTime_; }
    // The entering temperatures of every step of the series.
    const ValueRange& enteringTemperatures() const { return entering_; }
    // The whole run's figures once close has run: the months' in time order, then those of the
    // steps of no month.
    const PeriodFigures& totals() const { return totals_; }
    // In time order, one for each month the series touches, keyed by months since year 1.
    const std::map<std::int64_t, MonthFigures>& months() const { return months_; }
    const Findings& findings() const { return findings_; }

private:
    // The figures of the step's month, made when it is new; null when no month can be told.
    PeriodFigures* monthFiguresOf(const StepResult& step);
    // The same for a step that lies outside the month of the step before.
    PeriodFigures* enterMonthOf(double middle);
    void count(std::size_t kind, double time);
    // One step of a block, whose counts and times add has taken.
    void addToFigures(const StepResult& step);
    // Adds an evaluated step to its period; with `allFinite`, every value it adds is known to
    // be finite, and none is looked at alone.
    template <bool allFinite>
    void addEvaluated(PeriodFigures& period, const StepResult& step, double cooledBy, double energy);

    double capacityRate_;
    std::uint64_t steps_ = 0;
    std::uint64_t stepsBeforeStart_ = 0;
    double firstTime_ = 0.0;
    double lastTime_ = 0.0;
    ValueRange entering_;
    std::map<std::int64_t, MonthFigures> months_;
    PeriodFigures withoutMonth_;  // the evaluated steps whose month cannot be told
    PeriodFigures totals_;
    Findings findings_ = noFindings;
    // The month of the step before, and the times it spans: none, and so no time, at first.
    MonthFigures* lastMonth_ = nullptr;
    double lastMonthStart_ = 0.0;
    double lastMonthEnd_ = 0.0;
};

}  // namespace type274run
