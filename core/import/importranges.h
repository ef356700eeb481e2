// The numbers of the die that a row names: its range, and the die that a
// heading names.
#pragma once

#include "importtext.h"

#include <cstddef>
#include <optional>
#include <string_view>

namespace tableimport {

struct TRange {
    unsigned Lo = 0, Hi = 0;
};

// Past the dash past ASCII at `j` of the valid UTF-8 `s` (U+2010 to U+2015,
// U+2212, as IsDash reads them); `j` when there is none.
inline std::size_t DashAt(std::string_view s, std::size_t j)
{
    if (j + 2 >= s.size() || s[j] != '\xE2')
        return j;
    const char b = s[j + 1], c = s[j + 2];
    return (b == '\x80' && c >= '\x90' && c <= '\x95') || (b == '\x88' && c == '\x92') ? j + 3 : j;
}

// Up to five digits: their value at the start of a range, and at its end
// or alone, where "00" stands for 100 (and "000" for 1000), as the dice
// read it.
struct TDigits {
    unsigned Start, End;
};

// The digits at `i`, `i` moved past them; none when there are none or
// more than five.
inline std::optional<TDigits> Digits(std::string_view s, std::size_t& i)
{
    std::size_t j = i;
    unsigned v = 0;
    for (; j < s.size() && s[j] >= '0' && s[j] <= '9'; ++j)
        if (j - i < 5)
            v = v * 10 + static_cast<unsigned>(s[j] - '0');
    const std::size_t count = j - i;
    if (count == 0 || count > 5)
        return std::nullopt;
    i = j;
    unsigned end = v;
    if (v == 0 && count >= 2) {
        end = 1;
        for (std::size_t k = 0; k < count; ++k)
            end *= 10;
    }
    return TDigits{v, end};
}

// A range at `i`: "7", "01–04", "1 - 2", "96–00".  `i` moves past it.  A
// dash with no number after it is left for the caller, who may take it as
// the mark between range and text ("5 – Gold").  `backwards`: the range
// runs from high to low.  (Inline: it reads every line of a die table.)
inline std::optional<TRange> ParseRange(std::string_view s, std::size_t& i, bool& backwards)
{
    backwards = false;
    std::size_t j = i;
    const auto first = Digits(s, j);
    if (!first)
        return std::nullopt;
    std::size_t afterFirst = j;
    SkipBlanks(s, j);
    if (j < s.size()) {
        std::size_t k = j + 1;
        if (s[j] == '-' || (k = DashAt(s, j)) > j) {
            SkipBlanks(s, k);
            if (const auto second = Digits(s, k)) {
                const unsigned lo = first->Start, hi = second->End;
                i = k;
                backwards = lo > hi;
                return TRange{lo, hi};
            }
        }
    }
    i = afterFirst;
    return TRange{first->End, first->End};
}

// A cell that holds a range and nothing else (a closing '.' or ':' aside).
std::optional<TRange> RangeCell(std::string_view cell, bool& backwards);

// The die a heading names: "d100", "1d20", "D%".
std::optional<unsigned> NamedDie(std::string_view s);

} // namespace tableimport
