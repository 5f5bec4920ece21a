#include "Options.h"

#include <array>
#include <functional>

#include "NumberText.h"
#include "RunError.h"

namespace type274run {

namespace {

struct KnownOption {
    std::string_view name;
    std::function<void(Options&, std::string_view value)> apply;  // empty for a switch
};

[[noreturn]] void usage(const std::string& message) {
    throw RunError(usageError, message + " (type274-run --help shows the options)");
}

std::function<void(Options&, std::string_view)> text(std::optional<std::string> Options::*member) {
    return [member](Options& options, std::string_view value) { options.*member = std::string(value); };
}

std::function<void(Options&, std::string_view)> number(std::string_view name, double Options::*member) {
    return [name, member](Options& options, std::string_view value) {
        const auto parsed = parseFiniteNumber(value);
        if (!parsed) usage(std::string(name) + " needs a finite number, not '" + std::string(value) + "'");
        options.*member = *parsed;
    };
}

std::function<void(Options&, std::string_view)> integer(std::string_view name, std::int32_t Options::*member) {
    return [name, member](Options& options, std::string_view value) {
        const auto parsed = parseInteger(value);
        if (!parsed) usage(std::string(name) + " needs a whole number, not '" + std::string(value) + "'");
        options.*member = *parsed;
    };
}

constexpr std::size_t optionCount = 15;

const std::array<KnownOption, optionCount>& knownOptions() {
    static const std::array<KnownOption, optionCount> table{{
        {"--input", text(&Options::input)},
        {"--output", [](Options& options, std::string_view value) { options.output = std::string(value); }},
        {"--listing", text(&Options::listing)},
        {"--workdir", text(&Options::workdir)},
        {"--library", text(&Options::library)},
        {"--report", text(&Options::report)},
        {"--monthly", text(&Options::monthly)},
        {"--flow-rate", number("--flow-rate", &Options::flowRate)},
        {"--specific-heat", number("--specific-heat", &Options::specificHeat)},
        {"--unit", integer("--unit", &Options::unit)},
        {"--inputs", integer("--inputs", &Options::inputs)},
        {"--parameters", integer("--parameters", &Options::parameters)},
        {"--derivatives", integer("--derivatives", &Options::derivatives)},
        {"--help", {}},
        {"-h", {}},
    }};
    return table;
}

}  // namespace

Options parseOptions(std::span<const std::string_view> arguments) {
    Options options;
    std::array<bool, optionCount> seen{};
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string_view argument = arguments[i];
        const std::size_t equals = argument.find('=');
        const bool looksLikeOption = argument.size() > 1 && argument.front() == '-';
        const std::string_view name = looksLikeOption ? argument.substr(0, equals) : argument;
        std::size_t index = 0;
        while (index < knownOptions().size() && knownOptions()[index].name != name) ++index;
        if (index == knownOptions().size()) {
            if (looksLikeOption) usage("unknown option '" + std::string(name) + "'");
            usage("unexpected argument '" + std::string(argument) + "'; a series file is given with --input FILE");
        }
        if (seen[index]) usage(std::string(name) + " is given twice");
        seen[index] = true;
        const KnownOption& option = knownOptions()[index];
        if (!option.apply) {
            if (equals != std::string_view::npos) usage(std::string(name) + " takes no value");
            options.help = true;
            continue;
        }
        std::string_view value;
        if (equals != std::string_view::npos) {
            value = argument.substr(equals + 1);
        } else if (i + 1 < arguments.size()) {
            value = arguments[++i];
        } else {
            usage(std::string(name) + " needs a value");
        }
        if (value.empty()) usage(std::string(name) + " needs a value");
        option.apply(options, value);
    }
    return options;
}

std::string helpText() {
    return std::string(R"help(Usage: type274-run [OPTION]...

Runs one unit of the ground-source heat pump, type 274, through the component library as the
simulation host does: the listing and log headers, the version query, the initialisation call
(on which the component's checker compares the unit with its needs), one call for every time
step, and the closing summary of the log. Writes the outputs as CSV and prints a summary.

Without --input the built-in year is run: 8760 hourly steps (times 1 to 8760) of heating and
cooling loads and ground-loop temperatures that follow seasonal and daily curves.

Series and results:
  --input FILE          the time series to run, CSV; "-" reads standard input
  --output FILE         the outputs, CSV (default )help") +
           std::string(defaultOutputName) + R"help(); "-" writes
                        them to standard output, and the summary then goes to standard
                        error. The file is written under a temporary name and renamed
                        when complete, so a failed run leaves no output behind.
  --report FILE         also write the run report: one HTML page that opens from disk with
                        no network, with the run's setting, its series as charts, a
                        performance map, the monthly table, the findings, the library's
                        messages and what every figure means
  --monthly FILE        also write the monthly table as CSV: months of a 365-day year in
                        hours from time 0; heating and cooling hours, energy drawn from and
                        rejected to the loop, mean capacity/power of each mode, the largest
                        part-load ratio and the steps with a part-load ratio above 1
  --listing FILE        connect standard error, where the library writes its listing, to
                        FILE for the run (default: the listing stays on standard error)
  --workdir DIR         change into DIR first; the library writes its log file, named "log",
                        into the working directory, and relative FILE names count from there
  --library FILE        the component library (default: )help" TYPE274_LIBRARY_FILE_NAME R"help( next to this program)

The unit:
  --flow-rate X         PARAMETER 1, flow rate of the ground-loop fluid (default 1000)
  --specific-heat X     PARAMETER 2, specific heat of that fluid (default 4.19); the
                        component uses only their product, the heat-capacity rate
  --unit N              the unit's number (default 1)
  --inputs N            number of inputs the deck gives the unit (default 2)
  --parameters N        number of parameters the deck gives the unit (default 2)
  --derivatives N       number of derivatives the deck gives the unit (default 0)
                        Any other count than 2, 2, 0 is reported by the component's checker
                        as a fatal error; the run still goes on, as in the host, and the
                        two inputs of the series are fed as usual.
  -h, --help            show this help and exit
Options take their value as the next argument or after "=" (--flow-rate=1200).

Input CSV: comma-separated, no quoting. Blank lines and lines starting with '#' are skipped.
The first other line is the header; it must name the columns time, load and
entering_temperature (in any order, any case; further columns are ignored). Every row has as
many fields as the header, and times must increase. A load of zero or more selects heating,
a negative load cooling.

    # time in hours, load in kJ/h, temperature in degrees C
    time,load,entering_temperature
    1,3000,10
    2,-3000,25

Output CSV columns: time, load, entering_temperature, part_load_ratio, leaving_temperature,
capacity_to_power, power; every number in the shortest form that reads back exactly.
Steps before the start time plus half a time step (times below 0.5 with the library as
loaded) give zero outputs, as the component defines, and are left out of the summary's
figures.

Summary: steps run, steps in heating and in cooling, the part-load ratio range, the mean
ratio of capacity to power of each mode, and the energy drawn from and rejected to the
ground loop: flow rate x specific heat x |entering - leaving temperature| x step, counted as
drawn when the fluid leaves colder than it entered and as rejected when it leaves warmer.
Then one line for each plausibility finding, with its count of steps and the time it first
happened: a part-load ratio above 1 (the load asked is larger than the capacity), outputs
that are not finite, and entering temperatures outside the fits' sound range (where the
active mode's capacity or power is zero or below).
A row's step is the time since the row before (for the first row, the time to the next; for
a single row, the library's time step). Then the library's counts of notices, warnings and
errors, and where the outputs, the listing and the log went.

Exit status:
  0  every step run, and the library counted no error
  1  every step run, but the library counted errors (its log ends "Simulation stopped
     with errors"); the outputs are written all the same
  2  the command line is wrong
  3  the time series cannot be read or is malformed (the line and column are named)
  4  the component library cannot be loaded, or it lacks an export the tool needs
  5  the working directory, the listing, output, report or monthly file cannot be used,
     or two of the run's files are the same file
  6  the library ended the simulation before its last step

Examples:
  type274-run
  type274-run --input house.csv --output house-outputs.csv --listing house.lst
  type274-run --workdir runs/1 --inputs 3 --listing listing.txt
  type274-run --report year.html --monthly year-months.csv
  cat house.csv | type274-run --input - --output - --flow-rate 1200 > outputs.csv
)help";
}

}  // namespace type274run
