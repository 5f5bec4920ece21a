// The run report: one self-contained HTML page with the run's setting, its series as charts,
// a performance map, the monthly table, the findings, the library's messages and what every
// figure means. Its scripts (the chart library among them) are inside it, so it opens from
// disk with no network.
#pragma once

#include <array>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "FigureLines.h"
#include "Findings.h"
#include "MonthlyTable.h"
#include "Outputs.h"
#include "ResultSink.h"

namespace type274run {

// Calls the component of the loaded library for one ordinary step, outside the run's series.
class UnitProbe {
public:
    virtual ~UnitProbe() = default;
    virtual std::array<double, zodira::heatpump::outputs.size()> outputsAt(
        double time, const std::array<double, zodira::heatpump::inputs.size()>& inputs) = 0;
};

struct ReportSources {
    UnitProbe* probe = nullptr;
    const MonthlyTable* monthly = nullptr;            // fed the same steps as the report
    const PlausibilityFindings* findings = nullptr;   // likewise
    std::function<FigureLines()> summaryFigures;      // asked when the run has ended
    std::optional<std::filesystem::path> listingFile;  // none: the listing went to standard error
};

// The file is made (under a temporary name) when the sink is, so that a path that cannot be
// written is refused before the run; it gets its name when the run has ended.
class ReportSink : public ResultSink {
public:
    ReportSink(const std::filesystem::path& destination, ReportSources sources);
    void begin(const RunSetting& setting) override;
    void step(const StepResult& result) override;
    void finish(const RunEnd& end) override;

    // The page, complete once finish has run.
    const std::string& page() const { return page_; }

private:
    std::string mapJson() const;
    std::string reportJson(const RunEnd& end) const;

    PendingOutputFile file_;
    ReportSources sources_;
    RunSetting setting_;
    std::string page_;
    double lowestEntering_ = 0.0;  // of the series' finite entering temperatures; NaN before one
    double highestEntering_ = 0.0;
};

}  // namespace type274run
