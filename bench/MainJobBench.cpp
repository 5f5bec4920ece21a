// The main job: whole runs of the stand-in host on a series of minute steps read from CSV, as
// a process from start to exit, against the floor program that does only the work any host
// must do (main_job_floor). Each case reports the time per step and the largest resident
// memory of the process (peak_MB). A one-minute year (525,600 steps) runs by default;
// `--ten-years` adds ten years of minute steps (5,256,000). Beside them, the same runs as a user
// who picks another way makes them: the built-in year through type274-run, and both years
// through the FMU in our own importer (fmu_importer).
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ChildProcess.h"
#include "ScratchFiles.h"

namespace {

constexpr std::uint64_t minutesPerYear = 525600;
constexpr double minutesPerHour = 60.0;
constexpr double hoursPerDay = 24.0;
constexpr double hoursPerYear = 8760.0;
constexpr double bytesPerMegabyte = 1024.0 * 1024.0;
constexpr double kilobytesPerMegabyte = 1024.0;
constexpr std::size_t blockSize = std::size_t{1} << 20;

// Runs the program, its standard output and error sent to files of the working directory, and
// waits for it.
bench::Process runToExit(const std::vector<std::string>& command) {
    constexpr int createOrEmpty = O_WRONLY | O_CREAT | O_TRUNC;
    constexpr mode_t readableByAll = 0644;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "run-stdout.txt", createOrEmpty, readableByAll);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "run-stderr.txt", createOrEmpty, readableByAll);
    const bench::Process process = bench::spawnAndWait(command, actions);
    posix_spawn_file_actions_destroy(&actions);
    return process;
}

// Compared block by block: the benchmark stays small, since a child's peak memory as the
// system reports it is at least that of the process that started it.
bool sameBytes(const std::string& first, const std::string& second) {
    std::ifstream a(first, std::ios::binary);
    std::ifstream b(second, std::ios::binary);
    std::vector<char> blockA(blockSize);
    std::vector<char> blockB(blockSize);
    while (a && b) {
        a.read(blockA.data(), static_cast<std::streamsize>(blockA.size()));
        b.read(blockB.data(), static_cast<std::streamsize>(blockB.size()));
        if (a.gcount() != b.gcount() || !std::equal(blockA.begin(), blockA.begin() + a.gcount(), blockB.begin())) {
            return false;
        }
    }
    return a.eof() && b.eof();
}

// Whether the two outputs CSV have the same rows, and the same bytes in every row from the first
// whose time is `fromTime` or later.
bool sameRowsFrom(const std::string& first, const std::string& second, double fromTime) {
    std::ifstream a(first, std::ios::binary);
    std::ifstream b(second, std::ios::binary);
    std::string rowA, rowB;
    bool compared = false;
    std::getline(a, rowA);
    std::getline(b, rowB);
    if (rowA != rowB) return false;
    while (std::getline(a, rowA)) {
        if (!std::getline(b, rowB)) return false;
        double time = 0.0;
        std::from_chars(rowA.data(), rowA.data() + rowA.size(), time);
        compared = compared || time >= fromTime;
        if (compared && rowA != rowB) return false;
    }
    return !std::getline(b, rowB);
}

void append(std::string& text, double value) {
    char digits[32];
    text.append(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
}

// Minute steps with times in hours: a seasonal and a daily swing of the load between heating
// and cooling, and a ground loop that follows the seasons, in the few digits a logger writes.
void writeMinuteSeries(const std::string& file, std::uint64_t minutes) {
    std::ofstream out(file, std::ios::binary);
    std::string text = "time,load,entering_temperature\n";
    constexpr double twoPi = 6.283185307179586;
    for (std::uint64_t minute = 1; minute <= minutes; ++minute) {
        const double hours = static_cast<double>(minute) / minutesPerHour;
        const double load = std::round(600.0 + 4200.0 * std::cos(twoPi * hours / hoursPerYear) +
                                       1200.0 * std::cos(twoPi * (hours - 4.0) / hoursPerDay));
        const double entering = std::round((13.0 - 8.0 * std::cos(twoPi * (hours - 720.0) / hoursPerYear)) * 100.0) /
                                100.0;
        append(text, hours);
        text += ',';
        append(text, load);
        text += ',';
        append(text, entering);
        text += '\n';
        if (text.size() > blockSize) {
            out << text;
            text.clear();
        }
    }
    out << text;
}

const std::string seriesFile = "series.csv";
const std::string hostOutputs = "host-outputs.csv";
const std::string floorOutputs = "floor-outputs.csv";
const std::string importerOutputs = "importer-outputs.csv";
constexpr std::uint64_t builtInYearSteps = 8760;

// A whole run: the minute steps of the series it reads (none for the built-in year), the
// program, and the outputs it writes, which must be type274-run's for the same series; with
// `comparedFrom`, only the rows from that time on are compared byte for byte.
struct WholeRun {
    std::uint64_t minutes;
    std::vector<std::string> command;
    std::string outputs;
    std::optional<double> comparedFrom = std::nullopt;
};

// The FMU evaluates its model from the first communication point on, while TYPE274 gives zeros
// before half of its store's time step (1.0) after the start time (0.0): in a series of minutes
// the first 29 rows differ.
constexpr double firstEvaluatedByType274 = 0.5;

std::vector<std::string> hostRun(std::uint64_t minutes) {
    if (minutes == 0) return {TYPE274_RUN_PATH, "--output", hostOutputs};
    return {TYPE274_RUN_PATH, "--input", seriesFile, "--output", hostOutputs};
}

void wholeRun(benchmark::State& state, WholeRun run) {
    bench::ScratchDirectory scratch;
    if (run.minutes > 0) writeMinuteSeries(seriesFile, run.minutes);
    // Every program must write the outputs type274-run writes, or the comparison means nothing.
    if (runToExit(hostRun(run.minutes)).status != 0) return state.SkipWithError("the host's run failed");
    if (run.outputs != hostOutputs) {
        if (runToExit(run.command).status != 0) return state.SkipWithError("the run failed");
        const bool same = run.comparedFrom ? sameRowsFrom(hostOutputs, run.outputs, *run.comparedFrom)
                                           : sameBytes(hostOutputs, run.outputs);
        if (!same) return state.SkipWithError("the run wrote other outputs than the host");
    }
    long peakKilobytes = 0;
    for (auto _ : state) {
        const bench::Process process = runToExit(run.command);
        if (process.status != 0) return state.SkipWithError("a run failed");
        peakKilobytes = std::max(peakKilobytes, process.peakKilobytes);
    }
    const std::uint64_t steps = run.minutes > 0 ? run.minutes : builtInYearSteps;
    state.counters["peak_MB"] = static_cast<double>(peakKilobytes) / kilobytesPerMegabyte;
    state.counters["per_step"] = benchmark::Counter(static_cast<double>(steps),
                                                    benchmark::Counter::kIsIterationInvariantRate |
                                                        benchmark::Counter::kInvert);
    if (run.minutes > 0) {
        state.counters["input_MB"] = static_cast<double>(std::filesystem::file_size(seriesFile)) / bytesPerMegabyte;
    }
}

void registerRun(const std::string& name, WholeRun run) {
    benchmark::RegisterBenchmark(name.c_str(), wholeRun, std::move(run))->UseRealTime()->Unit(benchmark::kMillisecond);
}

void registerYears(std::string_view name, std::uint64_t minutes) {
    registerRun(std::string(name) + "/library", {minutes, hostRun(minutes), hostOutputs});
    registerRun(std::string(name) + "/floor",
                {minutes, {MAIN_JOB_FLOOR_PATH, TYPE274_LIBRARY_PATH, seriesFile, floorOutputs}, floorOutputs});
}

// The built-in year through type274-run, and both years through the FMU in our importer, which
// reads the built-in year from type274-run's outputs (their first three columns are the series).
void registerOtherWays() {
    registerRun("built-in year/type274-run", {0, hostRun(0), hostOutputs});
    registerRun("built-in year/FMU importer",
                {0, {FMU_IMPORTER_PATH, FMU_FMI2_BINARY_PATH, hostOutputs, importerOutputs}, importerOutputs});
    registerRun("one-minute year/FMU importer",
                {minutesPerYear, {FMU_IMPORTER_PATH, FMU_FMI2_BINARY_PATH, seriesFile, importerOutputs},
                 importerOutputs, firstEvaluatedByType274});
}

}  // namespace

int main(int argc, char** argv) {
    constexpr std::string_view tenYearsFlag = "--ten-years";
    constexpr std::uint64_t tenYears = 10;
    const auto flag = std::find(argv + 1, argv + argc, tenYearsFlag);
    const bool withTenYears = flag != argv + argc;
    if (withTenYears) {
        std::rotate(flag, flag + 1, argv + argc);
        --argc;
    }
    registerYears("one-minute year", minutesPerYear);
    if (withTenYears) registerYears("ten minute years", tenYears * minutesPerYear);
    registerOtherWays();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
