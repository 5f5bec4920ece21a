// The run report: one self-contained HTML page with the run's setting, its series as charts,
// a performance map, the monthly table, the findings, the library's messages and what every
// figure means. Its scripts (the chart library among them) are inside it, so it opens from
// disk with no network.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "ChartSeries.h"
#include "PendingOutputFile.h"
#include "ResultSink.h"

namespace type274run {

// The page's head is written when the run begins; the series, gathered for the charts as the
// steps come, and the rest when the run has ended.
class ReportSink : public ResultSink {
public:
    // The listing is shown from its file; none: it went to standard error.
    ReportSink(PendingOutputFile& file, std::optional<std::filesystem::path> listingFile);
    bool needsPerformanceMap() const override { return true; }
    void begin(const RunSetting& setting) override;
    bool followsSteps() const override { return true; }
    void steps(std::span<const StepResult> block) override;
    void finish(const RunRecord& run) override;

    // The size of the page, complete once finish has run.
    std::uint64_t bytesWritten() const { return bytesWritten_; }

private:
    // The report's data but its last member, the messages, which are streamed behind it: the
    // object is left open, ready for that member.
    std::string reportJson(const RunRecord& record) const;
    void write(std::string_view text);
    // The library's messages of one file as a member of the report's data: the file's name and
    // its text; a file that cannot be read gives the name alone.
    void writeMessages(std::string_view name, const std::optional<std::filesystem::path>& file,
                       std::string_view where);

    PendingOutputFile& file_;
    std::optional<std::filesystem::path> listingFile_;
    ChartSeries chart_;
    std::uint64_t bytesWritten_ = 0;
};

}  // namespace type274run
