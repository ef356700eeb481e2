// The placeholders of a template and the rules that read them, the same
// for the expansion and for the list check.
#pragma once

#include "letters.h"

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

constexpr std::string_view TargetPlaceholder = "%target%";
constexpr std::string_view CasterPlaceholder = "%caster%";
constexpr std::string_view ObjectsPlaceholder = "%objects%";
constexpr std::array<std::string_view, 3> Placeholders = {TargetPlaceholder, CasterPlaceholder, ObjectsPlaceholder};

// Whether `placeholder` stands in `text` at `at`, ignoring the case of a to
// z.  The expansion replaces every such match.
inline bool MatchesAt(std::string_view text, std::size_t at, std::string_view placeholder)
{
    if (text.size() - at < placeholder.size() || Lower(text[at + placeholder.size() - 1]) != Lower(placeholder.back()))
        return false;
    for (std::size_t i = 0; i < placeholder.size(); ++i)
        if (Lower(text[at + i]) != Lower(placeholder[i]))
            return false;
    return true;
}

// The "%word%" tokens of a template, left to right, not overlapping: a word
// is letters, digits and '_'.
std::vector<std::string_view> PercentWords(std::string_view templ);

// The placeholder that a "%word%" is replaced as, in any letter case; none
// for a word that is no placeholder.
std::optional<std::string_view> PlaceholderOf(std::string_view word);

// Which placeholders a template holds.
struct TPlaceholders {
    bool LowerTarget = false, LowerCaster = false; // the lower-case forms, which the Target line rule reads
    bool AnyTarget = false, AnyCaster = false, AnyObjects = false; // in any letter case, which the expansion replaces
};

// The placeholders of a template, found in one pass over its '%'s.
TPlaceholders ScanPlaceholders(std::string_view templ);

// A template that names neither target nor caster in lower case writes
// "See effect." into the Target line.
constexpr bool SetsSeeEffect(const TPlaceholders& found)
{
    return !found.LowerTarget && !found.LowerCaster;
}

// A template that names both in lower case has a being drawn for every
// "%target%"; otherwise it becomes "target".
constexpr bool DrawsABeing(const TPlaceholders& found)
{
    return found.LowerTarget && found.LowerCaster;
}
