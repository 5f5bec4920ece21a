// The main job: whole runs of the stand-in host on a series of minute steps read from CSV, as
// a process from start to exit, against the floor program that does only the work any host
// must do (main_job_floor). Each case reports the time per step and the largest resident
// memory of the process (peak_MB). A one-minute year (525,600 steps) runs by default;
// `--ten-years` adds ten years of minute steps (5,256,000).
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "ScratchFiles.h"

extern char** environ;

namespace {

constexpr std::uint64_t minutesPerYear = 525600;
constexpr double minutesPerHour = 60.0;
constexpr double hoursPerDay = 24.0;
constexpr double hoursPerYear = 8760.0;
constexpr double bytesPerMegabyte = 1024.0 * 1024.0;
constexpr double kilobytesPerMegabyte = 1024.0;
constexpr std::size_t blockSize = std::size_t{1} << 20;

struct Process {
    int status = -1;
    long peakKilobytes = 0;
};

// Runs the program, its standard output and error discarded, and waits for it.
Process runToExit(const std::vector<std::string>& command) {
    std::vector<char*> arguments;
    for (const std::string& argument : command) arguments.push_back(const_cast<char*>(argument.c_str()));
    arguments.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    const int failed = posix_spawn(&child, arguments[0], &actions, nullptr, arguments.data(), environ);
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

const std::vector<std::string> hostRun = {TYPE274_RUN_PATH, "--input", seriesFile, "--output", hostOutputs};
const std::vector<std::string> floorRun = {MAIN_JOB_FLOOR_PATH, TYPE274_LIBRARY_PATH, seriesFile, floorOutputs};

void wholeRun(benchmark::State& state, std::uint64_t minutes, const std::vector<std::string>* command) {
    bench::ScratchDirectory scratch;
    writeMinuteSeries(seriesFile, minutes);
    // Both programs must write the same outputs, or the comparison means nothing.
    if (runToExit(hostRun).status != 0) return state.SkipWithError("the host's run failed");
    if (runToExit(floorRun).status != 0) return state.SkipWithError("the floor's run failed");
    if (!sameBytes(hostOutputs, floorOutputs)) return state.SkipWithError("the two runs wrote different outputs");
    long peakKilobytes = 0;
    for (auto _ : state) {
        const Process process = runToExit(*command);
        if (process.status != 0) return state.SkipWithError("a run failed");
        peakKilobytes = std::max(peakKilobytes, process.peakKilobytes);
    }
    state.counters["peak_MB"] = static_cast<double>(peakKilobytes) / kilobytesPerMegabyte;
    state.counters["per_step"] = benchmark::Counter(static_cast<double>(minutes),
                                                    benchmark::Counter::kIsIterationInvariantRate |
                                                        benchmark::Counter::kInvert);
    state.counters["input_MB"] = static_cast<double>(std::filesystem::file_size(seriesFile)) / bytesPerMegabyte;
}

void registerYears(std::string_view name, std::uint64_t minutes) {
    benchmark::RegisterBenchmark((std::string(name) + "/library").c_str(), wholeRun, minutes, &hostRun)
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark((std::string(name) + "/floor").c_str(), wholeRun, minutes, &floorRun)
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond);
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
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
