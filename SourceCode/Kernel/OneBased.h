// Tables indexed from 1, as the store numbers its units, slots and entries.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace zodira {

// Wraps std::array so that callers count from 1 while the storage counts from 0. The access
// operators only subtract 1 and check nothing, so an index that may lie outside the table must
// pass inRange first. inRange takes 64-bit values, so a wider index is tested whole instead of
// being cut to 32 bits.
template <typename T, std::int32_t N>
struct Table {
    std::array<T, N> items{};

    static constexpr Table filledWith(const T& value) {
        Table table;
        table.items.fill(value);
        return table;
    }
    static constexpr bool inRange(std::int64_t index) { return index >= 1 && index <= N; }

    constexpr T& operator()(std::int32_t index) { return items[static_cast<std::size_t>(index - 1)]; }
    constexpr const T& operator()(std::int32_t index) const { return items[static_cast<std::size_t>(index - 1)]; }
};

// A two-index table stored with its first index varying fastest.
template <typename T, std::int32_t N1, std::int32_t N2>
struct Table2 {
    std::array<T, static_cast<std::size_t>(N1) * N2> items{};

    static constexpr bool inRange(std::int64_t first, std::int64_t second) {
        return first >= 1 && first <= N1 && second >= 1 && second <= N2;
    }
    constexpr T& operator()(std::int32_t first, std::int32_t second) { return items[offset(first, second)]; }
    constexpr const T& operator()(std::int32_t first, std::int32_t second) const {
        return items[offset(first, second)];
    }

private:
    static constexpr std::size_t offset(std::int32_t first, std::int32_t second) {
        // With N1 = 10, element (3, 2) lies at (2 - 1) * 10 + (3 - 1) = 12: a step in the second
        // index skips a whole run of N1 elements.
        return static_cast<std::size_t>(second - 1) * N1 + static_cast<std::size_t>(first - 1);
    }
};

}  // namespace zodira
