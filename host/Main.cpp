// type274-run: runs one heat pump unit of type 274 through the component library, as the
// simulation host does, on the built-in year or on a user's time series.
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ComponentLibrary.h"
#include "HostPlatform.h"
#include "MonthlyCsvSink.h"
#include "Options.h"
#include "OutputsCsvSink.h"
#include "ReportSink.h"
#include "RunError.h"
#include "RunFiles.h"
#include "Series.h"
#include "Simulation.h"
#include "Study.h"
#include "Summary.h"
#include "UnitSession.h"

namespace type274run {

namespace {

// A view over a literal, so its data() ends in a null character and can go to the %s of printf; a
// view cut from a longer text could not.
constexpr std::string_view toolName = "type274-run";

// The OwnedFile takes over the opened file together with fclose, so it is closed on every way out
// of readSeries, a thrown error included.
Series readInput(const std::optional<std::string>& input) {
    if (!input) return builtInYear();
    if (*input == standardStreamName) return readSeries(standardInputBytes(), "standard input");
    // On some systems a directory opens for reading and fails only at the first read, so it is
    // refused here. A name that does not exist gives false and goes on to the open, whose errno
    // supplies the reason.
    if (std::error_code ignored; std::filesystem::is_directory(*input, ignored)) {
        throw RunError(inputError, "cannot read the series file '" + *input + "': it is a directory");
    }
    std::FILE* file = openForReading(*input);
    if (file == nullptr) {
        throw RunError(inputError, "cannot read the series file '" + *input + "': " + std::strerror(errno));
    }
    return readSeries(OwnedFile(file, std::fclose), *input);
}

// Resolved against the current directory, so in a run it must be called after the change into the
// working directory.
std::string displayed(const std::filesystem::path& path) { return std::filesystem::absolute(path).string(); }

std::filesystem::path libraryFile(const Options& options) {
    return options.library ? std::filesystem::path(*options.library) : defaultLibraryFile();
}

// The files of the run, none of which may be another of them.
std::vector<RunFile> runFiles(const Options& options, bool outputsToStandardOutput) {
    // Standard input and standard output are left out, having no path to compare; the log and its
    // lock file are listed in every run.
    std::vector<RunFile> files;
    if (options.input && *options.input != standardStreamName) files.push_back({"the series file", *options.input});
    if (!outputsToStandardOutput) files.push_back({"the output file", options.output});
    if (options.listing) files.push_back({"the listing file", *options.listing});
    if (options.report) files.push_back({"the report file", *options.report});
    if (options.monthly) files.push_back({"the monthly table file", *options.monthly});
    files.push_back({"the library's log file", libraryLogFile()});
    files.push_back({"the log's lock file", LogLock::file()});
    return files;
}

ExitStatus run(const Options& options) {
    const auto started = std::chrono::steady_clock::now();
    // Comes first because each relative name used below, the library's included, resolves against
    // the current directory.
    if (options.workdir) {
        std::error_code failed;
        std::filesystem::current_path(*options.workdir, failed);
        if (failed) {
            throw RunError(fileError, "cannot change into the working directory '" + *options.workdir +
                                          "': " + failed.message());
        }
    }
    const bool outputsToStandardOutput = options.output == standardStreamName;
    refuseSharedFiles(runFiles(options, outputsToStandardOutput));
    // Declared before the library, so it is released only after the library object is destroyed.
    const LogLock lock;

    Series series = readInput(options.input);
    const ComponentLibrary library(libraryFile(options));

    // The products of the run, each one sink, each file opened now so that one that cannot be
    // written is refused before the run.
    PendingOutputs products;
    // The sinks keep pointers and references into products and listing. Both are therefore
    // declared before them and outlive them, and listing must not be emplaced again once its
    // address is handed out.
    std::optional<RelayedListing> listing;
    std::vector<std::unique_ptr<ResultSink>> sinks;
    // A null file selects standard output. The reference from open stays good while more files are
    // opened, since products holds each file through its own pointer.
    sinks.push_back(std::make_unique<OutputsCsvSink>(
        outputsToStandardOutput ? nullptr : &products.open(options.output, "output file")));
    Destinations destinations{outputsToStandardOutput ? std::string("standard output") : displayed(options.output),
                              "standard error", std::nullopt, std::nullopt};
    if (options.listing) {
        listing.emplace(*options.listing);
        destinations.listing = displayed(*options.listing);
    }
    // Inserted at the front, so it precedes the sinks that write products in the order given to
    // simulate.
    sinks.insert(sinks.begin(), std::make_unique<LibraryFilesCheck>(listing ? &*listing : nullptr));
    if (options.monthly) {
        sinks.push_back(std::make_unique<MonthlyCsvSink>(products.open(*options.monthly, "monthly table")));
        destinations.monthly = displayed(*options.monthly);
    }
    if (options.report) {
        const auto listingFile =
            options.listing ? std::optional<std::filesystem::path>(*options.listing) : std::nullopt;
        sinks.push_back(std::make_unique<ReportSink>(products.open(*options.report, "report"), listingFile));
        destinations.report = displayed(*options.report);
    }

    std::vector<ResultSink*> fed;
    for (const auto& sink : sinks) fed.push_back(sink.get());
    // Called on the spot so that record can be const. A failure becomes a RunError inside the
    // handler, while the library and the sinks still exist; the unwinding that destroys them
    // starts afterwards.
    const RunRecord record = [&] {
        try {
            return simulate(library, options.deck, series, fed);
        } catch (...) {
            throw handledAsRunError();
        }
    }();
    // The summary names where the products went and follows them; the files are renamed into
    // place only after it.
    const std::chrono::duration<double> taken = std::chrono::steady_clock::now() - started;
    // With the CSV on standard output the summary goes to the error stream, so the two never mix.
    writeSummary(outputsToStandardOutput ? userErrors() : stdout, record, destinations, taken.count());
    // Reached whatever status the record carries: a run that ends without throwing keeps its
    // products. An exception before this point leaves the pending files to their destructors,
    // which remove them.
    products.commit();
    return record.status();
}

// The tool's version, and the protocol version that the library's component answers.
ExitStatus printVersion(const Options& options) {
    const ComponentLibrary library(libraryFile(options));
    UnitSession session(library.exports(), options.deck);
    const std::int32_t protocol = session.queryVersion();
    std::printf("%s %s\nComponent library %s: protocol version %d\n", toolName.data(), TYPE274_RUN_VERSION,
                library.file().string().c_str(), static_cast<int>(protocol));
    // Text still in the buffer could fail to be written after the status was chosen; flushing here
    // turns that failure into an error.
    if (std::fflush(stdout) != 0) throw RunError(fileError, std::string("cannot write the version: ") + std::strerror(errno));
    return completed;
}

}  // namespace

}  // namespace type274run

int main(int argc, char** argv) {
    using namespace type274run;
    // Comes before any file is opened: where a standard descriptor is closed, the next file opened
    // can receive its number, and messages would then land in that file.
    connectMissingStandardStreams();
    prepareForAbnormalEnd();
    try {
        const std::vector<std::string_view> arguments(argv + 1, argv + argc);
        // Recognised only as the first argument, and dropped before the rest is passed on: "study
        // a b" hands over "a b".
        if (!arguments.empty() && arguments.front() == "study") return runStudy(std::span(arguments).subspan(1));
        const Options options = parseOptions(arguments);
        // Tested before the version, so help wins when both are asked for.
        if (options.help) {
            const std::string help = helpText();
            if (std::fputs(help.c_str(), stdout) < 0 || std::fflush(stdout) != 0) {
                throw RunError(fileError, std::string("cannot write the help: ") + std::strerror(errno));
            }
            return completed;
        }
        if (options.version) return printVersion(options);
        return run(options);
    } catch (...) {
        // Catching everything here also guarantees unwinding, which an uncaught exception does
        // not, and the pending files are removed by destructors.
        const RunError error = handledAsRunError();
        std::fprintf(userErrors(), "%s: %s\n", toolName.data(), error.what());
        return error.status();
    }
}
