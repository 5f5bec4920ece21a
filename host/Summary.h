// The summary printed for the user when a run has ended: the run's figures as label and value,
// then where every file went and how long the run took.
#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "FigureLines.h"
#include "RunRecord.h"

namespace type274run {

struct Destinations {
    std::string outputs;
    std::string listing;
    std::optional<std::string> report;
    std::optional<std::string> monthly;
};

// The run's figures as the summary and the report show them, the same wherever the files went
// and however long the run took. A line with an empty label is a note on the line before.
FigureLines summaryFigures(const RunRecord& run);

// What a user should know before trusting the run's time axis, one sentence each: a series
// that spans more than longestPlausibleYears (time is read in hours), and more than one step
// before the start (the component's zeros).
inline constexpr double longestPlausibleYears = 10.0;
std::vector<std::string> runCautions(const RunRecord& run);

// Writes the figures, the destinations, the log's place and the run time; throws RunError with
// fileError when the summary cannot be written.
void writeSummary(std::FILE* stream, const RunRecord& run, const Destinations& destinations, double runSeconds);

}  // namespace type274run
