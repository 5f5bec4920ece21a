// The queries as a host calls them, through the loaded library with its store as loaded,
// against the fastest plain code giving the same answer over the benchmark's own copy of the
// tables (the scalar query: a function of another library). Every argument is passed by
// address and every result lands in the caller's buffer.
#include <benchmark/benchmark.h>
#include <emmintrin.h>  // the processor's vector compare, for the file-name floor

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "FloorLibrary.h"
#include "LoadedLibrary.h"

namespace {

// A scalar query: the library's function against the least a call into a library can cost,
// a function of the floor library that returns a stored value, called through its pointer.
void scalarLibrary(benchmark::State& state) {
    LoadedLibrary library;
    auto* volatile query = EXPORT(library, ZODIRAFUNCTIONS_mp_GETSIMULATIONTIMESTEP);
    for (auto _ : state) benchmark::DoNotOptimize(query());
}

void scalarFloor(benchmark::State& state) {
    LoadedLibrary floor(FLOOR_LIBRARY_PATH);
    auto* volatile query = EXPORT(floor, FLOOR_GETSIMULATIONTIMESTEP);
    for (auto _ : state) benchmark::DoNotOptimize(query());
}

// The unit of measure of input 1 of unit 1: with the store as loaded the input is fed by
// nothing, its code is "NAV", and all 250 entries of the unit-of-measure table hold "NAV". The
// answer is the last entry holding the code: a scan from the end stops at the first match.
constexpr int varTypes = 250;
struct ConnectionTables {
    std::array<std::int32_t, 1000> firstInput;
    std::array<std::int32_t, 2 * 10000> connections;  // unit column, then output column
    std::array<std::int32_t, 1000> firstOutput;
    std::array<std::array<char, 3>, 3000> outputCodes;
    std::array<std::array<char, 3>, varTypes> codes;
    std::array<std::array<char, 10>, varTypes> measures;
};
ConnectionTables tables;

void fillLoadTimeTables() {
    tables.firstInput.fill(1);
    tables.connections.fill(0);
    tables.firstOutput.fill(1);
    tables.outputCodes.fill({'N', 'A', 'V'});
    tables.codes.fill({'N', 'A', 'V'});
    tables.measures.fill({'N', 'A', 'V', ' ', ' ', ' ', ' ', ' ', ' ', ' '});
}

void unitOfMeasureLibrary(benchmark::State& state) {
    LoadedLibrary library;
    auto* query = EXPORT(library, ZODIRAFUNCTIONS_mp_GETCONNECTEDVARIABLEUNIT);
    const std::int32_t unit = 1;
    const std::int32_t input = 1;
    char result[20];
    for (auto _ : state) {
        benchmark::DoNotOptimize(query(result, sizeof result, &unit, &input));
        benchmark::ClobberMemory();
    }
}

void unitOfMeasureFloor(benchmark::State& state) {
    fillLoadTimeTables();
    benchmark::DoNotOptimize(&tables);
    std::int32_t unit = 1;
    std::int32_t input = 1;
    benchmark::DoNotOptimize(&unit);
    benchmark::DoNotOptimize(&input);
    char result[20];
    for (auto _ : state) {
        const std::int32_t slot = tables.firstInput[unit - 1] + input - 1;
        const std::int32_t feedingUnit = tables.connections[slot - 1];
        const std::int32_t feedingOutput = tables.connections[10000 + slot - 1];
        const char* code = "NAV";
        if (feedingOutput > 0 && feedingUnit != 0) {
            code = tables.outputCodes[tables.firstOutput[feedingUnit - 1] + feedingOutput - 2].data();
        }
        for (int entry = varTypes - 1; entry >= 0; --entry) {
            if (std::memcmp(tables.codes[entry].data(), code, 3) == 0) {
                std::memcpy(result, tables.measures[entry].data(), 10);
                std::memset(result + 10, ' ', 10);
                break;
            }
        }
        benchmark::DoNotOptimize(result);
        benchmark::ClobberMemory();
    }
}

// The file name of a unit recorded nowhere: all 300 slots are compared and the fallback text
// is delivered, blank-filled to 300 characters. The floor compares four slots at once with the
// processor's vector compare, eight per step, and searches only a step that holds the unit.
constexpr int files = 300;
std::array<std::int32_t, files> recordedUnits;
std::array<std::array<char, 300>, files> recordedNames;
constexpr std::string_view fileNameFallback = "cannot find a file associated with that logical unit";

int firstSlotHolding(const std::int32_t* units, std::int32_t unit) {
    constexpr int slotsPerCompare = 4;
    const __m128i wanted = _mm_set1_epi32(unit);
    int start = 0;
    for (; start + 2 * slotsPerCompare <= files; start += 2 * slotsPerCompare) {
        const __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units + start));
        const __m128i second = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units + start + slotsPerCompare));
        if (_mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi32(first, wanted), _mm_cmpeq_epi32(second, wanted))) != 0) break;
    }
    for (int slot = start; slot < files; ++slot) {
        if (units[slot] == unit) return slot;
    }
    return files;
}

void fileNameLibrary(benchmark::State& state) {
    LoadedLibrary library;
    auto* query = EXPORT(library, ZODIRAFUNCTIONS_mp_GETLUFILENAME);
    const std::int32_t unit = 99;
    char result[300];
    for (auto _ : state) {
        benchmark::DoNotOptimize(query(result, sizeof result, &unit));
        benchmark::ClobberMemory();
    }
}

void fileNameFloor(benchmark::State& state) {
    recordedUnits.fill(0);
    benchmark::DoNotOptimize(&recordedUnits);
    benchmark::DoNotOptimize(&recordedNames);
    std::int32_t unit = 99;
    benchmark::DoNotOptimize(&unit);
    char result[300];
    for (auto _ : state) {
        std::memcpy(result, fileNameFallback.data(), fileNameFallback.size());
        std::memset(result + fileNameFallback.size(), ' ', sizeof result - fileNameFallback.size());
        const int slot = firstSlotHolding(recordedUnits.data(), unit);
        if (slot < files) std::memcpy(result, recordedNames[slot].data(), sizeof result);
        benchmark::DoNotOptimize(result);
        benchmark::ClobberMemory();
    }
}

BENCHMARK(scalarLibrary)->Name("scalar query/library");
BENCHMARK(scalarFloor)->Name("scalar query/floor");
BENCHMARK(unitOfMeasureLibrary)->Name("unit of measure, 250 entries/library");
BENCHMARK(unitOfMeasureFloor)->Name("unit of measure, 250 entries/floor");
BENCHMARK(fileNameLibrary)->Name("GETLUFILENAME, 300 slots/library");
BENCHMARK(fileNameFloor)->Name("GETLUFILENAME, 300 slots/floor");

}  // namespace

BENCHMARK_MAIN();
