// Reading a series from CSV: the stream is read in large blocks and each row is taken apart in
// place, so that a row costs no allocation.
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <optional>

#include "CsvLines.h"
#include "NumberText.h"
#include "RunError.h"
#include "Series.h"
#include "TextExcerpt.h"

namespace type274run {

namespace {

namespace heatpump = zodira::heatpump;

constexpr std::size_t requiredColumnCount = 1 + heatpump::inputs.size();

constexpr std::array<std::string_view, requiredColumnCount> requiredColumns() {
    std::array<std::string_view, requiredColumnCount> names{timeColumn};
    for (std::size_t input = 0; input < heatpump::inputs.size(); ++input) names[1 + input] = heatpump::inputs[input].name;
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

// The values of a row in the usual form: as many fields as the header and every required one
// a plain finite number, maybe padded with blanks. False for anything else, which the careful
// reading then takes apart: it gives every other form its reading or its message.
bool readPlainRow(std::string_view line, const std::vector<std::size_t>& roles,
                  std::array<double, requiredColumnCount>& values) {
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
        while (at < end && isBlank(*at)) ++at;
        double value = 0.0;
        const auto [after, error] = std::from_chars(at, end, value);
        if (error != std::errc{} || !std::isfinite(value)) return false;
        const char* next = after;
        while (next < end && isBlank(*next)) ++next;
        if (last ? next != end : next == end || *next != ',') return false;
        values[roles[column]] = value;
        at = next + 1;
    }
    return true;
}

}  // namespace

Series readSeries(std::FILE* stream, const std::string& source) {
    CsvLines lines(stream, source, "the series");
    const auto where = [&] { return source + ", line " + std::to_string(lines.number()); };
    const auto fail = [&](const std::string& message) -> void { throw RunError(inputError, where() + ": " + message); };

    const auto headerLine = lines.nextContent();
    if (!headerLine) throw RunError(inputError, source + ": no header row (expected: " + joined(",", ",") + ")");
    const std::string header(*headerLine);
    const std::vector<std::string_view> names = splitFields(header);
    // For each column of the header, which required column it is, if any.
    std::vector<std::size_t> roles(names.size(), notRequired);
    std::array<std::size_t, requiredColumnCount> positions{};
    const auto required = requiredColumns();
    for (std::size_t role = 0; role < required.size(); ++role) {
        std::optional<std::size_t> found;
        for (std::size_t column = 0; column < names.size(); ++column) {
            if (!sameIgnoringCase(names[column], required[role])) continue;
            if (found) {
                fail("the header names '" + std::string(required[role]) + "' twice, in columns " +
                     std::to_string(*found + 1) + " and " + std::to_string(column + 1));
            }
            found = column;
        }
        if (!found) {
            fail("the header lacks the column '" + std::string(required[role]) + "' (it must name " +
                 joined(", ", " and ") + "); the header found is " + quotedExcerpt(header) + separatorHint(header));
        }
        positions[role] = *found;
        roles[*found] = role;
    }
    // "line N, column C (name)" followed by the complaint.
    const auto failInColumn = [&](std::size_t column, const std::string& complaint) -> void {
        throw RunError(inputError, where() + ", column " + std::to_string(column + 1) + " (" +
                                       escapedExcerpt(names[column]) + ")" + complaint);
    };

    Series series{source, {}};
    std::uint64_t previousLine = 0;
    // Takes the row apart field by field; throws naming what does not fit.
    const auto readCarefully = [&](std::string_view line) {
        std::array<std::string_view, requiredColumnCount> fields{};
        std::size_t fieldCount = 0;
        for (std::string_view rest = line;;) {
            const std::size_t comma = rest.find(',');
            if (fieldCount < roles.size() && roles[fieldCount] != notRequired) {
                fields[roles[fieldCount]] = trimmed(rest.substr(0, comma));
            }
            ++fieldCount;
            if (comma == std::string_view::npos) break;
            rest.remove_prefix(comma + 1);
        }
        if (fieldCount < names.size()) {
            failInColumn(fieldCount, " is missing: the row has " + std::to_string(fieldCount) +
                                         " fields, the header names " + std::to_string(names.size()) +
                                         separatorHint(line));
        }
        if (fieldCount > names.size()) {
            fail("the row has " + std::to_string(fieldCount) + " fields, the header names only " +
                 std::to_string(names.size()) + std::string(decimalCommaHint));
        }
        std::array<double, requiredColumnCount> values{};
        for (std::size_t role = 0; role < requiredColumnCount; ++role) {
            const std::string_view field = fields[role];
            if (field.empty()) failInColumn(positions[role], " is empty");
            const auto value = parseFiniteNumber(field);
            if (!value) failInColumn(positions[role], ": " + quotedExcerpt(field) + " is not a finite number");
            values[role] = *value;
        }
        return values;
    };

    std::array<double, requiredColumnCount> values{};
    while (const auto line = lines.nextContent()) {
        if (!readPlainRow(*line, roles, values)) values = readCarefully(*line);
        SeriesStep step{values[0], {}};
        for (std::size_t input = 0; input < step.inputs.size(); ++input) step.inputs[input] = values[1 + input];
        if (!series.steps.empty() && !(step.time > series.steps.back().time)) {
            failInColumn(positions[0], ": time " + roundTrip(step.time) + " does not follow time " +
                                           roundTrip(series.steps.back().time) + " of line " +
                                           std::to_string(previousLine) + "; times must increase");
        }
        series.steps.push_back(step);
        previousLine = lines.number();
    }
    if (series.steps.empty()) throw RunError(inputError, source + ": the header is followed by no rows");
    return series;
}

}  // namespace type274run
