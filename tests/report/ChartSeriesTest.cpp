// The report's chart series: every step up to the limit, beyond it buckets of time holding each
// line's lowest and highest value, recomputed here from the steps.
#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "ChartSeries.h"

namespace {

using namespace type274run;

// The numbers of the JSON array that starts at `at` (null for none); `at` is left past it.
std::vector<double> arrayAt(const std::string& json, std::size_t& at) {
    // The position is both input and output: it must be on the opening bracket, and the caller
    // carries on from where it is left.
    EXPECT_EQ(json[at], '[');
    ++at;
    std::vector<double> numbers;
    while (json[at] != ']') {
        // strtod takes nothing from "null", so without this branch the position would stand still
        // and the loop would not end. NAN keeps the entry's place, so that later numbers still
        // line up with their buckets.
        if (json.compare(at, 4, "null") == 0) {
            numbers.push_back(NAN);
            at += 4;
        } else {
            char* end = nullptr;
            numbers.push_back(std::strtod(json.c_str() + at, &end));
            at = static_cast<std::size_t>(end - json.c_str());
        }
        if (json[at] == ',') ++at;
    }
    ++at;
    return numbers;
}

// The array after `"key":`, or each array of the list of arrays there.
std::vector<std::vector<double>> arraysAfter(const std::string& json, std::string_view key) {
    // The quotes and the colon belong to the searched text, so a key that is merely the tail of a
    // longer one, as "power" is of "heating_power", does not match there.
    std::string quoted = "\"";
    quoted.append(key).append("\":");
    std::size_t at = json.find(quoted);
    EXPECT_NE(at, std::string::npos) << key;
    at += quoted.size();
    // A second bracket right after the first means a list of arrays. A plain array such as [1,2]
    // comes back as a list with one entry, which is why the caller takes its times with at(0);
    // [[1,2],[3,4]] comes back as two.
    if (json[at + 1] != '[') return {arrayAt(json, at)};
    std::vector<std::vector<double>> arrays;
    ++at;
    while (json[at] == '[') {
        arrays.push_back(arrayAt(json, at));
        if (json[at] == ',') ++at;
    }
    return arrays;
}

// Without a precision to_chars gives the shortest text that reads back as the same double, such as
// "0.25" or "100". It writes no terminator, so the string is built up to the returned end.
std::string shortest(double value) {
    char text[32];
    return std::string(text, std::to_chars(text, text + sizeof text, value).ptr);
}

// Makes a step whose values depend only on its index and time, so the expected results can be
// worked out again. Index 0 is marked as not evaluated though its outputs are filled. Even indexes
// heat and odd ones cool: index 38 has load 101 and index 39 has load -102. The powers of the two
// modes lie far apart, 250 against at least 50000, so mixing them up would show in the extremes.
StepResult step(std::uint64_t index, double time) {
    StepResult result;
    result.index = index;
    result.time = time;
    result.evaluated = index > 0;
    // Heating and cooling by turns, with values that wander.
    result.inputs[heatpump::input::load] = (index % 2 == 0 ? 1.0 : -1.0) * (100.0 + static_cast<double>(index % 37));
    result.inputs[heatpump::input::enteringTemperature] = 10.0 + std::sin(static_cast<double>(index) / 1000.0);
    result.outputs[heatpump::output::partLoadRatio] = static_cast<double>(index % 101) / 100.0;
    result.outputs[heatpump::output::leavingTemperature] = 8.0 + std::cos(static_cast<double>(index) / 700.0);
    result.outputs[heatpump::output::capacityToPower] = index % 2 == 0 ? 27.0 + static_cast<double>(index % 13) : 0.1;
    result.outputs[heatpump::output::power] = index % 2 == 0 ? 250.0 : 50000.0 + static_cast<double>(index % 29);
    return result;
}

TEST(ChartSeries, UpToTheLimitHoldsEveryStepsNumbers) {
    ChartSeries series;
    std::string expected = "[";
    for (std::uint64_t index = 0; index < 3; ++index) {
        // The times are 0.25, 1.25 and 2.25. Three steps of seven numbers give one flat array of
        // 21, including the outputs of step 0, which is not evaluated.
        const StepResult result = step(index, 0.25 + static_cast<double>(index));
        series.add(result);
        namespace input = zodira::heatpump::input;
        namespace output = zodira::heatpump::output;
        for (const double value :
             {result.time, result.inputs[input::load], result.inputs[input::enteringTemperature],
              result.outputs[output::partLoadRatio], result.outputs[output::leavingTemperature],
              result.outputs[output::capacityToPower], result.outputs[output::power]}) {
            // Only the opening bracket is there before the first number, so no comma goes in front
            // of that one.
            if (expected.size() > 1) expected += ',';
            expected += shortest(value);
        }
    }
    std::string json;
    // The text is handed over in pieces, so they have to be joined before anything is compared.
    series.writeJson([&json](std::string_view piece) { json += piece; });
    EXPECT_EQ(json, expected + "]");
}

TEST(ChartSeries, PastTheLimitEachBucketHoldsItsStepsExtremes) {
    const std::uint64_t stepCount = largestChartSteps * 5;
    // A stretch of time without steps leaves buckets empty: they are left out.
    const auto timeOf = [](std::uint64_t index) { return 1.0 + static_cast<double>(index) + (index > 1000 ? 5000.0 : 0.0); };
    ChartSeries series;
    std::vector<StepResult> steps;
    for (std::uint64_t index = 0; index < stepCount; ++index) {
        steps.push_back(step(index, timeOf(index)));
        series.add(steps.back());
    }
    std::string json;
    series.writeJson([&json](std::string_view piece) { json += piece; });
    // Past the limit the JSON is an object rather than a flat array. Everything after this depends
    // on that form, so a mismatch ends the test here.
    ASSERT_EQ(json.rfind("{\"limit\":" + std::to_string(largestChartSteps) + ",\"width\":", 0), 0u) << json.substr(0, 40);
    // The width is taken from the output and not worked out again, so the test checks the buckets
    // against the width the series states. The 8 is the length of the quoted key with its colon.
    const double width = std::strtod(json.c_str() + json.find("\"width\":") + 8, nullptr);
    const std::vector<double> times = arraysAfter(json, "time").at(0);
    ASSERT_LE(times.size(), bucketLimit);
    // The lower bound catches a series that merges far more than the limit asks for and so loses
    // detail.
    ASSERT_GE(times.size(), bucketLimit / 4);

    // Each line's values, as the page's charts draw them, gathered per bucket here.
    struct Extremes {
        double firstTime = NAN;
        std::map<std::string, std::pair<double, double>> lines;
    };
    std::map<long long, Extremes> buckets;
    for (const StepResult& result : steps) {
        // Buckets count from the first step's time, and one exists here only once a step falls
        // into it. If the width were 8, index 1000 at time 1001 would fall into bucket 125 and
        // index 1001 at time 6002 into bucket 750, with nothing between them. The map keeps them
        // in order of time, which the comparison below needs.
        Extremes& bucket = buckets[static_cast<long long>(std::floor((result.time - steps.front().time) / width))];
        if (std::isnan(bucket.firstTime)) bucket.firstTime = result.time;
        const auto add = [&bucket](const std::string& line, double value) {
            // The first value of a line becomes both its lowest and its highest; try_emplace
            // leaves an existing entry alone, and the next line widens it.
            auto [entry, added] = bucket.lines.try_emplace(line, value, value);
            entry->second = {std::min(entry->second.first, value), std::max(entry->second.second, value)};
        };
        const double load = result.inputs[heatpump::input::load];
        add("load", load);
        add("entering_temperature", result.inputs[heatpump::input::enteringTemperature]);
        // A step that was not evaluated counts for the two input lines alone, so its filled
        // outputs must not show up in the extremes.
        if (!result.evaluated) continue;
        // A load of exactly zero counts as heating. Power and capacity to power have a line for
        // each mode, so a bucket with steps of both modes keeps two separate ranges.
        const std::string mode = load >= 0.0 ? "heating_" : "cooling_";
        add("leaving_temperature", result.outputs[heatpump::output::leavingTemperature]);
        add("part_load_ratio", result.outputs[heatpump::output::partLoadRatio]);
        add(mode + "power", result.outputs[heatpump::output::power]);
        add(mode + "capacity_to_power", result.outputs[heatpump::output::capacityToPower]);
    }
    // Equal sizes, here and for each line below, keep the index into the arrays in range while the
    // buckets are walked.
    ASSERT_EQ(buckets.size(), times.size());
    for (const std::string_view name : chartLineNames) {
        const auto extremes = arraysAfter(json, name);
        ASSERT_EQ(extremes.size(), 2u) << name;
        const std::vector<double>& lowest = extremes[0];
        const std::vector<double>& highest = extremes[1];
        ASSERT_EQ(lowest.size(), times.size()) << name;
        ASSERT_EQ(highest.size(), times.size()) << name;
        std::size_t at = 0;
        for (const auto& [index, bucket] : buckets) {
            EXPECT_EQ(times[at], bucket.firstTime);
            const auto line = bucket.lines.find(std::string(name));
            if (line == bucket.lines.end()) {
                // A line without a value in this bucket must be null in both arrays. NAN equals
                // nothing, itself included, so it takes isnan and not a comparison.
                EXPECT_TRUE(std::isnan(lowest[at]) && std::isnan(highest[at])) << name << " bucket " << at;
            } else {
                // Exact equality is meant: the extremes are values of single steps, not averages,
                // and must survive being written and read back.
                EXPECT_EQ(lowest[at], line->second.first) << name << " bucket " << at;
                EXPECT_EQ(highest[at], line->second.second) << name << " bucket " << at;
            }
            ++at;
        }
    }
}

}  // namespace
