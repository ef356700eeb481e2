#include "importranges.h"

#include "importtext.h"
#include "textencoding.h"

namespace tableimport {

namespace {

// Up to five digits at `i`; none when there are none or more.
std::optional<std::string_view> Digits(std::string_view s, std::size_t& i)
{
    std::size_t j = i;
    while (j < s.size() && s[j] >= '0' && s[j] <= '9')
        ++j;
    if (j == i || j - i > 5)
        return std::nullopt;
    const std::string_view digits = s.substr(i, j - i);
    i = j;
    return digits;
}

unsigned Value(std::string_view digits)
{
    unsigned v = 0;
    for (const char c : digits)
        v = v * 10 + static_cast<unsigned>(c - '0');
    return v;
}

// "00" stands for 100 (and "000" for 1000) where it ends a range or stands
// alone, as the dice read it; at the start of a range it is 0.
unsigned EndValue(std::string_view digits)
{
    if (digits.size() >= 2 && digits.find_first_not_of('0') == std::string_view::npos) {
        unsigned v = 1;
        for (std::size_t k = 0; k < digits.size(); ++k)
            v *= 10;
        return v;
    }
    return Value(digits);
}

} // namespace

std::optional<TRange> ParseRange(std::string_view s, std::size_t& i, bool& backwards)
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
        // Every dash past ASCII begins with the byte E2.
        if (s[j] == '-' || (s[j] == '\xE2' && IsDash(TUtf8Decoder::Next(s, k = j)))) {
            SkipBlanks(s, k);
            if (const auto second = Digits(s, k)) {
                const unsigned lo = Value(*first), hi = EndValue(*second);
                i = k;
                backwards = lo > hi;
                return TRange{lo, hi};
            }
        }
    }
    i = afterFirst;
    const unsigned v = EndValue(*first);
    return TRange{v, v};
}

std::optional<TRange> RangeCell(std::string_view cell, bool& backwards)
{
    // Most cells are no range, and tell so by their first character.
    backwards = false;
    std::size_t first = 0;
    SkipBlanks(cell, first);
    if (first == cell.size() || cell[first] < '0' || cell[first] > '9')
        return std::nullopt;
    cell = TrimBlanks(cell);
    std::size_t i = 0;
    const auto range = ParseRange(cell, i, backwards);
    if (!range)
        return std::nullopt;
    if (i < cell.size() && (cell[i] == '.' || cell[i] == ':'))
        ++i;
    if (i != cell.size())
        return std::nullopt;
    return range;
}

std::optional<unsigned> NamedDie(std::string_view s)
{
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] != 'd' && s[i] != 'D')
            continue;
        const bool startsWord = i == 0 || !IsAlnum(s[i - 1]) || (s[i - 1] == '1' && (i == 1 || !IsAlnum(s[i - 2])));
        if (!startsWord)
            continue;
        std::size_t j = i + 1;
        std::optional<unsigned> sides;
        if (j < s.size() && s[j] == '%') {
            sides = 100;
            ++j;
        } else if (const auto digits = Digits(s, j)) {
            sides = Value(*digits);
        }
        if (sides && *sides >= 2 && (j == s.size() || !IsAlnum(s[j])))
            return sides;
    }
    return std::nullopt;
}

} // namespace tableimport
