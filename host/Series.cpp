#include "Series.h"

#include <array>
#include <cmath>
#include <optional>

#include "NumberText.h"
#include "RunError.h"

namespace type274run {

namespace {

// A wave of period 1 that follows sin(2 pi x) to within 0.05, made of two parabolic arcs: only
// correctly rounded arithmetic, no library function, so the built-in year is the same on every
// platform.
double wave(double x) {
    const double u = x - std::floor(x);
    return u < 0.5 ? 16.0 * u * (0.5 - u) : -16.0 * (u - 0.5) * (1.0 - u);
}

// Peaks of 1 at `peak`, troughs of -1 half a period later.
double cosineWave(double time, double peak, double period) { return wave((time - peak) / period + 0.25); }

constexpr double hoursPerDay = 24.0;

}  // namespace

Series builtInYear() {
    Series year{"built-in year of 8760 hourly steps", {}};
    year.steps.reserve(hoursPerYear);
    for (int hour = 1; hour <= hoursPerYear; ++hour) {
        const double time = hour;
        // Heating peaks in mid-January, cooling in mid-July, heating the longer season; within
        // the day the demand leans to heating at 4 h and to cooling at 16 h.
        const double load = 600.0 + 4200.0 * cosineWave(time, 15 * hoursPerDay, hoursPerYear) +
                            1200.0 * cosineWave(time, 4.0, hoursPerDay);
        // The ground loop is coldest at the end of January and warmest at the end of July.
        const double entering = 13.0 - 8.0 * cosineWave(time, 30 * hoursPerDay, hoursPerYear) +
                                0.4 * cosineWave(time, 16.0, hoursPerDay);
        year.steps.push_back({time, load, entering});
    }
    return year;
}

namespace {

constexpr std::array<std::string_view, 3> requiredColumns{"time", "load", "entering_temperature"};

std::string_view trimmed(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    return text;
}

bool sameIgnoringCase(std::string_view a, std::string_view b) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

std::vector<std::string_view> fields(std::string_view line) {
    std::vector<std::string_view> result;
    for (;;) {
        const std::size_t comma = line.find(',');
        result.push_back(trimmed(line.substr(0, comma)));
        if (comma == std::string_view::npos) return result;
        line.remove_prefix(comma + 1);
    }
}

// The lines of the text, numbered from 1, with their line endings (LF or CRLF) removed.
class Lines {
public:
    explicit Lines(std::string_view text) : rest_(text) {
        if (rest_.starts_with("\xEF\xBB\xBF")) rest_.remove_prefix(3);
    }
    // The next line that is neither blank nor a comment.
    std::optional<std::string_view> nextContent() {
        while (!rest_.empty()) {
            const std::size_t end = rest_.find('\n');
            std::string_view line = rest_.substr(0, end);
            rest_.remove_prefix(end == std::string_view::npos ? rest_.size() : end + 1);
            ++number_;
            if (line.ends_with('\r')) line.remove_suffix(1);
            const std::string_view content = trimmed(line);
            if (!content.empty() && content.front() != '#') return line;
        }
        return std::nullopt;
    }
    int number() const { return number_; }

private:
    std::string_view rest_;
    int number_ = 0;
};

}  // namespace

Series parseSeries(std::string_view text, const std::string& source) {
    Lines lines(text);
    const auto fail = [&](const std::string& message) -> void {
        throw RunError(inputError, source + ", line " + std::to_string(lines.number()) + ": " + message);
    };

    const auto header = lines.nextContent();
    if (!header) throw RunError(inputError, source + ": no header row (expected: time,load,entering_temperature)");
    const std::vector<std::string_view> names = fields(*header);
    std::array<std::size_t, requiredColumns.size()> positions{};
    for (std::size_t required = 0; required < requiredColumns.size(); ++required) {
        std::optional<std::size_t> found;
        for (std::size_t column = 0; column < names.size(); ++column) {
            if (!sameIgnoringCase(names[column], requiredColumns[required])) continue;
            if (found) {
                fail("the header names '" + std::string(requiredColumns[required]) + "' twice, in columns " +
                     std::to_string(*found + 1) + " and " + std::to_string(column + 1));
            }
            found = column;
        }
        if (!found) {
            fail("the header lacks the column '" + std::string(requiredColumns[required]) +
                 "' (it must name time, load and entering_temperature)");
        }
        positions[required] = *found;
    }
    // "line N, column C (name)" followed by the complaint.
    const auto failInColumn = [&](std::size_t column, const std::string& complaint) -> void {
        throw RunError(inputError, source + ", line " + std::to_string(lines.number()) + ", column " +
                                       std::to_string(column + 1) + " (" + std::string(names[column]) + ")" +
                                       complaint);
    };

    Series series{source, {}};
    int previousLine = 0;
    while (const auto line = lines.nextContent()) {
        const std::vector<std::string_view> row = fields(*line);
        if (row.size() < names.size()) {
            failInColumn(row.size(), " is missing: the row has " + std::to_string(row.size()) +
                                         " fields, the header names " + std::to_string(names.size()));
        }
        if (row.size() > names.size()) {
            fail("the row has " + std::to_string(row.size()) + " fields, the header names only " +
                 std::to_string(names.size()));
        }
        std::array<double, requiredColumns.size()> values{};
        for (std::size_t required = 0; required < requiredColumns.size(); ++required) {
            const std::size_t column = positions[required];
            const std::string_view field = row[column];
            if (field.empty()) failInColumn(column, " is empty");
            const auto value = parseFiniteNumber(field);
            if (!value) failInColumn(column, ": '" + std::string(field) + "' is not a finite number");
            values[required] = *value;
        }
        const SeriesStep step{values[0], values[1], values[2]};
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
