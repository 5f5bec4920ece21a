/*
 * Turns a cases file, or the sweeps given on the command line, into the list of cases a study
 * runs, and writes such a list back as a cases file. One table of columns serves both directions:
 * reading looks up each header name in it and passes a row's fields to the entries found, and
 * writing takes its header from it. A sweep is first parsed into a parameter and its values, and
 * the sweeps are then multiplied out into named cases. The first fault found ends the work with a
 * RunError, an input error for a file and a usage error for a sweep.
 */
#include "StudyCases.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <set>

#include "CsvLines.h"
#include "HostPlatform.h"
#include "NumberText.h"
#include "RunError.h"
#include "TextExcerpt.h"

namespace type274run {

namespace {

namespace heatpump = zodira::heatpump;

// The longest name most file systems take for one folder.
constexpr std::size_t longestFolderName = 255;

// The columns a cases file may have, in the order a written one has them.
struct CaseColumn {
    // A header name is matched to this without regard to case.
    std::string_view name;
    // Sets the case's value from a field that is not empty; the message when it cannot.
    std::optional<std::string> (*apply)(StudyCase&, std::string_view field);
};

// Returns the message for the user, or nothing once the value is stored; a refused field leaves
// the deck as it was. The caller puts the line and column before the message.
std::optional<std::string> positiveParameter(StudyCase& studyCase, std::string_view field, std::size_t index) {
    const auto value = parseFiniteNumber(field);
    if (!value || !(*value > 0.0)) {
        return quotedExcerpt(field) + " is not a positive number (the flow rate times the specific heat is the "
                                      "fluid's heat-capacity rate)";
    }
    studyCase.deck.parameterValues[index] = *value;
    return std::nullopt;
}

std::optional<std::string> count(std::string_view field, std::int32_t& into) {
    const auto value = parseInteger(field);
    if (!value) return quotedExcerpt(field) + " is not a whole number";
    into = *value;
    return std::nullopt;
}

// The name must stay the first entry, since readCases knows the required column by its address,
// &caseColumns[0]. The order must also stay that of the fields casesCsv writes by hand.
const std::array<CaseColumn, 7> caseColumns{{
    {nameColumn, [](StudyCase& c, std::string_view field) -> std::optional<std::string> {
         // The name is stored before it is checked; a refused one goes no further, because
         // readCases throws on the message.
         c.name = std::string(field);
         return unusableFolderName(field);
     }},
    {inputColumn, [](StudyCase& c, std::string_view field) -> std::optional<std::string> {
         // Kept as typed; readCases makes the path from it once the whole row is read.
         c.input = std::string(field);
         return std::nullopt;
     }},
    {heatpump::parameters[heatpump::parameter::flowRate].name,
     [](StudyCase& c, std::string_view field) { return positiveParameter(c, field, heatpump::parameter::flowRate); }},
    {heatpump::parameters[heatpump::parameter::specificHeat].name,
     [](StudyCase& c, std::string_view field) {
         return positiveParameter(c, field, heatpump::parameter::specificHeat);
     }},
    {inputsColumn, [](StudyCase& c, std::string_view field) { return count(field, c.deck.inputs); }},
    {parametersColumn, [](StudyCase& c, std::string_view field) { return count(field, c.deck.parameters); }},
    {derivativesColumn, [](StudyCase& c, std::string_view field) { return count(field, c.deck.derivatives); }},
}};

std::string knownColumns() {
    std::string names;
    for (const CaseColumn& column : caseColumns) names += (names.empty() ? "" : ", ") + std::string(column.name);
    return names;
}

}  // namespace

// Decides whether a case's earlier record still counts, so each value that shapes the run has to
// be compared here. The resolved series file is compared, not the text typed for it, so a relative
// and an absolute spelling of one path agree. Parameter values must be equal to the last bit.
bool sameDefinition(const StudyCase& a, const StudyCase& b) {
    return a.name == b.name && a.inputFile == b.inputFile && a.deck.unit == b.deck.unit &&
           a.deck.inputs == b.deck.inputs && a.deck.parameters == b.deck.parameters &&
           a.deck.derivatives == b.deck.derivatives && a.deck.parameterValues == b.deck.parameterValues;
}

// Returns why the name cannot be a folder's, or nothing when it can. The Windows rules hold on
// every system. The test for an empty name must come first, as name.back() further down needs at
// least one character.
std::optional<std::string> unusableFolderName(std::string_view name) {
    if (name.empty()) return std::string("the name is empty");
    if (name == "." || name == "..") return quotedExcerpt(name) + " names a folder's own or its parent's";
    // Counted in bytes, not letters: 128 letters of two bytes each in UTF-8 make 256 and are
    // refused.
    if (name.size() > longestFolderName) {
        return "the name is longer than " + std::to_string(longestFolderName) + " bytes";
    }
    static constexpr std::string_view forbidden = "/\\:*?\"<>|";
    for (const char c : name) {
        // Without the cast, the bytes of non-ASCII letters are negative where char is signed, and
        // would pass for control characters.
        if (static_cast<unsigned char>(c) < 0x20 || forbidden.find(c) != std::string_view::npos) {
            return quotedExcerpt(name) + " holds a character that a folder name cannot hold (control characters "
                                         "and " + std::string(forbidden) + ")";
        }
    }
    if (name.back() == '.' || name.back() == ' ') {
        return quotedExcerpt(name) + " ends with a point or a blank, which Windows drops from a folder name";
    }
    // Windows reserves the device names, with any extension.
    const std::string stem = lowerCase(name.substr(0, name.find('.')));
    static const std::set<std::string> devices{"con",  "prn",  "aux",  "nul",  "com1", "com2", "com3", "com4",
                                               "com5", "com6", "com7", "com8", "com9", "lpt1", "lpt2", "lpt3",
                                               "lpt4", "lpt5", "lpt6", "lpt7", "lpt8", "lpt9"};
    // The stem ends at the first point, or is the whole name when there is none: "NUL.tar.gz"
    // gives "nul" and is refused, "console" is not in the set and passes.
    if (devices.contains(stem)) return quotedExcerpt(name) + " is a device name on Windows";
    return std::nullopt;
}

// Reads the header into a list of column entries by position, then applies each row's fields
// through that list, so a file may have its columns in any order. Nothing is returned from a file
// with a fault: the first one throws, with its line number.
std::vector<StudyCase> readCases(const std::filesystem::path& file) {
    const std::string source = file.string();
    // On some systems a directory opens like a file and fails only when it is read, so it is
    // refused by name first.
    if (std::error_code ignored; std::filesystem::is_directory(file, ignored)) {
        throw RunError(inputError, "cannot read the cases file '" + source + "': it is a directory");
    }
    std::FILE* stream = openForReading(file);
    if (stream == nullptr) {
        throw RunError(inputError, "cannot read the cases file '" + source + "': " + std::strerror(errno));
    }
    // Closes the stream on every way out, the throws included. It is declared before the reader,
    // so the reader is gone before the stream closes.
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> closed(stream, std::fclose);
    CsvLines lines(stream, source, "the cases");
    // Always throws, though its type does not say so; the code after each call relies on that, for
    // example when it dereferences an iterator just checked against end().
    const auto fail = [&](const std::string& message) -> void {
        throw RunError(inputError, source + ", line " + std::to_string(lines.number()) + ": " + message);
    };

    const auto headerLine = lines.nextContent();
    if (!headerLine) throw RunError(inputError, source + ": no header row (it must name the column 'name')");
    const std::string header(*headerLine);
    const auto fieldsOf = [&](std::string_view line) {
        QuotedFields split = splitQuotedFields(line);
        if (split.fault) fail(*split.fault);
        return std::move(split.fields);
    };
    const std::vector<std::string> names = fieldsOf(header);
    // Pointers into caseColumns, one for each field of a row; comparing the pointers is enough to
    // tell whether two columns are the same.
    std::vector<const CaseColumn*> columns;
    for (std::size_t position = 0; position < names.size(); ++position) {
        const auto known = std::find_if(caseColumns.begin(), caseColumns.end(),
                                        [&](const CaseColumn& c) { return sameIgnoringCase(c.name, names[position]); });
        if (known == caseColumns.end()) {
            fail("column " + std::to_string(position + 1) + ", " + quotedExcerpt(names[position]) +
                 ", is not a column of a cases file (they are " + knownColumns() + ")");
        }
        if (std::find(columns.begin(), columns.end(), &*known) != columns.end()) {
            fail("the header names '" + std::string(known->name) + "' twice");
        }
        columns.push_back(&*known);
    }
    // Only the name is required. A column the header leaves out keeps the value a new StudyCase
    // has.
    if (std::find(columns.begin(), columns.end(), &caseColumns[0]) == columns.end()) {
        fail("the header lacks the column 'name'; the header found is " + quotedExcerpt(header));
    }

    const std::filesystem::path folder = std::filesystem::absolute(file).parent_path();
    std::vector<StudyCase> cases;
    std::map<std::string, std::uint64_t> lineOfFolder;  // by the name in lower case
    while (const auto line = lines.nextContent()) {
        const std::vector<std::string> fields = fieldsOf(*line);
        // Fields are matched to columns by position alone, so a row with one too few or too many
        // could put values under the wrong column.
        if (fields.size() != columns.size()) {
            fail("the row has " + std::to_string(fields.size()) + " fields, the header names " +
                 std::to_string(columns.size()));
        }
        StudyCase studyCase;
        for (std::size_t position = 0; position < fields.size(); ++position) {
            // An empty field keeps the default. An empty name still goes to its entry, which
            // refuses it.
            if (fields[position].empty() && columns[position] != &caseColumns[0]) continue;
            if (const auto wrong = columns[position]->apply(studyCase, fields[position])) {
                fail("column " + std::to_string(position + 1) + " (" + std::string(columns[position]->name) +
                     "): " + *wrong);
            }
        }
        const auto [first, added] = lineOfFolder.emplace(lowerCase(studyCase.name), lines.number());
        if (!added) {
            fail("the name " + quotedExcerpt(studyCase.name) + " is the name of line " +
                 std::to_string(first->second) + " (names that differ only in case would share one folder)");
        }
        // A relative path counts from the cases file's folder, not the working directory; an
        // absolute one replaces the folder in the join. With no input the path stays empty.
        if (!studyCase.input.empty()) studyCase.inputFile = (folder / studyCase.input).lexically_normal();
        cases.push_back(std::move(studyCase));
    }
    if (cases.empty()) throw RunError(inputError, source + ": the header is followed by no cases");
    return cases;
}

namespace {

// A range has at most this many values.
constexpr double mostRangeValues = 1e7;

// The decimals a range's numbers are written in: a value is a whole number of units of
// 10^-places, and every value on the way holds exactly in a double.
class DecimalGrid {
public:
    // The grid of the texts' decimal places, "2.50" 2, "1e-3" 3, "4e2" 0; nothing when a value
    // in its units would not be exact in a double.
    static std::optional<DecimalGrid> of(std::initializer_list<std::string_view> texts,
                                         std::initializer_list<double> values) {
        // The finest of the texts sets the grid: 0.5, 2 and 0.25 have 1, 0 and 2 places, so the
        // unit is a hundredth and they become 50, 200 and 25.
        int places = 0;
        for (const std::string_view text : texts) places = std::max(places, placesOf(trimmed(text)));
        if (places > mostPlaces) return std::nullopt;
        const DecimalGrid grid(places);
        for (const double value : values) {
            // The bound also keeps the units far inside 64 bits, so the range loop's last addition
            // cannot overflow.
            if (!(value * grid.unitsPerOne < largestExactUnits)) return std::nullopt;
        }
        return grid;
    }

    // The whole units nearest the value: the decimal its text wrote.
    std::int64_t units(double value) const { return std::llround(value * unitsPerOne); }
    // The double nearest the decimal: both operands are exact, and the quotient is rounded once.
    double value(std::int64_t units) const { return static_cast<double>(units) / unitsPerOne; }

private:
    // 10^22 is the largest power of ten a double holds exactly.
    static constexpr int mostPlaces = 22;
    // Below 2^50 units a text's double times the units per one is within a quarter of its
    // decimal's whole units (two roundings of 2^-53 each), and every sum of them is exact.
    static constexpr double largestExactUnits = 0x1p50;

    // Takes places that are already checked against mostPlaces; of() is the way in.
    explicit DecimalGrid(int places) : unitsPerOne(powerOfTen(places)) {}

    // Digits after the point less the exponent, at least 0; the text is a valid number.
    static int placesOf(std::string_view text) {
        const std::size_t exponentAt = text.find_first_of("eE");
        const std::string_view mantissa = text.substr(0, exponentAt);
        const std::size_t point = mantissa.find('.');
        const auto fractionDigits = static_cast<int>(point == std::string_view::npos ? 0 : mantissa.size() - point - 1);
        int exponent = 0;
        if (exponentAt != std::string_view::npos) {
            std::string_view digits = text.substr(exponentAt + 1);
            // from_chars does not accept a leading plus sign, which an exponent may have.
            if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
            if (std::from_chars(digits.data(), digits.data() + digits.size(), exponent).ec != std::errc{}) {
                // An exponent too large for an int counts as too many places, so of() gives no
                // grid and the range is computed in plain doubles.
                return mostPlaces + 1;
            }
        }
        // "2.5e-3" gives 1 + 3 = 4 places and "1.25e1" gives 2 - 1 = 1. The subtraction is done in
        // long long because an exponent near the lowest int would overflow it; the upper clamp
        // still lies above mostPlaces, so of() refuses it.
        return static_cast<int>(std::clamp<long long>(static_cast<long long>(fractionDigits) - exponent, 0, mostPlaces + 1));
    }

    double unitsPerOne;
};

}  // namespace

// Splits at the first equals sign; a colon anywhere in the values makes them a range, otherwise
// they are a list. The values come back in the order they were given or counted, which becomes the
// order of the cases.
Sweep parseSweep(std::string_view text) {
    // Always throws, like fail in readCases, and the lines after each call count on it.
    const auto usage = [&](const std::string& message) -> void {
        throw RunError(usageError, "--sweep " + quotedExcerpt(text) + ": " + message +
                                       " (type274-run study --help shows the options)");
    };
    const std::size_t equals = text.find('=');
    const std::string_view name = text.substr(0, equals);
    Sweep sweep;
    // Unlike a column of a cases file, the name must match in case too.
    const auto parameter = std::find_if(heatpump::parameters.begin(), heatpump::parameters.end(),
                                        [&](const heatpump::Variable& p) { return p.name == name; });
    if (equals == std::string_view::npos || parameter == heatpump::parameters.end()) {
        usage("give NAME=FROM:TO:STEP or NAME=V1,V2,..., NAME being flow_rate or specific_heat");
    }
    sweep.parameter = static_cast<std::size_t>(parameter - heatpump::parameters.begin());
    const std::string_view values = text.substr(equals + 1);
    const auto positive = [&](std::string_view field) {
        const auto value = parseFiniteNumber(trimmed(field));
        if (!value || !(*value > 0.0)) usage(quotedExcerpt(field) + " is not a positive number");
        return *value;
    };
    if (values.find(':') != std::string_view::npos) {
        const std::vector<std::string_view> parts = [&] {
            std::vector<std::string_view> split;
            for (std::string_view rest = values;;) {
                const std::size_t colon = rest.find(':');
                split.push_back(rest.substr(0, colon));
                if (colon == std::string_view::npos) return split;
                rest.remove_prefix(colon + 1);
            }
        }();
        // Empty pieces are kept by the split, so the count is that of the colons plus one: "1:2"
        // gives two parts and "1:2:3:4" four, both refused.
        if (parts.size() != 3) usage("a range is FROM:TO:STEP");
        const double from = positive(parts[0]);
        const double to = positive(parts[1]);
        const double step = positive(parts[2]);
        // TO equal to FROM is allowed and gives the one value.
        if (to < from) usage("TO is below FROM");
        const auto tooMany = [&](double count) {
            // Called with the number of steps before any value is stored, so a huge range is
            // refused before it fills memory. The values are one more than the steps, hence "less
            // than" and not "at most". Written as a negation, the test refuses an infinite count
            // too.
            if (!(count < mostRangeValues)) usage("the range has too many values");
        };
        if (const auto grid = DecimalGrid::of({parts[0], parts[1], parts[2]}, {from, to, step})) {
            // In whole units of the grid every value is exact: 0.1:1:0.1 gives 0.3, where
            // 0.1 + 2 x 0.1 in binary is 0.30000000000000004.
            const std::int64_t first = grid->units(from);
            const std::int64_t last = grid->units(to);
            // At least 1, since the step is positive and its own decimals are part of the grid;
            // the division below and the loop's end depend on that.
            const std::int64_t stride = grid->units(step);
            tooMany(static_cast<double>((last - first) / stride));
            // TO is included only when a step lands on it: 1:2:0.4 counts 10, 14, 18 in tenths and
            // gives 1, 1.4 and 1.8.
            for (std::int64_t units = first; units <= last; units += stride) sweep.values.push_back(grid->value(units));
        } else {
            // Each value is FROM + i x STEP, not a running sum, so that no rounding piles up; a
            // last value within a millionth of a step of TO is TO.
            constexpr double closeToTo = 1e-6;
            // The small addition saves a last step that rounding left just short: a quotient of
            // 2.9999999 becomes 3.0000009 and counts as 3 steps, not 2.
            const double steps = std::floor((to - from) / step + closeToTo);
            tooMany(steps);
            for (double i = 0; i <= steps; ++i) sweep.values.push_back(from + i * step);
            if (std::fabs(sweep.values.back() - to) <= closeToTo * step) sweep.values.back() = to;
        }
    } else {
        for (const std::string_view field : splitFields(values)) sweep.values.push_back(positive(field));
    }
    std::set<double> seen;
    for (const double value : sweep.values) {
        // Compared as doubles, so "1,1.0" is a repeat. Equal values would give two cases the same
        // name, and so the same folder.
        if (!seen.insert(value).second) usage(roundTrip(value) + " is listed twice");
    }
    return sweep;
}

// Builds every combination of the sweeps' values, one sweep at a time. The last sweep changes
// fastest: sweeps of 2 and 3 values give 6 cases, the first 3 of them with the first sweep's first
// value.
std::vector<StudyCase> sweptCases(std::span<const Sweep> sweeps, const std::string& input) {
    for (std::size_t first = 0; first < sweeps.size(); ++first) {
        for (std::size_t second = first + 1; second < sweeps.size(); ++second) {
            // A second sweep of one parameter would overwrite the first one's value while the name
            // still showed both.
            if (sweeps[first].parameter == sweeps[second].parameter) {
                throw RunError(usageError, "--sweep " + std::string(heatpump::parameters[sweeps[first].parameter].name) +
                                               " is given twice");
            }
        }
    }
    // One unnamed case to start from: multiplying it by the first sweep gives exactly that sweep's
    // values.
    std::vector<StudyCase> cases(1);
    if (!input.empty()) {
        cases.front().input = input;
        // Counts from the working directory, as the path comes from the command line; every case
        // then shares it.
        cases.front().inputFile = std::filesystem::absolute(input).lexically_normal();
    }
    for (const Sweep& sweep : sweeps) {
        std::vector<StudyCase> product;
        product.reserve(cases.size() * sweep.values.size());
        for (const StudyCase& partial : cases) {
            for (const double value : sweep.values) {
                StudyCase studyCase = partial;
                studyCase.deck.parameterValues[sweep.parameter] = value;
                if (!studyCase.name.empty()) studyCase.name += '+';
                studyCase.name.append(heatpump::parameters[sweep.parameter].name);
                studyCase.name += '=';
                // The name holds the value's round-trip text, so that values which differ do not
                // end up sharing a folder.
                studyCase.name += roundTrip(value);
                product.push_back(std::move(studyCase));
            }
        }
        cases = std::move(product);
    }
    return cases;
}

// Writes the cases so that readCases gives them back. The header follows the column table but the
// fields of a row are listed by hand, so a new column needs its field here at the same place.
std::string casesCsv(std::span<const StudyCase> cases) {
    std::string text;
    for (const CaseColumn& column : caseColumns) {
        if (!text.empty()) text += ',';
        text.append(column.name);
    }
    text += '\n';
    for (const StudyCase& c : cases) {
        // The resolved series path is written, not the text typed, because a relative one would be
        // taken from the folder of the file written here.
        text += csvField(c.name) + ',' + csvField(c.inputFile.string()) + ',' + roundTrip(c.deck.parameterValues[heatpump::parameter::flowRate]) + ',' +
                roundTrip(c.deck.parameterValues[heatpump::parameter::specificHeat]) + ',' +
                std::to_string(c.deck.inputs) + ',' + std::to_string(c.deck.parameters) + ',' +
                std::to_string(c.deck.derivatives) + '\n';
    }
    return text;
}

}  // namespace type274run
