// The numbers of the die that a row names: its range, and the die that a
// heading names.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace tableimport {

struct TRange {
    unsigned Lo = 0, Hi = 0;
};

// A range at `i`: "7", "01–04", "1 - 2", "96–00".  `i` moves past it.  A
// dash with no number after it is left for the caller, who may take it as
// the mark between range and text ("5 – Gold").  `backwards`: the range
// runs from high to low.
std::optional<TRange> ParseRange(std::string_view s, std::size_t& i, bool& backwards);

// A cell that holds a range and nothing else (a closing '.' or ':' aside).
std::optional<TRange> RangeCell(std::string_view cell, bool& backwards);

// The die a heading names: "d100", "1d20", "D%".
std::optional<unsigned> NamedDie(std::string_view s);

} // namespace tableimport
