/*
 * Runs a study's cases one after another in a worker process and holds both ends of the messages
 * exchanged with the study. Requests come on standard input as fields ended by a null character;
 * for each one the worker empties the case's folder, makes it the working directory, simulates the
 * case, writes summary.json and replies on standard output with the case's table row. An error
 * inside a case becomes a failed outcome and the worker goes on, while a malformed request, a
 * folder that cannot be made or a reply that cannot be sent ends the loop with an exception.
 */
#include "StudyWorker.h"

#include <cerrno>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include "ComponentLibrary.h"
#include "HostPlatform.h"
#include "NumberText.h"
#include "JsonText.h"
#include "OutputsCsvSink.h"
#include "ReportSink.h"
#include "Summary.h"
#include "PendingOutputFile.h"
#include "RunFiles.h"
#include "Series.h"
#include "Simulation.h"
#include "StudySummary.h"
#include "StudyWorkers.h"
#include "type274.h"

namespace type274run {

namespace {

namespace fs = std::filesystem;

// The order of the fields in a request. caseRequestText lists its texts in this order and
// readCaseRequest picks them by these indexes, so a new field needs its place in all three.
// requestFieldCount must stay last, as its value is the number of fields.
enum RequestField : std::size_t {
    folderField,
    nameField,
    inputField,
    inputFileField,
    flowRateField,
    specificHeatField,
    unitField,
    inputsField,
    parametersField,
    derivativesField,
    requestFieldCount
};

// A null character lets names and paths hold spaces, commas and line ends unchanged.
constexpr char fieldEnd = '\0';
constexpr char replySeparator = ' ';
constexpr char replyEnd = '\n';
// Stands for a figure without a value, such as the first time of a run with no steps.
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();

// An internal error, since the text comes from caseRequestText and not from the user.
[[noreturn]] void malformedRequest(const std::string& what) {
    throw RunError(internalError, "the study sent a worker a malformed case: " + what);
}

std::int32_t requestInteger(const std::string& field) {
    const auto value = parseInteger(field);
    if (!value) malformedRequest("'" + field + "' is not a whole number");
    return *value;
}

double requestNumber(const std::string& field) {
    const auto value = parseFiniteNumber(field);
    if (!value) malformedRequest("'" + field + "' is not a number");
    return *value;
}

// An empty path chooses the built-in year. Otherwise the file is opened here and handed to
// readSeries with its owner, which closes it.
Series readCaseSeries(const StudyCase& definition) {
    if (definition.inputFile.empty()) return builtInYear();
    const std::string name = definition.inputFile.string();
    // Asked first because on some platforms a directory opens like a file and fails only when
    // read. An error of the question itself is ignored: the opening below then tells what is
    // wrong.
    if (std::error_code ignored; fs::is_directory(definition.inputFile, ignored)) {
        throw RunError(inputError, "cannot read the series file '" + name + "': it is a directory");
    }
    std::FILE* file = openForReading(definition.inputFile);
    if (file == nullptr) throw RunError(inputError, "cannot read the series file '" + name + "': " + std::strerror(errno));
    return readSeries(OwnedFile(file, std::fclose), name);
}

CaseFigure countFigure(std::string_view name, std::uint64_t value) { return {std::string(name), std::to_string(value)}; }

CaseFigure numberFigure(std::string_view name, double value) {
    CaseFigure figure{std::string(name), {}};
    appendJsonNumber(figure.number, value);
    return figure;
}

// The run's own figures, named as the study's table names them; each is computed once, by
// the run's statistics or the library.
CaseOutcome outcomeOf(const RunRecord& run) {
    // The list below has more figures than the table has columns: heating_hours, for one, is kept
    // in summary.json alone. A name that is a column must match it exactly, or its cell stays
    // empty.
    const RunStatistics& statistics = run.statistics;
    const PeriodFigures& totals = statistics.totals();
    CaseOutcome outcome;
    outcome.figures = {
        countFigure("steps", statistics.steps()),
        countFigure("steps_before_start", statistics.stepsBeforeStart()),
        numberFigure("first_time", statistics.steps() > 0 ? statistics.firstTime() : notANumber),
        numberFigure("last_time", statistics.steps() > 0 ? statistics.lastTime() : notANumber),
        numberFigure("min_leaving_temperature", totals.lowestLeavingTemperature),
        numberFigure("max_leaving_temperature", totals.highestLeavingTemperature),
        numberFigure("min_entering_temperature", statistics.enteringTemperatures().lowest),
        numberFigure("max_entering_temperature", statistics.enteringTemperatures().highest),
        countFigure("heating_steps", totals.heatingSteps),
        countFigure("cooling_steps", totals.coolingSteps),
        numberFigure("heating_hours", totals.heatingHours),
        numberFigure("cooling_hours", totals.coolingHours),
        numberFigure("energy_drawn", totals.energyDrawnFromLoop),
        numberFigure("energy_rejected", totals.energyRejectedToLoop),
        numberFigure("mean_capacity_to_power_heating", totals.meanHeatingCapacityToPower()),
        numberFigure("mean_capacity_to_power_cooling", totals.meanCoolingCapacityToPower()),
        numberFigure("min_part_load_ratio", totals.lowestPartLoadRatio),
        numberFigure("max_part_load_ratio", totals.highestPartLoadRatio),
        countFigure("part_load_above_1_steps", totals.stepsAboveFullLoad),
    };
    // Without a count of notices the figure is left out, not set to 0, and its cell in the table
    // is empty.
    if (run.end.notices) outcome.figures.push_back(countFigure("notices", static_cast<std::uint64_t>(*run.end.notices)));
    outcome.figures.push_back(countFigure("warnings", static_cast<std::uint64_t>(run.end.warnings)));
    outcome.figures.push_back(countFigure("errors", static_cast<std::uint64_t>(run.end.errors)));
    for (const Finding& finding : statistics.findings()) {
        outcome.findings.push_back(
            {std::string(finding.label), finding.steps, finding.steps > 0 ? std::optional(finding.firstTime) : std::nullopt});
    }
    outcome.summary = summaryFigures(run);
    // A run that reached its end but whose status is not completed is a failed case that still
    // keeps its figures and findings.
    outcome.ok = run.status() == completed;
    if (!outcome.ok) {
        outcome.reason = "the library counted " + std::to_string(run.end.errors) +
                         (run.end.errors == 1 ? " error" : " errors") + " (see the listing and log)";
    }
    return outcome;
}

// Runs the case in its folder, which is the working directory; what became of it.
CaseOutcome runCase(const CaseRequest& request, const WorkerSettings& settings) {
    // The library's abort is an exception of the library's: the library stays loaded until
    // the exception is gone.
    std::optional<ComponentLibrary> library;
    try {
        const fs::path listing = request.folder / caseListingName;
        // Connected before the series is read and the library loaded, so that what either writes
        // to standard error is in the listing. runStudyWorker releases it after the case.
        connectStandardErrorTo(listing);
        // Read before the library is loaded, so an unreadable series fails without loading it.
        Series series = readCaseSeries(request.definition);
        library.emplace(settings.library);
        // Declared before the sinks, which write to the files it opens: the sinks are destroyed
        // first.
        PendingOutputs products;
        std::vector<std::unique_ptr<ResultSink>> sinks;
        if (settings.keepOutputs) {
            sinks.push_back(std::make_unique<OutputsCsvSink>(&products.open(request.folder / caseOutputsName, "output file")));
        }
        if (settings.caseReports) {
            sinks.push_back(std::make_unique<ReportSink>(products.open(request.folder / caseReportName, "report"), listing));
        }
        // simulate takes plain pointers; the sinks stay owned by the vector above, which outlives
        // the call.
        std::vector<ResultSink*> fed;
        for (const auto& sink : sinks) fed.push_back(sink.get());
        const RunRecord record = simulate(*library, request.definition.deck, series, fed);
        // Reached only when simulate returns, so an exception leaves the outputs uncommitted. A
        // run with counted errors still commits them.
        products.commit();
        return outcomeOf(record);
    } catch (...) {
        // Whatever was thrown ends this case alone: its text becomes the reason, with no figures,
        // and the worker can take the next case.
        return CaseOutcome{false, handledAsRunError().what(), {}, {}, {}};
    }
}

// Removes the folder's entries, each with all it holds, but those whose names `kept` tells.
template <typename Kept>
void removeEntries(const fs::path& folder, Kept kept, std::error_code& failed) {
    // The names are gathered before anything is removed, since a directory changed during the walk
    // may or may not show the change.
    std::vector<fs::path> removed;
    for (fs::directory_iterator entry(folder, failed), end; !failed && entry != end; entry.increment(failed)) {
        if (!kept(entry->path().filename())) removed.push_back(entry->path());
    }
    // Each is tried, whatever became of the one before; the first failure is the one told.
    for (const fs::path& entry : removed) {
        // A code of its own for each entry, because a removal that succeeds clears the code it is
        // given and would wipe out an earlier failure.
        std::error_code entryFailed;
        fs::remove_all(entry, entryFailed);
        if (entryFailed && !failed) failed = entryFailed;
    }
}

}  // namespace

std::string caseRequestText(const CaseRequest& request) {
    const StudyCase& c = request.definition;
    const std::string fields[requestFieldCount] = {
        request.folder.string(),
        c.name,
        c.input,
        c.inputFile.string(),
        roundTrip(c.deck.parameterValues[zodira::heatpump::parameter::flowRate]),
        roundTrip(c.deck.parameterValues[zodira::heatpump::parameter::specificHeat]),
        std::to_string(c.deck.unit),
        std::to_string(c.deck.inputs),
        std::to_string(c.deck.parameters),
        std::to_string(c.deck.derivatives),
    };
    std::string text;
    // Each field gets its end, the last one too: readCaseRequest knows by the tenth that the
    // request is whole, without waiting for more input.
    for (const std::string& field : fields) {
        text += field;
        text += fieldEnd;
    }
    return text;
}

std::optional<CaseRequest> readCaseRequest(std::FILE* stream) {
    // Starts with one empty field, so the last element is the one being filled and those before it
    // are complete.
    std::vector<std::string> fields(1);
    for (;;) {
        // Kept as an int, so that EOF differs from every byte, 0xFF included.
        const int c = std::fgetc(stream);
        if (c == EOF) {
            // The end of input before the first byte of a request is the normal end. Anywhere else
            // the request is cut short: after three ended fields there are four elements, and the
            // message says 3.
            if (fields.size() == 1 && fields.front().empty()) return std::nullopt;
            malformedRequest("it ends after " + std::to_string(fields.size() - 1) + " fields");
        }
        if (c != fieldEnd) {
            fields.back() += static_cast<char>(c);
            continue;
        }
        // Stops at the end of the last field and leaves the next request's bytes in the stream.
        if (fields.size() == requestFieldCount) break;
        fields.emplace_back();
    }
    CaseRequest request;
    request.folder = fs::path(fields[folderField]);
    StudyCase& c = request.definition;
    c.name = fields[nameField];
    c.input = fields[inputField];
    c.inputFile = fs::path(fields[inputFileField]);
    c.deck.parameterValues[zodira::heatpump::parameter::flowRate] = requestNumber(fields[flowRateField]);
    c.deck.parameterValues[zodira::heatpump::parameter::specificHeat] = requestNumber(fields[specificHeatField]);
    c.deck.unit = requestInteger(fields[unitField]);
    c.deck.inputs = requestInteger(fields[inputsField]);
    c.deck.parameters = requestInteger(fields[parametersField]);
    c.deck.derivatives = requestInteger(fields[derivativesField]);
    return request;
}

// The row's JSON must hold no line end, as the line end closes the reply.
std::string caseDoneReplyText(std::string_view rowJson) {
    std::string reply(caseDoneReply);
    reply += replySeparator;
    reply += rowJson;
    reply += replyEnd;
    return reply;
}

// The length is checked before the separator is looked at, so a reply of the bare word gives
// nothing. The result is a view into the reply and lasts no longer than its text; a line end still
// on the reply stays in the view.
std::optional<std::string_view> rowOfReply(std::string_view reply) {
    if (!reply.starts_with(caseDoneReply) || reply.size() <= caseDoneReply.size() ||
        reply[caseDoneReply.size()] != replySeparator) {
        return std::nullopt;
    }
    return reply.substr(caseDoneReply.size() + 1);
}

// An end by the library's stop has its own fixed reason; any other is told by the description of
// how the process ended.
std::string crashedWorkerReason(const WorkerEnd& end) {
    if (end.endedByStop()) return stoppedByLibrary;
    return "the worker process running the case " + end.description();
}

// Clears away a case's partial products but keeps the two files that tell what happened. Entries
// that cannot be removed are left without a word.
void keepOnlyListingAndLog(const fs::path& folder) {
    std::error_code ignored;
    removeEntries(
        folder, [](const fs::path& name) { return name == caseListingName || name == libraryLogFile(); }, ignored);
}

namespace {

// The case's folder made empty: a folder that is there, most often one just made by the study,
// is emptied in place; anything else there is replaced by a new folder.
void makeEmptyFolder(const fs::path& folder, std::error_code& failed) {
    // Looks at the entry itself and not through a link: a link to a directory is replaced, and the
    // contents of its target are left alone.
    if (fs::symlink_status(folder, failed).type() == fs::file_type::directory) {
        removeEntries(folder, [](const fs::path&) { return false; }, failed);
        return;
    }
    // A folder that does not exist may have left its error here, which is no failure.
    failed.clear();
    fs::remove_all(folder, failed);
    if (!failed) fs::create_directories(folder, failed);
}

}  // namespace

ExitStatus runStudyWorker(const WorkerSettings& settings) {
    prepareWorkerForFaults();
    // Kept to return to after each case.
    const fs::path startingDirectory = fs::current_path();
    std::FILE* requests = standardInputBytes();
    while (const auto request = readCaseRequest(requests)) {
        std::error_code failed;
        makeEmptyFolder(request->folder, failed);
        // Files opened by a bare name during the run land in the case's folder. Paths in the
        // request are used after this change, so a relative one would be resolved from here.
        if (!failed) fs::current_path(request->folder, failed);
        // Without its folder a case has no place for a summary, so this ends the worker instead of
        // giving a failed case.
        if (failed) {
            throw RunError(fileError, "cannot make the case's folder '" + request->folder.string() +
                                          "': " + failed.message());
        }
        const CaseOutcome outcome = runCase(*request, settings);
        releaseCaseListing();
        // Left before the summary is written, so the finished case's folder is no longer the
        // working directory.
        fs::current_path(startingDirectory);
        // The row is made from the very text written to summary.json, by the same reading that
        // readCaseRecord uses. The reply follows the commit, so a case replied as done has its
        // summary in place.
        const std::optional<CaseRecord> written =
            caseRecordOf(writeCaseSummary(request->folder, request->definition, outcome));
        const std::string reply =
            caseDoneReplyText(caseRowJson(caseRow(request->definition, written ? &*written : nullptr)));
        // Flushed for each case: standard output to a pipe is buffered, and the study would
        // otherwise wait for a reply still held here.
        if (std::fwrite(reply.data(), 1, reply.size(), stdout) != reply.size() || std::fflush(stdout) != 0) {
            throw RunError(fileError, "cannot reply to the study: " + std::string(std::strerror(errno)));
        }
    }
    return completed;
}

}  // namespace type274run
