// MESSAGES reporting a catalogue block and a free-text block to the listing and log files,
// against writing the same bytes with one write(2) per file, the least that hands a block to
// both files; and the reporter's first call (catalogue fill and log file opened) against
// filling fresh memory of the catalogue's size, opening a file and the same two writes.
#include <benchmark/benchmark.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "LoadedLibrary.h"
#include "ScratchFiles.h"

namespace {

struct Report {
    std::int32_t code;
    const char* message;
};

constexpr Report catalogueReport{103, "3 INPUTS are required and 2 were specified."};
constexpr Report freeTextReport{-1, "The component has read its data file and goes on with the defaults."};
constexpr char severity[] = "Notice";
constexpr std::int32_t unitNo = 5;
constexpr std::int32_t typeNo = 274;

// The catalogue: 1000 rows of 800 characters.
constexpr std::size_t catalogueSize = 1000 * 800;

void report(decltype(&MESSAGES) messages, const Report& what) {
    messages(&what.code, what.message, severity, &unitNo, &typeNo, static_cast<std::int32_t>(std::strlen(what.message)),
             sizeof severity - 1);
}

// The lines that one report adds to the listing file, as the library writes them: an empty
// line, the block, an empty line. The log file receives the same but the last empty line.
std::vector<std::string> listingBlock(const Report& what) {
    bench::ScratchDirectory scratch;
    {
        bench::StandardErrorToFile listing(scratch.path() / "listing");
        LoadedLibrary library;
        report(EXPORT(library, MESSAGES), what);
    }
    return bench::fileLines(scratch.path() / "listing");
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

void writeBytes(int file, const std::string& bytes) {
    if (write(file, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) std::abort();
}

// The bytes that one report adds to the listing file and to the log file: the listing's lines
// each with its line ending, and the same but the last empty line for the log.
struct BlockBytes {
    std::string listing;
    std::string log;
};

bool blockBytes(const Report& what, BlockBytes& bytes) {
    const std::vector<std::string> listingLines = listingBlock(what);
    if (listingLines.size() < 3 || !listingLines.front().empty() || !listingLines.back().empty()) return false;
    for (const std::string& line : listingLines) bytes.listing += line + "\n";
    bytes.log = bytes.listing.substr(0, bytes.listing.size() - 1);
    return true;
}

void reporterFloor(benchmark::State& state, Report what) {
    BlockBytes bytes;
    if (!blockBytes(what, bytes)) {
        state.SkipWithError("unexpected listing block");
        return;
    }
    bench::ScratchDirectory scratch;
    const int listing = open("listing", O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    const int log = open("log", O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    for (auto _ : state) {
        writeBytes(listing, bytes.listing);
        writeBytes(log, bytes.log);
    }
    state.counters["messages/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    close(listing);
    close(log);
}

// Every iteration loads the library afresh (not timed), so that each timed call is a first call.
void firstCallLibrary(benchmark::State& state) {
    bench::ScratchDirectory scratch;
    bench::StandardErrorToFile listing(scratch.path() / "listing");
    for (auto _ : state) {
        state.PauseTiming();
        void* handle = dlopen(TYPE274_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
        auto* messages = handle != nullptr ? reinterpret_cast<decltype(&MESSAGES)>(dlsym(handle, "MESSAGES")) : nullptr;
        if (messages == nullptr) {
            state.SkipWithError("cannot load the library");
            break;
        }
        state.ResumeTiming();
        report(messages, catalogueReport);
        state.PauseTiming();
        dlclose(handle);  // which closes the log file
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
    const int listing = open("listing", O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    for (auto _ : state) {
        // Fresh pages, as the catalogue of a freshly loaded library is.
        state.PauseTiming();
        void* catalogue = mmap(nullptr, catalogueSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        state.ResumeTiming();
        std::memset(catalogue, ' ', catalogueSize);
        benchmark::DoNotOptimize(catalogue);
        benchmark::ClobberMemory();
        const int log = open("log", O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        writeBytes(listing, bytes.listing);
        writeBytes(log, bytes.log);
        state.PauseTiming();
        close(log);
        munmap(catalogue, catalogueSize);
        state.ResumeTiming();
    }
    close(listing);
}

BENCHMARK_CAPTURE(reporterLibrary, catalogue, catalogueReport)->Name("MESSAGES catalogue block/library");
BENCHMARK_CAPTURE(reporterFloor, catalogue, catalogueReport)->Name("MESSAGES catalogue block/floor");
BENCHMARK_CAPTURE(reporterLibrary, free text, freeTextReport)->Name("MESSAGES free-text block/library");
BENCHMARK_CAPTURE(reporterFloor, free text, freeTextReport)->Name("MESSAGES free-text block/floor");
BENCHMARK(firstCallLibrary)->Name("MESSAGES first call/library");
BENCHMARK(firstCallFloor)->Name("MESSAGES first call/floor");

}  // namespace

BENCHMARK_MAIN();
