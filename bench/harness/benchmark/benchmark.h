// The timing interface of the benchmarks: the part of Google Benchmark's interface that they
// use, implemented here so that the same programs build and run natively and for Windows
// (Google Benchmark is packaged for the native build only). It takes the same command-line
// flags and writes the same JSON, so the report reads either; `-DTYPE274_BENCH_GOOGLE=ON`
// builds the native programs against the packaged library instead, to compare the two.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace benchmark {

using IterationCount = std::int64_t;

enum TimeUnit { kNanosecond, kMicrosecond, kMillisecond, kSecond };

// A figure that a benchmark reports beside its time, turned into a rate or a mean as asked.
class Counter {
public:
    enum Flags {
        kDefaults = 0,
        kIsRate = 1,                  // divided by the time measured
        kAvgIterations = 2,           // divided by the iterations
        kIsIterationInvariant = 4,    // multiplied by the iterations
        kIsIterationInvariantRate = 5,
        kInvert = 8,                  // turned into its reciprocal, last
    };
    Counter(double value = 0.0, Flags flags = kDefaults) : value(value), flags(flags) {}
    operator double() const { return value; }

    double value;
    Flags flags;
};

inline Counter::Flags operator|(Counter::Flags left, Counter::Flags right) {
    return static_cast<Counter::Flags>(static_cast<int>(left) | static_cast<int>(right));
}

namespace internal {
class Runner;
}

class State {
public:
    // The timed loop `for (auto _ : state)`: starts the clocks on entry, stops them on exit.
    class StateIterator {
    public:
        struct __attribute__((unused)) Value {};  // the loop variable, never read
        StateIterator() = default;
        StateIterator(State* state, IterationCount count) : state_(state), remaining_(count) {}
        Value operator*() const { return {}; }
        StateIterator& operator++() {
            --remaining_;
            return *this;
        }
        bool operator!=(const StateIterator&) {
            if (remaining_ != 0) [[likely]]
                return true;
            state_->finishLoop();
            return false;
        }

    private:
        State* state_ = nullptr;
        IterationCount remaining_ = 0;
    };

    StateIterator begin();
    StateIterator end() { return {}; }

    void PauseTiming();
    void ResumeTiming();
    void SkipWithError(const char* message);
    bool error_occurred() const { return failed_; }
    IterationCount iterations() const { return loopDone_ ? maxIterations_ : 0; }
    IterationCount max_iterations() const { return maxIterations_; }
    std::int64_t range(std::size_t index = 0) const { return arguments_.at(index); }
    void SetLabel(const std::string& label) { label_ = label; }

    std::map<std::string, Counter> counters;

private:
    friend class internal::Runner;
    State(IterationCount iterations, std::vector<std::int64_t> arguments)
        : maxIterations_(iterations), arguments_(std::move(arguments)) {}
    void finishLoop();

    IterationCount maxIterations_;
    std::vector<std::int64_t> arguments_;
    bool running_ = false;
    bool loopStarted_ = false;
    bool loopDone_ = false;
    bool failed_ = false;
    std::string errorMessage_;
    std::string label_;
    double realStart_ = 0.0;
    double cpuStart_ = 0.0;
    double realSeconds_ = 0.0;
    double cpuSeconds_ = 0.0;
};

namespace internal {

// One registered benchmark and its settings, as BENCHMARK() and BENCHMARK_CAPTURE() make it.
class Benchmark {
public:
    Benchmark(std::string name, std::function<void(State&)> function)
        : name_(std::move(name)), function_(std::move(function)) {}
    Benchmark* Name(const std::string& name) {
        name_ = name;
        return this;
    }
    Benchmark* UseRealTime() {
        useRealTime_ = true;
        return this;
    }
    Benchmark* Iterations(IterationCount iterations) {
        iterations_ = iterations;
        return this;
    }
    Benchmark* MinTime(double seconds) {
        minTime_ = seconds;
        return this;
    }
    Benchmark* Repetitions(int repetitions) {
        repetitions_ = repetitions;
        return this;
    }
    Benchmark* Unit(TimeUnit unit) {
        unit_ = unit;
        return this;
    }
    Benchmark* Arg(std::int64_t argument) {
        arguments_.push_back({argument});
        return this;
    }

private:
    friend class Runner;
    std::string name_;
    std::function<void(State&)> function_;
    bool useRealTime_ = false;
    IterationCount iterations_ = 0;
    double minTime_ = 0.0;
    int repetitions_ = 0;
    TimeUnit unit_ = kNanosecond;
    std::vector<std::vector<std::int64_t>> arguments_;
};

Benchmark* registerBenchmark(Benchmark* benchmark);

}  // namespace internal

// A benchmark calling `function(state, arguments...)`.
template <typename Function, typename... Arguments>
internal::Benchmark* RegisterBenchmark(const std::string& name, Function&& function, Arguments&&... arguments) {
    return internal::registerBenchmark(new internal::Benchmark(
        name, [function, ... arguments = std::forward<Arguments>(arguments)](State& state) mutable {
            function(state, arguments...);
        }));
}

void Initialize(int* argc, char** argv);
bool ReportUnrecognizedArguments(int argc, char** argv);
// Runs every benchmark the flags select; the number of them that failed.
std::size_t RunSpecifiedBenchmarks();
void Shutdown();

// Makes the compiler produce `value` and forget what it knows of it.
template <typename Value>
inline __attribute__((always_inline)) void DoNotOptimize(Value const& value) {
    asm volatile("" : : "r,m"(value) : "memory");
}
template <typename Value>
inline __attribute__((always_inline)) void DoNotOptimize(Value& value) {
    asm volatile("" : "+m,r"(value) : : "memory");
}
template <typename Value>
inline __attribute__((always_inline)) void DoNotOptimize(Value&& value) {
    asm volatile("" : "+m,r"(value) : : "memory");
}
// Makes the compiler assume that all memory may have been read and written.
inline __attribute__((always_inline)) void ClobberMemory() { asm volatile("" : : : "memory"); }

}  // namespace benchmark

#define TYPE274_BENCH_JOIN2(a, b) a##b
#define TYPE274_BENCH_JOIN(a, b) TYPE274_BENCH_JOIN2(a, b)
#define TYPE274_BENCH_REGISTRATION \
    [[maybe_unused]] static ::benchmark::internal::Benchmark* TYPE274_BENCH_JOIN(registered_benchmark_, __COUNTER__)

#define BENCHMARK(function) TYPE274_BENCH_REGISTRATION = ::benchmark::RegisterBenchmark(#function, function)
#define BENCHMARK_CAPTURE(function, caseName, ...)                                       \
    TYPE274_BENCH_REGISTRATION = ::benchmark::RegisterBenchmark(#function "/" #caseName, \
                                                                [](::benchmark::State& state) { function(state, __VA_ARGS__); })
#define BENCHMARK_MAIN()                                            \
    int main(int argc, char** argv) {                               \
        ::benchmark::Initialize(&argc, argv);                       \
        if (::benchmark::ReportUnrecognizedArguments(argc, argv)) return 1; \
        const std::size_t failed = ::benchmark::RunSpecifiedBenchmarks(); \
        ::benchmark::Shutdown();                                    \
        return failed == 0 ? 0 : 1;                                 \
    }                                                               \
    int main(int, char**)
