// A series reads its source a block at a time with one step read ahead: every step comes in
// order with the step after it, whatever block it falls in, and a fault in a row stops the
// series exactly where reading one step at a time would: faults of the first two rows when
// the series is made, a later row's when the step before it is asked for.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>

#include "Series.h"

namespace {

using type274run::Series;
using type274run::SeriesStep;

// Steps 1, 2, ... at those times, up to `rows`; the row `faultyRow` throws instead.
class CountedSteps : public type274run::StepSource {
public:
    CountedSteps(std::size_t rows, std::optional<std::size_t> faultyRow) : rows_(rows), faultyRow_(faultyRow) {}

    bool read(SeriesStep& step) override {
        if (read_ == rows_) return false;
        ++read_;
        if (faultyRow_ == read_) throw std::runtime_error("row " + std::to_string(read_));
        step.time = static_cast<double>(read_);
        step.inputs.fill(static_cast<double>(read_) * 10.0);
        return true;
    }

private:
    std::size_t rows_;
    std::optional<std::size_t> faultyRow_;
    std::size_t read_ = 0;
};

struct BlockCase {
    std::size_t rows;
    std::optional<std::size_t> faultyRow;
};

void PrintTo(const BlockCase& blockCase, std::ostream* out) {
    *out << blockCase.rows << " rows, fault " << (blockCase.faultyRow ? std::to_string(*blockCase.faultyRow) : "none");
}

class SeriesBlocks : public testing::TestWithParam<BlockCase> {};

TEST_P(SeriesBlocks, GiveEveryStepBeforeAFaultWithItsFollowerAndThrowWhereStepByStepReadingWould) {
    const BlockCase& blockCase = GetParam();
    const auto made = [&] { return Series("counted", std::make_unique<CountedSteps>(blockCase.rows, blockCase.faultyRow)); };
    // Read one at a time, a fault of row k is met when row k is read ahead: when the series is
    // made for the first two rows, else when step k - 1 is asked for.
    if (blockCase.faultyRow && *blockCase.faultyRow <= 2) {
        EXPECT_THROW(made(), std::runtime_error);
        return;
    }
    Series series = made();
    const std::size_t given = blockCase.faultyRow ? *blockCase.faultyRow - 2 : blockCase.rows;
    for (std::size_t row = 1; row <= given; ++row) {
        const SeriesStep* step = series.next();
        ASSERT_NE(step, nullptr) << "row " << row;
        EXPECT_EQ(step->time, static_cast<double>(row));
        EXPECT_EQ(step->inputs.back(), static_cast<double>(row) * 10.0);
        const SeriesStep* following = series.following();
        if (row < blockCase.rows) {
            ASSERT_NE(following, nullptr) << "row " << row;
            EXPECT_EQ(following->time, static_cast<double>(row + 1));
        } else {
            EXPECT_EQ(following, nullptr);
        }
    }
    if (blockCase.faultyRow) {
        EXPECT_THROW(series.next(), std::runtime_error);
    } else {
        EXPECT_EQ(series.next(), nullptr);
        EXPECT_EQ(series.next(), nullptr);
    }
}

// Around the edges of the first block (129 steps) and of the next (128 more).
INSTANTIATE_TEST_SUITE_P(Steps, SeriesBlocks,
                         testing::Values(BlockCase{0, std::nullopt}, BlockCase{1, std::nullopt},
                                         BlockCase{2, std::nullopt}, BlockCase{129, std::nullopt},
                                         BlockCase{130, std::nullopt}, BlockCase{257, std::nullopt},
                                         BlockCase{258, std::nullopt}, BlockCase{1000, std::nullopt},
                                         BlockCase{1000, 1}, BlockCase{1000, 2}, BlockCase{1000, 3},
                                         BlockCase{1000, 129}, BlockCase{1000, 130}, BlockCase{1000, 131},
                                         BlockCase{1000, 257}, BlockCase{1000, 258}, BlockCase{1000, 259},
                                         BlockCase{1000, 1000}));

}  // namespace
