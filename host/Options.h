// The command line of type274-run.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "ResultSink.h"

namespace type274run {

inline constexpr std::string_view standardStreamName = "-";
inline constexpr std::string_view defaultOutputName = "type274-outputs.csv";

struct Options {
    std::optional<std::string> input;  // none: the built-in year; "-": standard input
    std::string output{defaultOutputName};  // "-": standard output
    std::optional<std::string> listing;
    std::optional<std::string> workdir;
    std::optional<std::string> library;
    std::optional<std::string> report;   // the run report, HTML
    std::optional<std::string> monthly;  // the monthly table, CSV
    UnitDeck deck;
    bool help = false;
    bool version = false;
};

// Throws RunError with usageError for an unknown option, a missing or malformed value, an
// option given twice or a stray argument.
Options parseOptions(std::span<const std::string_view> arguments);

std::string helpText();

}  // namespace type274run
