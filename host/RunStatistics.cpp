#include "RunStatistics.h"

#include <array>
#include <cmath>
#include <limits>

#include "HeatPumpModel.h"
#include "HeatPumpModelText.h"

namespace type274run {

namespace {

constexpr double notAvailable = std::numeric_limits<double>::quiet_NaN();
constexpr double fullLoad = 1.0;

constexpr double hoursPerDay = 24.0;
constexpr std::array<int, monthsPerYear> daysInMonth{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
constexpr std::array<std::string_view, monthsPerYear> monthNames{
    "January", "February", "March", "April", "May", "June", "July", "August", "September", "October", "November",
    "December"};
constexpr double hoursPerYear365 = 365.0 * hoursPerDay;
// Past 2^52 hours a double no longer holds every hour, so no month can be told there; below
// it the year fits an int64 with room to spare.
constexpr double largestMonthTime = 4503599627370496.0;

struct MonthSpan {
    std::int64_t year;  // from 1
    int month;          // from 1
    double start;
    double end;
};

// The month holding `time`, which lies within +-largestMonthTime, and the times it spans.
MonthSpan monthOf(double time) {
    const double yearIndex = std::floor(time / hoursPerYear365);
    double start = yearIndex * hoursPerYear365;
    int month = 0;
    while (month + 1 < monthsPerYear && time >= start + daysInMonth[month] * hoursPerDay) {
        start += daysInMonth[month] * hoursPerDay;
        ++month;
    }
    return {static_cast<std::int64_t>(yearIndex) + 1, month + 1, start, start + daysInMonth[month] * hoursPerDay};
}

double meanOf(double sum, std::uint64_t count) { return count > 0 ? sum / static_cast<double>(count) : notAvailable; }

// Widens the range to a value known to be finite; a range of NaN holds none yet.
void widenToFinite(double& lowest, double& highest, double value) {
    if (!(value >= lowest)) lowest = value;
    if (!(value <= highest)) highest = value;
}

// Widens the range to a finite value and leaves it for any other.
void widen(double& lowest, double& highest, double value) {
    if (std::isfinite(value)) widenToFinite(lowest, highest, value);
}

}  // namespace

std::string_view monthName(int month) { return monthNames.at(static_cast<std::size_t>(month - 1)); }

PeriodFigures::PeriodFigures()
    : lowestPartLoadRatio(notAvailable),
      highestPartLoadRatio(notAvailable),
      lowestLeavingTemperature(notAvailable),
      highestLeavingTemperature(notAvailable) {}

double PeriodFigures::meanHeatingCapacityToPower() const {
    return meanOf(heatingCapacityToPowerSum, heatingCapacityToPowerSteps);
}

double PeriodFigures::meanCoolingCapacityToPower() const {
    return meanOf(coolingCapacityToPowerSum, coolingCapacityToPowerSteps);
}

void PeriodFigures::add(const PeriodFigures& later) {
    heatingSteps += later.heatingSteps;
    coolingSteps += later.coolingSteps;
    heatingHours += later.heatingHours;
    coolingHours += later.coolingHours;
    energyDrawnFromLoop += later.energyDrawnFromLoop;
    energyRejectedToLoop += later.energyRejectedToLoop;
    heatingCapacityToPowerSum += later.heatingCapacityToPowerSum;
    heatingCapacityToPowerSteps += later.heatingCapacityToPowerSteps;
    coolingCapacityToPowerSum += later.coolingCapacityToPowerSum;
    coolingCapacityToPowerSteps += later.coolingCapacityToPowerSteps;
    widen(lowestPartLoadRatio, highestPartLoadRatio, later.lowestPartLoadRatio);
    widen(lowestPartLoadRatio, highestPartLoadRatio, later.highestPartLoadRatio);
    widen(lowestLeavingTemperature, highestLeavingTemperature, later.lowestLeavingTemperature);
    widen(lowestLeavingTemperature, highestLeavingTemperature, later.highestLeavingTemperature);
    stepsAboveFullLoad += later.stepsAboveFullLoad;
}

RunStatistics::RunStatistics(const RunSetting& setting)
    : capacityRate_(heatpump::capacityRate(setting.deck.parameterValues[heatpump::parameter::flowRate],
                                           setting.deck.parameterValues[heatpump::parameter::specificHeat])),
      entering_{notAvailable, notAvailable} {}

void RunStatistics::count(std::size_t kind, double time) {
    Finding& found = findings_[kind];
    if (found.steps == 0) found.firstTime = time;
    ++found.steps;
}

// Inline, as nearly every step falls in the month of the step before.
inline PeriodFigures* RunStatistics::monthFiguresOf(const StepResult& step) {
    const double middle = step.length > 0.0 ? step.time - step.length * 0.5 : step.time;
    // The span before the first month is empty: no time lies in it.
    if (middle >= lastMonthStart_ && middle < lastMonthEnd_) return &lastMonth_->figures;
    return enterMonthOf(middle);
}

PeriodFigures* RunStatistics::enterMonthOf(double middle) {
    // Also false for a NaN or an infinity.
    if (!(std::fabs(middle) <= largestMonthTime)) return nullptr;
    const MonthSpan span = monthOf(middle);
    const auto [entry, added] = months_.try_emplace((span.year - 1) * monthsPerYear + span.month - 1);
    if (added) {
        entry->second.year = span.year;
        entry->second.month = span.month;
    }
    lastMonth_ = &entry->second;
    lastMonthStart_ = span.start;
    lastMonthEnd_ = span.end;
    return &lastMonth_->figures;
}

void RunStatistics::add(std::span<const StepResult> steps) {
    if (steps.empty()) return;
    if (steps_ == 0) firstTime_ = steps.front().time;
    lastTime_ = steps.back().time;
    steps_ += steps.size();
    for (const StepResult& step : steps) addToFigures(step);
}

// Inline, as it runs for every step.
inline void RunStatistics::addToFigures(const StepResult& step) {
    const double entering = step.inputs[heatpump::input::enteringTemperature];
    // Nearly every value lies within the range so far, which two comparisons tell; a value not
    // finite fails one of them too.
    if (!(entering >= entering_.lowest && entering <= entering_.highest)) {
        widen(entering_.lowest, entering_.highest, entering);
    }
    PeriodFigures* const month = monthFiguresOf(step);
    if (!step.evaluated) {
        ++stepsBeforeStart_;
        return;
    }
    if (month == nullptr) count(finding::monthUnknown, step.time);
    PeriodFigures& period = month != nullptr ? *month : withoutMonth_;

    const auto& out = step.outputs;
    const double cooledBy = entering - out[heatpump::output::leavingTemperature];
    const double energy = capacityRate_ * std::fabs(cooledBy) * step.length;
    // Nearly every step is finite throughout, which one sum tells: a sum less itself is zero
    // when it is finite. A sum that overflows only sends the step to the look at each value.
    static_assert(heatpump::output::power + 1 == heatpump::output::count, "every output enters the sum");
    const double sum = step.length + energy + out[heatpump::output::partLoadRatio] +
                       out[heatpump::output::leavingTemperature] + out[heatpump::output::capacityToPower] +
                       out[heatpump::output::power];
    if (sum - sum == 0.0) {
        addEvaluated<true>(period, step, cooledBy, energy);
    } else {
        addEvaluated<false>(period, step, cooledBy, energy);
    }
}

template <bool allFinite>
void RunStatistics::addEvaluated(PeriodFigures& period, const StepResult& step, double cooledBy, double energy) {
    const auto& out = step.outputs;
    const double partLoadRatio = out[heatpump::output::partLoadRatio];
    const double leaving = out[heatpump::output::leavingTemperature];
    const double capacityToPower = out[heatpump::output::capacityToPower];
    const double power = out[heatpump::output::power];
    const bool lengthFinite = allFinite || std::isfinite(step.length);
    const bool partLoadRatioFinite = allFinite || std::isfinite(partLoadRatio);
    const bool leavingFinite = allFinite || std::isfinite(leaving);
    const bool capacityToPowerFinite = allFinite || std::isfinite(capacityToPower);
    const bool energyFinite = allFinite || std::isfinite(energy);
    const bool powerFinite = allFinite || std::isfinite(power);
    // A NaN load takes the cooling branch, as in the component.
    const bool heating = step.inputs[heatpump::input::load] >= 0.0;
    if (heating) {
        ++period.heatingSteps;
        if (lengthFinite) period.heatingHours += step.length;
        if (capacityToPowerFinite) {
            period.heatingCapacityToPowerSum += capacityToPower;
            ++period.heatingCapacityToPowerSteps;
        }
    } else {
        ++period.coolingSteps;
        if (lengthFinite) period.coolingHours += step.length;
        if (capacityToPowerFinite) {
            period.coolingCapacityToPowerSum += capacityToPower;
            ++period.coolingCapacityToPowerSteps;
        }
    }
    if (partLoadRatioFinite) widenToFinite(period.lowestPartLoadRatio, period.highestPartLoadRatio, partLoadRatio);
    if (leavingFinite) widenToFinite(period.lowestLeavingTemperature, period.highestLeavingTemperature, leaving);
    if (partLoadRatio > fullLoad) {
        ++period.stepsAboveFullLoad;
        count(finding::aboveFullLoad, step.time);
    }
    if (energyFinite && cooledBy > 0.0) period.energyDrawnFromLoop += energy;
    if (energyFinite && cooledBy < 0.0) period.energyRejectedToLoop += energy;

    // Comparisons that a NaN fails leave it to the finding of values that are not finite.
    if (capacityToPower < heatpump::lowestRealCapacityToPower || capacityToPower > heatpump::highestRealCapacityToPower) {
        count(finding::unlikeRealHeatPumps, step.time);
    }

    if (!(lengthFinite && partLoadRatioFinite && leavingFinite && capacityToPowerFinite && energyFinite &&
          powerFinite)) {
        count(finding::notFinite, step.time);
    }
    // The capacity is the ratio times the power; a zero or negative one, or a zero or negative
    // power, means the fits were used past the temperatures where they make sense.
    if (power <= 0.0 || capacityToPower * power <= 0.0) count(finding::outsideSoundRange, step.time);
}

void RunStatistics::close() {
    totals_ = PeriodFigures{};
    for (const auto& [key, month] : months_) totals_.add(month.figures);
    totals_.add(withoutMonth_);
}

}  // namespace type274run
