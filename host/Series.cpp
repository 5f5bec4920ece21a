#include "Series.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace type274run {

Series::Series(std::string description, std::unique_ptr<StepSource> source)
    : description_(std::move(description)), source_(std::move(source)) {
    readMore();
    // A block that ends after the first step ends at a fault of the second, or at the end.
    if (filled_ == 1) readMore();
}

void Series::readMore() {
    const std::size_t count = source_->readBlock(std::span(steps_).subspan(filled_));
    filled_ += count;
    ended_ = count == 0;
}

const SeriesStep* Series::nextOfBlock() {
    if (next_ == filled_) return nullptr;
    // The step is the last read: it moves to the front, and the next block is read behind it.
    steps_.front() = steps_[next_];
    next_ = 0;
    filled_ = 1;
    if (!ended_) readMore();
    return &steps_[next_++];
}

namespace {

// A wave of period 1 that follows sin(2 pi x) to within 0.05, made of two parabolic arcs: only
// correctly rounded arithmetic, no library function, so the built-in year is the same on every
// platform.
double wave(double x) {
    const double u = x - std::floor(x);
    return u < 0.5 ? 16.0 * u * (0.5 - u) : -16.0 * (u - 0.5) * (1.0 - u);
}

// Peaks of 1 at `peak`, troughs of -1 half a period later.
double cosineWave(double time, double peak, double period) { return wave((time - peak) / period + 0.25); }

constexpr double hoursPerDay = 24.0;

class BuiltInYear : public StepSource {
public:
    bool read(SeriesStep& step) override {
        if (hour_ == hoursPerYear) return false;
        ++hour_;
        const double time = hour_;
        // Heating peaks in mid-January, cooling in mid-July, heating the longer season; within
        // the day the demand leans to heating at 4 h and to cooling at 16 h.
        const double load = 600.0 + 4200.0 * cosineWave(time, 15 * hoursPerDay, hoursPerYear) +
                            1200.0 * cosineWave(time, 4.0, hoursPerDay);
        // The ground loop is coldest at the end of January and warmest at the end of July.
        const double entering = builtInGroundMean -
                                builtInGroundSeasonalSwing * cosineWave(time, 30 * hoursPerDay, hoursPerYear) +
                                builtInGroundDailySwing * cosineWave(time, 16.0, hoursPerDay);
        step.time = time;
        step.inputs[heatpump::input::load] = load;
        step.inputs[heatpump::input::enteringTemperature] = entering;
        return true;
    }

private:
    int hour_ = 0;
};

// The year's steps are worked out once per process and replayed: a study runs it case after
// case, and working out the waves costs more than the unit's calls.
class RecordedYear : public StepSource {
public:
    bool read(SeriesStep& step) override { return readBlock({&step, 1}) == 1; }
    std::size_t readBlock(std::span<SeriesStep> block) override {
        const std::size_t count = std::min(block.size(), steps().size() - next_);
        std::copy_n(steps().begin() + static_cast<std::ptrdiff_t>(next_), count, block.begin());
        next_ += count;
        return count;
    }

private:
    static const std::vector<SeriesStep>& steps() {
        static const std::vector<SeriesStep> year = [] {
            std::vector<SeriesStep> worked;
            worked.reserve(hoursPerYear);
            BuiltInYear source;
            for (SeriesStep step{}; source.read(step);) worked.push_back(step);
            return worked;
        }();
        return year;
    }

    std::size_t next_ = 0;
};

}  // namespace

Series builtInYear() { return Series("built-in year of 8760 hourly steps", std::make_unique<RecordedYear>()); }

}  // namespace type274run
