#include "ChartSeries.h"

#include <cmath>
#include <limits>

#include "JsonText.h"

namespace type274run {

namespace {

constexpr double none = std::numeric_limits<double>::quiet_NaN();

// The step's numbers in the page's order, as stepColumnNames names them: time, inputs, outputs.
constexpr std::size_t timeAt = 0;
constexpr std::size_t firstInputAt = timeAt + 1;
constexpr std::size_t firstOutputAt = firstInputAt + heatpump::input::count;

// Values that are not finite are left out of a bucket's extremes.
void widen(double& lowest, double& highest, double value) {
    if (!std::isfinite(value)) return;
    if (!(value >= lowest)) lowest = value;
    if (!(value <= highest)) highest = value;
}

}  // namespace

ChartSeries::Bucket ChartSeries::emptyBucket() {
    Bucket bucket{none, {}, {}};
    bucket.lowest.fill(none);
    bucket.highest.fill(none);
    return bucket;
}

void ChartSeries::add(const StepResult& step) {
    Numbers numbers;
    numbers[timeAt] = step.time;
    for (std::size_t i = 0; i < step.inputs.size(); ++i) numbers[firstInputAt + i] = step.inputs[i];
    for (std::size_t i = 0; i < step.outputs.size(); ++i) numbers[firstOutputAt + i] = step.outputs[i];
    ++stepCount_;
    if (bucketed_) {
        addToBucket(numbers, step.evaluated);
        return;
    }
    // Room for every step the charts take one by one, made once: the memory is the system's to
    // give as the steps fill it, and no growth copies what is held.
    if (steps_.empty()) {
        steps_.reserve(largestChartSteps + 1);
        evaluated_.reserve(largestChartSteps + 1);
    }
    steps_.push_back(numbers);
    evaluated_.push_back(step.evaluated);
    if (stepCount_ > largestChartSteps) startBuckets();
}

// The steps so far fill half the buckets, so that the series may double before they merge.
void ChartSeries::startBuckets() {
    bucketed_ = true;
    origin_ = steps_.front()[timeAt];
    const double span = steps_.back()[timeAt] - origin_;
    width_ = span > 0.0 ? span / static_cast<double>(bucketLimit / 2) : 1.0;
    buckets_.reserve(bucketLimit);
    for (std::size_t i = 0; i < steps_.size(); ++i) addToBucket(steps_[i], evaluated_[i]);
    steps_ = {};
    evaluated_ = {};
}

void ChartSeries::addToBucket(const Numbers& step, bool evaluated) {
    const double time = step[timeAt];
    // Times increase, so a bucket past the last is always a later one.
    double position = std::floor((time - origin_) / width_);
    while (!(position < static_cast<double>(bucketLimit))) {
        mergeNeighbours();
        position = std::floor((time - origin_) / width_);
    }
    const auto index = static_cast<std::size_t>(position);
    if (index >= buckets_.size()) buckets_.resize(index + 1, emptyBucket());
    Bucket& bucket = buckets_[index];
    if (std::isnan(bucket.firstTime)) bucket.firstTime = time;
    const auto add = [&bucket](std::size_t line, double value) { widen(bucket.lowest[line], bucket.highest[line], value); };
    const double load = step[firstInputAt + heatpump::input::load];
    add(chartLine::load, load);
    add(chartLine::enteringTemperature, step[firstInputAt + heatpump::input::enteringTemperature]);
    if (!evaluated) return;
    add(chartLine::leavingTemperature, step[firstOutputAt + heatpump::output::leavingTemperature]);
    add(chartLine::partLoadRatio, step[firstOutputAt + heatpump::output::partLoadRatio]);
    // A NaN load cools, as in the component.
    const bool heating = load >= 0.0;
    add(heating ? chartLine::heatingPower : chartLine::coolingPower, step[firstOutputAt + heatpump::output::power]);
    add(heating ? chartLine::heatingCapacityToPower : chartLine::coolingCapacityToPower,
        step[firstOutputAt + heatpump::output::capacityToPower]);
}

void ChartSeries::mergeNeighbours() {
    width_ *= 2.0;
    const std::size_t merged = (buckets_.size() + 1) / 2;
    for (std::size_t i = 0; i < merged; ++i) {
        Bucket bucket = buckets_[2 * i];
        if (2 * i + 1 < buckets_.size()) {
            const Bucket& later = buckets_[2 * i + 1];
            if (std::isnan(bucket.firstTime)) bucket.firstTime = later.firstTime;
            for (std::size_t line = 0; line < chartLine::count; ++line) {
                widen(bucket.lowest[line], bucket.highest[line], later.lowest[line]);
                widen(bucket.lowest[line], bucket.highest[line], later.highest[line]);
            }
        }
        buckets_[i] = bucket;
    }
    buckets_.resize(merged);
}

void ChartSeries::writeJson(const std::function<void(std::string_view)>& write) const {
    std::string out;
    if (!bucketed_) {
        // In pieces of about this size, so that the text is never held whole.
        constexpr std::size_t piece = std::size_t{64} << 10;
        out += '[';
        bool first = true;
        for (const Numbers& step : steps_) {
            for (const double value : step) {
                if (!first) out += ',';
                first = false;
                appendJsonNumber(out, value);
            }
            if (out.size() >= piece) {
                write(out);
                out.clear();
            }
        }
        out += ']';
        write(out);
        return;
    }
    // Buckets that hold no step are left out; each list is written as it is made.
    const auto list = [&](const auto& valueOf) {
        out += '[';
        bool first = true;
        for (const Bucket& bucket : buckets_) {
            if (std::isnan(bucket.firstTime)) continue;
            if (!first) out += ',';
            first = false;
            appendJsonNumber(out, valueOf(bucket));
        }
        out += ']';
        write(out);
        out.clear();
    };
    out += "{\"limit\":";
    out += std::to_string(largestChartSteps);
    out += ",\"width\":";
    appendJsonNumber(out, width_);
    out += ",\"time\":";
    list([](const Bucket& bucket) { return bucket.firstTime; });
    out += ",\"lines\":{";
    for (std::size_t line = 0; line < chartLine::count; ++line) {
        if (line > 0) out += ',';
        appendJsonString(out, chartLineNames[line]);
        out += ":[";
        list([line](const Bucket& bucket) { return bucket.lowest[line]; });
        out += ',';
        list([line](const Bucket& bucket) { return bucket.highest[line]; });
        out += ']';
    }
    out += "}}";
    write(out);
}

}  // namespace type274run
