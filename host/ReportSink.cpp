/*
 * Writes the run report as one HTML page: the fixed page is cut at its two markers and the run's
 * data go into the gaps. begin writes the page up to the series marker, steps only feeds the
 * chart, and finish writes the chart, the report's JSON and the rest of the page, so the calls
 * must come in that order. The JSON is built in memory by small scoped objects, except for the
 * library's messages, which go to the output piece by piece. Renaming the file into place is left
 * to PendingOutputFile's commit.
 */
#include "ReportSink.h"

#include <fstream>

#include "JsonText.h"
#include "NumberText.h"
#include "ReportPage.h"
#include "Series.h"
#include "Summary.h"

namespace type274run {

namespace {


// The library's messages are shown up to this size; a longer file is cut, and says so.
constexpr std::uint64_t largestMessageText = 4u << 20;
// They are read in pieces of this size.
constexpr std::size_t messagePiece = 64u << 10;

// The units the built-in year's series are meant in: an example only, the model fixes none.
// The fits' power is not in the load's unit: their ratios are no real heat pump's.
constexpr std::array<std::pair<std::string_view, std::string_view>, 11> builtInYearUnits{{
    {"time", "h"},
    {"load", "kJ/h"},
    {"entering_temperature", "\u00b0C"},
    {"flow_rate", "kg/h"},
    {"specific_heat", "kJ/(kg K)"},
    {"part_load_ratio", "1 (a ratio)"},
    {"leaving_temperature", "\u00b0C"},
    {"capacity_to_power", "the fits' capacity over their power: no pure ratio (see the model)"},
    {"power", "the fits' own unit, not that of the load (see the model)"},
    {"hours", "h"},
    {"energy", "kJ"},
}};

// Writes one JSON object into a string it does not own: the opening brace at construction, the
// closing one at destruction. Nesting therefore follows C++ scopes. A child made from key() must
// be destroyed before its parent writes again, or the parent's next member lands inside the child.
// The string must outlive the object.
class JsonObject {
public:
    explicit JsonObject(std::string& out) : out_(out) { out_ += '{'; }
    ~JsonObject() {
        if (closed_) out_ += '}';
    }
    // A copy would add a second closing brace.
    JsonObject(const JsonObject&) = delete;
    JsonObject& operator=(const JsonObject&) = delete;

    // Writes the comma, the name and the colon, then returns the string so that the caller appends
    // exactly one value. Members a and b with values 1 and 2 give {"a":1,"b":2}: first_ holds back
    // the comma before a only.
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
    // Leaves the object open for members that are written after it, and says where they go.
    std::string_view leaveOpen() {
        // The destructor now adds no brace, so whoever writes the later members must write it too.
        // The returned separator is empty while the object has no member.
        closed_ = false;
        return first_ ? "" : ",";
    }

private:
    std::string& out_;
    bool first_ = true;
    bool closed_ = true;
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
        // Destroyed at the end of each pass, so its brace is written before the next comma or the
        // closing bracket. Positions count from 0.
        JsonObject variable(out);
        variable.text("name", variables[i].name);
        variable.integer("position", static_cast<long long>(i));
        variable.text("meaning", variables[i].meaning);
    }
    out += ']';
}

void appendMap(std::string& out, const PerformanceMap& map) {
    JsonObject branches(out);
    // The pairs hold pointers so that the curves' vectors are not copied into the list. Each entry
    // closes before the next branch's key is written.
    for (const auto& [branch, curves] : {std::pair{"heating", &map.heating}, std::pair{"cooling", &map.cooling}}) {
        JsonObject entry(branches.key(branch));
        entry.number("load", curves->load);
        entry.number("time", curves->time);
        appendNumbers(entry.key("entering_temperature"), curves->enteringTemperature);
        appendNumbers(entry.key("capacity"), curves->capacity);
        appendNumbers(entry.key("power"), curves->power);
        appendNumbers(entry.key("capacity_to_power"), curves->capacityToPower);
    }
}

}  // namespace

// The pending file is held by reference, so it must outlive the sink.
ReportSink::ReportSink(PendingOutputFile& file, std::optional<std::filesystem::path> listingFile)
    : file_(file), listingFile_(std::move(listingFile)) {}

void ReportSink::write(std::string_view text) {
    if (text.empty()) return;
    file_.write(text.data(), text.size());
    bytesWritten_ += text.size();
}

// Writes one member of the messages object straight to the output instead of adding its text to
// the report's string. The caller writes the comma between members.
void ReportSink::writeMessages(std::string_view name, const std::optional<std::filesystem::path>& file,
                               std::string_view where) {
    std::string text;
    appendJsonString(text, name);
    text += ":{\"file\":";
    // Only the last part of the path is shown; without a file, the words in where take its place.
    appendJsonString(text, file ? file->filename().string() : std::string(where));
    std::ifstream in;
    if (file) in.open(*file, std::ios::binary);
    if (!in) {
        write(text + '}');
        return;
    }
    // The quote opened here stays open while the escaped pieces follow; the last write of the
    // method closes it.
    write(text + ",\"text\":\"");
    const bool cut = writeJsonStringContent(in, largestMessageText, messagePiece, [this](std::string_view piece) {
        write(piece);
    });
    text.clear();
    // The notice is escaped like the file's text, because a raw line break is not allowed inside a
    // JSON string.
    if (cut) appendJsonStringContent(text, "\n[the rest of the file is not shown]\n");
    write(text + "\"}");
}

void ReportSink::begin(const RunSetting&) {
    // The byte count and the chart both accumulate, so they start afresh with each run.
    bytesWritten_ = 0;
    chart_ = ChartSeries{};
    write(reportPage.substr(0, reportPage.find(seriesMarker)));
}

// Nothing reaches the file here: the chart takes in every step first, and finish writes its JSON.
void ReportSink::steps(std::span<const StepResult> block) {
    for (const StepResult& result : block) chart_.add(result);
}

void ReportSink::finish(const RunRecord& run) {
    chart_.writeJson([this](std::string_view piece) { write(piece); });
    // The series marker must come before the report marker in the page: the piece between them is
    // measured by an unsigned difference, which would wrap round if they were swapped.
    const std::size_t afterSeries = reportPage.find(seriesMarker) + seriesMarker.size();
    const std::size_t reportAt = reportPage.find(reportMarker);
    write(reportPage.substr(afterSeries, reportAt - afterSeries));
    // The report's data ends with the library's messages, streamed from their files.
    write(reportJson(run) + "\"messages\":{");
    writeMessages("listing", listingFile_, "standard error");
    write(",");
    writeMessages("log", run.end.logFile, "");
    // The first brace closes the messages, the second the outer object that reportJson left open.
    write("}}");
    write(reportPage.substr(reportAt + reportMarker.size()));
    // Closing here brings out a refusal of the last buffered bytes before anything is renamed.
    file_.finish();
}

// Builds every member of the report but the messages. The result ends in a comma inside an open
// object, so it is not valid JSON until finish completes it. Each block ends the life of its
// nested object before the report writes its next key.
std::string ReportSink::reportJson(const RunRecord& record) const {
    const RunSetting& setting = record.setting;
    const RunStatistics& statistics = record.statistics;
    const LibraryEnd& end = record.end;
    std::string out;
    JsonObject report(out);
    {
        JsonObject run(report.key("run"));
        run.text("library", setting.libraryFile.string());
        run.integer("protocolVersion", setting.protocolVersion);
        run.text("series", setting.seriesDescription);
        run.integer("typeNumber", heatpump::typeNumber);
        run.integer("unit", setting.deck.unit);
        run.integer("inputs", setting.deck.inputs);
        run.integer("parameters", setting.deck.parameters);
        run.integer("derivatives", setting.deck.derivatives);
        run.integer("steps", static_cast<long long>(statistics.steps()));
        run.number("startTime", setting.startTime);
        run.number("timeStep", setting.timeStep);
        // Without a count of notices the member is left out, which keeps "not known" apart from 0.
        if (end.notices) run.integer("notices", *end.notices);
        run.integer("warnings", end.warnings);
        run.integer("errors", end.errors);
        // This is the report's own string, not a separate one, so no other member may be written
        // until the bracket is closed.
        std::string& values = run.key("parameterValues");
        values += '[';
        for (std::size_t i = 0; i < setting.deck.parameterValues.size(); ++i) {
            if (i > 0) values += ',';
            appendJsonNumber(values, setting.deck.parameterValues[i]);
        }
        values += ']';
    }
    {
        JsonObject variables(report.key("variables"));
        appendVariables(variables.key("inputs"), heatpump::inputs);
        appendVariables(variables.key("parameters"), heatpump::parameters);
        appendVariables(variables.key("outputs"), heatpump::outputs);
        std::string& columns = variables.key("seriesColumns");
        columns += '[';
        for (const std::string_view name : stepColumnNames()) {
            // The last character shows whether a comma is due: it is the bracket before the first
            // name and a closing quote after any other.
            if (columns.back() != '[') columns += ',';
            appendJsonString(columns, name);
        }
        columns += ']';
        variables.text("unitsNote", heatpump::unitsNote);
        // Declared after variables and so destroyed before it, which puts the two closing braces
        // in the right order.
        JsonObject units(variables.key("builtInYearUnits"));
        for (const auto& [name, unit] : builtInYearUnits) units.text(name, unit);
    }
    {
        // Each figure becomes a two-string array, label then value; the outer array keeps the
        // order of summaryFigures.
        std::string& lines = report.key("summary");
        lines += '[';
        bool first = true;
        for (const auto& [label, value] : summaryFigures(record)) {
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
        // The units the series' header gives its columns, by column.
        JsonObject units(report.key("units"));
        // Column 0 is the time and a later column c is input c - 1, so column 2 takes its name
        // from inputs[1]. There may be at most one more unit than there are inputs, or the index
        // would run past the array. Columns with an empty unit are skipped.
        for (std::size_t column = 0; column < setting.columnUnits.size(); ++column) {
            if (setting.columnUnits[column].empty()) continue;
            units.text(column == 0 ? timeColumn : heatpump::inputs[column - 1].name, setting.columnUnits[column]);
        }
    }
    {
        std::string& list = report.key("cautions");
        list += '[';
        bool first = true;
        for (const std::string& caution : runCautions(record)) {
            if (!first) list += ',';
            first = false;
            appendJsonString(list, caution);
        }
        list += ']';
    }
    {
        std::string& list = report.key("findings");
        list += '[';
        bool first = true;
        for (const Finding& finding : statistics.findings()) {
            if (!first) list += ',';
            first = false;
            JsonObject entry(list);
            entry.text("label", finding.label);
            entry.text("meaning", finding.meaning);
            entry.integer("steps", static_cast<long long>(finding.steps));
            // A finding that no step met has no first time; it is still listed, with 0 steps.
            if (finding.steps > 0) entry.number("firstTime", finding.firstTime);
            entry.text("value", findingValue(finding));
        }
        list += ']';
    }
    {
        std::string& rows = report.key("monthly");
        rows += '[';
        bool first = true;
        // One object for each entry of months(), in the order they are held; a run with none gives
        // an empty array.
        for (const auto& [key, month] : statistics.months()) {
            if (!first) rows += ',';
            first = false;
            const PeriodFigures& figures = month.figures;
            JsonObject row(rows);
            row.integer("year", month.year);
            row.text("month", monthName(month.month));
            row.number("heatingHours", figures.heatingHours);
            row.number("coolingHours", figures.coolingHours);
            row.number("energyDrawnFromLoop", figures.energyDrawnFromLoop);
            row.number("energyRejectedToLoop", figures.energyRejectedToLoop);
            row.number("meanHeatingCapacityToPower", figures.meanHeatingCapacityToPower());
            row.number("meanCoolingCapacityToPower", figures.meanCoolingCapacityToPower());
            row.number("largestPartLoadRatio", figures.highestPartLoadRatio);
            row.integer("stepsAboveFullLoad", static_cast<long long>(figures.stepsAboveFullLoad));
        }
        rows += ']';
    }
    // The member is present only when the run made a performance map, so the page's reader must
    // allow for its absence.
    if (record.performanceMap) appendMap(report.key("map"), *record.performanceMap);
    // Leaving the object open also matters for the return: report is destroyed after the return
    // value is formed, so a brace added by its destructor might or might not reach the caller.
    out += report.leaveOpen();
    return out;
}

}  // namespace type274run
