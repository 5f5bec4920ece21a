/*
 * Carries a case's result from the run to the study's table. An outcome becomes the JSON text of
 * summary.json, that text is parsed back into a record, and the record gives the CSV row, so a row
 * is built from what the summary holds. The member names written by caseSummaryJson are the ones
 * caseRecordOf and studyCsvRow look up, and the two must change together. A row can also travel as
 * JSON of its own, with the failure text beside it.
 */
#include "StudySummary.h"

#include <fstream>
#include <sstream>

#include "CsvLines.h"
#include "JsonText.h"
#include "NumberText.h"
#include "PendingOutputFile.h"

namespace type274run {

namespace {

namespace heatpump = zodira::heatpump;

// The figures of the study's table, after the definition, the status and the reason; each is
// the summary's figure of the same name.
constexpr std::string_view figureColumns[] = {
    "steps",
    "min_leaving_temperature",
    "max_leaving_temperature",
    "min_entering_temperature",
    "max_entering_temperature",
    "heating_steps",
    "cooling_steps",
    "energy_drawn",
    "energy_rejected",
    "mean_capacity_to_power_heating",
    "mean_capacity_to_power_cooling",
    "max_part_load_ratio",
    "part_load_above_1_steps",
    "notices",
    "warnings",
    "errors",
};

// These words go into both the summary and the table. On reading, only "ok" counts as success;
// another status text makes a failed case.
constexpr std::string_view okStatus = "ok";
constexpr std::string_view failedStatus = "failed";

// Writes the comma, the name and the colon; the caller must append the value next. The first
// member of each object has to say so, or the object would begin with a comma.
void appendMember(std::string& out, std::string_view name, bool first = false) {
    if (!first) out += ',';
    appendJsonString(out, name);
    out += ':';
}

// Null when the member is missing or holds no number, so callers treat a figure of null like an
// absent one.
const double* numberOf(const JsonValue& object, std::string_view name) {
    const JsonValue* member = object.member(name);
    return member == nullptr ? nullptr : member->number();
}

}  // namespace

std::string caseSummaryJson(const StudyCase& definition, const CaseOutcome& outcome) {
    std::string out = "{";
    appendMember(out, "name", true);
    appendJsonString(out, definition.name);
    appendMember(out, "definition");
    out += '{';
    appendMember(out, "input", true);
    appendJsonString(out, definition.input);
    appendMember(out, "input_file");
    appendJsonString(out, definition.inputFile.string());
    // The deck's values stand in the order of heatpump::parameters, so one index serves for the
    // name and the value.
    for (std::size_t index = 0; index < heatpump::parameters.size(); ++index) {
        appendMember(out, heatpump::parameters[index].name);
        appendJsonNumber(out, definition.deck.parameterValues[index]);
    }
    // caseRecordOf needs all four of these names to read the definition back.
    const std::pair<std::string_view, std::int32_t> counts[] = {{"unit", definition.deck.unit},
                                                                 {inputsColumn, definition.deck.inputs},
                                                                 {parametersColumn, definition.deck.parameters},
                                                                 {derivativesColumn, definition.deck.derivatives}};
    for (const auto& [name, value] : counts) {
        appendMember(out, name);
        out += std::to_string(value);
    }
    out += '}';
    appendMember(out, "status");
    appendJsonString(out, outcome.ok ? okStatus : failedStatus);
    appendMember(out, "reason");
    appendJsonString(out, outcome.reason);
    appendMember(out, "figures");
    out += '{';
    for (std::size_t index = 0; index < outcome.figures.size(); ++index) {
        appendMember(out, outcome.figures[index].name, index == 0);
        // The number is JSON text already and goes in as it stands, without quotes; an empty one
        // would break the object.
        out += outcome.figures[index].number;
    }
    out += '}';
    appendMember(out, "findings");
    out += '[';
    for (std::size_t index = 0; index < outcome.findings.size(); ++index) {
        const CaseFinding& finding = outcome.findings[index];
        if (index > 0) out += ',';
        out += '{';
        appendMember(out, "label", true);
        appendJsonString(out, finding.label);
        appendMember(out, "steps");
        out += std::to_string(finding.steps);
        appendMember(out, "first_time");
        // A finding that has no first time keeps the member, with null as its value.
        if (finding.firstTime) {
            appendJsonNumber(out, *finding.firstTime);
        } else {
            out += "null";
        }
        out += '}';
    }
    out += ']';
    appendMember(out, "summary");
    out += '[';
    // Pairs in an array, not members of an object, keep the lines in their order and allow the
    // same label twice.
    for (std::size_t index = 0; index < outcome.summary.size(); ++index) {
        if (index > 0) out += ',';
        out += '[';
        appendJsonString(out, outcome.summary[index].first);
        out += ',';
        appendJsonString(out, outcome.summary[index].second);
        out += ']';
    }
    out += "]}\n";
    return out;
}

// Returns the text so that the caller can make the case's record without reading the file again.
// When a write throws, the commit is not reached.
std::string writeCaseSummary(const std::filesystem::path& folder, const StudyCase& definition,
                             const CaseOutcome& outcome) {
    PendingOutputFile file(folder / caseSummaryName, "case summary");
    std::string text = caseSummaryJson(definition, outcome);
    file.write(text.data(), text.size());
    file.commit();
    return text;
}

// A file that cannot be opened and one that does not parse give the same answer: no record.
std::optional<CaseRecord> readCaseRecord(const std::filesystem::path& folder) {
    std::ifstream in(folder / caseSummaryName, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream content;
    content << in.rdbuf();
    return caseRecordOf(content.str());
}

// Each part of the definition must be there, with its expected type, or there is no record at all.
// The figures are not checked here; a missing one shows later as an empty cell.
std::optional<CaseRecord> caseRecordOf(std::string_view summaryJson) {
    auto summary = parseJson(summaryJson);
    if (!summary) return std::nullopt;
    const JsonValue* name = summary->member("name");
    const JsonValue* definition = summary->member("definition");
    const JsonValue* status = summary->member("status");
    const JsonValue* reason = summary->member("reason");
    if (name == nullptr || !name->text() || definition == nullptr || status == nullptr || !status->text() ||
        reason == nullptr || !reason->text()) {
        return std::nullopt;
    }
    CaseRecord record;
    record.definition.name = *name->text();
    const JsonValue* input = definition->member("input");
    const JsonValue* inputFile = definition->member("input_file");
    if (input == nullptr || !input->text() || inputFile == nullptr || !inputFile->text()) return std::nullopt;
    record.definition.input = *input->text();
    record.definition.inputFile = std::filesystem::path(*inputFile->text());
    for (std::size_t index = 0; index < heatpump::parameters.size(); ++index) {
        const double* value = numberOf(*definition, heatpump::parameters[index].name);
        if (value == nullptr) return std::nullopt;
        record.definition.deck.parameterValues[index] = *value;
    }
    // Pairs each name with the place in the record that its number goes to.
    const std::pair<std::string_view, std::int32_t*> counts[] = {
        {"unit", &record.definition.deck.unit},
        {inputsColumn, &record.definition.deck.inputs},
        {parametersColumn, &record.definition.deck.parameters},
        {derivativesColumn, &record.definition.deck.derivatives}};
    for (const auto& [field, into] : counts) {
        const double* value = numberOf(*definition, field);
        if (value == nullptr) return std::nullopt;
        *into = static_cast<std::int32_t>(*value);
    }
    record.ok = *status->text() == okStatus;
    record.reason = *reason->text();
    // Moved last, since the name, definition, status and reason found above are parts of this
    // tree.
    record.summary = std::move(*summary);
    return record;
}

// The order of columns here must be that of studyCsvRow: name, input, the parameters, status,
// reason, then the figures.
std::string studyCsvHeader() {
    std::string out = "name,input";
    for (const heatpump::Variable& parameter : heatpump::parameters) {
        out += ',';
        out.append(parameter.name);
    }
    out += ",status,reason";
    for (const std::string_view column : figureColumns) {
        out += ',';
        out += column;
    }
    return out + '\n';
}

std::string studyCsvRow(const StudyCase& listed, const CaseRecord* record) {
    // The record's own definition wins over the listed one, so the row shows the values the case
    // was run with.
    const StudyCase& definition = record != nullptr ? record->definition : listed;
    std::string out = csvField(definition.name) + ',' + csvField(definition.input);
    for (const double parameter : definition.deck.parameterValues) out += ',' + roundTrip(parameter);
    if (record == nullptr) {
        out += ',' + std::string(failedStatus) + ',' +
               csvField("has not run: its folder holds no complete " + std::string(caseSummaryName));
    } else {
        out += ',' + std::string(record->ok ? okStatus : failedStatus) + ',' + csvField(record->reason);
    }
    // A case without a record has no figures, yet the loop below still writes all its commas.
    const JsonValue* figures = record != nullptr ? record->summary.member("figures") : nullptr;
    for (const std::string_view column : figureColumns) {
        out += ',';
        const double* value = figures != nullptr ? numberOf(*figures, column) : nullptr;
        // A figure that is null or absent leaves its cell empty but keeps its comma, so the later
        // columns stay in place: steps 8760, no lowest temperature and a highest of 40 give
        // ,8760,,40.
        if (value != nullptr) out += roundTrip(*value);
    }
    return out + '\n';
}

// The failure is set for a case without a record and for one that is not ok; its absence means the
// case completed.
CaseRow caseRow(const StudyCase& definition, const CaseRecord* record) {
    CaseRow row{studyCsvRow(definition, record), std::nullopt};
    if (record == nullptr) {
        row.failure = definition.name + ": has not run";
    } else if (!record->ok) {
        row.failure = definition.name + ": " + record->reason;
    }
    return row;
}

namespace {

// Shared by caseRowJson and caseRowOf, so that writer and reader agree.
constexpr std::string_view rowMember = "row";
constexpr std::string_view failureMember = "failure";

}  // namespace

// The row's text ends with a line end, which is part of the JSON string; none is added after the
// closing brace, as the worker's reply brings its own.
std::string caseRowJson(const CaseRow& row) {
    std::string out = "{";
    appendJsonString(out, rowMember);
    out += ':';
    appendJsonString(out, row.text);
    out += ',';
    appendJsonString(out, failureMember);
    out += ':';
    if (row.failure) {
        appendJsonString(out, *row.failure);
    } else {
        out += "null";
    }
    return out + '}';
}

// The failure member must be present even for a completed case, where it is null; a text without
// it is not taken for a row.
std::optional<CaseRow> caseRowOf(std::string_view json) {
    const std::optional<JsonValue> value = parseJson(json);
    const JsonValue* text = value ? value->member(rowMember) : nullptr;
    const JsonValue* failure = value ? value->member(failureMember) : nullptr;
    if (text == nullptr || !text->text() || failure == nullptr) return std::nullopt;
    CaseRow row{*text->text(), std::nullopt};
    // A failure that is not text, such as null, leaves the row without one.
    if (failure->text()) row.failure = *failure->text();
    return row;
}

}  // namespace type274run
