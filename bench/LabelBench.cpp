// GETLABEL over a full table of 100 labels, owned in turn by units 1 to 10, asking unit 10 for
// its 10th label (the last entry), against the same scan as a plain loop over a copy of the
// table. The table is filled in the store directly, so this program links the library's
// objects; the export is still called through a function pointer, as a host calls it.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "ZodiraData.h"
#include "type274.h"

namespace {

constexpr int labels = zodira::nMaxLabels;
constexpr int labelLength = zodira::maxLabelLength;
constexpr std::int32_t askedUnit = 10;
constexpr std::int32_t askedIndex = 10;
constexpr std::string_view fallback = "Label not available";

std::int32_t ownerOf(int entry) { return (entry - 1) % 10 + 1; }

struct LabelTable {
    std::array<std::int32_t, labels> owners;
    std::array<std::array<char, labelLength>, labels> texts;
    std::int32_t count;
};
LabelTable copy;

void fillTables() {
    zodira::NLABELS = labels;
    copy.count = labels;
    for (int entry = 1; entry <= labels; ++entry) {
        char text[32];
        std::snprintf(text, sizeof text, "Label %d of unit %d", entry, ownerOf(entry));
        zodira::LABEL_UNIT(entry) = ownerOf(entry);
        zodira::LABEL(entry).assign(text);
        copy.owners[entry - 1] = ownerOf(entry);
        std::memcpy(copy.texts[entry - 1].data(), zodira::LABEL(entry).chars.data(), labelLength);
    }
}

void labelLibrary(benchmark::State& state) {
    fillTables();
    auto* volatile query = &ZODIRAFUNCTIONS_mp_GETLABEL;
    char result[labelLength];
    for (auto _ : state) {
        benchmark::DoNotOptimize(query(result, sizeof result, &askedUnit, &askedIndex));
        benchmark::ClobberMemory();
    }
    if (std::string_view(result, 18) != "Label 100 of unit ") state.SkipWithError("wrong label returned");
}

void labelFloor(benchmark::State& state) {
    fillTables();
    benchmark::DoNotOptimize(&copy);
    std::int32_t unit = askedUnit;
    std::int32_t index = askedIndex;
    benchmark::DoNotOptimize(&unit);
    benchmark::DoNotOptimize(&index);
    char result[labelLength];
    for (auto _ : state) {
        std::memcpy(result, fallback.data(), fallback.size());
        std::memset(result + fallback.size(), ' ', sizeof result - fallback.size());
        std::int32_t matches = 0;
        for (int entry = 0; entry < copy.count; ++entry) {
            if (copy.owners[entry] == unit && ++matches == index) {
                std::memcpy(result, copy.texts[entry].data(), labelLength);
            }
        }
        benchmark::DoNotOptimize(result);
        benchmark::ClobberMemory();
    }
}

BENCHMARK(labelLibrary)->Name("GETLABEL, 100 entries/library");
BENCHMARK(labelFloor)->Name("GETLABEL, 100 entries/floor");

}  // namespace

BENCHMARK_MAIN();
