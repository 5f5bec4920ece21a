#include "ReportSink.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>

#include "JsonText.h"
#include "NumberText.h"
#include "ReportPage.h"
#include "Series.h"
#include "UnitSession.h"

namespace type274run {

namespace {

namespace heatpump = zodira::heatpump;

// The performance map: this many intervals across the range of entering temperatures, each
// point computed by the component at a fixed load in each branch.
constexpr int mapIntervals = 200;

// Each step of the series is its time, inputs and outputs.
constexpr std::size_t seriesColumns = 1 + heatpump::inputs.size() + heatpump::outputs.size();
// The series goes to the file in blocks of this size.
constexpr std::size_t writeBlock = std::size_t{1} << 20;
// A step's numbers, each with the comma before it.
constexpr std::size_t longestStep = seriesColumns * (longestRoundTrip + 1);

constexpr double heatingMapLoad = 1.0;
constexpr double coolingMapLoad = -1.0;

// The library's messages are shown up to this size; a longer file is cut, and says so.
constexpr std::size_t largestMessageText = 4u << 20;

// The units the built-in year's series are meant in: an example only, the model fixes none.
constexpr std::array<std::pair<std::string_view, std::string_view>, 11> builtInYearUnits{{
    {"time", "h"},
    {"load", "kJ/h"},
    {"entering_temperature", "\u00b0C"},
    {"flow_rate", "kg/h"},
    {"specific_heat", "kJ/(kg K)"},
    {"part_load_ratio", "1 (a ratio)"},
    {"leaving_temperature", "\u00b0C"},
    {"capacity_to_power", "1 (a ratio)"},
    {"power", "kJ/h"},
    {"hours", "h"},
    {"energy", "kJ"},
}};

class JsonObject {
public:
    explicit JsonObject(std::string& out) : out_(out) { out_ += '{'; }
    ~JsonObject() { out_ += '}'; }
    JsonObject(const JsonObject&) = delete;
    JsonObject& operator=(const JsonObject&) = delete;

    std::string& key(std::string_view name) {
        if (!first_) out_ += ',';
        first_ = false;
        appendJsonString(out_, name);
        out_ += ':';
        return out_;
    }
    void text(std::string_view name, std::string_view value) { appendJsonString(key(name), value); }
    void number(std::string_view name, double value) { appendJsonNumber(key(name), value); }
    void integer(std::string_view name, long long value) { key(name) += std::to_string(value); }

private:
    std::string& out_;
    bool first_ = true;
};

void appendNumbers(std::string& out, const std::vector<double>& values) {
    out += '[';
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i > 0) out += ',';
        appendJsonNumber(out, values[i]);
    }
    out += ']';
}

template <std::size_t count>
void appendVariables(std::string& out, const std::array<heatpump::Variable, count>& variables) {
    out += '[';
    for (std::size_t i = 0; i < count; ++i) {
        if (i > 0) out += ',';
        JsonObject variable(out);
        variable.text("name", variables[i].name);
        variable.text("meaning", variables[i].meaning);
    }
    out += ']';
}

// The file's text with CRLF line ends made LF, cut at largestMessageText.
std::optional<std::string> messageText(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::string text(largestMessageText + 1, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<std::size_t>(in.gcount()));
    const bool cut = text.size() > largestMessageText;
    if (cut) text.resize(largestMessageText);
    std::string lines;
    lines.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        lines += text[i];
    }
    if (cut) lines += "\n[the rest of the file is not shown]\n";
    return lines;
}

void appendMessages(JsonObject& messages, std::string_view name, const std::optional<std::filesystem::path>& file,
                    std::string_view where) {
    JsonObject entry(messages.key(name));
    entry.text("file", file ? file->filename().string() : std::string(where));
    if (!file) return;
    if (const auto text = messageText(*file)) {
        entry.text("text", *text);
    }
}

}  // namespace

ReportSink::ReportSink(PendingOutputFile& file, ReportSources sources)
    : file_(file), sources_(std::move(sources)) {}

void ReportSink::write(std::string_view text) {
    file_.write(buffer_.data(), used_);
    file_.write(text.data(), text.size());
    bytesWritten_ += used_ + text.size();
    used_ = 0;
}

void ReportSink::begin(const RunSetting& setting) {
    setting_ = setting;
    lowestEntering_ = std::numeric_limits<double>::infinity();
    highestEntering_ = -lowestEntering_;
    bytesWritten_ = 0;
    buffer_.resize(writeBlock);
    used_ = 0;
    write(reportPage.substr(0, reportPage.find(seriesMarker)));
    write("[");
}

void ReportSink::step(const StepResult& result) {
    if (buffer_.size() - used_ < longestStep) write();
    char* at = buffer_.data() + used_;
    // A comma before every number but the series' first.
    if (result.index > 0) *at++ = ',';
    at = appendJsonNumber(at, result.time);
    for (const double value : result.inputs) {
        *at++ = ',';
        at = appendJsonNumber(at, value);
    }
    for (const double value : result.outputs) {
        *at++ = ',';
        at = appendJsonNumber(at, value);
    }
    used_ = static_cast<std::size_t>(at - buffer_.data());
    // Comparisons that a NaN fails leave it out of the range.
    const double entering = result.inputs[slot::enteringTemperature];
    if (entering < lowestEntering_ && std::isfinite(entering)) lowestEntering_ = entering;
    if (entering > highestEntering_ && std::isfinite(entering)) highestEntering_ = entering;
}

void ReportSink::finish(const RunEnd& end) {
    write("]");
    const std::size_t afterSeries = reportPage.find(seriesMarker) + seriesMarker.size();
    const std::size_t reportAt = reportPage.find(reportMarker);
    write(reportPage.substr(afterSeries, reportAt - afterSeries));
    write(reportJson(end));
    write(reportPage.substr(reportAt + reportMarker.size()));
    file_.finish();
}

std::string ReportSink::mapJson() const {
    // The range of the series' entering temperatures, and at least that of the built-in year.
    double lowest = lowestEntering_;
    double highest = highestEntering_;
    const Series year = builtInYear();
    for (std::uint64_t index = 0; index < year.steps.size(); ++index) {
        lowest = std::fmin(lowest, year.steps[index].inputs[slot::enteringTemperature]);
        highest = std::fmax(highest, year.steps[index].inputs[slot::enteringTemperature]);
    }
    // Ordinary calls of the run's library for the run's unit, past the first step, where the
    // component evaluates its model.
    UnitSession probe(*setting_.library, setting_.deck);
    const double time = setting_.startTime + setting_.timeStep;
    std::string out;
    JsonObject map(out);
    for (const auto& [branch, load] : {std::pair{"heating", heatingMapLoad}, std::pair{"cooling", coolingMapLoad}}) {
        std::vector<double> entering, capacity, power, capacityToPower;
        for (int point = 0; point <= mapIntervals; ++point) {
            const double temperature =
                point == mapIntervals ? highest : lowest + (highest - lowest) * point / mapIntervals;
            UnitInputs inputs{};
            inputs[slot::load] = load;
            inputs[slot::enteringTemperature] = temperature;
            const UnitOutputs outputs = probe.step(time, inputs);
            entering.push_back(temperature);
            capacity.push_back(std::fabs(load) / outputs[slot::partLoadRatio]);
            capacityToPower.push_back(outputs[slot::capacityToPower]);
            power.push_back(outputs[slot::power]);
        }
        JsonObject curves(map.key(branch));
        curves.number("load", load);
        curves.number("time", time);
        appendNumbers(curves.key("entering_temperature"), entering);
        appendNumbers(curves.key("capacity"), capacity);
        appendNumbers(curves.key("power"), power);
        appendNumbers(curves.key("capacity_to_power"), capacityToPower);
    }
    return out;
}

std::string ReportSink::reportJson(const RunEnd& end) const {
    std::string out;
    JsonObject report(out);
    {
        JsonObject run(report.key("run"));
        run.text("library", setting_.libraryFile.string());
        run.integer("protocolVersion", setting_.protocolVersion);
        run.text("series", setting_.seriesDescription);
        run.integer("typeNumber", heatpump::typeNumber);
        run.integer("unit", setting_.deck.unit);
        run.integer("inputs", setting_.deck.inputs);
        run.integer("parameters", setting_.deck.parameters);
        run.integer("derivatives", setting_.deck.derivatives);
        run.integer("steps", static_cast<long long>(setting_.stepCount));
        run.number("startTime", setting_.startTime);
        run.number("timeStep", setting_.timeStep);
        if (end.notices) run.integer("notices", *end.notices);
        run.integer("warnings", end.warnings);
        run.integer("errors", end.errors);
        std::string& values = run.key("parameterValues");
        values += '[';
        for (std::size_t i = 0; i < setting_.deck.parameterValues.size(); ++i) {
            if (i > 0) values += ',';
            appendJsonNumber(values, setting_.deck.parameterValues[i]);
        }
        values += ']';
    }
    {
        JsonObject variables(report.key("variables"));
        appendVariables(variables.key("inputs"), heatpump::inputs);
        appendVariables(variables.key("parameters"), heatpump::parameters);
        appendVariables(variables.key("outputs"), heatpump::outputs);
        variables.text("unitsNote", heatpump::unitsNote);
        JsonObject units(variables.key("builtInYearUnits"));
        for (const auto& [name, unit] : builtInYearUnits) units.text(name, unit);
    }
    {
        std::string& lines = report.key("summary");
        lines += '[';
        bool first = true;
        for (const auto& [label, value] : sources_.summaryFigures ? sources_.summaryFigures(end) : FigureLines{}) {
            if (!first) lines += ',';
            first = false;
            lines += '[';
            appendJsonString(lines, label);
            lines += ',';
            appendJsonString(lines, value);
            lines += ']';
        }
        lines += ']';
    }
    {
        std::string& list = report.key("findings");
        list += '[';
        bool first = true;
        for (const Finding& finding : sources_.findings->findings()) {
            if (!first) list += ',';
            first = false;
            JsonObject entry(list);
            entry.text("label", finding.label);
            entry.text("meaning", finding.meaning);
            entry.integer("steps", static_cast<long long>(finding.steps));
            if (finding.steps > 0) entry.number("firstTime", finding.firstTime);
            entry.text("value", findingValue(finding));
        }
        list += ']';
    }
    {
        std::string& rows = report.key("monthly");
        rows += '[';
        bool first = true;
        for (const auto& [key, month] : sources_.monthly->months()) {
            if (!first) rows += ',';
            first = false;
            JsonObject row(rows);
            row.integer("year", month.year);
            row.text("month", monthName(month.month));
            row.number("heatingHours", month.heatingHours);
            row.number("coolingHours", month.coolingHours);
            row.number("energyDrawnFromLoop", month.energyDrawnFromLoop);
            row.number("energyRejectedToLoop", month.energyRejectedToLoop);
            row.number("meanHeatingCapacityToPower", month.meanHeatingCapacityToPower());
            row.number("meanCoolingCapacityToPower", month.meanCoolingCapacityToPower());
            row.number("largestPartLoadRatio", month.largestPartLoadRatio);
            row.integer("stepsAboveFullLoad", static_cast<long long>(month.stepsAboveFullLoad));
        }
        rows += ']';
    }
    report.key("map") += mapJson();
    {
        JsonObject messages(report.key("messages"));
        appendMessages(messages, "listing", sources_.listingFile, "standard error");
        appendMessages(messages, "log", end.logFile, "");
    }
    return out;
}

}  // namespace type274run
