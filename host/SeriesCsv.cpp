// Reading a series from CSV: the stream is read in large blocks and each row is taken apart in
// place, so that a row costs no allocation.
#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <span>
#include <utility>

#include "CsvLines.h"
#include "HeaderNames.h"
#include "NumberText.h"
#include "RunError.h"
#include "Series.h"
#include "TextExcerpt.h"

namespace type274run {

namespace {

namespace heatpump = zodira::heatpump;

// The required columns in the order the reader holds them: the time, then the inputs.
constexpr std::size_t timeRole = 0;
constexpr std::size_t firstInputRole = timeRole + 1;
constexpr std::size_t requiredColumnCount = firstInputRole + heatpump::inputs.size();

constexpr std::array<std::string_view, requiredColumnCount> requiredColumns() {
    std::array<std::string_view, requiredColumnCount> names{timeColumn};
    for (std::size_t input = 0; input < heatpump::inputs.size(); ++input) {
        names[firstInputRole + input] = heatpump::inputs[input].name;
    }
    return names;
}

std::string joined(std::string_view separator, std::string_view lastSeparator) {
    std::string text;
    const auto names = requiredColumns();
    for (std::size_t column = 0; column < names.size(); ++column) {
        if (column > 0) text += column + 1 == names.size() ? lastSeparator : separator;
        text += names[column];
    }
    return text;
}

// What a line that does not fit may mean when it was written for another convention.
std::string separatorHint(std::string_view line) {
    if (line.find(';') == std::string_view::npos) return {};
    return "; the fields seem to be separated by ';', but this tool reads fields separated by ',' and numbers "
           "with a decimal point (2.5)";
}

constexpr std::string_view decimalCommaHint =
    "; if the numbers have a decimal comma, write them with a decimal point (2.5, not 2,5)";

constexpr std::size_t notRequired = requiredColumnCount;
// Where each required column stands in a header that names them alone and in their order.
constexpr std::array<std::size_t, requiredColumnCount> requiredColumnOrder = [] {
    std::array<std::size_t, requiredColumnCount> positions{};
    for (std::size_t role = 0; role < requiredColumnCount; ++role) positions[role] = role;
    return positions;
}();

// The number of a field in the usual form, maybe padded with blanks, read into `value`; where
// the field ends (at its separator, or at the line's end for the last field), or null for any
// other form. An unpadded number, the most usual, is read before any blank is looked for.
// Always inline, so that each field's reading is fitted to its place in the row.
[[gnu::always_inline]] inline const char* plainField(const char* at, const char* end, bool last, double& value) {
    const auto endsField = [end, last](const char* next) {
        return last ? next == end : next != end && *next == ',';
    };
    if (const auto [after, error] = readNumber(at, end, value); error == std::errc{} && endsField(after)) {
        return after;
    }
    while (at < end && isBlank(*at)) ++at;
    const auto [after, error] = readNumber(at, end, value);
    if (error != std::errc{}) return nullptr;
    if (endsField(after)) return after;
    const char* next = after;
    while (next < end && isBlank(*next)) ++next;
    return endsField(next) ? next : nullptr;
}

// Where a step holds the value of a required column.
inline double& valueOf(SeriesStep& step, std::size_t role) {
    return role == timeRole ? step.time : step.inputs[role - firstInputRole];
}

// The values of a row in the usual form, into the step: as many fields as the header and every
// required one a plain finite number, maybe padded with blanks. False for anything else, which
// the careful reading then takes apart: it gives every other form its reading or its message.
bool readPlainRow(std::string_view line, std::span<const std::size_t> roles, SeriesStep& step) {
    const char* at = line.data();
    const char* const end = at + line.size();
    for (std::size_t column = 0; column < roles.size(); ++column) {
        const bool last = column + 1 == roles.size();
        if (roles[column] == notRequired) {
            const auto* comma = static_cast<const char*>(std::memchr(at, ',', static_cast<std::size_t>(end - at)));
            if ((comma == nullptr) != last) return false;
            at = last ? end : comma + 1;
            continue;
        }
        double& value = valueOf(step, roles[column]);
        const char* const next = plainField(at, end, last, value);
        if (next == nullptr || !std::isfinite(value)) return false;
        at = next + 1;
    }
    return true;
}

// The same for a header of the required columns alone and in their order, as nearly every
// series has it: the fields read one by one, with no table of roles to follow; always inline,
// into the reading of a block of rows.
[[gnu::always_inline]] inline bool readOrderedRow(std::string_view line, SeriesStep& step) {
    const char* at = line.data();
    const char* const end = at + line.size();
    const bool read = [&]<std::size_t... role>(std::index_sequence<role...>) {
        const auto field = [&](std::size_t column) {
            const char* const next = plainField(at, end, column + 1 == requiredColumnCount, valueOf(step, column));
            if (next == nullptr) return false;
            at = next + 1;
            return true;
        };
        return (field(role) && ...);
    }(std::make_index_sequence<requiredColumnCount>{});
    if (!read) return false;
    // A sum less itself is zero when every value is finite; one that overflows only sends the
    // row to the careful reading, which reads it the same.
    double sum = step.time;
    for (const double input : step.inputs) sum += input;
    return sum - sum == 0.0;
}

// The rows of a CSV series, taken apart as they are read. The header is read when the
// source is made.
class CsvSteps : public StepSource {
public:
    CsvSteps(std::FILE* stream, OwnedFile owned, const std::string& source);
    CsvSteps(const CsvSteps&) = delete;
    CsvSteps& operator=(const CsvSteps&) = delete;

    bool read(SeriesStep& step) override { return readRow(step); }
    std::size_t readBlock(std::span<SeriesStep> steps) override {
        return readEach(steps, [this](SeriesStep& step) { return readRow(step); });
    }
    ColumnUnits units() const override { return units_; }

private:
    // The next row into the step; false at the end.
    bool readRow(SeriesStep& step);
    std::string where() const { return source_ + ", line " + std::to_string(lines_.number()); }
    [[noreturn]] void fail(const std::string& message) const { throw RunError(inputError, where() + ": " + message); }
    // "line N, column C (name)" followed by the complaint.
    [[noreturn]] void failInColumn(std::size_t column, const std::string& complaint) const {
        throw RunError(inputError, where() + ", column " + std::to_string(column + 1) + " (" +
                                       escapedExcerpt(names_[column]) + ")" + complaint);
    }
    // Takes the row apart field by field into the step; throws naming what does not fit. Out of
    // line and cold, so that the usual row's reading keeps a small frame.
    [[gnu::cold, gnu::noinline]] void readCarefully(std::string_view line, SeriesStep& step) const;
    [[noreturn, gnu::cold, gnu::noinline]] void failTimeOrder(double time) const;

    OwnedFile owned_;
    std::string source_;
    CsvLines lines_;
    std::string header_;
    std::vector<std::string_view> names_;  // of header_'s columns
    // For each column of the header, which required column it is, if any; and where each
    // required column stands.
    std::vector<std::size_t> roles_;
    std::array<std::size_t, requiredColumnCount> positions_{};
    // Whether the header names the required columns alone, in their order.
    bool ordered_ = false;
    ColumnUnits units_;
    // Before the first row, a time that every finite time follows, and no line.
    double previousTime_ = -std::numeric_limits<double>::infinity();
    std::uint64_t previousLine_ = 0;
};

CsvSteps::CsvSteps(std::FILE* stream, OwnedFile owned, const std::string& source)
    : owned_(std::move(owned)), source_(source), lines_(stream, source, "the series") {
    auto headerLine = lines_.nextContent();
    if (headerLine && looksLikeUtf16(*headerLine)) {
        throw RunError(inputError, source_ + ": the file is UTF-16 text (as Excel saves \"Unicode text\"); save it "
                                             "as UTF-8 (\"CSV UTF-8\") and run it again");
    }
    // Excel's first line that names the separator: this tool's own is accepted.
    if (const auto separator = headerLine ? declaredSeparator(*headerLine) : std::nullopt) {
        if (*separator != fieldSeparator) {
            fail("the first line declares the separator " + quotedExcerpt(*separator) +
                 ", but this tool reads fields separated by '" + std::string(fieldSeparator) +
                 "' and numbers with a decimal point (2.5)");
        }
        headerLine = lines_.nextContent();
    }
    if (!headerLine) throw RunError(inputError, source_ + ": no header row (expected: " + joined(",", ",") + ")");
    header_ = *headerLine;
    names_ = splitFields(header_);
    roles_.assign(names_.size(), notRequired);
    const auto required = requiredColumns();
    for (std::size_t role = 0; role < required.size(); ++role) {
        std::optional<std::size_t> found;
        for (std::size_t column = 0; column < names_.size(); ++column) {
            if (!sameIgnoringCase(splitUnit(names_[column]).name, required[role])) continue;
            if (found) {
                fail("the header names '" + std::string(required[role]) + "' twice, in columns " +
                     std::to_string(*found + 1) + " and " + std::to_string(column + 1));
            }
            found = column;
        }
        if (!found) {
            fail("the header lacks the column '" + std::string(required[role]) + "' (it must name " +
                 joined(", ", " and ") + "); the header found is " + quotedExcerpt(header_, longestHeaderExcerpt) +
                 unitHint(names_, required[role]) + separatorHint(header_));
        }
        positions_[role] = *found;
        units_[role] = std::string(splitUnit(names_[*found]).unit);
        roles_[*found] = role;
    }
    ordered_ = names_.size() == requiredColumnCount && positions_ == requiredColumnOrder;
}

void CsvSteps::readCarefully(std::string_view line, SeriesStep& step) const {
    std::array<std::string_view, requiredColumnCount> fields{};
    std::size_t fieldCount = 0;
    for (std::string_view rest = line;;) {
        const std::size_t comma = rest.find(',');
        if (fieldCount < roles_.size() && roles_[fieldCount] != notRequired) {
            fields[roles_[fieldCount]] = trimmed(rest.substr(0, comma));
        }
        ++fieldCount;
        if (comma == std::string_view::npos) break;
        rest.remove_prefix(comma + 1);
    }
    if (fieldCount < names_.size()) {
        failInColumn(fieldCount, " is missing: the row has " + std::to_string(fieldCount) +
                                     " fields, the header names " + std::to_string(names_.size()) +
                                     separatorHint(line));
    }
    if (fieldCount > names_.size()) {
        fail("the row has " + std::to_string(fieldCount) + " fields, the header names only " +
             std::to_string(names_.size()) + std::string(decimalCommaHint));
    }
    for (std::size_t role = 0; role < requiredColumnCount; ++role) {
        const std::string_view field = fields[role];
        if (field.empty()) failInColumn(positions_[role], " is empty");
        const auto value = parseFiniteNumber(field);
        if (!value) failInColumn(positions_[role], ": " + quotedExcerpt(field) + " is not a finite number");
        valueOf(step, role) = *value;
    }
}

void CsvSteps::failTimeOrder(double time) const {
    failInColumn(positions_[timeRole], ": time " + roundTrip(time) + " does not follow time " +
                                           roundTrip(previousTime_) + " of line " + std::to_string(previousLine_) +
                                           "; times must increase");
}

// Inline, as every row is read through it.
inline bool CsvSteps::readRow(SeriesStep& step) {
    const auto line = lines_.nextContent();
    if (!line) {
        if (previousLine_ == 0) throw RunError(inputError, source_ + ": the header is followed by no rows");
        return false;
    }
    if (!(ordered_ ? readOrderedRow(*line, step) : readPlainRow(*line, roles_, step))) readCarefully(*line, step);
    if (!(step.time > previousTime_)) failTimeOrder(step.time);
    previousTime_ = step.time;
    previousLine_ = lines_.number();
    return true;
}

}  // namespace

Series readSeries(std::FILE* stream, const std::string& source) {
    return Series(source, std::make_unique<CsvSteps>(stream, OwnedFile(nullptr, std::fclose), source));
}

Series readSeries(OwnedFile file, const std::string& source) {
    std::FILE* const stream = file.get();
    return Series(source, std::make_unique<CsvSteps>(stream, std::move(file), source));
}

}  // namespace type274run
