// The run report: one self-contained HTML page with the run's setting, its series as charts,
// a performance map, the monthly table, the findings, the library's messages and what every
// figure means. Its scripts (the chart library among them) are inside it, so it opens from
// disk with no network.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "FigureLines.h"
#include "Findings.h"
#include "MonthlyTable.h"
#include "PendingOutputFile.h"
#include "ResultSink.h"

namespace type274run {

struct ReportSources {
    const MonthlyTable* monthly = nullptr;            // fed the same steps as the report
    const PlausibilityFindings* findings = nullptr;   // likewise
    std::function<FigureLines(const RunEnd&)> summaryFigures;  // asked when the run has ended
    std::optional<std::filesystem::path> listingFile;  // none: the listing went to standard error
};

// The series is written to the file as the steps come, the rest when the run has ended.
class ReportSink : public ResultSink {
public:
    ReportSink(PendingOutputFile& file, ReportSources sources);
    void begin(const RunSetting& setting) override;
    void step(const StepResult& result) override;
    void finish(const RunEnd& end) override;

    // The size of the page, complete once finish has run.
    std::uint64_t bytesWritten() const { return bytesWritten_; }

private:
    std::string mapJson() const;
    std::string reportJson(const RunEnd& end) const;
    // Writes what the buffer holds, then the text.
    void write(std::string_view text = {});

    PendingOutputFile& file_;
    ReportSources sources_;
    RunSetting setting_;
    std::vector<char> buffer_;  // the series' numbers not written yet
    std::size_t used_ = 0;
    std::uint64_t bytesWritten_ = 0;
    // Of the series' finite entering temperatures: infinities of the wrong sign before one.
    double lowestEntering_ = 0.0;
    double highestEntering_ = 0.0;
};

}  // namespace type274run
