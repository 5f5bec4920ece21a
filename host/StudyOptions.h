// The command line of `type274-run study`.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "StudyCases.h"

namespace type274run {

// The K-th of N shares of the cases: those whose position, from 1, is K modulo N.
struct Shard {
    std::size_t index = 1;  // K, from 1
    std::size_t count = 1;  // N
    bool holds(std::size_t position) const { return position % count == index % count; }
};

struct StudyOptions {
    std::optional<std::string> casesFile;
    std::vector<Sweep> sweeps;
    std::optional<std::string> input;  // the series of a sweep's cases
    std::optional<std::string> out;
    std::optional<std::size_t> jobs;
    std::optional<std::string> library;
    std::optional<Shard> shard;
    std::optional<std::string> merge;  // the study folder to merge
    bool keepOutputs = false;
    bool caseReports = false;
    bool force = false;
    bool help = false;
    bool worker = false;  // run the cases the study sends on standard input
};

// The options after the word "study". Throws RunError with usageError for an unknown option, a
// missing or malformed value, an option given twice, or a combination that does not make one
// study. "--shard slurm" reads SLURM_ARRAY_TASK_ID, SLURM_ARRAY_TASK_MIN and
// SLURM_ARRAY_TASK_COUNT.
StudyOptions parseStudyOptions(std::span<const std::string_view> arguments);

std::string studyHelpText();

}  // namespace type274run
