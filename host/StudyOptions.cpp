/*
 * Turns the command line of a study into a checked set of options, and holds the help text that
 * describes them. One table maps each option's name to what it does, and the parser walks the
 * arguments once, applying a row as soon as its name and value are known. Only after that walk are
 * the options checked against each other, so their order on the command line does not matter for
 * those checks. Every refusal leaves as a RunError with usageError, carrying a hint at the help.
 */
#include "StudyOptions.h"

#include <cstdlib>
#include <functional>

#include "NumberText.h"
#include "RunError.h"
#include "RunFiles.h"
#include "TextExcerpt.h"

namespace type274run {

namespace {

// Never returns, which is why the callers below can use a parsed value right after the check that
// calls this, without an else.
[[noreturn]] void usage(const std::string& message) {
    throw RunError(usageError, message + " (type274-run study --help shows the options)");
}

// The option's name serves only the message, so a caller may pass a phrase such as "--shard's K".
// The test for 1 or more comes before the cast, since a negative number would turn into a huge
// unsigned one.
std::size_t positiveCount(std::string_view option, std::string_view value) {
    const auto parsed = parseInteger(value);
    if (!parsed || *parsed < 1) usage(std::string(option) + " needs a whole number of 1 or more, not " + quotedExcerpt(value));
    return static_cast<std::size_t>(*parsed);
}

// Zero is accepted here, unlike in positiveCount, because a job array may number its tasks from 0.
// A variable that is not set gets a message of its own, so that running outside a job array is
// told apart from a value that cannot be read.
std::size_t environmentNumber(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr) usage(std::string("--shard slurm needs ") + name + ", which Slurm sets in a job array's tasks");
    const auto parsed = parseInteger(value);
    if (!parsed || *parsed < 0) usage(std::string(name) + " is " + quotedExcerpt(value) + ", not a whole number");
    return static_cast<std::size_t>(*parsed);
}

Shard parseShard(std::string_view value) {
    if (value == "slurm") {
        const std::size_t task = environmentNumber("SLURM_ARRAY_TASK_ID");
        const std::size_t first = environmentNumber("SLURM_ARRAY_TASK_MIN");
        const std::size_t count = environmentNumber("SLURM_ARRAY_TASK_COUNT");
        // A stepped array (--array=1-15:2) numbers its tasks first, first + step, and so on.
        const std::size_t step =
            std::getenv("SLURM_ARRAY_TASK_STEP") == nullptr ? 1 : environmentNumber("SLURM_ARRAY_TASK_STEP");
        // The order of the tests matters: task < first comes before the subtraction, which would
        // wrap around in unsigned arithmetic, and step == 0 comes before the remainder and the
        // division. The last test keeps the position within the count: tasks 1, 2 and 9 with step
        // 1 have count 3, and task 9 gives 8, so it is refused instead of becoming a share that
        // does not exist.
        if (task < first || step == 0 || (task - first) % step != 0 || (task - first) / step >= count) {
            usage("the Slurm array task " + std::to_string(task) + " does not lie among the " + std::to_string(count) +
                  " tasks from " + std::to_string(first) + (step == 1 ? "" : " by " + std::to_string(step)));
        }
        // Shares count from 1, task positions from 0, hence the + 1. With --array=1-15:2 the tasks
        // are 1, 3, ... 15, eight in all; task 7 gives (7 - 1) / 2 + 1 = 4, the share 4 of 8.
        // Numbering by position and not by task number is what lets an array start anywhere and
        // still cover every share once.
        return Shard{(task - first) / step + 1, count};
    }
    const std::size_t slash = value.find('/');
    if (slash == std::string_view::npos) usage("--shard needs K/N or slurm, not " + quotedExcerpt(value));
    // Both halves must be 1 or more, so N is never zero when the cases are divided by it; 2/8
    // gives index 2 and count 8.
    const Shard shard{positiveCount("--shard's K", value.substr(0, slash)),
                      positiveCount("--shard's N", value.substr(slash + 1))};
    if (shard.index > shard.count) usage("--shard " + quotedExcerpt(value) + ": K runs from 1 to N");
    return shard;
}

// One row of the option table. A row has either an apply function, and then the option needs a
// value, or a flag, and then it takes none. The parser tells the two apart by apply alone, so a
// row without apply must name a flag, or a null member pointer would be used.
struct StudyOption {
    std::string_view name;
    std::function<void(StudyOptions&, std::string_view)> apply;  // empty for a switch
    bool StudyOptions::*flag = nullptr;
    bool repeatable = false;
};

// Built at the first call and unchanged after it, so references to rows stay valid and a row's
// index can identify the option for the whole parse. The lambdas that parse their value throw at
// once, so the first bad argument from the left is the one reported. A new option needs a row
// here, a paragraph in the help text and, unless --merge may go with it, a place in the check for
// --merge.
const std::vector<StudyOption>& studyOptions() {
    static const std::vector<StudyOption> table{
        {"--out", [](StudyOptions& o, std::string_view v) { o.out = std::string(v); }},
        {"--sweep", [](StudyOptions& o, std::string_view v) { o.sweeps.push_back(parseSweep(v)); }, nullptr, true},
        {"--input", [](StudyOptions& o, std::string_view v) { o.input = std::string(v); }},
        {"--jobs", [](StudyOptions& o, std::string_view v) { o.jobs = positiveCount("--jobs", v); }},
        {"--library", [](StudyOptions& o, std::string_view v) { o.library = std::string(v); }},
        {"--shard", [](StudyOptions& o, std::string_view v) { o.shard = parseShard(v); }},
        {"--merge", [](StudyOptions& o, std::string_view v) { o.merge = std::string(v); }},
        {"--keep-outputs", {}, &StudyOptions::keepOutputs},
        {"--case-reports", {}, &StudyOptions::caseReports},
        {"--force", {}, &StudyOptions::force},
        {"--worker", {}, &StudyOptions::worker},
        {"--help", {}, &StudyOptions::help},
        {"-h", {}, &StudyOptions::help},
    };
    return table;
}

}  // namespace

StudyOptions parseStudyOptions(std::span<const std::string_view> arguments) {
    StudyOptions options;
    // Runs parallel to the table, by row index. As --help and -h are two rows, giving both is no
    // repetition.
    std::vector<bool> seen(studyOptions().size());
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string_view argument = arguments[i];
        // A lone "-" has no option name and so counts as a plain argument.
        if (argument.size() < 2 || argument.front() != '-') {
            if (options.casesFile) usage("unexpected argument " + quotedExcerpt(argument) + "; a study has one cases file");
            options.casesFile = std::string(argument);
            continue;
        }
        // Only the first '=' separates name and value, so --sweep=flow_rate=500,1000 gives the
        // name --sweep and the value flow_rate=500,1000. Without an '=' find returns npos, and
        // substr then takes the whole argument as the name.
        const std::size_t equals = argument.find('=');
        const std::string_view name = argument.substr(0, equals);
        std::size_t index = 0;
        while (index < studyOptions().size() && studyOptions()[index].name != name) ++index;
        if (index == studyOptions().size()) usage("unknown option " + quotedExcerpt(name) + " of a study");
        const StudyOption& option = studyOptions()[index];
        // A second --out or --jobs would silently replace the first, so it is refused; --sweep may
        // repeat because its row appends to a list.
        if (seen[index] && !option.repeatable) usage(std::string(name) + " is given twice");
        seen[index] = true;
        if (!option.apply) {
            if (equals != std::string_view::npos) usage(std::string(name) + " takes no value");
            options.*option.flag = true;
            continue;
        }
        // The value is what follows the '=' or else the next argument, which is then skipped by
        // the ++i. A next argument that starts with "--" is not taken, so "--out --force" reports
        // that --out needs a value instead of making a folder named --force. A value that really
        // starts so can be given as --out=--name.
        std::string_view value;
        if (equals != std::string_view::npos) {
            value = argument.substr(equals + 1);
        } else if (i + 1 < arguments.size() && !arguments[i + 1].starts_with("--")) {
            value = arguments[++i];
        }
        // Catches three cases at once: nothing after the option, another option after it, and an
        // '=' with nothing behind it.
        if (value.empty()) usage(std::string(name) + " needs a value");
        option.apply(options, value);
    }
    // These two need neither cases nor a folder, so they leave before the checks on combinations.
    // Errors in single arguments have already been thrown by then, even when --help is among them.
    if (options.help || options.worker) return options;
    if (options.merge) {
        // Each option that a merge would otherwise ignore is listed, so that none is dropped
        // without a word. --help and --worker are absent because they have returned above.
        if (options.casesFile || !options.sweeps.empty() || options.out || options.shard || options.jobs ||
            options.keepOutputs || options.caseReports || options.force || options.input || options.library) {
            usage("--merge DIR takes no other option: it builds the study's table from DIR's case folders");
        }
        return options;
    }
    // Together with the next check this leaves exactly one source of cases, which later code can
    // rely on without testing for both or neither.
    if (options.casesFile && !options.sweeps.empty()) usage("a study takes a cases file or --sweep, not both");
    if (!options.casesFile && options.sweeps.empty()) usage("a study needs a cases file or --sweep");
    if (options.input && options.casesFile) usage("--input gives the series of a sweep; a cases file has a column for it");
    if (options.input && options.input->find(',') != std::string::npos) {
        usage("--input " + quotedExcerpt(*options.input) + ": the series file's name cannot hold a comma, as it is "
              "written into the study's cases.csv");
    }
    // Asked for only here, since a merge gets its folder from its own value and has already
    // returned.
    if (!options.out) usage("a study needs --out DIR, the folder of its results");
    return options;
}

// The text is typed by hand and not built from the option table, so a changed option has to be
// changed here too.
std::string studyHelpText() {
    // The raw strings keep line breaks, quotes and backslashes as typed. The text is cut in two
    // only to insert casesFailed from its constant; the other exit codes are plain text and must
    // be kept equal to their constants by hand. The first piece ends in the indent of the number
    // and the second begins with the two blanks after it, so the column lines up for a code of one
    // digit.
    return std::string(R"help(Usage: type274-run study CASES.csv --out DIR [OPTION]...
       type274-run study --sweep NAME=FROM:TO:STEP [--sweep NAME=V1,V2,...] [--input SERIES]
                         --out DIR [OPTION]...
       type274-run study --merge DIR

Runs a design study: many cases, each a simulation of its own, on every processor. Each case
runs in a worker process that loads the component library afresh for it and unloads it after,
as the host does for each deck, so that no case sees the store, the counters or the log of
another. The study process itself never loads the library.

The cases:
  CASES.csv             a CSV with the column name and any of input (a series file, relative
                        to the cases file's folder; empty for the built-in year), flow_rate,
                        specific_heat, inputs, parameters and derivatives; one row is one
                        case, and a missing column or an empty field takes the default of a
                        single run (type274-run --help). A field that holds a comma is put in
                        double quotes, a quote in it doubled. Names must be unique, also
                        ignoring case, and usable as a folder's name on every system: no
                        control characters, none of / \ : * ? " < > |, not ending in a point
                        or a blank, no device name such as CON. Otherwise the study is
                        refused, with the line, before anything runs.
  --sweep NAME=FROM:TO:STEP, --sweep NAME=V1,V2,...
                        the cases are the cartesian product of the sweeps (the first varies
                        slowest); NAME is flow_rate or specific_heat. FROM:TO:STEP gives
                        FROM, FROM + STEP, ... up to TO, each the decimal the three are
                        written in (0.1:1:0.1 gives 0.3, not the binary sum
                        0.30000000000000004). The cases are written to DIR/cases.csv,
                        named after their values ("flow_rate=800").
  --input SERIES        the series of a sweep's cases (default: the built-in year)

Where and how:
  --out DIR             the study's folder (made when missing)
  --jobs N              worker processes (default: the processors this process may use;
                        on Windows at most 63, what one wait of the system takes)
  --library FILE        the component library, as for a single run
  --keep-outputs        also write each case's outputs CSV
  --case-reports        also write each case's run report
  --force               run every case again, also those already complete
  --shard K/N           run only the K-th of N shares of the cases: those whose position
                        (from 1) is K modulo N. A shard writes its cases' folders and its part
                        of the table, DIR/parts/K-of-N.csv, and not study.csv.
  --shard slurm         K and N from a Slurm job array's SLURM_ARRAY_TASK_ID,
                        SLURM_ARRAY_TASK_MIN, SLURM_ARRAY_TASK_COUNT and, for a stepped
                        array, SLURM_ARRAY_TASK_STEP
  --merge DIR           build DIR/study.csv from DIR's case folders, after the shards have
                        run; names every missing or failed case
  --worker              (used by the study itself) run the cases given on standard input
  -h, --help            show this help and exit

What a study writes:
  DIR/cases.csv         the cases as run, series files by their full names
  DIR/study.lock        held while the study runs (a shard holds DIR/parts/K-of-N.lock): a
                        second study of the same folder, or the same shard twice, is refused
  DIR/cases/NAME/       one folder per case: its listing (listing), the library's log (log)
                        and summary.json (every figure of the summary, the findings, the
                        library's counts, the status, its reason and the case's definition);
                        with --keep-outputs outputs.csv, with --case-reports report.html
  DIR/study.csv         one row per case, in the cases' order: name, input, flow_rate,
                        specific_heat, status (ok or failed), reason, steps, the extremes of
                        the leaving and entering temperatures, heating_steps, cooling_steps,
                        energy_drawn, energy_rejected, the mean capacity/power of each mode,
                        max_part_load_ratio, part_load_above_1_steps, notices, warnings,
                        errors. Numbers read back to the same doubles; a figure that has no
                        value (a mean without a step of its mode) is empty.
  DIR/study.html        the study report: one self-contained page with the table of cases,
                        sortable by any column, the key figures plotted against each swept
                        parameter, and the failed cases with their reasons
  DIR/parts/K-of-N.csv  a shard's part of the table, in the same columns

A case counts as done only when its folder is complete: summary.json is written last, in one
step. Running the same command again skips the cases that are done and ok, and runs the rest:
the missing, the unfinished and the failed ones, and those whose definition changed; --force
runs them all. A failed case (a series that cannot be read, a "Stop" message, errors counted
by the library, a worker that crashed) does not stop the others; its row says failed and why,
and a crashed worker is replaced. SIGINT, SIGTERM or SIGHUP stops the workers and removes the
unfinished cases' folders; the completed ones stay. No series file nor the cases file may be a
file that the study writes.

Exit status:
  0  every case ran and is ok
  )help") + std::to_string(casesFailed) + R"help(  some cases failed (or, after --merge, have not run); study.csv names why
  2  the command line is wrong, or a series or the cases file is a file the study writes
  3  the cases file cannot be read, is malformed, or names a case twice or unusably
  4  the component library is not there (one that is there but cannot be loaded fails
     every case, with the reason)
  5  the study's folder or one of its files cannot be written, or another study is writing
     the same folder
  7  internal error: a fault of this program
  128+N  ended by signal N (SIGINT, SIGTERM, SIGHUP)

Examples:
  type274-run study sites.csv --out sites-study
  type274-run study --sweep flow_rate=200:2000:100 --out flow-study
  type274-run study --sweep flow_rate=500,1000 --sweep specific_heat=3.6,4.19 --out fluids
  type274-run study sites.csv --out sites-study --shard 2/8
  type274-run study --merge sites-study
)help";
}

}  // namespace type274run
