// The outputs CSV, and the file it goes to: written under a temporary name and renamed when
// complete, so that a failed run never leaves a file that looks complete.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>

#include "Simulation.h"

namespace type274run {

inline constexpr std::string_view outputsHeader =
    "time,load,entering_temperature,part_load_ratio,leaving_temperature,capacity_to_power,power";

std::string outputsCsv(const Series& series, const SimulationRun& run);

class PendingOutputFile {
public:
    // Creates the temporary file beside `destination`; throws RunError with fileError.
    explicit PendingOutputFile(const std::filesystem::path& destination);
    PendingOutputFile(const PendingOutputFile&) = delete;
    PendingOutputFile& operator=(const PendingOutputFile&) = delete;
    // Removes the temporary file unless the output was committed.
    ~PendingOutputFile();

    // Writes the text and renames the file to its destination; throws RunError with fileError.
    void commit(const std::string& text);
    const std::filesystem::path& destination() const { return destination_; }

private:
    std::filesystem::path destination_;
    std::filesystem::path temporary_;
    std::FILE* file_ = nullptr;
};

}  // namespace type274run
