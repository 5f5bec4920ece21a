// A case's summary.json, written by the worker that ran the case (or by the study for a case
// whose worker crashed), read back by the study, and its row of the study's table.
#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "FigureLines.h"
#include "StudyCases.h"
#include "StudyJson.h"

namespace type274run {

// The files of a case's folder.
inline constexpr std::string_view caseListingName = "listing";
inline constexpr std::string_view caseSummaryName = "summary.json";
inline constexpr std::string_view caseOutputsName = "outputs.csv";
inline constexpr std::string_view caseReportName = "report.html";

// A figure of a case: its name (a column of the study's table) and its number as JSON text,
// null when it has no value.
struct CaseFigure {
    std::string name;
    std::string number;
};

struct CaseFinding {
    std::string label;
    std::uint64_t steps = 0;
    std::optional<double> firstTime;
};

// How a case ended: ok, or failed and why; with the run's figures when it ran to its end.
struct CaseOutcome {
    bool ok = false;
    std::string reason;
    std::vector<CaseFigure> figures;
    std::vector<CaseFinding> findings;
    FigureLines summary;  // the figures as the single run's summary shows them
};

// The summary as one line of JSON, with its line end.
std::string caseSummaryJson(const StudyCase& definition, const CaseOutcome& outcome);
// Writes the case's summary.json in one step: under a temporary name, then renamed; the text
// written. Throws RunError with fileError.
std::string writeCaseSummary(const std::filesystem::path& folder, const StudyCase& definition,
                             const CaseOutcome& outcome);

// A case's folder as read back: its definition, its status and its summary.
struct CaseRecord {
    StudyCase definition;
    bool ok = false;
    std::string reason;
    JsonValue summary;
};

// The record in the folder, or nothing when the folder holds no complete summary.json.
std::optional<CaseRecord> readCaseRecord(const std::filesystem::path& folder);
// The record that a summary's text gives, or nothing when it is not a complete summary.
std::optional<CaseRecord> caseRecordOf(std::string_view summaryJson);

// The study's table: its header line, then one line per case, from the case's record; a case
// without a record is a failed row that says it has not run.
std::string studyCsvHeader();
std::string studyCsvRow(const StudyCase& definition, const CaseRecord* record);

// A case's row of the study's table, and for a case that did not complete, its name and why:
// "name: reason".
struct CaseRow {
    std::string text;
    std::optional<std::string> failure;
};
CaseRow caseRow(const StudyCase& definition, const CaseRecord* record);
// The row as one line of JSON, as a worker replies it, and read back; nothing when the text is
// not such a row.
std::string caseRowJson(const CaseRow& row);
std::optional<CaseRow> caseRowOf(std::string_view json);

}  // namespace type274run
