// type274-run: runs one heat pump unit of type 274 through the component library, as the
// simulation host does, on the built-in year or on a user's time series.
#include <chrono>
#include <cstdio>
#include <exception>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "ComponentLibrary.h"
#include "Findings.h"
#include "HostPlatform.h"
#include "LibraryProbe.h"
#include "MonthlyTable.h"
#include "Options.h"
#include "Outputs.h"
#include "ReportSink.h"
#include "RunError.h"
#include "Series.h"
#include "Simulation.h"
#include "Summary.h"

namespace type274run {

namespace {

Series readInput(const std::optional<std::string>& input) {
    if (!input) return builtInYear();
    if (*input == standardStreamName) {
        const std::string text{std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>()};
        return parseSeries(text, "standard input");
    }
    if (std::error_code ignored; std::filesystem::is_directory(*input, ignored)) {
        throw RunError(inputError, "cannot read the series file '" + *input + "': it is a directory");
    }
    std::ifstream in(*input, std::ios::binary);
    std::ostringstream text;
    if (in) text << in.rdbuf();
    if (!in || in.bad()) throw RunError(inputError, "cannot read the series file '" + *input + "'");
    return parseSeries(text.str(), *input);
}

std::string displayed(const std::filesystem::path& path) { return std::filesystem::absolute(path).string(); }

constexpr std::string_view logFileName = "log";

bool sameFile(const std::filesystem::path& a, const std::filesystem::path& b) {
    std::error_code failed;
    if (std::filesystem::exists(a, failed) && std::filesystem::exists(b, failed)) {
        const bool same = std::filesystem::equivalent(a, b, failed);
        if (!failed) return same;
    }
    const auto resolved = [](const std::filesystem::path& path) {
        std::error_code ignored;
        return std::filesystem::weakly_canonical(std::filesystem::absolute(path), ignored);
    };
    return resolved(a) == resolved(b);
}

// The report and the monthly table may not overwrite another file of the run, nor each other:
// refused before anything is written.
void refuseSharedFiles(const Options& options) {
    std::vector<std::pair<std::string_view, std::filesystem::path>> files;
    if (options.input && *options.input != standardStreamName) files.emplace_back("series file", *options.input);
    if (options.output != standardStreamName) files.emplace_back("output file", options.output);
    if (options.listing) files.emplace_back("listing", *options.listing);
    files.emplace_back("log", std::string(logFileName));
    const std::size_t othersCount = files.size();
    if (options.report) files.emplace_back("report", *options.report);
    if (options.monthly) files.emplace_back("monthly table", *options.monthly);
    for (std::size_t own = othersCount; own < files.size(); ++own) {
        for (std::size_t other = 0; other < own; ++other) {
            if (!sameFile(files[own].second, files[other].second)) continue;
            throw RunError(fileError, "the " + std::string(files[own].first) + " '" + files[own].second.string() +
                                          "' is the same file as the " + std::string(files[other].first) + " '" +
                                          files[other].second.string() + "'");
        }
    }
}

// Feeds the computed steps to the sinks, as the run made them.
void feed(const std::vector<ResultSink*>& sinks, const RunSetting& setting, const Series& series,
          const SimulationRun& simulation, const RunEnd& end) {
    for (ResultSink* sink : sinks) sink->begin(setting);
    const double firstEvaluatedTime = simulation.startTime + simulation.timeStep * 0.5;
    for (std::size_t row = 0; row < series.steps.size(); ++row) {
        const SeriesStep& step = series.steps[row];
        const StepOutputs& out = simulation.outputs[row];
        const StepResult result{row,
                                step.time,
                                stepLength(series, row, simulation.timeStep),
                                !(step.time < firstEvaluatedTime),
                                {step.load, step.enteringTemperature},
                                {out.partLoadRatio, out.leavingTemperature, out.capacityToPower, out.power}};
        for (ResultSink* sink : sinks) sink->step(result);
    }
    for (ResultSink* sink : sinks) sink->finish(end);
}

int run(const Options& options) {
    const auto started = std::chrono::steady_clock::now();
    if (options.workdir) {
        std::error_code failed;
        std::filesystem::current_path(*options.workdir, failed);
        if (failed) {
            throw RunError(fileError, "cannot change into the working directory '" + *options.workdir +
                                          "': " + failed.message());
        }
    }
    refuseSharedFiles(options);
    const Series series = readInput(options.input);
    const ComponentLibrary library(options.library ? std::filesystem::path(*options.library) : defaultLibraryFile());

    const bool outputsToStandardOutput = options.output == standardStreamName;
    std::optional<PendingOutputFile> outputFile;
    if (!outputsToStandardOutput) outputFile.emplace(options.output);
    Destinations destinations{outputsToStandardOutput ? "standard output" : outputFile->destination().string(),
                              "standard error", displayed(std::string(logFileName)), std::nullopt, std::nullopt};
    const UnitDeck deck{options.unit, options.inputs, options.parameters, options.derivatives,
                        {options.flowRate, options.specificHeat}};
    PlausibilityFindings findings;
    MonthlyTable monthly;
    std::vector<ResultSink*> sinks{&findings, &monthly};
    std::optional<MonthlyCsvSink> monthlyFile;
    if (options.monthly) {
        monthlyFile.emplace(*options.monthly, monthly);
        sinks.push_back(&*monthlyFile);
        destinations.monthly = displayed(*options.monthly);
    }
    // The run's figures, known once every step has been fed to the sinks; the report asks
    // for them when it is told that the run has ended.
    std::optional<SimulationRun> simulation;
    std::optional<RunFigures> figures;
    std::optional<long> notices;
    const auto figuresOfRun = [&] {
        return summaryFigures(library.file(), series, *simulation, *figures, findings.findings(), notices);
    };
    LibraryProbe probe(library.exports(), deck);
    std::optional<ReportSink> report;
    if (options.report) {
        const auto listingFile =
            options.listing ? std::optional<std::filesystem::path>(*options.listing) : std::nullopt;
        report.emplace(*options.report, ReportSources{&probe, &monthly, &findings, figuresOfRun, listingFile});
        sinks.push_back(&*report);
        destinations.report = displayed(*options.report);
    }
    if (options.listing) {
        connectStandardErrorTo(*options.listing);
        destinations.listing = displayed(*options.listing);
    }

    simulation = simulate(library.exports(), deck, series);

    const std::string outputs = outputsCsv(series, *simulation);
    if (outputFile) {
        outputFile->commit(outputs);
    } else {
        std::fwrite(outputs.data(), 1, outputs.size(), stdout);
        std::fflush(stdout);
    }

    notices = noticesInLog(std::string(logFileName));
    figures = summarise(series, *simulation, deck);
    const RunSetting setting{library.file(), simulation->protocolVersion, series.description, deck,
                             series.steps.size(), simulation->startTime, simulation->timeStep};
    const RunEnd end{simulation->warnings, simulation->errors, notices,
                     std::filesystem::absolute(std::string(logFileName))};
    feed(sinks, setting, series, *simulation, end);
    const std::chrono::duration<double> taken = std::chrono::steady_clock::now() - started;
    const std::string summary = summaryText(figuresOfRun(), destinations, taken.count());
    std::FILE* summaryStream = outputsToStandardOutput ? userErrors() : stdout;
    std::fputs(summary.c_str(), summaryStream);
    std::fflush(summaryStream);
    return simulation->errors > 0 ? errorsReported : completed;
}

}  // namespace

}  // namespace type274run

int main(int argc, char** argv) {
    using namespace type274run;
#if defined(_WIN32)
    reportUnhandledExceptions();
#endif
    try {
        const std::vector<std::string_view> arguments(argv + 1, argv + argc);
        const Options options = parseOptions(arguments);
        if (options.help) {
            std::fputs(helpText().c_str(), stdout);
            return completed;
        }
        return run(options);
    } catch (const RunError& error) {
        std::fprintf(userErrors(), "type274-run: %s\n", error.what());
        return error.status();
    } catch (const zodira::SimulationAborted&) {
        // Natively, the library ends the simulation after a "Stop" message with this exception.
        std::fputs("type274-run: the library ended the simulation after a Stop message (see the listing and log)\n",
                   userErrors());
        return simulationEnded;
    } catch (const std::exception& error) {
        std::fprintf(userErrors(), "type274-run: %s\n", error.what());
        return fileError;
    }
}
