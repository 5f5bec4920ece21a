/*
 * Turns a run's monthly statistics into CSV text and hands that text to the output file when the
 * run ends. The fields of a row are appended in the order of the names in monthlyHeader, so the
 * two must change together.
 */
#include "MonthlyCsvSink.h"

#include <cmath>

#include "NumberText.h"

namespace type274run {

std::string monthlyCsv(const RunStatistics& statistics) {
    std::string text(monthlyHeader);
    text += '\n';
    const auto field = [&text](double value) {
        text += ',';
        // The comma is written even for NaN, so an empty figure still holds its column.
        if (!std::isnan(value)) text += roundTrip(value);
    };
    for (const auto& [key, month] : statistics.months()) {
        const PeriodFigures& figures = month.figures;
        text += std::to_string(month.year);
        text += ',';
        text += monthName(month.month);
        field(figures.heatingHours);
        field(figures.coolingHours);
        field(figures.energyDrawnFromLoop);
        field(figures.energyRejectedToLoop);
        field(figures.meanHeatingCapacityToPower());
        field(figures.meanCoolingCapacityToPower());
        field(figures.highestPartLoadRatio);
        text += ',';
        text += std::to_string(figures.stepsAboveFullLoad);
        text += '\n';
    }
    return text;
}

MonthlyCsvSink::MonthlyCsvSink(PendingOutputFile& file) : file_(file) {}

void MonthlyCsvSink::finish(const RunRecord& run) {
    const std::string text = monthlyCsv(run.statistics);
    // The text goes out in one piece, before the file is finished.
    file_.write(text.data(), text.size());
    file_.finish();
}

}  // namespace type274run
