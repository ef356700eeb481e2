#include "importranges.h"

#include "importtext.h"
#include "textencoding.h"

namespace tableimport {

std::optional<TRange> RangeCell(std::string_view cell, bool& backwards)
{
    // The range, between blanks (read from the first that is no blank: the
    // same as from the cell trimmed).  Most cells are no range, and tell so
    // by their first character.
    backwards = false;
    std::size_t i = 0;
    SkipBlanks(cell, i);
    if (i == cell.size() || cell[i] < '0' || cell[i] > '9')
        return std::nullopt;
    const auto range = ParseRange(cell, i, backwards);
    if (!range)
        return std::nullopt;
    if (i < cell.size() && (cell[i] == '.' || cell[i] == ':'))
        ++i;
    SkipBlanks(cell, i);
    if (i != cell.size())
        return std::nullopt;
    return range;
}

std::optional<unsigned> NamedDie(std::string_view s)
{
    for (std::size_t i = FindFirst<'d', 'D'>(s, 0); i < s.size(); i = FindFirst<'d', 'D'>(s, i + 1)) {
        const bool startsWord = i == 0 || !IsAlnum(s[i - 1]) || (s[i - 1] == '1' && (i == 1 || !IsAlnum(s[i - 2])));
        if (!startsWord)
            continue;
        std::size_t j = i + 1;
        std::optional<unsigned> sides;
        if (j < s.size() && s[j] == '%') {
            sides = 100;
            ++j;
        } else if (const auto digits = Digits(s, j)) {
            sides = digits->Start;
        }
        if (sides && *sides >= 2 && (j == s.size() || !IsAlnum(s[j])))
            return sides;
    }
    return std::nullopt;
}

} // namespace tableimport
