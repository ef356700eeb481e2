/*
 * Reads templates in two ways: ScanPlaceholders flags which placeholders stand anywhere, while
 * PercentWords and PlaceholderOf split out %word% tokens and map each to a placeholder ignoring
 * letter case.
 */
#include "placeholders.h"

TPlaceholders ScanPlaceholders(std::string_view t)
{
    TPlaceholders found;
    for (std::size_t i = t.find('%'); i != std::string_view::npos; i = t.find('%', i + 1)) {
        const std::string_view rest = t.substr(i);
        if (MatchesAt(t, i, TargetPlaceholder)) {
            found.AnyTarget = true;
            // The |= keeps the flag once set: "%Target% %target%" ends with both AnyTarget and
            // LowerTarget true.
            found.LowerTarget |= rest.starts_with(TargetPlaceholder);
        } else if (MatchesAt(t, i, CasterPlaceholder)) {
            found.AnyCaster = true;
            found.LowerCaster |= rest.starts_with(CasterPlaceholder);
        } else if (MatchesAt(t, i, ObjectsPlaceholder)) {
            found.AnyObjects = true;
        }
    }
    return found;
}

namespace {

bool IsWordChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

} // namespace

std::vector<std::string_view> PercentWords(std::string_view templ)
{
    std::vector<std::string_view> words;
    std::size_t i = 0;
    while ((i = templ.find('%', i)) != std::string_view::npos) {
        std::size_t j = i + 1;
        while (j < templ.size() && IsWordChar(templ[j]))
            ++j;
        // A word needs one byte between its percents; on a miss scanning resumes at j, so in
        // "%%x%" the second '%' starts the token "%x%".
        if (j < templ.size() && templ[j] == '%' && j > i + 1) {
            words.push_back(templ.substr(i, j - i + 1));
            i = j + 1;
        } else {
            i = j;
        }
    }
    return words;
}

std::optional<std::string_view> PlaceholderOf(std::string_view word)
{
    // The size test makes it a whole match, so "%targets%" maps to none.
    for (const std::string_view p : Placeholders)
        if (p.size() == word.size() && MatchesAt(word, 0, p))
            return p;
    return std::nullopt;
}
