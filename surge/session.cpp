/*
 * Runs surge and dweomer commands and keeps a history from which any earlier sheet can be rebuilt.
 * Every Spacing commands, Run saves a silent copy of the dice and the last sheet before running
 * the command, then appends the command's letter. Sheet restores the nearest earlier copy and
 * reruns the commands up to the index. Replay reseeds from a reference and runs its letters in
 * order.
 */
#include "session.h"

namespace {

// Seeds a context as the run began: the general generator from the seed,
// and no ISAAC generator yet, so the first Roll makes it from 256 draws.
void Reseed(TRollContext& dice, std::uint32_t seed)
{
    // Only the seed and the two sound callbacks carry over; every other field of the context takes
    // its default.
    TRollContext fresh;
    fresh.PlatformSeed = seed;
    fresh.PlayClick = std::move(dice.PlayClick);
    fresh.PlayRoar = std::move(dice.PlayRoar);
    dice = std::move(fresh);
}

// Snapshots drop the sounds, so rebuilding a sheet from them plays nothing.
TRollContext Silent(const TRollContext& dice)
{
    TRollContext copy = dice;
    copy.PlayClick = nullptr;
    copy.PlayRoar = nullptr;
    return copy;
}

} // namespace

const char* DescribeMaker(const TMaker& maker)
{
    if (maker.Command == TRunCommand::Surge)
        return "Surge";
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
    // Reached when Outcome matches none of the cases above.
    return "Dweomer";
}

TMaker RunCommand(TRunCommand command, TRollContext& dice, SurgeSheet& sheet, const TEffectList& list)
{
    if (command == TRunCommand::Dweomer)
        return {TRunCommand::Dweomer, DweomerCheck(dice, sheet, list)};
    RollSurge(dice, sheet, list);
    return {TRunCommand::Surge, TDweomerOutcome::Surge};
}

void Replay(const TReference& reference, TRollContext& dice, const TEffectList& list,
            const std::function<void(const SurgeSheet& sheet, const TMaker& maker)>& sheet)
{
    Reseed(dice, reference.Seed);
    SurgeSheet built;
    for (const char letter : reference.Commands) {
        // Commands are stored as their enum value in a char and cast back here. The callback sees
        // the sheet after each command.
        const TMaker maker = RunCommand(static_cast<TRunCommand>(letter), dice, built, list);
        sheet(built, maker);
    }
}

std::optional<std::string> ListMismatch(const TReference& reference, TFingerprint inUse)
{
    // A reference without a fingerprint is never reported as a mismatch.
    if (!reference.Fingerprint || *reference.Fingerprint == inUse)
        return std::nullopt;
    return "a different effect list is in use: the reference was made with the list of fingerprint " +
           FormatFingerprint(*reference.Fingerprint) + ", and the list in use has " + FormatFingerprint(inUse);
}

TSessionHistory::TSessionHistory(std::uint32_t seed, TFingerprint list) : RunSeed(seed), ListPrint(list) {}

std::size_t TSessionHistory::Run(TRunCommand command, TRollContext& dice, const TEffectList& list)
{
    // The snapshot is taken before the command runs. With a Spacing of 10, for example, commands
    // 0, 10 and 20 each start from a saved state.
    if (Commands.size() % Spacing == 0)
        Kept.push_back({Silent(dice), LastSheet});
    LastMade = RunCommand(command, dice, LastSheet, list);
    Commands += static_cast<char>(command);
    return Commands.size() - 1;
}

SurgeSheet TSessionHistory::Sheet(std::size_t index, const TEffectList& list, TMaker* maker) const
{
    // Continuing that example, index 23 starts from Kept[2] and reruns commands 20 to 23 on a
    // copy, leaving the history unchanged.
    const TKept& from = Kept[index / Spacing];
    TRollContext dice = from.Dice;
    SurgeSheet sheet = from.Sheet;
    TMaker made;
    for (std::size_t i = index / Spacing * Spacing; i <= index; ++i)
        made = RunCommand(static_cast<TRunCommand>(Commands[i]), dice, sheet, list);
    if (maker)
        *maker = made;
    return sheet;
}

TReference TSessionHistory::Reference(std::size_t index) const
{
    // The reference keeps the commands up to and including index.
    return {RunSeed, Commands.substr(0, index + 1), ListPrint};
}
