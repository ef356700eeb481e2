/*
 * Scans a template for the three placeholders, noting for target and caster whether any MatchesAt
 * form appears and whether the exact lower-case form does.
 */
#include "placeholders.h"

TPlaceholders ScanPlaceholders(std::string_view t)
{
    TPlaceholders found;
    for (std::size_t i = t.find('%'); i != std::string_view::npos; i = t.find('%', i + 1)) {
        const std::string_view rest = t.substr(i);
        if (MatchesAt(t, i, TargetPlaceholder)) {
            found.AnyTarget = true;
            // |= keeps the flag set once an exact form has been seen, even if later forms differ.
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
