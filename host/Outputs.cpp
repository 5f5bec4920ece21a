/*
 * Turns a finished run into CSV text and puts that text on disk in two stages. The text is built
 * whole in memory; commit then writes it to a .partial file opened at construction and renames
 * that file onto the destination, so an output that cannot be created is reported before commit.
 */
#include "Outputs.h"

#include <cerrno>
#include <cstring>

#include "NumberText.h"
#include "RunError.h"

namespace type274run {

// Row i joins series.steps[i] with run.outputs[i], so the run must hold at least one output for
// each step. Six values end in a comma and power ends the line, which gives the header's seven
// columns.
std::string outputsCsv(const Series& series, const SimulationRun& run) {
    std::string text(outputsHeader);
    text += '\n';
    text.reserve(series.steps.size() * 128);
    for (std::size_t row = 0; row < series.steps.size(); ++row) {
        const SeriesStep& step = series.steps[row];
        const StepOutputs& out = run.outputs[row];
        for (const double value : {step.time, step.load, step.enteringTemperature, out.partLoadRatio,
                                   out.leavingTemperature, out.capacityToPower}) {
            appendRoundTrip(text, value);
            text += ',';
        }
        appendRoundTrip(text, out.power);
        text += '\n';
    }
    return text;
}

// The path is made absolute so that a later change of working directory cannot redirect the
// rename.
PendingOutputFile::PendingOutputFile(const std::filesystem::path& destination)
    : destination_(std::filesystem::absolute(destination)), temporary_(destination_.string() + ".partial") {
#if defined(_WIN32)
    file_ = _wfopen(temporary_.wstring().c_str(), L"w");
#else
    file_ = std::fopen(temporary_.c_str(), "w");
#endif
    if (file_ == nullptr) {
        throw RunError(fileError, "cannot create the output file '" + temporary_.string() + "': " +
                                      std::strerror(errno));
    }
}

PendingOutputFile::~PendingOutputFile() {
    if (file_ != nullptr) {
        std::fclose(file_);
        std::error_code ignored;
        std::filesystem::remove(temporary_, ignored);
    }
}

void PendingOutputFile::commit(const std::string& text) {
    const bool written = std::fwrite(text.data(), 1, text.size(), file_) == text.size();
    // Closing flushes buffered bytes, so it can fail after a full fwrite. The pointer is dead
    // either way, and clearing it keeps the destructor from closing it again.
    const bool closed = std::fclose(file_) == 0;
    file_ = nullptr;
    std::error_code renameError;
    if (written && closed) std::filesystem::rename(temporary_, destination_, renameError);
    if (!written || !closed || renameError) {
        std::error_code ignored;
        std::filesystem::remove(temporary_, ignored);
        throw RunError(fileError, "cannot write the output file '" + destination_.string() + "'" +
                                      (renameError ? ": " + renameError.message() : std::string()));
    }
}

}  // namespace type274run
