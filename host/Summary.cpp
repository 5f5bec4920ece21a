/*
 * Puts the results of a finished run into words. summaryFigures makes the pairs of label and value
 * that follow from the run record alone, with cautions and findings among them. writeSummary adds
 * where the outputs went and how long the run took, lays everything out in two columns and writes
 * it to the stream in one piece. An empty label marks text that carries on from the line before.
 */
#include "Summary.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <sstream>

#include "NumberText.h"
#include "Series.h"
#include "TextExcerpt.h"

namespace type274run {

namespace {

constexpr std::size_t labelWidth = 30;
constexpr int figureDigits = 7;
constexpr int energyDigits = 10;
constexpr int secondsDigits = 3;
constexpr int yearsDigits = 3;

std::string figure(double value) { return std::isnan(value) ? std::string("none") : readable(value, figureDigits); }

// Only the lowest is tested, so both must be NaN when there is nothing to show; a NaN in the
// highest alone would give "5 to none".
std::string range(double lowest, double highest) {
    return std::isnan(lowest) ? std::string("none") : figure(lowest) + " to " + figure(highest);
}

}  // namespace

std::vector<std::string> runCautions(const RunRecord& run) {
    const RunStatistics& statistics = run.statistics;
    std::vector<std::string> cautions;
    // Worked out for an empty run too, but used only when there are steps.
    const double years = (statistics.lastTime() - statistics.firstTime()) / hoursPerYear;
    if (statistics.steps() > 0 && years > longestPlausibleYears) {
        cautions.push_back("the series spans " + readable(years, yearsDigits) +
                          " years: time is read in hours, so a series in minutes or seconds must be given in hours");
    }
    // A single step before the start passes without a caution. With start time 0 and time step 1
    // the limit is 0.5: an hourly series from 0 has one time below it, while steps of 0.25 h put
    // both 0 and 0.25 below it.
    if (statistics.stepsBeforeStart() > 1) {
        cautions.push_back(std::to_string(statistics.stepsBeforeStart()) + " steps fall before time " +
                          roundTrip(run.setting.startTime + run.setting.timeStep * 0.5) +
                          " and give zeros: the library's start time is " + roundTrip(run.setting.startTime) +
                          " and its time step " + roundTrip(run.setting.timeStep) +
                          ", so a series of shorter steps loses its first ones");
    }
    return cautions;
}

namespace {

// "time in h, load in W, as the header gives them".
std::string columnUnitsText(const ColumnUnits& units) {
    std::string text;
    // Column 0 is the time and column n is input n - 1, so each further unit needs an input. Units
    // "h", none and "W" name the time and the second input; a column without a unit is left out.
    for (std::size_t column = 0; column < units.size(); ++column) {
        if (units[column].empty()) continue;
        if (!text.empty()) text += ", ";
        text += std::string(column == 0 ? timeColumn : heatpump::inputs[column - 1].name) + " in " + units[column];
    }
    return text.empty() ? "none given in the header" : text + ", as the header gives them";
}

}  // namespace

FigureLines summaryFigures(const RunRecord& run) {
    const RunStatistics& statistics = run.statistics;
    const PeriodFigures& totals = statistics.totals();
    // Energies get more digits than the other figures and, unlike figure, no word for NaN.
    const auto energy = [](double value) { return readable(value, energyDigits); };
    FigureLines lines{
        {"Library", run.setting.libraryFile.string()},
        {"Protocol version", std::to_string(run.setting.protocolVersion)},
        {"Series", run.setting.seriesDescription},
        {"Steps run", std::to_string(statistics.steps()) + ", time " + roundTrip(statistics.firstTime()) + " to " +
                          roundTrip(statistics.lastTime())},
        {"Steps before the start",
         std::to_string(statistics.stepsBeforeStart()) + " (times below " +
             roundTrip(run.setting.startTime + run.setting.timeStep * 0.5) +
             ": the component gives zero outputs on its first time step; left out of the figures below)"},
        {"Time", "read in hours from 0 at the start of 1 January, as the months count it"},
        {"Units of the series", columnUnitsText(run.setting.columnUnits)},
        {"Entering temperature", range(statistics.enteringTemperatures().lowest, statistics.enteringTemperatures().highest) +
                                     " (every step of the series)"},
        {"Heating steps", std::to_string(totals.heatingSteps) + " (load >= 0)"},
        {"Cooling steps", std::to_string(totals.coolingSteps) + " (load < 0)"},
        {"Part-load ratio", range(totals.lowestPartLoadRatio, totals.highestPartLoadRatio)},
        {"Leaving temperature", range(totals.lowestLeavingTemperature, totals.highestLeavingTemperature)},
        {"Mean capacity/power heating", figure(totals.meanHeatingCapacityToPower())},
        {"Mean capacity/power cooling", figure(totals.meanCoolingCapacityToPower())},
        {"Energy drawn from the loop", energy(totals.energyDrawnFromLoop)},
        {"Energy rejected to the loop", energy(totals.energyRejectedToLoop)},
        {"", "  (flow rate x specific heat x |entering - leaving temperature| x step; drawn when the fluid\n"
             "   leaves colder than it entered, rejected when it leaves warmer; kJ for kg/h, kJ/kg K, h)"},
    };
    // Every caution has the same label, so labels in the list are not unique and cannot serve as
    // keys.
    for (const std::string& caution : runCautions(run)) lines.emplace_back("Caution", caution);
    for (const Finding& finding : statistics.findings()) lines.emplace_back(finding.label, findingValue(finding));
    // Only the notices can be unknown, which is told in words so that it is not taken for a count
    // of 0.
    lines.emplace_back("Notices", run.end.notices ? std::to_string(*run.end.notices)
                                                  : std::string("not known (the log has no closing summary)"));
    lines.emplace_back("Warnings", std::to_string(run.end.warnings));
    lines.emplace_back("Errors", std::to_string(run.end.errors));
    return lines;
}

void writeSummary(std::FILE* stream, const RunRecord& run, const Destinations& destinations, double runSeconds) {
    std::ostringstream text;
    // Pads labels so that the values line up: "Series" gets a colon and 24 blanks, "Mean
    // capacity/power heating", with 27 characters, gets 3. A label of 30 characters or more still
    // gets one.
    const auto line = [&](std::string_view label, const std::string& value) {
        // Written as it is, because escaping would spoil the line break inside it; such a text
        // must therefore hold nothing that came from the user.
        if (label.empty()) {
            text << value << '\n';
            return;
        }
        // A name of the user's may hold any byte; none of them may end a line or reach the terminal.
        text << label << ':' << std::string(label.size() < labelWidth ? labelWidth - label.size() : 1, ' ')
             << withControlsEscaped(value) << '\n';
    };
    for (const auto& [label, value] : summaryFigures(run)) line(label, value);
    line("Outputs", destinations.outputs);
    line("Listing", destinations.listing);
    // A relative path is completed from the current folder, which must still be the one the path
    // was meant from.
    line("Log", std::filesystem::absolute(run.end.logFile).string());
    if (destinations.report) line("Report", *destinations.report);
    if (destinations.monthly) line("Monthly table", *destinations.monthly);
    line("Run time", readable(runSeconds, secondsDigits) + " s");

    const std::string summary = text.str();
    // The flush is made even after a short write, and both results count: buffered text may fail
    // only when flushed, as on a full disk.
    const bool written = std::fwrite(summary.data(), 1, summary.size(), stream) == summary.size();
    if (std::fflush(stream) != 0 || !written) {
        throw RunError(fileError, std::string("cannot write the summary: ") + std::strerror(errno));
    }
}

}  // namespace type274run
