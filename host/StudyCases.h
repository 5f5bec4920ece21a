// The cases of a design study: read from a cases file, or made as the cartesian product of
// sweeps of the fluid's parameters, and written back as a cases file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "RunSetting.h"

namespace type274run {

// One case: a simulation of its own, run with the series and the unit deck given here.
struct StudyCase {
    std::string name;   // also the name of the case's folder
    std::string input;  // the series file as the cases file gives it; empty: the built-in year
    std::filesystem::path inputFile;  // the same made absolute; empty for the built-in year
    UnitDeck deck;
};

// Whether two definitions run the same simulation.
bool sameDefinition(const StudyCase& a, const StudyCase& b);

// The columns of a cases file; only "name" is required, and a missing column or an empty field
// takes the single run's default.
inline constexpr std::string_view nameColumn = "name";
inline constexpr std::string_view inputColumn = "input";
inline constexpr std::string_view inputsColumn = "inputs";
inline constexpr std::string_view parametersColumn = "parameters";
inline constexpr std::string_view derivativesColumn = "derivatives";

// Reads the cases; a series file is taken relative to the cases file's folder. Throws RunError
// with inputError, naming the line, for a malformed file, a name used twice (names that differ
// only in case are one folder on some systems) or a name that cannot be a folder's.
std::vector<StudyCase> readCases(const std::filesystem::path& file);

// Why the text cannot name a case's folder on every system the tool runs on, or nothing.
std::optional<std::string> unusableFolderName(std::string_view name);

// One --sweep: a parameter of the fluid and the values it takes.
struct Sweep {
    std::size_t parameter = 0;  // zodira::heatpump::parameter::
    std::vector<double> values;
};

// NAME=FROM:TO:STEP (FROM, FROM + STEP, ... up to TO, in the decimals the three are written in)
// or NAME=V1,V2,...; throws RunError with usageError.
Sweep parseSweep(std::string_view text);

// The cartesian product of the sweeps, the first sweep varying slowest, with the series
// `input` (empty: the built-in year); each case is named after its values,
// "flow_rate=800+specific_heat=4.19". Throws RunError with usageError when a parameter is
// swept twice or a value is listed twice.
std::vector<StudyCase> sweptCases(std::span<const Sweep> sweeps, const std::string& input);

// The cases as a cases file that reads back to the same definitions wherever it lies: every
// column, numbers in their shortest round-trip form, series files by their full names.
std::string casesCsv(std::span<const StudyCase> cases);

}  // namespace type274run
