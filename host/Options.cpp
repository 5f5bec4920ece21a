/*
 * Parses the command line into an Options value and builds the help text. parseOptions() looks
 * each option up in the table of knownOptions(), whose rows either set a switch or hold a function
 * that checks a value and stores it. A wrong argument ends the parse through usage(), which
 * throws, so no half-filled options are returned. helpText() takes the parameters, inputs, outputs
 * and default counts from the heat pump's descriptors, but its lines on the other options are
 * written by hand: an option added to the table needs a line there too.
 */
#include "Options.h"

#include <algorithm>
#include <functional>
#include <vector>

#include "CsvLines.h"
#include "HeatPumpModelText.h"
#include "NumberText.h"
#include "RunError.h"
#include "RunFiles.h"
#include "Series.h"
#include "TextExcerpt.h"

namespace type274run {

namespace {

namespace heatpump = zodira::heatpump;

// What an option's value is, as its refusals name it.
enum class ValueKind { none, file, directory, number, wholeNumber };

// A row of the option table. A row sets either apply or flag: parseOptions() takes an empty apply
// to mean a switch and then uses flag without testing it for null.
struct KnownOption {
    std::string name;
    ValueKind value;
    std::function<void(Options&, std::string_view value)> apply;  // empty for a switch
    bool Options::*flag = nullptr;                                 // what a switch sets
};

// Words the refusal when an option stands where a value is needed, as in "--input needs a file,
// got ...". Switches are dealt with before that point, so ValueKind::none needs no name of its
// own.
std::string_view valueKindName(ValueKind kind) {
    switch (kind) {
        case ValueKind::none: break;
        case ValueKind::file: return "a file";
        case ValueKind::directory: return "a directory";
        case ValueKind::number: return "a number";
        case ValueKind::wholeNumber: return "a whole number";
    }
    return "a value";
}

// Does not return, so callers go on to use a parsed value or a table index without a second test.
[[noreturn]] void usage(const std::string& message) {
    throw RunError(usageError, message + " (type274-run --help shows the options)");
}

// The option that sets a parameter: its descriptor name with dashes, "--flow-rate".
std::string parameterOption(const heatpump::Variable& parameter) {
    std::string name = "--" + std::string(parameter.name);
    std::replace(name.begin(), name.end(), '_', '-');
    return name;
}

// The returned function keeps a pointer to the member, not to an Options object, so one table
// serves every parse. The value is copied into a string of its own.
std::function<void(Options&, std::string_view)> text(std::optional<std::string> Options::*member) {
    return [member](Options& options, std::string_view value) { options.*member = std::string(value); };
}

// A parameter's product with the other is the fluid's heat-capacity rate, so only a positive
// finite value gives leaving temperatures that mean anything.
std::function<void(Options&, std::string_view)> parameter(std::size_t index) {
    // The index is captured by value because the function runs after the loop that made it has
    // ended. It counts in both heatpump::parameters and deck.parameterValues, which must keep the
    // same order.
    return [index](Options& options, std::string_view value) {
        const std::string name = parameterOption(heatpump::parameters[index]);
        const auto parsed = parseFiniteNumber(value);
        if (!parsed) usage(name + " needs a finite number, not " + quotedExcerpt(value));
        // The number is finite here, so this refuses zero and negatives. A value such as 1e-400,
        // which parseFiniteNumber() reads as zero, is refused here too.
        if (!(*parsed > 0.0)) {
            usage(name + " needs a positive number, not " + quotedExcerpt(value) +
                  ": the flow rate times the specific heat is the fluid's heat-capacity rate");
        }
        options.deck.parameterValues[index] = *parsed;
    };
}

// The name is kept as a view, so its text must live as long as the table; knownOptions() passes
// string literals.
std::function<void(Options&, std::string_view)> integer(std::string_view name, std::int32_t UnitDeck::*member) {
    return [name, member](Options& options, std::string_view value) {
        const auto parsed = parseInteger(value);
        // "1.5", "+1" and numbers beyond 32 bits are refused. Zero and negative numbers pass,
        // since the help leaves wrong counts to the component's checker.
        if (!parsed) usage(std::string(name) + " needs a whole number, not " + quotedExcerpt(value));
        options.deck.*member = *parsed;
    };
}

// Builds the table on the first call and returns the same one afterwards, so row numbers and
// references into it stay valid from one call to the next.
const std::vector<KnownOption>& knownOptions() {
    static const std::vector<KnownOption> table = [] {
        std::vector<KnownOption> options{
            {"--input", ValueKind::file, text(&Options::input)},
            {"--output", ValueKind::file,
             [](Options& options, std::string_view value) { options.output = std::string(value); }},
            {"--listing", ValueKind::file, text(&Options::listing)},
            {"--workdir", ValueKind::directory, text(&Options::workdir)},
            {"--library", ValueKind::file, text(&Options::library)},
            {"--report", ValueKind::file, text(&Options::report)},
            {"--monthly", ValueKind::file, text(&Options::monthly)},
        };
        // Each parameter the component describes becomes an option, so a new descriptor needs no
        // row here. Its place in the array is also the slot its value goes to.
        for (std::size_t index = 0; index < heatpump::parameters.size(); ++index) {
            options.push_back({parameterOption(heatpump::parameters[index]), ValueKind::number, parameter(index)});
        }
        for (const auto& [name, member] : {std::pair{"--unit", &UnitDeck::unit}, std::pair{"--inputs", &UnitDeck::inputs},
                                           std::pair{"--parameters", &UnitDeck::parameters},
                                           std::pair{"--derivatives", &UnitDeck::derivatives}}) {
            options.push_back({name, ValueKind::wholeNumber, integer(name, member)});
        }
        // The long and the short name are rows of their own that set the same flag, so "-h --help"
        // does not count as given twice.
        options.push_back({"--version", ValueKind::none, {}, &Options::version});
        options.push_back({"-V", ValueKind::none, {}, &Options::version});
        options.push_back({"--help", ValueKind::none, {}, &Options::help});
        options.push_back({"-h", ValueKind::none, {}, &Options::help});
        return options;
    }();
    return table;
}

// Edits (insertions, deletions, substitutions, swaps of neighbours) that turn one text into
// the other.
std::size_t editDistance(std::string_view a, std::string_view b) {
    // distance[i][j] is the number of edits between the first i characters of a and the first j of
    // b. Each cell is worked out from shorter prefixes, so the last one holds the answer.
    std::vector<std::vector<std::size_t>> distance(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
    for (std::size_t i = 0; i <= a.size(); ++i) distance[i][0] = i;
    for (std::size_t j = 0; j <= b.size(); ++j) distance[0][j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t substitution = a[i - 1] == b[j - 1] ? 0 : 1;
            // The three candidates drop a character of a, add one of b, or pair the two up, which
            // costs nothing when they are equal.
            distance[i][j] = std::min({distance[i - 1][j] + 1, distance[i][j - 1] + 1,
                                       distance[i - 1][j - 1] + substitution});
            // Two swapped neighbours count as one edit: "inptu" and "input" reach distance[3][3] +
            // 1 = 1, where substitutions alone would take 2. The tests on i and j keep the indexes
            // from going below zero.
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) {
                distance[i][j] = std::min(distance[i][j], distance[i - 2][j - 2] + 1);
            }
        }
    }
    return distance[a.size()][b.size()];
}

// An option's name without its leading dashes: "-flow-rate" and "--flow-rate" are near.
std::string_view stem(std::string_view name) { return name.substr(std::min(name.find_first_not_of('-'), name.size())); }

// The known option nearest to a mistyped one, when it is near enough to be what was meant: one
// edit for every three letters of the name, so a one-letter name ("-i") has no near option.
std::optional<std::string> nearestOption(std::string_view name) {
    constexpr std::size_t lettersPerEditAllowed = 3;
    const KnownOption* nearest = nullptr;
    std::size_t nearestDistance = 0;
    for (const KnownOption& option : knownOptions()) {
        const std::size_t distance = editDistance(stem(name), stem(option.name));
        // Only a smaller distance replaces the candidate, so the earlier row wins a tie. The table
        // is not empty, so nearest is set after the loop.
        if (nearest == nullptr || distance < nearestDistance) {
            nearest = &option;
            nearestDistance = distance;
        }
    }
    // Whole-number division sets the limit: "--ouput" has a stem of 5 letters, so 5 / 3 = 1 edit
    // is allowed and "--output" is found at distance 1. A name of dashes alone has an empty stem
    // and gets no suggestion.
    if (nearestDistance > stem(name).size() / lettersPerEditAllowed) return std::nullopt;
    return nearest->name;
}

// The next argument is taken as a value unless it is an option itself: "--input --report r.html"
// lacks its file. A value that does begin with "--" is given after "=".
constexpr std::string_view longOptionLead = "--";

}  // namespace

// Reads the arguments from left to right; each option is looked up, checked for repetition and
// applied before the next is read. Arguments after --help are still checked, so an error there
// throws as well.
Options parseOptions(std::span<const std::string_view> arguments) {
    Options options;
    std::vector<bool> seen(knownOptions().size());
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string_view argument = arguments[i];
        // The first '=' splits name from value, so "--input=a=b.csv" names the file a=b.csv.
        const std::size_t equals = argument.find('=');
        // A lone "-" is not an option; it is a value that stands for standard input or output.
        const bool looksLikeOption = argument.size() > 1 && argument.front() == '-';
        const std::string_view name = looksLikeOption ? argument.substr(0, equals) : argument;
        std::size_t index = 0;
        while (index < knownOptions().size() && knownOptions()[index].name != name) ++index;
        // The search ended without a match. Text that begins with a dash gets the nearest option
        // as a hint, other text a pointer to --input.
        if (index == knownOptions().size()) {
            if (looksLikeOption) {
                const auto nearest = nearestOption(name);
                usage("unknown option " + quotedExcerpt(name) + (nearest ? "; did you mean " + *nearest + "?" : ""));
            }
            usage("unexpected argument " + quotedExcerpt(argument) + "; a series file is given with --input FILE");
        }
        // Tested before the value is applied, so a repeated option is refused rather than
        // overriding the first one.
        if (seen[index]) usage(std::string(name) + " is given twice");
        seen[index] = true;
        const KnownOption& option = knownOptions()[index];
        if (!option.apply) {
            if (equals != std::string_view::npos) usage(std::string(name) + " takes no value");
            options.*option.flag = true;
            continue;
        }
        std::string_view value;
        if (equals != std::string_view::npos) {
            value = argument.substr(equals + 1);
        } else if (i + 1 < arguments.size()) {
            // Advancing i uses up the next argument, so the loop does not read it as an option. A
            // single dash, as in "-" or "-5", passes the test below; only a leading "--" is
            // refused.
            value = arguments[++i];
            if (value.starts_with(longOptionLead)) {
                usage(std::string(name) + " needs " + std::string(valueKindName(option.value)) + ", got " +
                      quotedExcerpt(value) + " (a value that begins with \"" + std::string(longOptionLead) +
                      "\" is given after \"=\")");
            }
        } else {
            usage(std::string(name) + " needs a value");
        }
        // Both forms can give an empty value: "--input=" and an empty next argument.
        if (value.empty()) usage(std::string(name) + " needs a value");
        option.apply(options, value);
    }
    return options;
}

namespace {

constexpr std::size_t helpWidth = 92;
// Matches the column at which the hand-written option lines in helpText() start their text, so
// both kinds line up.
constexpr std::size_t optionColumn = 24;
constexpr int defaultValueDigits = 6;

// The words of `text` after `lead` (which ends with its own blank), wrapped at helpWidth;
// further lines are indented to `indent`.
std::string wrapped(std::string line, std::string_view text, std::size_t indent) {
    // Pads a short lead to the indent but never cuts a long one, whose text then starts right
    // after its own blank.
    line.resize(std::max(line.size(), indent), ' ');
    std::string result;
    bool lineHasWords = false;
    while (!text.empty()) {
        const std::size_t blank = text.find(' ');
        const std::string_view word = text.substr(0, blank);
        text.remove_prefix(blank == std::string_view::npos ? text.size() : blank + 1);
        // The 1 is the blank that would join the word. A line of exactly 92 characters still fits,
        // and a word too long for any line stands alone, because a line without words is not
        // broken.
        if (lineHasWords && line.size() + 1 + word.size() > helpWidth) {
            result += line + '\n';
            line.assign(indent, ' ');
            lineHasWords = false;
        }
        if (lineHasWords) line += ' ';
        line += word;
        lineHasWords = true;
    }
    // The last line has not been moved to the result yet; with an empty text it is the padded lead
    // alone.
    return result + line + '\n';
}

// "  --flow-rate X " has 16 characters, so wrapped() adds 8 blanks and the text starts after 24.
std::string optionLine(const std::string& option, std::string_view text) {
    return wrapped("  " + option + " ", text, optionColumn);
}

template <std::size_t count>
std::string variableLines(const std::array<heatpump::Variable, count>& variables) {
    std::string lines;
    for (const heatpump::Variable& variable : variables) lines += optionLine(std::string(variable.name), variable.meaning);
    return lines;
}

// The output CSV's columns and what each output means, then what the outputs are before the start.
std::string outputsParagraph() {
    std::string columns(timeColumn);
    const auto add = [&columns](const heatpump::Variable& variable) {
        columns += ", ";
        columns += variable.name;
    };
    for (const heatpump::Variable& input : heatpump::inputs) add(input);
    for (const heatpump::Variable& output : heatpump::outputs) add(output);
    return wrapped("Output CSV columns: ", columns + "; every number in the shortest form that reads back exactly. "
                                                    "The outputs:", 0) +
           variableLines(heatpump::outputs) + heatpump::modelHelpLines() +
           wrapped("", "Steps before the start time plus half a time step (times below 0.5 with the library as "
                       "loaded) give zero outputs, as the component defines, and are left out of the summary's "
                       "figures. " + std::string(heatpump::unitsNote), 0);
}

// Written without blanks, so it can stand both in the sentence on columns and as the header of the
// sample input. The sample rows hold three fields, which fits as long as there are two inputs.
std::string columnList() {
    std::string list(timeColumn);
    for (const heatpump::Variable& input : heatpump::inputs) {
        list += ',';
        list += input.name;
    }
    return list;
}

}  // namespace

// Joins prose with values taken from the component's descriptors and this program's constants.
// Those values stay in step with the code; the prose around them does not, so a change in
// behaviour has to be carried over by hand.
std::string helpText() {
    std::string parameters;
    for (std::size_t index = 0; index < heatpump::parameters.size(); ++index) {
        const heatpump::Variable& parameter = heatpump::parameters[index];
        std::string text = "PARAMETER ";
        // The help counts parameters from 1, while the index that parameter() uses starts at 0.
        text += std::to_string(index + 1);
        text += ", ";
        text += parameter.meaning;
        text += " (default ";
        text += readable(parameter.start, defaultValueDigits);
        text += "; a positive number)";
        parameters += optionLine(parameterOption(parameter) + " X", text);
    }
    // The raw strings end only at their own closing mark, so quotes, parentheses and line breaks
    // stand in them as they are printed, without passing through wrapped(). The first piece is
    // made a std::string so that + can join the rest. The library's file name is a macro placed
    // directly between two literals, so it must itself be a string literal.
    return std::string(R"help(Usage: type274-run [OPTION]...

Runs one unit of the ground-source heat pump, type )help") +
           std::to_string(heatpump::typeNumber) + R"help(, through the component library as the
simulation host does: the listing and log headers, the version query, the initialisation call
(on which the component's checker compares the unit with its needs), one call for every time
step, and the closing summary of the log. Writes the outputs as CSV and prints a summary.

Without --input the built-in year is run: 8760 hourly steps (times 1 to 8760) of heating and
cooling loads and ground-loop temperatures that follow seasonal and daily curves.

Series and results:
  --input FILE          the time series to run, CSV; "-" reads standard input
  --output FILE         the outputs, CSV (default )help" +
           std::string(defaultOutputName) + R"help(); "-" writes
                        them to standard output, and the summary then goes to standard
                        error. The file is written as the steps run under a pending
                        name of its own beside it (type274-run-XXXXXXXX.partial) and
                        renamed into place with the other products once the summary is
                        written, so a failed or interrupted run leaves no output behind;
                        a device or FIFO (/dev/null, NUL) is written directly.
  --report FILE         also write the run report: one HTML page that opens from disk with
                        no network, with the run's setting, its series as charts, a
                        performance map, the monthly table, the findings, the library's
                        messages and what every figure means
  --monthly FILE        also write the monthly table as CSV: months of a 365-day year in
                        hours from time 0; heating and cooling hours, energy drawn from and
                        rejected to the loop, mean capacity/power of each mode, the largest
                        part-load ratio and the steps with a part-load ratio above 1
                        (the report and the table too go through pending files)
  --listing FILE        connect standard error, where the library writes its listing, to
                        FILE for the run (default: the listing stays on standard error)
  --workdir DIR         change into DIR first; the library writes its log file, named ")help" +
           libraryLogFile().string() + R"help(",
                        into the working directory, and relative FILE names count from there.
                        One run at a time uses a working directory: a run holds its log
                        through the lock file ")help" +
           LogLock::file().string() + R"help(" until it ends.
  --library FILE        the component library (default: )help" TYPE274_LIBRARY_FILE_NAME R"help( next to this program)
No two of the series, the outputs, the listing, the log, the report and the monthly table
may be the same file.

The unit:
)help" + parameters +
           R"help(  --unit N              the unit's number (default 1)
  --inputs N            number of inputs the deck gives the unit (default )help" +
           std::to_string(heatpump::inputs.size()) + R"help()
  --parameters N        number of parameters the deck gives the unit (default )help" +
           std::to_string(heatpump::parameters.size()) + R"help()
  --derivatives N       number of derivatives the deck gives the unit (default )help" +
           std::to_string(heatpump::derivativeCount) + R"help()
                        Any other count is reported by the component's checker as a fatal
                        error; the run still goes on, as in the host, and the inputs of the
                        series are fed as usual.
  -V, --version         show the versions of this program and of the component library's
                        protocol, and exit
  -h, --help            show this help and exit
Options take their value as the next argument or after "=" (--flow-rate=1200); a value that
begins with "--" only after "=".

Input CSV: comma-separated, no quoting, numbers with a decimal point. Blank lines and lines
starting with '#' are skipped. The first other line is the header; it must name the columns
)help" + columnList() +
           R"help( (in any order, any case; further columns are ignored).
A name may carry its unit in brackets or parentheses (load [kW], time (h)), which the summary
and the report show. The text is UTF-8; a first line "sep=," as Excel writes it is skipped.
Every row has as many fields as the header, and times must increase; time is read in hours
from 0 at the start of 1 January. A line holds at most )help" +
           std::to_string(longestCsvLine) + R"help( bytes. The inputs:
)help" + variableLines(heatpump::inputs) +
           R"help(
    # time in hours, load in kJ/h, temperature in degrees C
    )help" + columnList() +
           R"help(
    1,3000,10
    2,-3000,25

)help" + outputsParagraph() + R"help(
Summary: steps run, steps in heating and in cooling, the part-load ratio range, the mean
ratio of capacity to power of each mode, and the energy drawn from and rejected to the
ground loop: flow rate x specific heat x |entering - leaving temperature| x step, counted as
drawn when the fluid leaves colder than it entered and as rejected when it leaves warmer.
Then one line for each plausibility finding, with its count of steps and the time it first
happened: a part-load ratio above 1 (the load asked is larger than the capacity), an
implausible capacity/power (below )help" +
           readable(heatpump::lowestRealCapacityToPower, defaultValueDigits) + " or above " +
           readable(heatpump::highestRealCapacityToPower, defaultValueDigits) + R"help(: unlike real heat pumps), outputs
that are not finite, and entering temperatures outside the fits' sound range (where the
active mode's capacity or power is zero or below).
A row's step is the time since the row before (for the first row, the time to the next; for
a single row, the library's time step). Then the library's counts of notices, warnings and
errors, and where the outputs, the listing, the log, the report and the monthly table went.

Exit status:
  0  every step run, and the library counted no error
  1  every step run, but the library counted errors (its log ends "Simulation stopped
     with errors"); the outputs are written all the same
  2  the command line is wrong, or names one file for two of the run's files
  3  the time series cannot be read or is malformed (the line and column are named)
  4  the component library cannot be loaded, or it lacks an export the tool needs
  5  the working directory, the listing, the outputs, the report, the monthly table or the
     summary cannot be written,
     or another run is using the working directory's log
  6  the library ended the simulation before its last step
  7  internal error: a fault of this program
  128+N  ended by signal N (SIGINT, SIGTERM, SIGHUP, SIGPIPE); the unfinished outputs
         are removed

Examples:
  type274-run
  type274-run --input house.csv --output house-outputs.csv --listing house.lst
  type274-run --workdir runs/1 --inputs 3 --listing listing.txt
  type274-run --report year.html --monthly year-months.csv
  cat house.csv | type274-run --input - --output - --flow-rate 1200 > outputs.csv

Many cases, on every processor or on a cluster: type274-run study --help
)help";
}

}  // namespace type274run
