// The study report: one self-contained page that shows a study's table of cases, the key
// figures against each swept parameter, and the failed cases with their reasons.
#pragma once

#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace type274run {

// The records of a CSV text: fields separated by commas, records by LF or CRLF; a field in
// double quotes may hold commas, line ends and doubled quotes. Empty lines are no records.
class CsvRecordReader {
public:
    explicit CsvRecordReader(std::string_view text);
    // The next record's fields; false, with no fields, after the last.
    bool next(std::vector<std::string>& fields);

private:
    std::string_view text_;
    std::size_t at_ = 0;
};

// Writes the page from the text of study.csv (its header first) for the named swept
// parameters, which must be columns of it. Throws RunError: fileError when the page cannot be
// written, internalError when a swept parameter is not a column or the table has no header.
void writeStudyReport(const std::filesystem::path& page, std::string_view studyCsv,
                      std::span<const std::string> sweptParameters);

}  // namespace type274run
