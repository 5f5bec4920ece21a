// The runner of the benchmarks' timing interface: calibrates each benchmark's iteration count
// once, then runs its repetitions with that count in rounds, each round running every benchmark
// once, in random order when asked, and reports each run (with its round) and the mean, median
// and standard deviation.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iostream>
#include <memory>
#include <numeric>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#if defined(_WIN32)
#include <windows.h>
#else
#include <unistd.h>
#endif

#include "benchmark/benchmark.h"

namespace benchmark {

namespace {

// Filled by Initialize and read during selection, calibration and reporting, so Initialize has to
// run first. The default filter "." matches any name that is not empty.
struct Flags {
    double minTime = 0.5;  // seconds per repetition
    int repetitions = 1;
    bool interleave = false;
    bool aggregatesOnly = false;
    bool jsonOnStandardOutput = false;
    std::string out;
    std::string filter = ".";
    std::vector<std::string> unrecognised;
};

Flags flags;

double realSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Processor time of the whole process, user and kernel together, summed over its threads. A
// benchmark that keeps several threads busy can therefore show more CPU time than real time.
double cpuSeconds() {
#if defined(_WIN32)
    FILETIME creation, exit, kernel, user;
    if (!GetProcessTimes(GetCurrentProcess(), &creation, &exit, &kernel, &user)) return 0.0;
    const auto ticks = [](const FILETIME& time) {
        // The high half is widened before the shift, since shifting a 32-bit value by 32 is
        // undefined. High 1 and low 5 give 4294967301 ticks.
        return (static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
    };
    // A FILETIME counts in steps of 100 nanoseconds.
    constexpr double secondsPerTick = 1e-7;
    return static_cast<double>(ticks(kernel) + ticks(user)) * secondsPerTick;
#else
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
#endif
}

long processorCount() {
#if defined(_WIN32)
    SYSTEM_INFO system;
    GetSystemInfo(&system);
    return static_cast<long>(system.dwNumberOfProcessors);
#else
    return sysconf(_SC_NPROCESSORS_ONLN);
#endif
}

// BENCHMARK registers from static initialisers, whose order across source files is not fixed. The
// local static is constructed on first use, so it exists however early the first registration
// comes.
std::vector<internal::Benchmark*>& registry() {
    static std::vector<internal::Benchmark*> benchmarks;
    return benchmarks;
}

// On a match, value points into argument itself, just past the prefix: "--benchmark_repetitions=5"
// gives "5". Without a match, value is left untouched.
bool startsWith(const char* argument, const char* prefix, const char** value) {
    const std::size_t length = std::strlen(prefix);
    if (std::strncmp(argument, prefix, length) != 0) return false;
    *value = argument + length;
    return true;
}

// Any other spelling, "on" or "TRUE" included, counts as false.
bool isTrue(const char* value) {
    return std::strcmp(value, "true") == 0 || std::strcmp(value, "1") == 0 || std::strcmp(value, "yes") == 0;
}

const char* unitName(TimeUnit unit) {
    switch (unit) {
        case kMicrosecond: return "us";
        case kMillisecond: return "ms";
        case kSecond: return "s";
        default: return "ns";
    }
}

double unitsPerSecond(TimeUnit unit) {
    switch (unit) {
        case kMicrosecond: return 1e6;
        case kMillisecond: return 1e3;
        case kSecond: return 1.0;
        default: return 1e9;
    }
}

std::string jsonText(const std::string& text) {
    std::string quoted = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') quoted += '\\';
        if (static_cast<unsigned char>(c) < 0x20) {
            // An escape takes six characters and the terminator, so eight bytes are enough.
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            quoted += escaped;
            continue;
        }
        quoted += c;
    }
    return quoted + "\"";
}

// Seventeen significant digits let a reader recover exactly the same double. JSON has no form for
// infinity or NaN, so those are written as 0.
std::string number(double value) {
    if (!std::isfinite(value)) return "0";
    char text[32];
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

}  // namespace

// Marks the loop as entered, which Runner::measure checks afterwards, and starts the clocks last.
// The iterator takes its own copy of the count, so a SkipWithError inside the loop does not
// shorten it: the benchmark has to leave the loop itself. A failure before the loop gives a count
// of 0, and the body is not run.
State::StateIterator State::begin() {
    loopStarted_ = true;
    ResumeTiming();
    return {this, failed_ ? 0 : maxIterations_};
}

// Reached from the iterator's comparison once no iterations remain. From then on iterations()
// returns the count instead of 0, unless the run has failed.
void State::finishLoop() {
    PauseTiming();
    loopDone_ = !failed_;
}

// Adds the span since the last ResumeTiming to the totals. It does nothing when the clocks are
// already stopped, so finishLoop and Runner::measure can both call it for one run.
void State::PauseTiming() {
    if (!running_) return;
    // The CPU clock is read first here and last in ResumeTiming, so the CPU span lies inside the
    // real one.
    const double cpu = cpuSeconds();
    const double real = realSeconds();
    realSeconds_ += real - realStart_;
    cpuSeconds_ += cpu - cpuStart_;
    running_ = false;
}

void State::ResumeTiming() {
    if (running_) return;
    running_ = true;
    realStart_ = realSeconds();
    cpuStart_ = cpuSeconds();
}

void State::SkipWithError(const char* message) {
    // The first message is kept; later calls do not replace it.
    if (!failed_) errorMessage_ = message;
    failed_ = true;
    maxIterations_ = 0;
}

namespace internal {

// Stores the bare pointer and hands it back, so that settings such as Arg or Unit can be chained
// onto a registration. The registry does not delete the object.
Benchmark* registerBenchmark(Benchmark* benchmark) {
    registry().push_back(benchmark);
    return benchmark;
}

// One measured run of a benchmark instance.
struct Run {
    // Written to the JSON as the repetition index, which lets runs of the same round be matched
    // across benchmarks.
    int round = 0;
    IterationCount iterations = 0;
    double realPerIteration = 0.0;  // seconds
    double cpuPerIteration = 0.0;
    std::map<std::string, double> counters;
};

// A benchmark with one of its argument sets: what gets calibrated and repeated.
struct Instance {
    Instance(Benchmark* benchmark, std::string name, std::vector<std::int64_t> arguments)
        : benchmark(benchmark), name(std::move(name)), arguments(std::move(arguments)) {}
    Benchmark* benchmark;
    std::string name;
    std::vector<std::int64_t> arguments;
    // Stays 0 until calibrate succeeds; measure divides by it, so no round may run before that.
    IterationCount iterations = 0;
    int repetitions = 1;
    std::vector<Run> runs;
    // Once set, it is not cleared: the remaining rounds skip the instance, and the report shows
    // the error in place of its runs.
    bool failed = false;
    std::string error;
};

// A friend of both State and Benchmark: it creates the states, and the free functions below read a
// benchmark's private settings through its accessors.
class Runner {
public:
    // Runs the function once on a fresh State and turns the totals into figures per iteration. It
    // returns false and marks the instance failed when the function reported an error or never
    // entered its loop; run is then left unfilled. The iteration count must not be 0.
    static bool measure(Instance& instance, IterationCount iterations, Run& run) {
        State state(iterations, instance.arguments);
        instance.benchmark->function_(state);
        if (state.failed_ || !state.loopStarted_) {
            instance.failed = true;
            instance.error = state.failed_ ? state.errorMessage_ : "the benchmark did not run its loop";
            return false;
        }
        // A loop left by break does not reach finishLoop, so its clocks are still running here.
        // After a normal end this has no effect.
        state.PauseTiming();
        run.iterations = iterations;
        run.realPerIteration = state.realSeconds_ / static_cast<double>(iterations);
        run.cpuPerIteration = state.cpuSeconds_ / static_cast<double>(iterations);
        // Rates divide by the total time of the run, on the clock that the benchmark chose.
        const double seconds = instance.benchmark->useRealTime_ ? state.realSeconds_ : state.cpuSeconds_;
        for (const auto& [name, counter] : state.counters) {
            double value = counter.value;
            // The flags are bits and apply in this order. A value of 64 with
            // kIsIterationInvariantRate (4 and 1), 1000 iterations and 0.5 seconds becomes 64000,
            // then 128000 per second; with kInvert as well, it ends as seconds per unit. A zero
            // time or value yields 0 instead of a division by zero.
            if (counter.flags & Counter::kIsIterationInvariant) value *= static_cast<double>(iterations);
            if (counter.flags & Counter::kAvgIterations) value /= static_cast<double>(iterations);
            if (counter.flags & Counter::kIsRate) value = seconds > 0.0 ? value / seconds : 0.0;
            if (counter.flags & Counter::kInvert) value = value != 0.0 ? 1.0 / value : 0.0;
            run.counters[name] = value;
        }
        return true;
    }

    // Grows the iteration count until one run lasts the minimum time (wall clock, which is
    // fine-grained on both systems).
    static void calibrate(Instance& instance) {
        const Benchmark& benchmark = *instance.benchmark;
        // A count fixed by the benchmark is taken as it is, without a trial run.
        if (benchmark.iterations_ > 0) {
            instance.iterations = benchmark.iterations_;
            return;
        }
        const double minTime = benchmark.minTime_ > 0.0 ? benchmark.minTime_ : flags.minTime;
        constexpr IterationCount largest = 1'000'000'000;
        IterationCount iterations = 1;
        for (;;) {
            Run run;
            // On failure the count stays 0, which is harmless because measure has marked the
            // instance failed and the rounds skip it.
            if (!measure(instance, iterations, run)) return;
            const double seconds = run.realPerIteration * static_cast<double>(iterations);
            if (seconds >= minTime || iterations >= largest) break;
            // Aims 40% past the minimum so that the next run is likely to suffice. With a minimum
            // of 0.5 seconds, a run of 0.1 seconds grows the count about sevenfold. A run of at
            // most a tenth of the minimum is too short to extrapolate from, so the count grows
            // tenfold.
            const double growth = seconds > minTime / 10.0 ? std::min(10.0, minTime * 1.4 / seconds) : 10.0;
            // At least one iteration is added, or rounding down could stall the loop: 1 iteration
            // with a growth of 1.75 would stay at 1, and becomes 2 instead.
            iterations = std::min(largest, std::max(iterations + 1, static_cast<IterationCount>(iterations * growth)));
        }
        instance.iterations = iterations;
    }

    static std::string name(const Instance& instance) { return instance.name; }
    static bool usesRealTime(const Instance& instance) { return instance.benchmark->useRealTime_; }
    static TimeUnit unit(const Instance& instance) { return instance.benchmark->unit_; }
    static int repetitions(const Benchmark& benchmark) { return benchmark.repetitions_; }
    static const std::string& name(const Benchmark& benchmark) { return benchmark.name_; }
    static const std::vector<std::vector<std::int64_t>>& arguments(const Benchmark& benchmark) {
        return benchmark.arguments_;
    }
};

}  // namespace internal

namespace {

using internal::Instance;
using internal::Run;
using internal::Runner;

// Expands each registered benchmark into one instance per argument set and keeps those whose full
// name the filter matches anywhere. Name "copy" with argument 64 is matched as "copy/64". A
// malformed filter makes std::regex throw.
std::vector<Instance> selectedInstances() {
    const std::regex filter(flags.filter);
    std::vector<Instance> instances;
    for (internal::Benchmark* benchmark : registry()) {
        std::vector<std::vector<std::int64_t>> argumentSets = Runner::arguments(*benchmark);
        // Without arguments, one empty set still yields a single instance.
        if (argumentSets.empty()) argumentSets.push_back({});
        for (const auto& arguments : argumentSets) {
            std::string name = Runner::name(*benchmark);
            for (const std::int64_t argument : arguments) name.append("/").append(std::to_string(argument));
            if (!std::regex_search(name, filter)) continue;
            Instance instance{benchmark, name, arguments};
            const int repetitions = Runner::repetitions(*benchmark);
            // The benchmark's own setting wins over the command line.
            instance.repetitions = repetitions > 0 ? repetitions : flags.repetitions;
            instances.push_back(std::move(instance));
        }
    }
    return instances;
}

// Takes a copy because it sorts. The values must not be empty; an even count gives the mean of the
// middle two, so 1, 2, 4, 10 gives 3.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2.0;
}

double mean(const std::vector<double>& values) {
    return std::accumulate(values.begin(), values.end(), 0.0) / static_cast<double>(values.size());
}

// The sample deviation, dividing by one less than the count: 2, 4, 6 has mean 4 and squares
// summing to 8, so the result is the root of 8 / 2, which is 2. A single value has no spread and
// gives 0.
double standardDeviation(const std::vector<double>& values) {
    if (values.size() < 2) return 0.0;
    const double average = mean(values);
    double squares = 0.0;
    for (const double value : values) squares += (value - average) * (value - average);
    return std::sqrt(squares / static_cast<double>(values.size() - 1));
}

// One line of the report, in the form that the console table and the JSON share.
struct Row {
    std::string name;
    std::string runName;
    std::string aggregate;  // empty for a single run
    int round;
    int repetitions;
    IterationCount iterations;
    double real;  // in the instance's unit per iteration
    double cpu;
    std::map<std::string, double> counters;
    TimeUnit unit;
};

// Turns an instance's runs into report rows, scaled from seconds to its unit: first the single
// runs, then the mean, median and standard deviation when there are at least two.
std::vector<Row> rowsOf(const Instance& instance) {
    const std::string runName = instance.name + (Runner::usesRealTime(instance) ? "/real_time" : "");
    const TimeUnit unit = Runner::unit(instance);
    const double scale = unitsPerSecond(unit);
    std::vector<Row> rows;
    const int repetitions = static_cast<int>(instance.runs.size());
    // A lone run gets no aggregates, so it is listed even when only aggregates are wanted;
    // otherwise the benchmark would vanish from the report.
    if (!flags.aggregatesOnly || repetitions == 1) {
        for (const Run& run : instance.runs) {
            rows.push_back({runName, runName, "", run.round, repetitions, run.iterations, run.realPerIteration * scale,
                            run.cpuPerIteration * scale, run.counters, unit});
        }
    }
    if (repetitions < 2) return rows;
    std::vector<double> real, cpu;
    std::map<std::string, std::vector<double>> counters;
    for (const Run& run : instance.runs) {
        real.push_back(run.realPerIteration * scale);
        cpu.push_back(run.cpuPerIteration * scale);
        for (const auto& [name, value] : run.counters) counters[name].push_back(value);
    }
    using Statistic = double (*)(const std::vector<double>&);
    // median takes its argument by value and so does not fit the Statistic pointer type; the
    // lambda adapts it.
    const std::pair<const char*, Statistic> statistics[] = {
        {"mean", mean}, {"median", [](const std::vector<double>& values) { return median(values); }},
        {"stddev", standardDeviation}};
    for (const auto& [aggregate, statistic] : statistics) {
        Row row{runName + "_" + aggregate, runName, aggregate, 0, repetitions, instance.iterations, statistic(real),
                statistic(cpu), {}, unit};
        // Each counter gets the same statistic as the times, over the runs that reported it.
        for (const auto& [name, values] : counters) row.counters[name] = statistic(values);
        rows.push_back(row);
    }
    return rows;
}

void printConsole(const std::vector<Instance>& instances) {
    std::printf("%-60s %15s %15s %12s\n", "Benchmark", "Time", "CPU", "Iterations");
    for (const Instance& instance : instances) {
        if (instance.failed) {
            std::printf("%-60s ERROR OCCURRED: '%s'\n", instance.name.c_str(), instance.error.c_str());
            continue;
        }
        for (const Row& row : rowsOf(instance)) {
            std::printf("%-60s %12.4g %-2s %12.4g %-2s %12lld", row.name.c_str(), row.real, unitName(row.unit),
                        row.cpu, unitName(row.unit), static_cast<long long>(row.iterations));
            for (const auto& [name, value] : row.counters) std::printf(" %s=%.6g", name.c_str(), value);
            std::printf("\n");
        }
    }
    std::fflush(stdout);
}

// Builds the whole report as text, so that the same string can go to standard output and to a
// file.
std::string json(const std::vector<Instance>& instances, const char* executable) {
    std::ostringstream out;
    const std::time_t now = std::time(nullptr);
    char date[32];
    std::strftime(date, sizeof date, "%Y-%m-%dT%H:%M:%SZ", std::gmtime(&now));
    out << "{\n  \"context\": {\n    \"date\": " << jsonText(date) << ",\n    \"executable\": " << jsonText(executable)
        << ",\n    \"num_cpus\": " << processorCount()
        << ",\n    \"harness\": \"type274 bench harness\"\n  },\n  \"benchmarks\": [";
    bool first = true;
    for (const Instance& instance : instances) {
        std::vector<Row> rows;
        if (instance.failed) {
            // A failed instance still gets one row, with zeros for its figures, so that a reader
            // of the JSON finds the error under the benchmark's name.
            rows.push_back({instance.name, instance.name, "", 0, 0, 0, 0.0, 0.0, {}, Runner::unit(instance)});
        } else {
            rows = rowsOf(instance);
        }
        for (const Row& row : rows) {
            out << (first ? "\n" : ",\n") << "    {\n      \"name\": " << jsonText(row.name)
                << ",\n      \"run_name\": " << jsonText(row.runName) << ",\n      \"run_type\": "
                << (row.aggregate.empty() ? "\"iteration\"" : "\"aggregate\"");
            if (row.aggregate.empty()) out << ",\n      \"repetition_index\": " << row.round;
            if (!row.aggregate.empty()) out << ",\n      \"aggregate_name\": " << jsonText(row.aggregate);
            if (instance.failed) {
                out << ",\n      \"error_occurred\": true,\n      \"error_message\": " << jsonText(instance.error);
            }
            out << ",\n      \"repetitions\": " << row.repetitions << ",\n      \"iterations\": " << row.iterations
                << ",\n      \"real_time\": " << number(row.real) << ",\n      \"cpu_time\": " << number(row.cpu)
                << ",\n      \"time_unit\": " << jsonText(unitName(row.unit));
            // Counters become keys beside the fixed ones, not a nested object.
            for (const auto& [name, value] : row.counters) out << ",\n      " << jsonText(name) << ": " << number(value);
            out << "\n    }";
            first = false;
        }
    }
    out << "\n  ]\n}\n";
    return out.str();
}

// Points into argv, which therefore has to outlive the report.
const char* executableName = "";

}  // namespace

// Reads the flags without changing argc or argv. When a flag is repeated, the last one wins;
// arguments that match no flag are kept for ReportUnrecognizedArguments.
void Initialize(int* argc, char** argv) {
    executableName = *argc > 0 ? argv[0] : "";
    for (int i = 1; i < *argc; ++i) {
        const char* argument = argv[i];
        const char* value = nullptr;
        if (startsWith(argument, "--benchmark_min_time=", &value)) {
            flags.minTime = std::strtod(value, nullptr);  // seconds; a trailing "s" is allowed
        } else if (startsWith(argument, "--benchmark_repetitions=", &value)) {
            // atoi gives 0 for text that is not a number, which becomes one repetition.
            flags.repetitions = std::max(1, std::atoi(value));
        } else if (startsWith(argument, "--benchmark_enable_random_interleaving=", &value)) {
            flags.interleave = isTrue(value);
        } else if (startsWith(argument, "--benchmark_report_aggregates_only=", &value)) {
            flags.aggregatesOnly = isTrue(value);
        } else if (startsWith(argument, "--benchmark_format=", &value)) {
            flags.jsonOnStandardOutput = std::strcmp(value, "json") == 0;
        } else if (startsWith(argument, "--benchmark_out=", &value)) {
            flags.out = value;
        } else if (startsWith(argument, "--benchmark_filter=", &value)) {
            flags.filter = value;
        } else if (startsWith(argument, "--benchmark_out_format=", &value)) {
            // JSON is the one file format written, so a request for another is reported as
            // unrecognised.
            if (std::strcmp(value, "json") != 0) flags.unrecognised.push_back(argument);
        } else {
            flags.unrecognised.push_back(argument);
        }
    }
}

// Returns true when there was something to report; BENCHMARK_MAIN then exits with 1 before running
// a benchmark.
bool ReportUnrecognizedArguments(int, char** argv) {
    for (const std::string& argument : flags.unrecognised) {
        std::fprintf(stderr, "%s: error: unrecognized command-line flag: %s\n", argv[0], argument.c_str());
    }
    return !flags.unrecognised.empty();
}

std::size_t RunSpecifiedBenchmarks() {
    std::vector<Instance> instances = selectedInstances();
    // All calibration ends before the first round, and its trial runs are not reported.
    for (Instance& instance : instances) Runner::calibrate(instance);

    // The runs in rounds: every instance once per round, in an order shuffled for each round
    // when interleaving, so that a drift of the machine falls on all of them alike and the runs
    // of one round can be compared with each other.
    std::mt19937 shuffler(std::random_device{}());
    int rounds = 0;
    // The longest request sets the number of rounds. With instances asking for 3 and 5 repetitions
    // there are five rounds, and the first instance sits out the last two.
    for (const Instance& instance : instances) rounds = std::max(rounds, instance.repetitions);
    std::vector<std::size_t> order(instances.size());
    for (int round = 0; round < rounds; ++round) {
        // Each round starts again from registration order, which is also the order used without
        // interleaving.
        std::iota(order.begin(), order.end(), std::size_t{0});
        if (flags.interleave) std::shuffle(order.begin(), order.end(), shuffler);
        for (const std::size_t index : order) {
            Instance& instance = instances[index];
            if (instance.failed || round >= instance.repetitions) continue;
            Run run;
            run.round = round;
            // A failure here, even in a late round, drops the instance's earlier runs from the
            // report, since both outputs test failed first.
            if (Runner::measure(instance, instance.iterations, run)) instance.runs.push_back(run);
        }
    }

    const std::string report = json(instances, executableName);
    if (flags.jsonOnStandardOutput) {
        std::fputs(report.c_str(), stdout);
    } else {
        printConsole(instances);
    }
    // Binary mode keeps the line ends as they are on Windows too.
    if (!flags.out.empty()) std::ofstream(flags.out, std::ios::binary) << report;
    return static_cast<std::size_t>(
        std::count_if(instances.begin(), instances.end(), [](const Instance& instance) { return instance.failed; }));
}

// Nothing needs releasing; BENCHMARK_MAIN calls it after the run.
void Shutdown() {}

}  // namespace benchmark
