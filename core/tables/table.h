// Weighted tables: constant arrays of rows, each covering a run of roll
// values [First, Last].  A table is checked at compile time to cover its roll
// range without gap or overlap, and is looked up by one roll.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace table {

template <class Row>
constexpr bool Covers(std::span<const Row> rows, std::int32_t outcomes)
{
    std::int32_t next = 0;
    for (const Row& row : rows) {
        if (row.First != next || row.Last < row.First)
            return false;
        next = row.Last + 1;
    }
    return next == outcomes;
}

template <class Row, std::size_t N>
constexpr bool Covers(const Row (&rows)[N], std::int32_t outcomes)
{
    return Covers(std::span<const Row>(rows, N), outcomes);
}

// The row whose run holds r (r must lie in the covered range).
template <class Row, std::size_t N>
constexpr const Row& Lookup(const Row (&rows)[N], std::int32_t r)
{
    std::size_t lo = 0, hi = N - 1;
    while (lo < hi) {
        const std::size_t mid = (lo + hi + 1) / 2;
        if (rows[mid].First <= r)
            lo = mid;
        else
            hi = mid - 1;
    }
    return rows[lo];
}

// A roll-indexed map to rows, built at compile time, for the tables that
// every surge looks up.
template <std::size_t N, std::int32_t Outcomes>
struct TIndex {
    template <class Row>
    constexpr explicit TIndex(const Row (&rows)[N])
    {
        for (std::size_t row = 0; row < N; ++row)
            for (std::int32_t r = rows[row].First; r <= rows[row].Last; ++r)
                Of[static_cast<std::size_t>(r)] = static_cast<unsigned char>(row);
    }
    unsigned char Of[Outcomes]{};
    static_assert(N <= 256);
};

} // namespace table
