/*
 * Fills the study page with the study's table as JSON. A reader yields the CSV text one record at
 * a time: the first gives the column names, the others are turned into rows as they are read. The
 * page is cut at its marker, and the part before it, the JSON and the part after it are written in
 * that order before the file is committed.
 */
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

// The page is written in blocks of about this size, so that a study of millions of cases needs
// no second copy of its table in memory.
constexpr std::size_t pageBlockSize = std::size_t{1} << 20;

}  // namespace

CsvRecordReader::CsvRecordReader(std::string_view text) : text_(text) {}

// Scans on from at_, which stays just past the last record's line end between calls. Quotes are
// taken off on the way: x,"1 ""a""" gives the two fields x and 1 "a".
bool CsvRecordReader::next(std::vector<std::string>& fields) {
    fields.clear();
    std::string fieldText;
    bool quoted = false;
    bool recordStarted = false;
    for (; at_ < text_.size(); ++at_) {
        const char c = text_[at_];
        if (quoted) {
            if (c != '"') {
                fieldText += c;
            } else if (at_ + 1 < text_.size() && text_[at_ + 1] == '"') {
                fieldText += '"';
                ++at_;
            } else {
                quoted = false;
            }
            continue;
        }
        // A CR counts as a line end only when an LF follows; alone it is text of the field.
        if (c == '\n' || (c == '\r' && at_ + 1 < text_.size() && text_[at_ + 1] == '\n')) {
            if (c == '\r') ++at_;
            if (recordStarted) {
                ++at_;
                break;
            }
            continue;  // an empty line is no record
        }
        // Any character starts a record, so a line of just "" is a record with one empty field.
        recordStarted = true;
        if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            fields.push_back(std::move(fieldText));
            fieldText.clear();
        } else {
            fieldText += c;
        }
    }
    if (!recordStarted) return false;
    // The last field has no comma after it to push it.
    fields.push_back(std::move(fieldText));
    return true;
}

void writeStudyReport(const std::filesystem::path& page, std::string_view studyCsv,
                      std::span<const std::string> sweptParameters) {
    CsvRecordReader reader(studyCsv);
    std::vector<std::string> fields;
    if (!reader.next(fields)) throw RunError(internalError, "the study table has no header");
    // Checked before the output file is opened, so a wrong parameter name fails before anything is
    // written.
    for (const std::string& parameter : sweptParameters) {
        if (std::find(fields.begin(), fields.end(), parameter) == fields.end()) {
            throw RunError(internalError, "the swept parameter " + parameter + " is not a column of the study table");
        }
    }
    PendingOutputFile file(page, "study report");
    const std::size_t markerAt = studyPage.find(studyMarker);
    file.write(studyPage.data(), markerAt);
    // The study as the page reads it: {"columns": [...], "rows": [[...], ...], "swept": [...]},
    // every cell as its text, so that the page shows exactly what the table holds.
    std::string json = "{\"columns\":";
    appendTexts(json, fields);
    json += ",\"rows\":[";
    for (bool first = true; reader.next(fields); first = false) {
        if (!first) json += ',';
        appendTexts(json, fields);
        // A block is let go only between rows; what is left after the last row goes out with the
        // swept names.
        if (json.size() >= pageBlockSize) {
            file.write(json.data(), json.size());
            json.clear();
        }
    }
    json += "],\"swept\":";
    appendTexts(json, sweptParameters);
    json += '}';
    file.write(json.data(), json.size());
    const std::string_view rest = studyPage.substr(markerAt + studyMarker.size());
    file.write(rest.data(), rest.size());
    file.commit();
}

}  // namespace type274run
