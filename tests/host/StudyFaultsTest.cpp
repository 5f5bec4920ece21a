// type274-run study where cases go wrong: series that cannot be read, a "Stop" message, a
// library that crashes its worker, interrupts and a study killed in the middle.
#include <csignal>

#if !defined(_WIN32)
#include <sys/stat.h>
#endif

#include "StudyTestSupport.h"

namespace fs = std::filesystem;
namespace {

using StudyFaults = StudyTest;

// The component of this library picks its fault by flow rate: 13 crashes the process, 7 ends the
// simulation and other values give zeros. A test gets it only by passing this path with --library.
std::string studyFaultsLibrary() { return (programDirectory() / STUDY_FAULTS_LIBRARY_FILE_NAME).string(); }

// The cases file mixes two good cases with four that fail in different ways, and the good ones
// stand first and last. An "ok" for the last one therefore shows that the study went on after a
// crash, two unreadable series and a Stop.
TEST_F(StudyFaults, AFailedCaseDoesNotStopTheOthersAndACrashedWorkerIsReplaced) {
    writeFile("bad.csv", "time,load,entering_temperature\n1,3000,ten\n");
    writeFile("cases.csv",
              "name,input,flow_rate\n"
              "first,,1000\n"
              "crash,,13\n"
              "missing,nowhere.csv,1000\n"
              "malformed,bad.csv,1000\n"
              "stop,,7\n"
              "last,,1000\n");
    // One worker, so that every case after the crash runs in its replacement.
    const ToolResult study = runTool({"study", "cases.csv", "--out", "out", "--jobs", "1", "--library", studyFaultsLibrary()});
    // Status 8 reports failed cases even though two succeeded, so it can't be read as a study that
    // gave nothing.
    EXPECT_EQ(study.exitCode, 8) << study.err;
    EXPECT_PRED_FORMAT2(Contains, study.out, "Study: 6 cases (6 run now), 2 ok, 4 failed or not run");
    const std::vector<CsvRow> rows = studyRows(work() / "out" / "study.csv");
    // The lambdas below index the rows without a check, so a wrong count has to end the test here.
    ASSERT_EQ(rows.size(), 6u);
    const auto status = [&](std::size_t row) { return rows[row].at("status"); };
    const auto reason = [&](std::size_t row) { return rows[row].at("reason"); };
    EXPECT_EQ(status(0), "ok");
    EXPECT_EQ(status(1), "failed");
#if defined(_WIN32)
    EXPECT_EQ(reason(1), "the worker process running the case was ended by exception 0xC000001D");
#else
    // The text relies on __builtin_trap executing an illegal instruction, as it does on x86. A
    // target whose trap raises another signal needs another text here.
    EXPECT_EQ(reason(1), "the worker process running the case was ended by signal 4 (Illegal instruction)");
#endif
    EXPECT_EQ(status(2), "failed");
    EXPECT_PRED_FORMAT2(BeginsWith, reason(2), "cannot read the series file '");
    EXPECT_EQ(status(3), "failed");
    EXPECT_PRED_FORMAT2(Contains, reason(3), "bad.csv, line 2, column 3 (entering_temperature): 'ten' is not a finite number");
    EXPECT_EQ(status(4), "failed");
    EXPECT_EQ(reason(4), "the library ended the simulation after a Stop message (see the listing and log)");
    EXPECT_EQ(status(5), "ok");
    // A crashed case's folder keeps its listing, and its summary (this library writes no log).
    EXPECT_EQ(filesIn(work() / "out/cases/crash"), (std::vector<std::string>{"listing", "summary.json"}));
}

#if !defined(_WIN32)
class StudyInterrupted : public StudyTest, public ::testing::WithParamInterface<int> {};

TEST_P(StudyInterrupted, StopsTheWorkersRemovesTheUnfinishedCasesAndKeepsTheCompleteOnes) {
    const int signal = GetParam();
    // Opening a FIFO that nobody writes holds the second case's worker.
    ASSERT_EQ(mkfifo((work() / "held.fifo").c_str(), 0600), 0);
    // The study makes the folders of the cases after it while its one worker waits.
    writeFile("cases.csv", "name,input\ndone,\nheld,held.fifo\nlater-1,\nlater-2,\nlater-3,\n");
    // With one job the cases run one after another: "done" completes, then "held" blocks on the
    // FIFO and the "later" cases can't start.
    BackgroundRun study = startTool({"study", "cases.csv", "--out", "out", "--jobs", "1"});
    ASSERT_TRUE(study.started());
    // The signal must meet three kinds of folder at once: a complete one, one whose case is
    // running and ones made in advance. Sent earlier, it could leave nothing to keep or nothing to
    // remove, and the checks below would prove less.
    ASSERT_TRUE(eventually([&] {
        return fs::exists(work() / "out/cases/done/summary.json") && fs::exists(work() / "out/cases/held/listing") &&
               fs::exists(work() / "out/cases/later-3");
    }));
    study.signal(signal);
    const ToolResult ended = study.finish();
    // The status follows the shell's convention for signals, so SIGINT, which is 2, gives 130.
    EXPECT_EQ(ended.exitCode, 128 + signal);
    EXPECT_PRED_FORMAT2(Contains, ended.err, "type274-run: interrupted; the unfinished cases' folders were removed");
    EXPECT_TRUE(fs::exists(work() / "out/cases/done/summary.json"));
    EXPECT_EQ(filesIn(work() / "out/cases"), std::vector<std::string>{"done"});
    EXPECT_FALSE(fs::exists(work() / "out/study.csv"));
}

TEST_F(StudyFaults, ASecondStudyOfTheSameFolderIsRefusedWhileTheFirstRuns) {
    ASSERT_EQ(mkfifo((work() / "held.fifo").c_str(), 0600), 0);
    writeFile("cases.csv", "name,input\nheld,held.fifo\n");
    BackgroundRun first = startTool({"study", "cases.csv", "--out", "out"});
    ASSERT_TRUE(first.started());
    // The listing shows that the first study is inside its case, where the FIFO holds it. Without
    // this wait the second study could start first and win the folder.
    ASSERT_TRUE(eventually([&] { return fs::exists(work() / "out/cases/held/listing"); }));
    const ToolResult second = runTool({"study", "cases.csv", "--out", "out", "--force"});
    EXPECT_EQ(second.exitCode, 5);
    EXPECT_PRED_FORMAT2(Contains, second.err, "another study is writing '");
    // --force reruns complete cases but doesn't override the refusal, and the refused study has
    // left the running case's folder alone.
    EXPECT_TRUE(fs::exists(work() / "out/cases/held/listing"));
    // Another shard of the same folder runs beside it.
    const ToolResult shard = runTool({"study", "--sweep", "flow_rate=900,1000", "--out", "out", "--shard", "2/2"});
    EXPECT_EQ(shard.exitCode, 0) << shard.err;
    // Nobody writes the FIFO, so the first study would never end without this signal.
    first.signal(SIGTERM);
    EXPECT_EQ(first.finish().exitCode, 128 + SIGTERM);
}

// sigabbrev_np, a glibc function, gives "INT", "TERM" and "HUP", which are valid as the suffix of
// a test's name.
INSTANTIATE_TEST_SUITE_P(Signals, StudyInterrupted, ::testing::Values(SIGINT, SIGTERM, SIGHUP),
                         [](const auto& info) { return std::string(sigabbrev_np(info.param)); });

TEST_F(StudyFaults, AStudyKilledInTheMiddleIsCompletedByTheSameCommand) {
    std::string cases = "name,flow_rate\n";
    constexpr int caseCount = 2000;  // long enough for the kill to fall in the middle
    const auto caseName = [](int number) {
        std::string name = "c";
        name += std::to_string(number);
        return name;
    };
    // Flow rates run from 101 to 2100, one for each case, so a row that is lost, doubled or
    // swapped changes the table.
    for (int i = 1; i <= caseCount; ++i) cases += caseName(i) + "," + std::to_string(100 + i) + "\n";
    writeFile("cases.csv", cases);
    // This uninterrupted study gives the table that the killed and resumed one must match.
    ASSERT_EQ(runTool({"study", "cases.csv", "--out", "whole", "--jobs", "2"}).exitCode, 0);

    const std::vector<std::string> command{"study", "cases.csv", "--out", "killed", "--jobs", "2"};
    BackgroundRun study = startTool(command);
    ASSERT_TRUE(study.started());
    constexpr int casesBeforeTheKill = 40;
    const fs::path someDone = work() / "killed/cases" / caseName(casesBeforeTheKill) / "summary.json";
    // Once case 40 has its summary there is at least one complete case to resume from, with most
    // of the 2000 still to run.
    ASSERT_TRUE(eventually([&] { return fs::exists(someDone); }));
    study.signal(SIGKILL);
    EXPECT_EQ(study.finish().exitCode, 128 + SIGKILL);
    // A missing table confirms that the kill came before the study's end.
    EXPECT_FALSE(fs::exists(work() / "killed/study.csv"));

    const ToolResult rerun = runTool(command);
    EXPECT_EQ(rerun.exitCode, 0) << rerun.err;
    EXPECT_PRED_FORMAT2(Contains, rerun.out, "Study: 2000 cases (");
    // How many cases were complete at the kill depends on timing, so the test asks only that fewer
    // than 2000 ran again.
    EXPECT_EQ(rerun.out.find("(2000 run now)"), std::string::npos) << rerun.out;
    EXPECT_EQ(bytesOf(work() / "killed/study.csv"), bytesOf(work() / "whole/study.csv"));
}
#endif

}  // namespace
