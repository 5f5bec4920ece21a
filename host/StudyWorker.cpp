#include "StudyWorker.h"

#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

#include "ComponentLibrary.h"
#include "Findings.h"
#include "HostPlatform.h"
#include "NumberText.h"
#include "OutputsSink.h"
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

constexpr char fieldEnd = '\0';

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

Series readCaseSeries(const StudyCase& definition) {
    if (definition.inputFile.empty()) return builtInYear();
    const std::string name = definition.inputFile.string();
    if (std::error_code ignored; fs::is_directory(definition.inputFile, ignored)) {
        throw RunError(inputError, "cannot read the series file '" + name + "': it is a directory");
    }
    std::FILE* file = openForReading(definition.inputFile);
    if (file == nullptr) throw RunError(inputError, "cannot read the series file '" + name + "': " + std::strerror(errno));
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> closed(file, std::fclose);
    return readSeries(file, name);
}

// The library's counts at the run's end, as the log's closing summary gives them.
class RunEndSink : public ResultSink {
public:
    void step(const StepResult&) override {}
    void finish(const RunEnd& end) override { end_ = end; }
    const RunEnd& end() const { return end_; }

private:
    RunEnd end_;
};

CaseFigure countFigure(std::string_view name, std::int64_t value) { return {std::string(name), std::to_string(value)}; }

// Runs the case in its folder, which is the working directory; what became of it.
CaseOutcome runCase(const CaseRequest& request, const WorkerSettings& settings) {
    CaseOutcome outcome;
    // The library's abort is an exception of the library's: the library stays loaded until
    // the exception is gone.
    std::optional<ComponentLibrary> library;
    try {
        connectStandardErrorTo(request.folder / caseListingName);
        const LogLock lock;
        const Series series = readCaseSeries(request.definition);
        library.emplace(settings.library);
        PendingOutputs products;
        std::vector<std::unique_ptr<ResultSink>> sinks;
        if (settings.keepOutputs) {
            sinks.push_back(std::make_unique<OutputsSink>(&products.open(request.folder / caseOutputsName, "output file")));
        }
        auto ending = std::make_unique<RunEndSink>();
        const RunEndSink& ended = *ending;
        sinks.push_back(std::move(ending));
        std::vector<ResultSink*> fed;
        for (const auto& sink : sinks) fed.push_back(sink.get());
        const ExitStatus status = simulate(*library, request.definition.deck, series, fed);
        products.commit();
        const RunEnd& end = ended.end();
        if (end.notices) outcome.figures.push_back(countFigure("notices", *end.notices));
        outcome.figures.push_back(countFigure("warnings", end.warnings));
        outcome.figures.push_back(countFigure("errors", end.errors));
        outcome.ok = status == completed;
        if (!outcome.ok) {
            outcome.reason = "the library counted " + std::to_string(end.errors) +
                             (end.errors == 1 ? " error" : " errors") + " (see the listing and log)";
        }
    } catch (const RunError& error) {
        outcome.reason = error.what();
    } catch (const zodira::SimulationAborted&) {
        outcome.reason = stoppedByLibrary;
    } catch (const std::exception& error) {
        outcome.reason = std::string("internal error: ") + error.what();
    }
    return outcome;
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
    for (const std::string& field : fields) {
        text += field;
        text += fieldEnd;
    }
    return text;
}

std::optional<CaseRequest> readCaseRequest(std::FILE* stream) {
    std::vector<std::string> fields(1);
    for (;;) {
        const int c = std::fgetc(stream);
        if (c == EOF) {
            if (fields.size() == 1 && fields.front().empty()) return std::nullopt;
            malformedRequest("it ends after " + std::to_string(fields.size() - 1) + " fields");
        }
        if (c != fieldEnd) {
            fields.back() += static_cast<char>(c);
            continue;
        }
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

std::string crashedWorkerReason(const WorkerEnd& end) {
    if (end.endedByStop()) return stoppedByLibrary;
    return "the worker process running the case " + end.description();
}

void keepOnlyListingAndLog(const fs::path& folder) {
    std::error_code ignored;
    std::vector<fs::path> others;
    for (const auto& entry : fs::directory_iterator(folder, ignored)) {
        const fs::path name = entry.path().filename();
        if (name != caseListingName && name != libraryLogFile()) others.push_back(entry.path());
    }
    for (const fs::path& other : others) fs::remove_all(other, ignored);
}

ExitStatus runStudyWorker(const WorkerSettings& settings) {
    prepareWorkerForFaults();
    const fs::path startingDirectory = fs::current_path();
    std::FILE* requests = standardInputBytes();
    while (const auto request = readCaseRequest(requests)) {
        std::error_code failed;
        fs::remove_all(request->folder, failed);
        fs::create_directories(request->folder, failed);
        if (!failed) fs::current_path(request->folder, failed);
        if (failed) {
            throw RunError(fileError, "cannot make the case's folder '" + request->folder.string() +
                                          "': " + failed.message());
        }
        const CaseOutcome outcome = runCase(*request, settings);
        releaseCaseListing();
        fs::current_path(startingDirectory);
        writeCaseSummary(request->folder, request->definition, outcome);
        if (std::fprintf(stdout, "%s\n", caseDoneReply.data()) < 0 || std::fflush(stdout) != 0) {
            throw RunError(fileError, "cannot reply to the study: " + std::string(std::strerror(errno)));
        }
    }
    return completed;
}

}  // namespace type274run
