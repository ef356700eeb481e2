#include "expansion.h"

#include "letters.h"
#include "picks.h"
#include "placeholders.h"
#include "rollcontext.h"
#include "words.h"

namespace {

// Where the next match starts, from `from` on; npos when there is none.
std::size_t NextMatch(std::string_view text, std::size_t from, std::string_view placeholder)
{
    const char first = placeholder.front();
    if (Lower(first) == first && !(first >= 'a' && first <= 'z')) {
        // No letter to fold (a placeholder starts with '%'): find jumps to
        // the candidates.
        for (std::size_t i = text.find(first, from); i != std::string_view::npos; i = text.find(first, i + 1))
            if (MatchesAt(text, i, placeholder))
                return i;
        return std::string_view::npos;
    }
    for (std::size_t i = from; i < text.size(); ++i)
        if (Lower(text[i]) == Lower(first) && MatchesAt(text, i, placeholder))
            return i;
    return std::string_view::npos;
}

} // namespace

void ReplaceText(std::string& text, std::string_view placeholder, std::string_view by, std::string& scratch)
{
    if (placeholder.empty())
        return;
    std::size_t match = NextMatch(text, 0, placeholder);
    if (match == std::string_view::npos)
        return;
    std::string& out = scratch;
    out.clear();
    std::size_t done = 0;
    while (match != std::string_view::npos) {
        out.append(text, done, match - done);
        out += by;
        done = match + placeholder.size();
        match = NextMatch(text, done, placeholder);
    }
    out.append(text, done, std::string::npos);
    text.swap(out);
}

void RollTemplateEffect(TRollContext& dice, SurgeSheet& sheet, const TEffectList& list, std::string& effect)
{
    ExpandTemplate(dice, sheet, list[dice.Roll(static_cast<std::int32_t>(list.size()))], effect);
}

void ExpandTemplate(TRollContext& dice, SurgeSheet& sheet, std::string_view templ, std::string& effect)
{
    effect.assign(templ);
    const TPlaceholders found = ScanPlaceholders(effect);
    if (SetsSeeEffect(found))
        sheet.Target = "See effect.";
    // The words are drawn whether or not they are used: a being only when both
    // lower-case forms are there, objects every time.
    const std::string_view target = DrawsABeing(found) ? PickBeing(dice, false) : "target";
    std::string& scratch = dice.Scratch.Replaced;
    if (found.AnyTarget)
        ReplaceText(effect, TargetPlaceholder, target, scratch);
    if (found.AnyCaster)
        ReplaceText(effect, CasterPlaceholder, "target", scratch);
    const std::string_view objects = PickObject(dice, true);
    if (found.AnyObjects)
        ReplaceText(effect, ObjectsPlaceholder, objects, scratch);
}
