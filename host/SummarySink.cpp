/*
 * Gathers a run's figures step by step and prints them as one aligned block of text at the end.
 * begin must come first, since it clears the totals and sets the capacity rate that step
 * multiplies by. Each step then folds one result into figures_, and finish turns those totals into
 * lines, adds the destinations and the elapsed time, and writes everything in one go. figures
 * changes no state, so the same lines can be asked for apart from the printed summary.
 */
#include "SummarySink.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>
#include <sstream>

#include "NumberText.h"
#include "RunError.h"

namespace type274run {

namespace {

// Marks a figure that has no value yet; figures prints it as "none".
constexpr double notAvailable = std::numeric_limits<double>::quiet_NaN();

constexpr std::size_t labelWidth = 30;
constexpr int figureDigits = 7;
constexpr int energyDigits = 10;
constexpr int secondsDigits = 3;

}  // namespace

// The findings are held by reference, so they must outlive the sink. The stream is flushed in
// finish but not closed here.
SummarySink::SummarySink(std::FILE* stream, Destinations destinations, std::chrono::steady_clock::time_point started,
                         const PlausibilityFindings& findings)
    : stream_(stream), destinations_(std::move(destinations)), started_(started), findings_(findings) {}

void SummarySink::begin(const RunSetting& setting) {
    setting_ = setting;
    // Starts at 1 because it is a product: flow rate times specific heat, the two parameters of
    // the deck.
    capacityRate_ = 1.0;
    for (const double parameter : setting.deck.parameterValues) capacityRate_ *= parameter;
    figures_ = RunFigures{};
    // The default 0.0 would pass for a real ratio and, with positive ratios, would stay the
    // lowest; NaN lets the first evaluated step set both ends.
    figures_.lowestPartLoadRatio = notAvailable;
    figures_.highestPartLoadRatio = notAvailable;
}

void SummarySink::step(const StepResult& result) {
    // Tested before the count goes up, so only the first step sets it. Steps before the start
    // count here too, so the printed time range covers the whole series.
    if (figures_.steps == 0) figures_.firstTime = result.time;
    figures_.lastTime = result.time;
    ++figures_.steps;
    // The zero outputs of such a step would drag down the means and the lowest ratio, and a
    // leaving temperature of 0 would count as false energy.
    if (!result.evaluated) {
        ++figures_.stepsBeforeStart;
        return;
    }
    const double ratio = result.outputs[slot::capacityToPower];
    // A NaN load fails this test and counts as cooling, which is also how the component treats it.
    if (result.inputs[slot::load] >= 0.0) {
        ++figures_.heatingSteps;
        figures_.heatingCapacityToPowerSum += ratio;
    } else {
        ++figures_.coolingSteps;
        figures_.coolingCapacityToPowerSum += ratio;
    }
    // As fmin and fmax: a NaN on one side gives the other.
    const double partLoad = result.outputs[slot::partLoadRatio];
    // Comparisons with NaN are false, so the isnan test is what lets the first number in, and a
    // later NaN never displaces a number. Both ends take their first number on the same step, so
    // testing one for NaN is enough when printing.
    if (partLoad < figures_.lowestPartLoadRatio || std::isnan(figures_.lowestPartLoadRatio)) figures_.lowestPartLoadRatio = partLoad;
    if (partLoad > figures_.highestPartLoadRatio || std::isnan(figures_.highestPartLoadRatio)) {
        figures_.highestPartLoadRatio = partLoad;
    }
    const double cooledBy = result.inputs[slot::enteringTemperature] - result.outputs[slot::leavingTemperature];
    // With a capacity rate of 4000, fluid entering at 10 and leaving at 7 over a step of 0.5 gives
    // 4000 x 3 x 0.5 = 6000, added to the energy drawn. Equal or NaN temperatures add to neither
    // total.
    const double energy = capacityRate_ * std::fabs(cooledBy) * result.length;
    if (cooledBy > 0.0) figures_.energyDrawnFromLoop += energy;
    if (cooledBy < 0.0) figures_.energyRejectedToLoop += energy;
}

FigureLines SummarySink::figures(const RunEnd& end) const {
    const auto figure = [](double value) { return std::isnan(value) ? std::string("none") : readable(value, figureDigits); };
    // A mode that had no steps yields NaN rather than a division by zero, and so prints as "none".
    const auto mean = [](double sum, std::uint64_t count) {
        return count > 0 ? sum / static_cast<double>(count) : notAvailable;
    };
    const auto energy = [](double value) { return readable(value, energyDigits); };
    FigureLines lines{
        {"Library", setting_.libraryFile.string()},
        {"Protocol version", std::to_string(setting_.protocolVersion)},
        {"Series", setting_.seriesDescription},
        {"Steps run", std::to_string(figures_.steps) + ", time " + roundTrip(figures_.firstTime) + " to " +
                          roundTrip(figures_.lastTime)},
        {"Steps before the start",
         std::to_string(figures_.stepsBeforeStart) + " (zero outputs, left out of the figures below)"},
        {"Heating steps", std::to_string(figures_.heatingSteps) + " (load >= 0)"},
        {"Cooling steps", std::to_string(figures_.coolingSteps) + " (load < 0)"},
        {"Part-load ratio", std::isnan(figures_.lowestPartLoadRatio)
                                ? std::string("none")
                                : figure(figures_.lowestPartLoadRatio) + " to " + figure(figures_.highestPartLoadRatio)},
        {"Mean capacity/power heating", figure(mean(figures_.heatingCapacityToPowerSum, figures_.heatingSteps))},
        {"Mean capacity/power cooling", figure(mean(figures_.coolingCapacityToPowerSum, figures_.coolingSteps))},
        {"Energy drawn from the loop", energy(figures_.energyDrawnFromLoop)},
        {"Energy rejected to the loop", energy(figures_.energyRejectedToLoop)},
        {"", "  (flow rate x specific heat x |entering - leaving temperature| x step; drawn when the fluid\n"
             "   leaves colder than it entered, rejected when it leaves warmer; kJ for kg/h, kJ/kg K, h)"},
    };
    for (const Finding& finding : findings_.findings()) lines.emplace_back(finding.label, findingValue(finding));
    lines.emplace_back("Notices", end.notices ? std::to_string(*end.notices)
                                              : std::string("not known (the log has no closing summary)"));
    lines.emplace_back("Warnings", std::to_string(end.warnings));
    lines.emplace_back("Errors", std::to_string(end.errors));
    return lines;
}

void SummarySink::finish(const RunEnd& end) {
    const std::chrono::duration<double> taken = std::chrono::steady_clock::now() - started_;
    std::ostringstream text;
    const auto line = [&](std::string_view label, const std::string& value) {
        if (label.empty()) {
            text << value << '\n';
            return;
        }
        // Pads after the colon so that values line up: "Series" has 6 characters and gets 24
        // blanks. A label of 30 or more still gets one.
        text << label << ':' << std::string(label.size() < labelWidth ? labelWidth - label.size() : 1, ' ') << value
             << '\n';
    };
    for (const auto& [label, value] : figures(end)) line(label, value);
    line("Outputs", destinations_.outputs);
    line("Listing", destinations_.listing);
    line("Log", end.logFile.string());
    if (destinations_.report) line("Report", *destinations_.report);
    if (destinations_.monthly) line("Monthly table", *destinations_.monthly);
    line("Run time", readable(taken.count(), secondsDigits) + " s");

    const std::string summary = text.str();
    const bool written = std::fwrite(summary.data(), 1, summary.size(), stream_) == summary.size();
    // The flush comes first in the test so that it runs even after a short write; buffered output
    // may fail only here.
    if (std::fflush(stream_) != 0 || !written) {
        throw RunError(fileError, std::string("cannot write the summary: ") + std::strerror(errno));
    }
}

}  // namespace type274run
