#include "Summary.h"

#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>

#include "NumberText.h"

namespace type274run {

namespace {

constexpr double notAvailable = std::numeric_limits<double>::quiet_NaN();

constexpr std::size_t labelWidth = 30;

}  // namespace

double stepLength(const Series& series, std::size_t row, double libraryTimeStep) {
    const auto& steps = series.steps;
    if (row > 0) return steps[row].time - steps[row - 1].time;
    if (steps.size() > 1) return steps[1].time - steps[0].time;
    return libraryTimeStep;
}

RunFigures summarise(const Series& series, const SimulationRun& run, const UnitDeck& deck) {
    RunFigures figures;
    figures.steps = series.steps.size();
    figures.lowestPartLoadRatio = notAvailable;
    figures.highestPartLoadRatio = notAvailable;
    double heatingRatioSum = 0.0;
    double coolingRatioSum = 0.0;
    const double capacityRate = deck.parameterValues[0] * deck.parameterValues[1];
    const double firstEvaluatedTime = run.startTime + run.timeStep * 0.5;
    for (std::size_t row = 0; row < series.steps.size(); ++row) {
        const SeriesStep& step = series.steps[row];
        const StepOutputs& out = run.outputs[row];
        if (step.time < firstEvaluatedTime) {
            ++figures.stepsBeforeStart;
            continue;
        }
        if (step.load >= 0.0) {
            ++figures.heatingSteps;
            heatingRatioSum += out.capacityToPower;
        } else {
            ++figures.coolingSteps;
            coolingRatioSum += out.capacityToPower;
        }
        figures.lowestPartLoadRatio = std::fmin(figures.lowestPartLoadRatio, out.partLoadRatio);
        figures.highestPartLoadRatio = std::fmax(figures.highestPartLoadRatio, out.partLoadRatio);
        const double cooledBy = step.enteringTemperature - out.leavingTemperature;
        const double energy = capacityRate * std::fabs(cooledBy) * stepLength(series, row, run.timeStep);
        if (cooledBy > 0.0) figures.energyDrawnFromLoop += energy;
        if (cooledBy < 0.0) figures.energyRejectedToLoop += energy;
    }
    figures.meanHeatingCapacityToPower =
        figures.heatingSteps > 0 ? heatingRatioSum / static_cast<double>(figures.heatingSteps) : notAvailable;
    figures.meanCoolingCapacityToPower =
        figures.coolingSteps > 0 ? coolingRatioSum / static_cast<double>(figures.coolingSteps) : notAvailable;
    return figures;
}

std::optional<long> noticesInLog(const std::filesystem::path& log) {
    static constexpr std::string_view totalNotices = "    Total Notices         :";
    std::ifstream in(log, std::ios::binary);
    std::optional<long> notices;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.starts_with(totalNotices)) continue;
        std::size_t first = totalNotices.size();
        while (first < line.size() && line[first] == ' ') ++first;
        std::size_t last = first;
        while (last < line.size() && line[last] >= '0' && line[last] <= '9') ++last;
        if (const auto count = parseInteger(std::string_view(line).substr(first, last - first))) notices = *count;
    }
    return notices;
}

FigureLines summaryFigures(const std::filesystem::path& library, const Series& series, const SimulationRun& run,
                           const RunFigures& figures, const std::array<Finding, 3>& findings,
                           std::optional<long> notices) {
    const auto figure = [](double value) { return std::isnan(value) ? std::string("none") : readable(value, 7); };
    const auto energy = [](double value) { return readable(value, 10); };
    FigureLines lines{
        {"Library", library.string()},
        {"Protocol version", std::to_string(run.protocolVersion)},
        {"Series", series.description},
        {"Steps run", std::to_string(figures.steps) + ", time " + roundTrip(series.steps.front().time) + " to " +
                          roundTrip(series.steps.back().time)},
        {"Steps before the start",
         std::to_string(figures.stepsBeforeStart) + " (zero outputs, left out of the figures below)"},
        {"Heating steps", std::to_string(figures.heatingSteps) + " (load >= 0)"},
        {"Cooling steps", std::to_string(figures.coolingSteps) + " (load < 0)"},
        {"Part-load ratio", std::isnan(figures.lowestPartLoadRatio) ? std::string("none")
                                                                     : figure(figures.lowestPartLoadRatio) + " to " +
                                                                           figure(figures.highestPartLoadRatio)},
        {"Mean capacity/power heating", figure(figures.meanHeatingCapacityToPower)},
        {"Mean capacity/power cooling", figure(figures.meanCoolingCapacityToPower)},
        {"Energy drawn from the loop", energy(figures.energyDrawnFromLoop)},
        {"Energy rejected to the loop", energy(figures.energyRejectedToLoop)},
        {"", "  (flow rate x specific heat x |entering - leaving temperature| x step; drawn when the fluid\n"
             "   leaves colder than it entered, rejected when it leaves warmer; kJ for kg/h, kJ/kg K, h)"},
    };
    for (const Finding& finding : findings) lines.emplace_back(finding.label, findingValue(finding));
    lines.emplace_back("Notices",
                       notices ? std::to_string(*notices) : std::string("not known (the log has no closing summary)"));
    lines.emplace_back("Warnings", std::to_string(run.warnings));
    lines.emplace_back("Errors", std::to_string(run.errors));
    return lines;
}

std::string summaryText(const FigureLines& figures, const Destinations& destinations, double secondsTaken) {
    std::ostringstream text;
    const auto line = [&](std::string_view label, const std::string& value) {
        if (label.empty()) {
            text << value << '\n';
            return;
        }
        text << label << ':' << std::string(label.size() < labelWidth ? labelWidth - label.size() : 1, ' ') << value
             << '\n';
    };
    for (const auto& [label, value] : figures) line(label, value);
    line("Outputs", destinations.outputs);
    line("Listing", destinations.listing);
    line("Log", destinations.log);
    if (destinations.report) line("Report", *destinations.report);
    if (destinations.monthly) line("Monthly table", *destinations.monthly);
    line("Run time", readable(secondsTaken, 3) + " s");
    return text.str();
}

}  // namespace type274run
