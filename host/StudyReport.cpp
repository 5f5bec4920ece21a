#include "StudyReport.h"

#include <algorithm>

#include "JsonText.h"
#include "PendingOutputFile.h"
#include "RunError.h"
#include "StudyPage.h"

namespace type274run {

namespace {

void appendTexts(std::string& out, std::span<const std::string> texts) {
    out += '[';
    for (std::size_t i = 0; i < texts.size(); ++i) {
        if (i > 0) out += ',';
        appendJsonString(out, texts[i]);
    }
    out += ']';
}

// The study as the page reads it: {"columns": [...], "rows": [[...], ...], "swept": [...]},
// every cell as its text, so that the page shows exactly what the table holds.
std::string studyJson(const std::vector<std::vector<std::string>>& records, std::span<const std::string> swept) {
    std::string out = "{\"columns\":";
    appendTexts(out, records.front());
    out += ",\"rows\":[";
    for (std::size_t i = 1; i < records.size(); ++i) {
        if (i > 1) out += ',';
        appendTexts(out, records[i]);
    }
    out += "],\"swept\":";
    appendTexts(out, swept);
    out += '}';
    return out;
}

}  // namespace

std::vector<std::vector<std::string>> csvRecords(std::string_view text) {
    std::vector<std::vector<std::string>> records;
    std::vector<std::string> record;
    std::string fieldText;
    bool quoted = false;
    bool recordStarted = false;
    const auto endRecord = [&] {
        if (recordStarted) {
            record.push_back(std::move(fieldText));
            records.push_back(std::move(record));
        }
        record.clear();
        fieldText.clear();
        recordStarted = false;
    };
    for (std::size_t at = 0; at < text.size(); ++at) {
        const char c = text[at];
        if (quoted) {
            if (c != '"') {
                fieldText += c;
            } else if (at + 1 < text.size() && text[at + 1] == '"') {
                fieldText += '"';
                ++at;
            } else {
                quoted = false;
            }
            continue;
        }
        if (c == '\n' || (c == '\r' && at + 1 < text.size() && text[at + 1] == '\n')) {
            if (c == '\r') ++at;
            endRecord();
            continue;
        }
        recordStarted = true;
        if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            record.push_back(std::move(fieldText));
            fieldText.clear();
        } else {
            fieldText += c;
        }
    }
    endRecord();
    return records;
}

void writeStudyReport(const std::filesystem::path& page, std::string_view studyCsv,
                      std::span<const std::string> sweptParameters) {
    const auto records = csvRecords(studyCsv);
    if (records.empty()) throw RunError(internalError, "the study table has no header");
    const auto& columns = records.front();
    for (const std::string& parameter : sweptParameters) {
        if (std::find(columns.begin(), columns.end(), parameter) == columns.end()) {
            throw RunError(internalError, "the swept parameter " + parameter + " is not a column of the study table");
        }
    }
    const std::size_t markerAt = studyPage.find(studyMarker);
    const std::string json = studyJson(records, sweptParameters);
    PendingOutputFile file(page, "study report");
    file.write(studyPage.data(), markerAt);
    file.write(json.data(), json.size());
    const std::string_view rest = studyPage.substr(markerAt + studyMarker.size());
    file.write(rest.data(), rest.size());
    file.commit();
}

}  // namespace type274run
