// Design studies: a sweep of 2000 cases of the built-in year on every processor, no outputs
// kept, against the same cases run as separate type274-run processes by xargs, against the
// floor program that does only what each case needs (study_floor), and with one worker against
// all; and one worker's peak memory over 1,000 and 10,000 cases (peak_MB). Natively only: the
// study's shards, its floor and xargs are POSIX processes.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "ScratchFiles.h"
#include "StudyWorker.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

// The cases as measured; a smoke run (a minimum time below smokeMinTime, as the test command
// gives) only checks that every case runs, on a fraction of them.
constexpr int measuredSweepCases = 2000;
constexpr int fewWorkerCases = 1000;
constexpr int manyWorkerCases = 10000;
constexpr double smokeMinTime = 0.01;
constexpr int smokeFraction = 100;
int sweepCases = measuredSweepCases;
int workerCasesDivisor = 1;
constexpr double kilobytesPerMegabyte = 1024.0;

const std::size_t processors = std::max(1u, std::thread::hardware_concurrency());

struct Process {
    int status = -1;
    long peakKilobytes = 0;
};

// Runs the program with standard input from `input` (none: the null device) and its output
// discarded, and waits for it.
Process runToExit(const std::vector<std::string>& command, const std::string& input = "/dev/null") {
    std::vector<char*> arguments;
    for (const std::string& argument : command) arguments.push_back(const_cast<char*>(argument.c_str()));
    arguments.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, input.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    const int failed = posix_spawnp(&child, arguments[0], &actions, nullptr, arguments.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    Process process;
    if (failed != 0) return process;
    int status = 0;
    rusage usage{};
    if (wait4(child, &status, 0, &usage) != child) return process;
    process.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    process.peakKilobytes = usage.ru_maxrss;
    return process;
}

// A study of the sweep into a folder of its own, `runs` counting the folders made.
std::vector<std::string> study(std::size_t jobs, int& runs) {
    return {TYPE274_RUN_PATH, "study", "--sweep", "flow_rate=1:" + std::to_string(sweepCases) + ":1", "--out",
            "study-" + std::to_string(++runs), "--jobs", std::to_string(jobs), "--library", TYPE274_LIBRARY_PATH};
}

// The study with every worker; each iteration is a new study in a new folder, as the floor's.
void allProcessors(benchmark::State& state) {
    bench::ScratchDirectory scratch;
    int runs = 0;
    for (auto _ : state) {
        if (runToExit(study(processors, runs)).status != 0) return state.SkipWithError("the study failed");
    }
    state.counters["cases/s"] = benchmark::Counter(sweepCases, benchmark::Counter::kIsIterationInvariantRate);
}

// The same cases as separate runs of the tool, each in its own working directory, by xargs.
void separateRuns(benchmark::State& state) {
    bench::ScratchDirectory scratch;
    {
        std::ofstream lines("runs.txt");
        for (int number = 1; number <= sweepCases; ++number) {
            fs::create_directories("runs/" + std::to_string(number));
            lines << "--workdir runs/" << number << " --flow-rate " << number << " --listing listing --library "
                  << TYPE274_LIBRARY_PATH << "\n";
        }
    }
    const std::vector<std::string> xargs{"xargs", "-a", "runs.txt", "-P", std::to_string(processors), "-L", "1",
                                         TYPE274_RUN_PATH};
    for (auto _ : state) {
        if (runToExit(xargs).status != 0) return state.SkipWithError("a separate run failed");
    }
    state.counters["cases/s"] = benchmark::Counter(sweepCases, benchmark::Counter::kIsIterationInvariantRate);
}

void floorRuns(benchmark::State& state) {
    bench::ScratchDirectory scratch;
    int runs = 0;
    for (auto _ : state) {
        const std::vector<std::string> floor{STUDY_FLOOR_PATH, TYPE274_LIBRARY_PATH, "floor-" + std::to_string(++runs),
                                             std::to_string(sweepCases), std::to_string(processors)};
        if (runToExit(floor).status != 0) return state.SkipWithError("the floor failed");
    }
    state.counters["cases/s"] = benchmark::Counter(sweepCases, benchmark::Counter::kIsIterationInvariantRate);
}

// As many studies with every worker as there are processors, against one study with one
// worker: the same work, so the ratio is processors x time(all) / time(one), 1 for a perfect
// scaling.
void scaledUp(benchmark::State& state) {
    bench::ScratchDirectory scratch;
    int runs = 0;
    for (auto _ : state) {
        for (std::size_t run = 0; run < processors; ++run) {
            if (runToExit(study(processors, runs)).status != 0) return state.SkipWithError("the study failed");
        }
    }
}

void oneWorker(benchmark::State& state) {
    bench::ScratchDirectory scratch;
    int runs = 0;
    for (auto _ : state) {
        if (runToExit(study(1, runs)).status != 0) return state.SkipWithError("the study failed");
    }
}

// One worker process fed `cases` requests, as a study sends them; its peak memory.
void workerMemory(benchmark::State& state, int measuredCases) {
    const int cases = measuredCases / workerCasesDivisor;
    bench::ScratchDirectory scratch;
    {
        std::ofstream requests("requests", std::ios::binary);
        for (int number = 1; number <= cases; ++number) {
            type274run::StudyCase definition;
            definition.name = std::to_string(number);
            definition.deck.parameterValues[zodira::heatpump::parameter::flowRate] = number;
            requests << type274run::caseRequestText({scratch.path() / "cases" / definition.name, definition});
        }
    }
    const std::vector<std::string> worker{TYPE274_RUN_PATH, "study", "--worker", "--library", TYPE274_LIBRARY_PATH};
    long peakKilobytes = 0;
    for (auto _ : state) {
        const Process process = runToExit(worker, (scratch.path() / "requests").string());
        if (process.status != 0) return state.SkipWithError("the worker failed");
        peakKilobytes = std::max(peakKilobytes, process.peakKilobytes);
    }
    state.counters["peak_MB"] = static_cast<double>(peakKilobytes) / kilobytesPerMegabyte;
    state.counters["per_step"] =
        benchmark::Counter(cases, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

}  // namespace

int main(int argc, char** argv) {
    constexpr std::string_view minTimeFlag = "--benchmark_min_time=";
    for (int argument = 1; argument < argc; ++argument) {
        const std::string_view text = argv[argument];
        if (text.starts_with(minTimeFlag) && std::stod(std::string(text.substr(minTimeFlag.size()))) < smokeMinTime) {
            sweepCases = measuredSweepCases / smokeFraction;
            workerCasesDivisor = smokeFraction;
        }
    }
    const std::string sweep = "study, " + std::to_string(measuredSweepCases) + " cases";
    const auto wholeProcesses = [](benchmark::internal::Benchmark* registered) {
        registered->UseRealTime()->Unit(benchmark::kMillisecond);
    };
    wholeProcesses(benchmark::RegisterBenchmark((sweep + "/library").c_str(), allProcessors));
    wholeProcesses(benchmark::RegisterBenchmark((sweep + "/xargs").c_str(), separateRuns));
    wholeProcesses(benchmark::RegisterBenchmark((sweep + "/floor").c_str(), floorRuns));
    wholeProcesses(benchmark::RegisterBenchmark("study scaling/library", scaledUp));
    wholeProcesses(benchmark::RegisterBenchmark("study scaling/floor", oneWorker));
    wholeProcesses(benchmark::RegisterBenchmark("study worker/library", workerMemory, manyWorkerCases));
    wholeProcesses(benchmark::RegisterBenchmark("study worker/floor", workerMemory, fewWorkerCases));
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
