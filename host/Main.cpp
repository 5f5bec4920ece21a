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
#include "HostPlatform.h"
#include "Options.h"
#include "Outputs.h"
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
    const Series series = readInput(options.input);
    const ComponentLibrary library(options.library ? std::filesystem::path(*options.library) : defaultLibraryFile());

    const bool outputsToStandardOutput = options.output == standardStreamName;
    std::optional<PendingOutputFile> outputFile;
    if (!outputsToStandardOutput) outputFile.emplace(options.output);
    Destinations destinations{outputsToStandardOutput ? "standard output" : outputFile->destination().string(),
                              "standard error", displayed("log")};
    if (options.listing) {
        connectStandardErrorTo(*options.listing);
        destinations.listing = displayed(*options.listing);
    }

    const UnitDeck deck{options.unit,     options.inputs,   options.parameters,
                        options.derivatives, options.flowRate, options.specificHeat};
    const SimulationRun simulation = simulate(library.exports(), deck, series);

    const std::string outputs = outputsCsv(series, simulation);
    if (outputFile) {
        outputFile->commit(outputs);
    } else {
        std::fwrite(outputs.data(), 1, outputs.size(), stdout);
        std::fflush(stdout);
    }

    const RunFigures figures = summarise(series, simulation, deck);
    const std::chrono::duration<double> taken = std::chrono::steady_clock::now() - started;
    const std::string summary = summaryText(library.file(), series, simulation, figures, noticesInLog("log"),
                                            destinations, taken.count());
    std::FILE* summaryStream = outputsToStandardOutput ? userErrors() : stdout;
    std::fputs(summary.c_str(), summaryStream);
    std::fflush(summaryStream);
    return simulation.errors > 0 ? errorsReported : completed;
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
