#include "Study.h"

#include <algorithm>
#include <deque>
#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>

#include "ComponentLibrary.h"
#include "CsvLines.h"
#include "HostPlatform.h"
#include "PendingOutputFile.h"
#include "StudyCases.h"
#include "StudyOptions.h"
#include "StudyReport.h"
#include "StudySummary.h"
#include "StudyWorker.h"
#include "StudyWorkers.h"
#include "TextExcerpt.h"

namespace type274run {

namespace {

namespace fs = std::filesystem;
namespace heatpump = zodira::heatpump;

constexpr std::string_view casesFolderName = "cases";
constexpr std::string_view partsFolderName = "parts";
constexpr std::string_view studyCasesName = "cases.csv";
constexpr std::string_view studyTableName = "study.csv";
constexpr std::string_view studyReportName = "study.html";
constexpr std::string_view studyLockName = "study.lock";
constexpr std::string_view lockSuffix = ".lock";
constexpr std::size_t failedCasesNamed = 10;

fs::path nameAsPath(std::string_view name) {
    return fs::path(std::u8string(reinterpret_cast<const char8_t*>(name.data()), name.size()));
}

fs::path caseFolder(const fs::path& out, const StudyCase& studyCase) {
    return out / casesFolderName / nameAsPath(studyCase.name);
}

void writeWhole(const fs::path& file, const std::string& text, const std::string& what) {
    PendingOutputFile pending(file, what);
    pending.write(text.data(), text.size());
    pending.commit();
}

std::string fileText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

fs::path resolved(const fs::path& path) {
    std::error_code failed;
    const fs::path canonical = fs::weakly_canonical(fs::absolute(path), failed);
    return failed ? fs::absolute(path).lexically_normal() : canonical;
}

// The same-file rule of a single run, for a study: neither the cases file nor a series may be
// a file the study writes, nor lie in a case's folder, which a case's run empties.
void refuseStudyFilesAsInputs(const std::optional<fs::path>& casesFile, std::span<const StudyCase> cases,
                              const fs::path& out) {
    const fs::path study = resolved(out);
    std::set<std::string> folders;  // the case folders' names in lower case, as some systems compare them
    for (const StudyCase& studyCase : cases) folders.insert(lowerCase(studyCase.name));
    const auto refuseIfWritten = [&](const fs::path& input, const std::string& role) {
        const fs::path relative = resolved(input).lexically_relative(study);
        if (relative.empty() || *relative.begin() == "..") return;
        const std::string first = relative.begin()->string();
        const bool studyFile = sameIgnoringCase(first, studyTableName) || sameIgnoringCase(first, studyReportName) ||
                               sameIgnoringCase(first, studyLockName) || sameIgnoringCase(first, partsFolderName) ||
                               (sameIgnoringCase(first, studyCasesName) && !(casesFile && input == *casesFile));
        const bool inCaseFolder = sameIgnoringCase(first, casesFolderName) &&
                                  std::distance(relative.begin(), relative.end()) > 1 &&
                                  folders.contains(lowerCase(std::next(relative.begin())->string()));
        if (studyFile || inCaseFolder) {
            throw RunError(usageError, role + " '" + input.string() + "' is a file that the study in '" + out.string() +
                                           "' writes; each file of a run must be a file of its own");
        }
    };
    if (casesFile) refuseIfWritten(*casesFile, "the cases file");
    std::set<fs::path> series;
    for (const StudyCase& studyCase : cases) {
        if (!studyCase.inputFile.empty() && series.insert(studyCase.inputFile).second) {
            refuseIfWritten(studyCase.inputFile, "the series file of case " + quotedExcerpt(studyCase.name));
        }
    }
}

// The parameters that take more than one value among the cases, the one that changes least
// often from case to case first: a sweep's order.
std::vector<std::string> sweptParameters(std::span<const StudyCase> cases) {
    std::vector<std::pair<std::size_t, std::size_t>> changes;  // count, parameter
    for (std::size_t parameter = 0; parameter < heatpump::parameters.size(); ++parameter) {
        std::size_t count = 0;
        for (std::size_t i = 1; i < cases.size(); ++i) {
            if (cases[i].deck.parameterValues[parameter] != cases[i - 1].deck.parameterValues[parameter]) ++count;
        }
        if (count > 0) changes.emplace_back(count, parameter);
    }
    std::stable_sort(changes.begin(), changes.end());
    std::vector<std::string> names;
    for (const auto& [count, parameter] : changes) names.emplace_back(heatpump::parameters[parameter].name);
    return names;
}

// A case is done when its folder holds a summary of the same definition that says ok, and the
// products asked for.
bool isDone(const fs::path& folder, const std::optional<CaseRecord>& record, const StudyOptions& options) {
    if (!record || !record->ok) return false;
    std::error_code ignored;
    if (options.keepOutputs && !fs::exists(folder / caseOutputsName, ignored)) return false;
    if (options.caseReports && !fs::exists(folder / caseReportName, ignored)) return false;
    return true;
}

// The record, when it is of the case's definition.
std::optional<CaseRecord> ofDefinition(std::optional<CaseRecord> record, const StudyCase& studyCase) {
    if (record && !sameDefinition(record->definition, studyCase)) record.reset();
    return record;
}

// The record in the case's folder, when it is of the case's definition.
std::optional<CaseRecord> recordOf(const fs::path& out, const StudyCase& studyCase) {
    return ofDefinition(readCaseRecord(caseFolder(out, studyCase)), studyCase);
}

// The names of the folders in the study's folder of cases, listed at once, so that the cases of
// a new study are not looked for one by one.
std::set<fs::path::string_type> caseFoldersPresent(const fs::path& out) {
    std::set<fs::path::string_type> names;
    std::error_code failed;
    for (fs::directory_iterator entry(out / casesFolderName, failed), end; !failed && entry != end;
         entry.increment(failed)) {
        names.insert(entry->path().filename().native());
    }
    return names;
}

struct TableOutcome {
    std::string table;
    std::vector<std::string> failed;  // "name: reason"
};

// The study's table, a row per case in the cases' order, each row made from the case's record
// as soon as the case is done, while the other cases still run.
class CaseTable {
public:
    CaseTable(const fs::path& out, std::span<const StudyCase> cases) : out_(out), cases_(cases), rows_(cases.size()) {}

    void add(std::size_t position, const std::optional<CaseRecord>& record) {
        rows_[position] = caseRow(cases_[position], record ? &*record : nullptr);
    }
    void read(std::size_t position) { add(position, recordOf(out_, cases_[position])); }
    // The row that the case's worker made from the summary it wrote, and replied.
    void addReplied(std::size_t position, std::string_view rowJson) {
        if (std::optional<CaseRow> row = caseRowOf(rowJson)) {
            rows_[position] = std::move(*row);
        } else {
            read(position);
        }
    }

    // The table of the cases at the given positions; a row not made yet is read now.
    TableOutcome outcome(const std::vector<std::size_t>& positions) {
        TableOutcome outcome;
        outcome.table = studyCsvHeader();
        for (const std::size_t position : positions) {
            if (!rows_[position]) read(position);
            const CaseRow& row = *rows_[position];
            outcome.table += row.text;
            if (row.failure) outcome.failed.push_back(*row.failure);
        }
        return outcome;
    }

private:
    fs::path out_;
    std::span<const StudyCase> cases_;
    std::vector<std::optional<CaseRow>> rows_;
};

struct Interrupted {
    int signal = 0;
};

// Runs the cases at the given positions on the worker processes; each case's folder is
// complete when it returns, or the study was interrupted.
void runCases(const StudyOptions& options, const fs::path& out, const fs::path& library,
              std::span<const StudyCase> cases, const std::vector<std::size_t>& toRun, CaseTable& table) {
    if (toRun.empty()) return;
    const std::size_t workers = std::min({options.jobs.value_or(processorCount()), mostWorkers(), toRun.size()});
    std::vector<std::string> arguments{"study", "--worker", "--library", library.string()};
    if (options.keepOutputs) arguments.emplace_back("--keep-outputs");
    if (options.caseReports) arguments.emplace_back("--case-reports");
    WorkerPool pool(arguments, workers);
    // Each worker holds a few cases, the first of them running, so that it goes on to the next
    // without waiting for the study to read its reply, however busy the machine is. The last
    // cases go one at a time to whichever worker is free, so that all end together.
    constexpr std::size_t casesHeldPerWorker = 3;
    std::vector<std::deque<std::size_t>> held(workers);
    std::deque<std::size_t> waiting(toRun.begin(), toRun.end());
    std::size_t finished = 0;
    // The study makes the cases' folders in their order: ahead of the workers while it has
    // nothing else to do, or when it sends a case. Workers making folders side by side in one
    // folder would wait on each other. A folder that cannot be made here is the worker's to
    // make or report. The first `made` cases in the order to run have their folders.
    std::size_t made = 0;
    const auto makeNextFolder = [&] {
        std::error_code ignored;
        fs::create_directory(caseFolder(out, cases[toRun[made++]]), ignored);
    };
    const auto makeFoldersUpTo = [&](std::size_t position) {
        while (made < toRun.size() && toRun[made] <= position) makeNextFolder();
    };
    const auto fill = [&](std::size_t worker) {
        const auto holds = [&] { return waiting.size() > workers ? casesHeldPerWorker : 1; };
        while (held[worker].size() < holds() && !waiting.empty()) {
            const StudyCase& studyCase = cases[waiting.front()];
            makeFoldersUpTo(waiting.front());
            held[worker].push_back(waiting.front());
            waiting.pop_front();
            // A worker that has gone is told by its end.
            if (!pool.send(worker, caseRequestText({caseFolder(out, studyCase), studyCase}))) return;
        }
    };
    // A case whose summary is written is complete, also when its worker's reply was not read;
    // the folders of the others that were made go.
    const auto interrupt = [&](int signal) {
        pool.stopAll();
        for (std::size_t at = 0; at < made; ++at) {
            const fs::path folder = caseFolder(out, cases[toRun[at]]);
            std::error_code ignored;
            if (!fs::exists(folder / caseSummaryName, ignored)) fs::remove_all(folder, ignored);
        }
        throw Interrupted{signal};
    };
    for (std::size_t worker = 0; worker < workers; ++worker) {
        pool.start(worker);
        fill(worker);
    }
    while (finished < toRun.size()) {
        std::optional<WorkerEvent> ready = made < toRun.size() ? pool.ready() : std::nullopt;
        if (!ready && made < toRun.size()) {
            makeNextFolder();
            continue;
        }
        const WorkerEvent event = ready ? std::move(*ready) : pool.next();
        if (event.kind == WorkerEvent::Kind::interrupted) interrupt(event.signal);
        std::deque<std::size_t>& its = held[event.worker];
        if (event.kind == WorkerEvent::Kind::ended) {
            if (const auto signal = event.end.interruption()) interrupt(*signal);
            // The worker empties a case's folder first, so a summary there is the one it wrote
            // before it ended; the cases it had not begun go to another worker.
            if (!its.empty()) {
                const StudyCase& studyCase = cases[its.front()];
                const fs::path folder = caseFolder(out, studyCase);
                std::error_code ignored;
                if (!fs::exists(folder / caseSummaryName, ignored)) {
                    keepOnlyListingAndLog(folder);
                    writeCaseSummary(folder, studyCase, CaseOutcome{false, crashedWorkerReason(event.end), {}, {}, {}});
                }
                table.read(its.front());
                its.pop_front();
                ++finished;
                waiting.insert(waiting.begin(), its.begin(), its.end());
                its.clear();
            }
            if (!waiting.empty()) {
                pool.start(event.worker);
                fill(event.worker);
            }
            continue;
        }
        const std::optional<std::string_view> row = rowOfReply(event.reply);
        if (!row || its.empty()) {
            throw RunError(internalError, "a worker replied " + quotedExcerpt(event.reply) + " when no case was done");
        }
        table.addReplied(its.front(), *row);
        its.pop_front();
        ++finished;
        fill(event.worker);
    }
}

// What the study did, with where its table went and, when it wrote one, its report.
int tellOutcome(const std::string& what, std::size_t caseCount, std::size_t ranNow, const TableOutcome& table,
                const fs::path& written, const std::optional<fs::path>& report) {
    std::printf("%s: %zu cases (%zu run now), %zu ok, %zu failed or not run\n", what.c_str(), caseCount, ranNow,
                caseCount - table.failed.size(), table.failed.size());
    for (std::size_t i = 0; i < table.failed.size() && i < failedCasesNamed; ++i) {
        std::printf("  failed: %s\n", table.failed[i].c_str());
    }
    if (table.failed.size() > failedCasesNamed) {
        std::printf("  and %zu more failed; the table names them all\n", table.failed.size() - failedCasesNamed);
    }
    std::printf("Table: %s\n", written.string().c_str());
    if (report) std::printf("Report: %s\n", report->string().c_str());
    if (std::fflush(stdout) != 0) throw RunError(fileError, "cannot write the study's summary");
    return table.failed.empty() ? completed : casesFailed;
}

std::vector<std::size_t> allPositions(std::size_t count) {
    std::vector<std::size_t> positions(count);
    for (std::size_t i = 0; i < count; ++i) positions[i] = i;
    return positions;
}

void makeFolder(const fs::path& folder) {
    std::error_code failed;
    fs::create_directories(folder, failed);
    if (failed) throw RunError(fileError, "cannot make the study's folder '" + folder.string() + "': " + failed.message());
}

// One study at a time writes a folder, or one run of each shard: the lock is held through a
// file in the folder until the study ends, and a second is refused before it runs anything.
class StudyLock {
public:
    StudyLock(const fs::path& file, const fs::path& out) {
        FileLock::Outcome outcome = FileLock::Outcome::failed;
        std::string reason;
        lock_ = std::make_unique<FileLock>(file, outcome, reason);
        if (outcome == FileLock::Outcome::heldByAnother) {
            throw RunError(fileError, "another study is writing '" + out.string() + "' (it holds the lock file '" +
                                          file.string() + "'); wait for it to end");
        }
        if (outcome != FileLock::Outcome::locked) {
            throw RunError(fileError, "cannot lock the study's folder through '" + file.string() + "': " + reason);
        }
        removed_ = std::make_unique<RemovedOnAbnormalEnd>(file);
    }

private:
    std::unique_ptr<FileLock> lock_;
    std::unique_ptr<RemovedOnAbnormalEnd> removed_;
};

void writeTableAndReport(const fs::path& out, const TableOutcome& table, std::span<const StudyCase> cases) {
    writeWhole(out / studyTableName, table.table, "study table");
    writeStudyReport(out / studyReportName, table.table, sweptParameters(cases));
}

int mergeStudy(const fs::path& out) {
    const fs::path casesFile = out / studyCasesName;
    const std::vector<StudyCase> cases = readCases(casesFile);
    const StudyLock lock(out / studyLockName, out);
    const TableOutcome table = CaseTable(out, cases).outcome(allPositions(cases.size()));
    writeTableAndReport(out, table, cases);
    return tellOutcome("Study", cases.size(), 0, table, out / studyTableName, out / studyReportName);
}

int runStudy(const StudyOptions& options) {
    const fs::path out = fs::absolute(*options.out);
    const std::optional<fs::path> casesFile =
        options.casesFile ? std::optional<fs::path>(fs::absolute(*options.casesFile)) : std::nullopt;
    const std::vector<StudyCase> cases =
        casesFile ? readCases(*casesFile) : sweptCases(options.sweeps, options.input.value_or(""));
    const fs::path library = options.library ? fs::absolute(*options.library) : defaultLibraryFile();
    if (std::error_code ignored; !fs::is_regular_file(library, ignored)) {
        throw RunError(libraryError, "the component library '" + library.string() + "' is not there");
    }
    refuseStudyFilesAsInputs(casesFile, cases, out);
    makeFolder(out / casesFolderName);
    const fs::path parts = out / partsFolderName;
    if (options.shard) makeFolder(parts);
    const std::string shardName =
        options.shard ? std::to_string(options.shard->index) + "-of-" + std::to_string(options.shard->count) : "";
    const StudyLock lock(options.shard ? parts / (shardName + std::string(lockSuffix)) : out / studyLockName, out);

    // The cases as run, for --merge; written by one shard only, so that shards do not race.
    const fs::path casesRecord = out / studyCasesName;
    const bool recordsCases = !options.shard || options.shard->index == 1;
    if (recordsCases && !(casesFile && resolved(*casesFile) == resolved(casesRecord))) {
        const std::string text = casesCsv(cases);
        if (fileText(casesRecord) != text) writeWhole(casesRecord, text, "study's cases file");
    }

    CaseTable caseTable(out, cases);
    std::vector<std::size_t> positions;
    std::vector<std::size_t> toRun;
    const std::set<fs::path::string_type> present = caseFoldersPresent(out);
    for (std::size_t position = 0; position < cases.size(); ++position) {
        if (options.shard && !options.shard->holds(position + 1)) continue;
        positions.push_back(position);
        if (options.force || !present.contains(nameAsPath(cases[position].name).native())) {
            toRun.push_back(position);
            continue;
        }
        const std::optional<CaseRecord> record = recordOf(out, cases[position]);
        if (isDone(caseFolder(out, cases[position]), record, options)) {
            caseTable.add(position, record);
        } else {
            toRun.push_back(position);
        }
    }
    try {
        runCases(options, out, library, cases, toRun, caseTable);
    } catch (const Interrupted& interrupted) {
        std::fprintf(userErrors(), "type274-run: interrupted; the unfinished cases' folders were removed\n");
        constexpr int signalExitBase = 128;
        return signalExitBase + interrupted.signal;
    }

    const TableOutcome table = caseTable.outcome(positions);
    if (options.shard) {
        const fs::path part = parts / (shardName + ".csv");
        writeWhole(part, table.table, "study's part table");
        return tellOutcome("Shard " + std::to_string(options.shard->index) + " of " +
                               std::to_string(options.shard->count),
                           positions.size(), toRun.size(), table, part, std::nullopt);
    }
    writeTableAndReport(out, table, cases);
    return tellOutcome("Study", cases.size(), toRun.size(), table, out / studyTableName, out / studyReportName);
}

}  // namespace

int runStudy(std::span<const std::string_view> arguments) {
    const StudyOptions options = parseStudyOptions(arguments);
    if (options.help) {
        const std::string help = studyHelpText();
        if (std::fputs(help.c_str(), stdout) < 0 || std::fflush(stdout) != 0) {
            throw RunError(fileError, "cannot write the help");
        }
        return completed;
    }
    if (options.worker) {
        return runStudyWorker({options.library ? fs::path(*options.library) : defaultLibraryFile(),
                               options.keepOutputs, options.caseReports});
    }
    if (options.merge) return mergeStudy(fs::absolute(*options.merge));
    return runStudy(options);
}

}  // namespace type274run
