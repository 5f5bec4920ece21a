/*
 * Sorts the steps of a run into calendar months, adds up hours, energy and performance for each,
 * and writes the result as CSV. begin() must come first: it sets the heat-capacity rate and
 * empties the months. step() then finds a step's month and adds to its entry, keeping the last
 * entry and its span so that neighbouring steps skip the search. MonthlyCsvSink holds only a
 * reference to the table, which must outlive it and have taken its last step before finish() reads
 * it.
 */
#include "MonthlyTable.h"

#include <array>
#include <cmath>
#include <limits>

#include "NumberText.h"

namespace type274run {

namespace {

constexpr double hoursPerDay = 24.0;
constexpr std::array<int, 12> daysInMonth{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
constexpr std::array<std::string_view, 12> monthNames{"January", "February", "March",     "April",
                                                      "May",     "June",     "July",      "August",
                                                      "September", "October", "November", "December"};
constexpr double hoursPerYear365 = 365.0 * hoursPerDay;
constexpr double fullLoad = 1.0;
constexpr double notAvailable = std::numeric_limits<double>::quiet_NaN();

struct MonthSpan {
    std::int64_t year;  // from 1
    int month;          // from 1
    double start;
    double end;
};

// The month holding `time`, and the times it spans.
MonthSpan monthOf(double time) {
    // floor() rounds towards minus infinity, so times before 0 get a proper year too: time -1
    // gives yearIndex -1, a start of -8760 and December of year 0.
    const double yearIndex = std::floor(time / hoursPerYear365);
    double start = yearIndex * hoursPerYear365;
    int month = 0;
    // The search stops at December, which keeps the index inside the array. Time 744.5 is past
    // January's 31 x 24 = 744 hours and gives February, from 744 to 1416.
    while (month + 1 < static_cast<int>(daysInMonth.size()) && time >= start + daysInMonth[month] * hoursPerDay) {
        start += daysInMonth[month] * hoursPerDay;
        ++month;
    }
    return {static_cast<std::int64_t>(yearIndex) + 1, month + 1, start, start + daysInMonth[month] * hoursPerDay};
}

double meanOf(double sum, std::uint64_t count) { return count > 0 ? sum / static_cast<double>(count) : notAvailable; }

}  // namespace

std::string_view monthName(int month) { return monthNames.at(static_cast<std::size_t>(month - 1)); }

double MonthFigures::meanHeatingCapacityToPower() const {
    return meanOf(heatingCapacityToPowerSum, heatingCapacityToPowerSteps);
}

double MonthFigures::meanCoolingCapacityToPower() const {
    return meanOf(coolingCapacityToPowerSum, coolingCapacityToPowerSteps);
}

void MonthlyTable::begin(const RunSetting& setting) {
    capacityRate_ = setting.deck.parameterValues[0] * setting.deck.parameterValues[1];
    months_.clear();
    // The pointer led into the map just cleared, so it must be dropped with it.
    last_ = nullptr;
}

void MonthlyTable::step(const StepResult& result) {
    // A step of length 1 ending at 744 has its middle at 743.5 and counts for January, though 744
    // itself is February's first hour. A length of zero or NaN falls back to the time itself.
    const double middle = result.length > 0.0 ? result.time - result.length * 0.5 : result.time;
    // A middle that is not finite has no month, so the step is dropped whole.
    if (!std::isfinite(middle)) return;
    if (last_ == nullptr || !(middle >= lastStart_ && middle < lastEnd_)) {
        const MonthSpan span = monthOf(middle);
        const std::int64_t monthsPerYear = static_cast<std::int64_t>(daysInMonth.size());
        // The keys number the months in time order, with 0 for January of year 1. A month that
        // steps come back to keeps its sums, because try_emplace leaves an existing entry alone.
        const auto [entry, added] = months_.try_emplace((span.year - 1) * monthsPerYear + span.month - 1);
        if (added) {
            entry->second.year = span.year;
            entry->second.month = span.month;
            entry->second.largestPartLoadRatio = notAvailable;
        }
        // Entries of a std::map stay in place when others are added, so this pointer remains valid
        // until begin() clears the map.
        last_ = &entry->second;
        lastStart_ = span.start;
        lastEnd_ = span.end;
    }
    if (!result.evaluated) return;

    MonthFigures& month = *last_;
    const double load = result.inputs[slot::load];
    const double entering = result.inputs[slot::enteringTemperature];
    const double partLoadRatio = result.outputs[slot::partLoadRatio];
    const double leaving = result.outputs[slot::leavingTemperature];
    const double capacityToPower = result.outputs[slot::capacityToPower];
    const bool heating = load >= 0.0;  // a NaN load takes the cooling branch, as in the component
    const double length = std::isfinite(result.length) ? result.length : 0.0;
    (heating ? month.heatingHours : month.coolingHours) += length;
    if (std::isfinite(capacityToPower)) {
        if (heating) {
            month.heatingCapacityToPowerSum += capacityToPower;
            ++month.heatingCapacityToPowerSteps;
        } else {
            month.coolingCapacityToPowerSum += capacityToPower;
            ++month.coolingCapacityToPowerSteps;
        }
    }
    if (std::isfinite(partLoadRatio)) {
        // The negated test also holds against the initial NaN, so the month's first finite ratio
        // is taken; a plain > would leave the NaN there for good.
        if (!(partLoadRatio <= month.largestPartLoadRatio)) month.largestPartLoadRatio = partLoadRatio;
        if (partLoadRatio > fullLoad) ++month.stepsAboveFullLoad;
    }
    // Heat-capacity rate x |entering - leaving| x step: drawn when the fluid leaves colder.
    const double cooledBy = entering - leaving;
    const double energy = capacityRate_ * std::fabs(cooledBy) * length;
    if (std::isfinite(energy)) {
        if (cooledBy > 0.0) month.energyDrawnFromLoop += energy;
        if (cooledBy < 0.0) month.energyRejectedToLoop += energy;
    }
}

std::string monthlyCsv(const MonthlyTable& table) {
    std::string text(monthlyHeader);
    text += '\n';
    const auto field = [&text](double value) {
        text += ',';
        if (!std::isnan(value)) text += roundTrip(value);
    };
    for (const auto& [key, month] : table.months()) {
        text += std::to_string(month.year);
        text += ',';
        text += monthName(month.month);
        field(month.heatingHours);
        field(month.coolingHours);
        field(month.energyDrawnFromLoop);
        field(month.energyRejectedToLoop);
        field(month.meanHeatingCapacityToPower());
        field(month.meanCoolingCapacityToPower());
        field(month.largestPartLoadRatio);
        text += ',';
        text += std::to_string(month.stepsAboveFullLoad);
        text += '\n';
    }
    return text;
}

MonthlyCsvSink::MonthlyCsvSink(PendingOutputFile& file, const MonthlyTable& table) : table_(table), file_(file) {}

void MonthlyCsvSink::finish(const RunEnd&) {
    const std::string text = monthlyCsv(table_);
    file_.write(text.data(), text.size());
    file_.finish();
}

}  // namespace type274run
