// The time series that drives the unit, the built-in year or a user's CSV, read step by step as
// the run goes, so that memory does not grow with its length.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "RunSetting.h"

namespace type274run {

using UnitInputs = std::array<double, heatpump::input::count>;

struct SeriesStep {
    double time;
    UnitInputs inputs;
};

// Where a series' steps come from, one after the other in time order.
class StepSource {
public:
    virtual ~StepSource() = default;
    // Reads the next step; false at the end. Throws RunError with inputError, naming the line
    // and column at fault.
    virtual bool read(SeriesStep& step) = 0;
    // Reads the next steps into `steps`, as many as there are up to its size: fewer only at the
    // end or before a fault, none at the end. A fault in the first step is thrown at once; one
    // in a later step ends the block before it and is thrown by the next call, so that every
    // step before a fault is still run.
    virtual std::size_t readBlock(std::span<SeriesStep> steps) {
        return readEach(steps, [this](SeriesStep& step) { return read(step); });
    }
    // The units its header gives the columns; none for a series without a header.
    virtual ColumnUnits units() const { return {}; }

protected:
    // readBlock with `readOne` reading each step as read does.
    template <typename ReadOne>
    std::size_t readEach(std::span<SeriesStep> steps, ReadOne readOne) {
        if (pendingFault_) std::rethrow_exception(std::exchange(pendingFault_, nullptr));
        std::size_t count = 0;
        try {
            while (count < steps.size() && readOne(steps[count])) ++count;
        } catch (...) {
            if (count == 0) throw;
            pendingFault_ = std::current_exception();
        }
        return count;
    }

private:
    std::exception_ptr pendingFault_;
};

// The steps of a series read a block at a time with one step always read ahead, so that the
// first step's length is known from the second. The first two are read when the series is
// made: their faults come before the run.
class Series {
public:
    Series(std::string description, std::unique_ptr<StepSource> source);

    const std::string& description() const { return description_; }
    ColumnUnits units() const { return source_->units(); }
    // The next step, or null at the end; it stays valid until the next call. Inline for the
    // usual step, whose successor is already read, as the run asks it for every step.
    const SeriesStep* next() {
        if (next_ + 1 < filled_) return &steps_[next_++];
        return nextOfBlock();
    }
    // The step after the one `next` gave last; null when that was the last.
    const SeriesStep* following() const { return next_ < filled_ ? &steps_[next_] : nullptr; }

private:
    // The last step read, once its successor has been read behind it; null at the end.
    const SeriesStep* nextOfBlock();
    // Reads behind the steps held, up to a full buffer.
    void readMore();

    static constexpr std::size_t stepsPerRead = 128;

    std::string description_;
    std::unique_ptr<StepSource> source_;
    // The steps read: the one `next` gives next at next_, those behind it up to filled_.
    std::array<SeriesStep, stepsPerRead + 1> steps_{};
    std::size_t next_ = 0;
    std::size_t filled_ = 0;
    bool ended_ = false;
};

inline constexpr int hoursPerYear = 8760;

// The built-in year's ground loop: its mean temperature and the amplitudes of its seasonal
// and daily swings, which bound the temperatures it holds.
inline constexpr double builtInGroundMean = 13.0;
inline constexpr double builtInGroundSeasonalSwing = 8.0;
inline constexpr double builtInGroundDailySwing = 0.4;
inline constexpr ValueRange builtInYearEnteringTemperatures{
    builtInGroundMean - builtInGroundSeasonalSwing - builtInGroundDailySwing,
    builtInGroundMean + builtInGroundSeasonalSwing + builtInGroundDailySwing};

// 8760 hourly steps at times 1 to 8760: heating loads in winter, cooling loads in summer,
// both with a daily swing, and a ground-loop temperature that lags the seasons.
Series builtInYear();

// The columns a series must name: time, then the unit's inputs.
inline constexpr std::string_view timeColumn = "time";

using OwnedFile = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;

// A CSV series read from the stream in large blocks as the run goes; `source` names it in
// messages. The header and the first two rows are read at once. Throws RunError with
// inputError, naming the line and column at fault, now or while the steps are read. The first
// form leaves the stream open, which must outlive the series; the second closes its file.
Series readSeries(std::FILE* stream, const std::string& source);
Series readSeries(OwnedFile file, const std::string& source);

}  // namespace type274run
