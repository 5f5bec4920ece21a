// The outputs CSV as a result sink: the time, the inputs and the outputs of every step, in
// the descriptor's order, streamed to the file (or to standard output) as the steps run.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "PendingOutputFile.h"
#include "ResultSink.h"

namespace type274run {

// "time,load,entering_temperature,part_load_ratio,...": time, the inputs, the outputs.
std::string outputsHeader();

class OutputsCsvSink : public ResultSink {
public:
    // To the file, or to standard output when there is none.
    explicit OutputsCsvSink(PendingOutputFile* file);

    void begin(const RunSetting&) override;
    bool followsSteps() const override { return true; }
    void steps(std::span<const StepResult> block) override;
    // Writes what is left and finishes the file; throws RunError with fileError.
    void finish(const RunRecord&) override;

private:
    void flush();

    PendingOutputFile* file_;
    std::vector<char> buffer_;
    std::size_t used_ = 0;
};

}  // namespace type274run
