// MESSAGES reporting a catalogue block and a free-text block to the listing and log files,
// against writing the same bytes with one call of the system's write (write(2), WriteFile) per
// file, the least that hands a block to both files: the floor is given the block's bytes
// ready-made, so the library's side alone copies the message text, formats the time and builds
// the lines. And the reporter's first call (catalogue fill and log file opened) against filling
// fresh memory of the catalogue's size, opening a file and the same two writes.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "LoadedLibrary.h"
#include "ScratchFiles.h"
#include "SystemFiles.h"

namespace {

// The text with its length, as a host passes it: the length is not counted in the loop.
struct Report {
    std::int32_t code;
    std::string_view message;
};

constexpr Report catalogueReport{103, "3 INPUTS are required and 2 were specified."};
constexpr Report freeTextReport{-1, "The component has read its data file and goes on with the defaults."};
constexpr char severity[] = "Notice";
constexpr std::int32_t unitNo = 5;
constexpr std::int32_t typeNo = 274;

// The catalogue: 1000 rows of 800 characters.
constexpr std::size_t catalogueSize = 1000 * 800;

void report(decltype(&MESSAGES) messages, const Report& what) {
    messages(&what.code, what.message.data(), severity, &unitNo, &typeNo, static_cast<std::int32_t>(what.message.size()),
             sizeof severity - 1);
}

// The bytes that one report adds to the listing file, as the library writes them: an empty
// line, the block, an empty line, each with the platform's line ending.
std::string listingBlock(const Report& what) {
    bench::ScratchDirectory scratch;
    {
        bench::StandardErrorToFile listing(scratch.path() / "listing");
        LoadedLibrary library;
        report(EXPORT(library, MESSAGES), what);
    }
    return bench::fileBytes(scratch.path() / "listing");
}

void reporterLibrary(benchmark::State& state, Report what) {
    bench::ScratchDirectory scratch;
    bench::StandardErrorToFile listing(scratch.path() / "listing");
    LoadedLibrary library;
    auto* messages = EXPORT(library, MESSAGES);
    report(messages, what);  // the first call's own work is measured apart
    for (auto _ : state) report(messages, what);
    state.counters["messages/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// The bytes that one report adds to the listing file and to the log file: the listing's lines,
// and the same but the last empty line for the log.
struct BlockBytes {
    std::string listing;
    std::string log;
};

bool blockBytes(const Report& what, BlockBytes& bytes) {
    bytes.listing = listingBlock(what);
    // The block begins with an empty line, which is the line ending alone.
    const std::size_t firstEnd = bytes.listing.find('\n');
    if (firstEnd == std::string::npos) return false;
    const std::string lineEnding = bytes.listing.substr(0, firstEnd + 1);
    const std::string emptyLast = lineEnding + lineEnding;
    if (lineEnding.find_first_not_of("\r\n") != std::string::npos || bytes.listing.size() < 3 * lineEnding.size() ||
        bytes.listing.compare(bytes.listing.size() - emptyLast.size(), emptyLast.size(), emptyLast) != 0) {
        return false;
    }
    bytes.log = bytes.listing.substr(0, bytes.listing.size() - lineEnding.size());
    return true;
}

void reporterFloor(benchmark::State& state, Report what) {
    BlockBytes bytes;
    if (!blockBytes(what, bytes)) {
        state.SkipWithError("unexpected listing block");
        return;
    }
    bench::ScratchDirectory scratch;
    bench::SystemFile listing("listing");
    bench::SystemFile log("log");
    for (auto _ : state) {
        listing.write(bytes.listing);
        log.write(bytes.log);
    }
    state.counters["messages/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// Every iteration loads the library afresh (not timed), so that each timed call is a first call.
void firstCallLibrary(benchmark::State& state) {
    bench::ScratchDirectory scratch;
    bench::StandardErrorToFile listing(scratch.path() / "listing");
    std::optional<LoadedLibrary> library;
    for (auto _ : state) {
        state.PauseTiming();
        library.emplace();
        auto* messages = EXPORT(*library, MESSAGES);
        state.ResumeTiming();
        report(messages, catalogueReport);
        state.PauseTiming();
        library.reset();  // which closes the log file
        state.ResumeTiming();
    }
}

void firstCallFloor(benchmark::State& state) {
    BlockBytes bytes;
    if (!blockBytes(catalogueReport, bytes)) {
        state.SkipWithError("unexpected listing block");
        return;
    }
    bench::ScratchDirectory scratch;
    bench::SystemFile listing("listing");
    std::optional<bench::FreshPages> catalogue;
    std::optional<bench::SystemFile> log;
    for (auto _ : state) {
        state.PauseTiming();
        catalogue.emplace(catalogueSize);
        state.ResumeTiming();
        std::memset(catalogue->data(), ' ', catalogueSize);
        benchmark::DoNotOptimize(catalogue->data());
        benchmark::ClobberMemory();
        log.emplace("log");
        listing.write(bytes.listing);
        log->write(bytes.log);
        state.PauseTiming();
        log.reset();
        catalogue.reset();
        state.ResumeTiming();
    }
}

BENCHMARK_CAPTURE(reporterLibrary, catalogue, catalogueReport)->Name("MESSAGES catalogue block/library");
BENCHMARK_CAPTURE(reporterFloor, catalogue, catalogueReport)->Name("MESSAGES catalogue block/floor");
BENCHMARK_CAPTURE(reporterLibrary, free text, freeTextReport)->Name("MESSAGES free-text block/library");
BENCHMARK_CAPTURE(reporterFloor, free text, freeTextReport)->Name("MESSAGES free-text block/floor");
BENCHMARK(firstCallLibrary)->Name("MESSAGES first call/library");
BENCHMARK(firstCallFloor)->Name("MESSAGES first call/floor");

}  // namespace

BENCHMARK_MAIN();
