/*
 * Runs commands for a session and keeps enough to rebuild any earlier sheet. TSessionHistory
 * records each command letter, a keeping point every Spacing commands (a silent copy of the dice,
 * the last sheet, and how many effects the no-repeat rules had shown), and the runs of equal
 * letters with the offset of each run's text. Sheet, Stretch and Remake start from the keeping
 * point at or before an index and run the commands again from there; RestoreDice does the same up
 * to the end to undo a failed command. The reference text is measured and cut from the runs
 * without building the whole string.
 */
#include "session.h"

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <utility>

namespace {

// A copy without sound cues, so that running commands again from a keeping point plays nothing.
TRollContext Silent(const TRollContext& dice)
{
    TRollContext copy = dice;
    copy.PlayClick = nullptr;
    copy.PlayRoar = nullptr;
    return copy;
}

} // namespace

// A fresh context with only the general seed set and the caller's cues kept; everything else
// returns to its defaults, ISAAC included, so the same seed gives the same draws.
void Reseed(TRollContext& dice, std::uint32_t seed)
{
    TRollContext fresh;
    fresh.PlatformSeed = seed;
    fresh.PlayClick = std::move(dice.PlayClick);
    fresh.PlayRoar = std::move(dice.PlayRoar);
    dice = std::move(fresh);
}

const char* DescribeMaker(const TMaker& maker)
{
    if (maker.Command == TRunCommand::Surge)
        return "Surge";
    // The outcome matters only for a Dweomer check; the last return covers a value outside the
    // enum.
    switch (maker.Outcome) {
    case TDweomerOutcome::Surge: return "Dweomer: surge";
    case TDweomerOutcome::Normal: return "Dweomer: the spell works normally";
    case TDweomerOutcome::Halved: return "Dweomer: the spell works, halved";
    case TDweomerOutcome::Illusion: return "Dweomer: the spell is an illusion";
    case TDweomerOutcome::Partly: return "Dweomer: the spell works partly";
    case TDweomerOutcome::AboveTarget: return "Dweomer: the spell works on the above target";
    case TDweomerOutcome::Doubled: return "Dweomer: the spell works, variables doubled";
    case TDweomerOutcome::AboveTargetDoubled: return "Dweomer: the spell works on the above target, variables doubled";
    }
    return "Dweomer";
}

TMaker RunCommand(TRunCommand command, TRollContext& dice, SurgeSheet& sheet, const TEffectList& list)
{
    if (command == TRunCommand::Dweomer)
        return {TRunCommand::Dweomer, DweomerCheck(dice, sheet, list)};
    RollSurge(dice, sheet, list);
    return {TRunCommand::Surge, TDweomerOutcome::Surge};
}

TMaker RunCommand(TRunCommand command, TRollContext& dice, SurgeSheet& sheet, const TEffectList& list, TRunRules& rules)
{
    if (command == TRunCommand::Dweomer)
        return {TRunCommand::Dweomer, DweomerCheck(dice, sheet, list, rules)};
    RollSurge(dice, sheet, list, rules);
    return {TRunCommand::Surge, TDweomerOutcome::Surge};
}

void Replay(const TReference& reference, TRollContext& dice, const TEffectList& list,
            const std::function<void(const SurgeSheet& sheet, const TMaker& maker)>& sheet)
{
    // Rules the list cannot support are refused before the dice are touched.
    if (const std::optional<std::string> refused = RulesRefused(reference.Rules, list))
        throw std::invalid_argument(*refused);
    Reseed(dice, reference.Seed);
    SurgeSheet built;
    TRunRules rules(reference.Rules);
    // The callback sees the same sheet after each command, built up one command at a time.
    for (const char letter : reference.Commands) {
        const TMaker maker = RunCommand(static_cast<TRunCommand>(letter), dice, built, list, rules);
        sheet(built, maker);
    }
}

std::optional<std::string> ListMismatch(const TReference& reference, TFingerprint inUse)
{
    if (!reference.Fingerprint || *reference.Fingerprint == inUse)
        return std::nullopt;
    return "a different effect list is in use: the reference was made with the list of fingerprint " +
           FormatFingerprint(*reference.Fingerprint) + ", and the list in use has " + FormatFingerprint(inUse);
}

TSessionHistory::TSessionHistory(std::uint32_t seed, TFingerprint list, const TRules& rules)
    : RunSeed(seed), ListPrint(list), Live(rules)
{
}

std::size_t TSessionHistory::Run(TRunCommand command, TRollContext& dice, const TEffectList& list)
{
    // A keeping point is pushed before commands 0, Spacing, 2*Spacing and so on, holding the state
    // before that command: with a spacing of 4, Kept[1] is the state before command 4.
    const bool keep = Commands.size() % Spacing == 0;
    if (keep)
        Kept.push_back({Silent(dice), LastSheet, Live.Shown.Count()});
    const bool noRepeats = Live.Rules.NoRepeats;
    const char letter = static_cast<char>(command);
    // Runs.back().Begin is the index of the last run's first letter, which tells whether this
    // command extends it.
    const bool newRun = Runs.empty() || Commands[Runs.back().Begin] != letter;
    const std::size_t runsBefore = Runs.size();
    // All or nothing: a command that fails (out of memory, a cue that
    // throws) leaves the run, its keeping points and the dice as they were,
    // so that every reference still replays its sheet.
    try {
        if (newRun) {
            // A new run's text starts where the previous run's ends: after a run "2s" at offset 0,
            // a following d has TextBefore 2.
            const std::size_t before =
                Runs.empty() ? 0 : Runs.back().TextBefore + RunText(Runs.size() - 1, Commands.size() - 1).size();
            Runs.push_back({Commands.size(), before});
        }
        // Under no repeats, Shown holds one slot per command, pushed here and filled once the
        // command has run; None stays when it shows nothing.
        if (noRepeats)
            Shown.push_back(TShownEffects::None);
        Commands += letter;
    } catch (...) {
        if (noRepeats && Shown.size() > Commands.size())
            Shown.pop_back();
        Runs.resize(runsBefore);
        if (keep)
            Kept.pop_back();
        throw;
    }
    try {
        // Works on a copy, so a command that throws leaves LastSheet as it was.
        SurgeSheet next = LastSheet;
        // Cleared so that the slot records only what this command shows.
        Live.Shown.Last = TShownEffects::None;
        const TMaker made = RunCommand(command, dice, next, list, Live);
        LastSheet = std::move(next);
        LastMade = made;
        if (noRepeats)
            Shown.back() = Live.Shown.Last;
    } catch (...) {
        // The dice may have advanced partway through the failed command, so they are rebuilt from
        // the keeping point rather than left as they are.
        Commands.pop_back();
        if (noRepeats)
            Shown.pop_back();
        Runs.resize(runsBefore);
        try {
            // Needs the failed command already removed from Commands and Runs, so it replays only
            // the commands that stand.
            RestoreDice(dice, list);
        } catch (...) {
            // Out of memory again: the first failure is the one to report.
        }
        // The point pushed for the failed command is popped only here, because RestoreDice may
        // need it: a failure at command 8 with spacing 4 leaves 8 commands, and RestoreDice reads
        // Kept[2].
        if (keep)
            Kept.pop_back();
        throw;
    }
    return Commands.size() - 1;
}

void TSessionHistory::Replay(std::string_view commands, TRollContext& dice, const TEffectList& list,
                             const std::function<void(std::size_t index)>& made)
{
    for (const char letter : commands) {
        const std::size_t index = Run(static_cast<TRunCommand>(letter), dice, list);
        if (made)
            made(index);
    }
}

void TSessionHistory::RestoreDice(TRollContext& dice, const TEffectList& list)
{
    // The dice and the rules as they stood after the last command: from its
    // keeping point, the commands since then run again.
    const std::size_t from = Commands.size() / Spacing;
    TRollContext again = Kept[from].Dice;
    SurgeSheet sheet = Kept[from].Sheet;
    TRunRules rules = RulesAt(from);
    for (std::size_t i = from * Spacing; i < Commands.size(); ++i)
        RunCommand(static_cast<TRunCommand>(Commands[i]), again, sheet, list, rules);
    again.PlayClick = std::move(dice.PlayClick);
    again.PlayRoar = std::move(dice.PlayRoar);
    dice = std::move(again);
    // Live is replaced too, so the rules' memory of shown effects matches the rebuilt dice.
    Live = std::move(rules);
}

TRunRules TSessionHistory::RulesAt(std::size_t point) const
{
    // Only the no-repeat rule carries history; without it the rules at any point are the rules
    // alone.
    TRunRules rules(Live.Rules);
    if (!rules.Rules.NoRepeats)
        return rules;
    // The effects shown since the pool began again are the last this many
    // that sheets before the point showed; no pool begins again among them.
    std::size_t left = Kept[point].Shown;
    // Walks Shown backwards from the slot before the point's first command, skipping commands that
    // showed nothing, until as many effects as the point recorded are shown again.
    for (std::size_t i = point * Spacing; left > 0;) {
        const std::uint32_t effect = Shown[--i];
        if (effect == TShownEffects::None)
            continue;
        rules.Shown.Show(effect, std::numeric_limits<std::size_t>::max());
        --left;
    }
    return rules;
}

std::string TSessionHistory::Prefix() const
{
    std::string prefix = std::to_string(RunSeed) + '-';
    if (Live.Rules.Any())
        prefix += FormatRules(Live.Rules) + '-';
    return prefix;
}

SurgeSheet TSessionHistory::Sheet(std::size_t index, const TEffectList& list, TMaker* maker) const
{
    // The commands from the point's first one through `index` are run again; index 6 with spacing
    // 4 runs 4, 5 and 6 from Kept[1].
    const TKept& from = Kept[index / Spacing];
    TRollContext dice = from.Dice;
    SurgeSheet sheet = from.Sheet;
    TRunRules rules = RulesAt(index / Spacing);
    TMaker made;
    for (std::size_t i = index / Spacing * Spacing; i <= index; ++i)
        made = RunCommand(static_cast<TRunCommand>(Commands[i]), dice, sheet, list, rules);
    if (maker)
        *maker = made;
    return sheet;
}

std::vector<SurgeSheet> TSessionHistory::Stretch(std::size_t index, const TEffectList& list, std::size_t& first) const
{
    const TKept& from = Kept[index / Spacing];
    TRollContext dice = from.Dice;
    SurgeSheet sheet = from.Sheet;
    TRunRules rules = RulesAt(index / Spacing);
    // The stretch ends at the next keeping point or at the last command, whichever comes first.
    const std::size_t begin = index / Spacing * Spacing, end = std::min(begin + Spacing, Commands.size());
    std::vector<SurgeSheet> sheets;
    sheets.reserve(end - begin);
    for (std::size_t i = begin; i < end; ++i) {
        RunCommand(static_cast<TRunCommand>(Commands[i]), dice, sheet, list, rules);
        sheets.push_back(sheet);
    }
    first = begin;
    return sheets;
}

TReference TSessionHistory::Reference(std::size_t index) const
{
    // The first index + 1 commands, with the session's seed, list fingerprint and rules.
    return {RunSeed, Commands.substr(0, index + 1), ListPrint, Live.Rules};
}

void TSessionHistory::Remake(
    std::size_t first, std::size_t last, const TEffectList& list,
    const std::function<void(std::size_t index, const SurgeSheet& sheet, const TMaker& maker)>& sheet) const
{
    const TKept& from = Kept[first / Spacing];
    TRollContext dice = from.Dice;
    SurgeSheet made = from.Sheet;
    TRunRules rules = RulesAt(first / Spacing);
    // Commands before `first` are run only to reach its state; the callback is called from `first`
    // to `last`.
    for (std::size_t i = first / Spacing * Spacing; i <= last; ++i) {
        const TMaker maker = RunCommand(static_cast<TRunCommand>(Commands[i]), dice, made, list, rules);
        if (i >= first)
            sheet(i, made, maker);
    }
}

std::size_t TSessionHistory::RunOf(std::size_t index) const
{
    // upper_bound finds the first run that starts after `index`, and the run before it holds
    // `index`; Runs[0] begins at 0, so that run always exists once a command has been run.
    const auto after =
        std::upper_bound(Runs.begin(), Runs.end(), index, [](std::size_t i, const TRun& run) { return i < run.Begin; });
    return static_cast<std::size_t>(after - Runs.begin()) - 1;
}

std::string TSessionHistory::RunText(std::size_t run, std::size_t index) const
{
    // Commands of the run up to `index`: a run that begins at 5 gives "3s" at index 7 and "s" at
    // index 5.
    const std::size_t count = index + 1 - Runs[run].Begin;
    std::string text = count > 1 ? std::to_string(count) : std::string();
    text += Commands[Runs[run].Begin];
    return text;
}

std::size_t TSessionHistory::ReferenceLength(std::size_t index) const
{
    const std::size_t run = RunOf(index);
    // The seed and rules prefix, the text of earlier runs, this run cut at `index`, then a dash
    // and the fingerprint.
    return Prefix().size() + Runs[run].TextBefore + RunText(run, index).size() + 1 +
           FormatFingerprint(ListPrint).size();
}

std::string TSessionHistory::ReferenceText(std::size_t index, std::size_t from, std::size_t count) const
{
    const std::size_t length = ReferenceLength(index);
    from = std::min(from, length);
    // `from` past the end gives empty text; `count` is clipped to what is left.
    const std::size_t end = from + std::min(count, length - from);
    std::string text;
    text.reserve(end - from);
    // Writes the part of `piece`, which stands at `at` in the whole text,
    // that falls in [from, end).
    const auto write = [&](const std::string& piece, std::size_t at) {
        const std::size_t begin = std::max(at, from), stop = std::min(at + piece.size(), end);
        if (begin < stop)
            text.append(piece, begin - at, stop - begin);
    };
    const std::string seed = Prefix();
    write(seed, 0);
    // The runs from the one that `from` falls in, as far as `end`.
    const std::size_t last = RunOf(index);
    // upper_bound over TextBefore finds the run whose text holds offset `skip`, the run before the
    // first that starts past it; Runs[0].TextBefore is 0, so one always qualifies.
    const std::size_t skip = from > seed.size() ? from - seed.size() : 0;
    const auto firstRun = std::upper_bound(Runs.begin(), Runs.begin() + static_cast<std::ptrdiff_t>(last) + 1, skip,
                                           [](std::size_t at, const TRun& run) { return at < run.TextBefore; });
    for (std::size_t run = static_cast<std::size_t>(firstRun - Runs.begin()) - 1; run <= last; ++run) {
        const std::size_t at = seed.size() + Runs[run].TextBefore;
        if (at >= end)
            break;
        // The last run is cut at `index`; each earlier run is written whole, up to the letter
        // before the next run.
        write(RunText(run, run == last ? index : Runs[run + 1].Begin - 1), at);
    }
    const std::string print = '-' + FormatFingerprint(ListPrint);
    // The dash and fingerprint end the text, so they stand at `length` less their size.
    write(print, length - print.size());
    return text;
}
