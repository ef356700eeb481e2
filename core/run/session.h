// A run of the window, the command line or the page: its seed, its house
// rules, its effect list and the commands run in order.  The window's start-up surge is the
// first command.  Every sheet of a run is built on the run's last sheet, so
// a sheet's reference replays exactly that sheet.
#pragma once

#include "reference.h"
#include "rollcontext.h"
#include "sheet.h"
#include "surge.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What made a sheet: a surge, or a Dweomer check and its outcome.
struct TMaker {
    TRunCommand Command = TRunCommand::Surge;
    TDweomerOutcome Outcome = TDweomerOutcome::Surge; // for a Dweomer check

    friend bool operator==(const TMaker&, const TMaker&) = default;
};

// "Surge", "Dweomer: surge", "Dweomer: the spell works normally" ...
const char* DescribeMaker(const TMaker& maker);

// Seeds the context as a run begins: the general generator at `seed` and no
// ISAAC generator yet, so that the first roll makes it from 256 draws.  The
// cues stay as they were; whatever else the context held is dropped.
void Reseed(TRollContext& dice, std::uint32_t seed);

// Runs one command on the sheet: RollSurge, or the Dweomer check.
TMaker RunCommand(TRunCommand command, TRollContext& dice, SurgeSheet& sheet, const TEffectList& list);
// The same under the rules of a run, which keep what they need in `rules`
// from one command to the next; throws std::invalid_argument when the rules
// cannot run on the list (RulesRefused).
TMaker RunCommand(TRunCommand command, TRollContext& dice, SurgeSheet& sheet, const TEffectList& list,
                  TRunRules& rules);

// The reference's commands from its seed under its rules, each sheet handed
// to `sheet` as it is made and none kept (TSessionHistory::Replay keeps
// them).  The context's generators are reseeded from the reference; its cues
// sound as the caller set them.  Throws std::invalid_argument, before any
// sheet, when its rules cannot run on the list (RulesRefused tells why).
void Replay(const TReference& reference, TRollContext& dice, const TEffectList& list,
            const std::function<void(const SurgeSheet& sheet, const TMaker& maker)>& sheet);

// Why a reference must not be replayed on the list in use, or nothing when it
// may: a reference without a fingerprint is replayed on any list.
std::optional<std::string> ListMismatch(const TReference& reference, TFingerprint inUse);

// Every sheet of a run, kept in little memory: the commands, one byte each,
// and every so often the generators and the sheet as they stood, from which
// any sheet is made again on demand.  Under no repeats each sheet also keeps
// the effect it showed, four bytes, from which a keeping point makes again
// the effects shown since the pool began again.  No sound is played when a
// sheet is made again.
class TSessionHistory {
public:
    // A run seeded with `seed` (the general generator's state before the
    // first roll) on the list with this fingerprint, under `rules`.  Whether
    // the rules can run on the list is for the caller to ask first
    // (RulesRefused); a command that cannot throws, and the run stays as it
    // was.
    TSessionHistory(std::uint32_t seed, TFingerprint list, const TRules& rules = {});

    // Runs the next command on the last sheet with the run's own context, as
    // the live window does, under the run's rules, and keeps it.  Returns the index of the new sheet.
    // When the command throws, the run, its last sheet and `dice` stay as they
    // were before it.
    std::size_t Run(TRunCommand command, TRollContext& dice, const TEffectList& list);

    // Runs the commands of a reference (or a piece of them) one after
    // another, each as Run does, and hands `made` the index of each new sheet
    // once it is kept.  The cues sound as the caller set them.  When a
    // command throws, the sheets before it stay in the run.
    void Replay(std::string_view commands, TRollContext& dice, const TEffectList& list,
                const std::function<void(std::size_t index)>& made = {});

    std::size_t Size() const { return Commands.size(); }
    std::uint32_t Seed() const { return RunSeed; }
    TFingerprint List() const { return ListPrint; }
    const TRules& Rules() const { return Live.Rules; }
    const SurgeSheet& Last() const { return LastSheet; }
    const TMaker& LastMaker() const { return LastMade; }

    // Sheet `index` (0 is the first) and what made it, made again from the
    // nearest keeping point.  `index` < Size().
    SurgeSheet Sheet(std::size_t index, const TEffectList& list, TMaker* maker = nullptr) const;

    // The sheets from the keeping point at or before sheet `index` up to the
    // next keeping point or the last sheet, made again in one pass; `first`
    // is set to the index of the first of them.  `index` < Size().
    std::vector<SurgeSheet> Stretch(std::size_t index, const TEffectList& list, std::size_t& first) const;

    // The reference of sheet `index`, with the run's rules and the list's
    // fingerprint.
    TReference Reference(std::size_t index) const;

    // Sheets `first` to `last` and what made each, made again in one pass
    // from the keeping point at or before `first` and handed to `sheet` in
    // order.  `first` <= `last` < Size().
    void
    Remake(std::size_t first, std::size_t last, const TEffectList& list,
           const std::function<void(std::size_t index, const SurgeSheet& sheet, const TMaker& maker)>& sheet) const;

    // FormatReference(Reference(index)), or the part of it from character
    // `from`, at most `count` characters, written from the runs of one
    // command the history keeps: in time that grows with the characters
    // written and the logarithm of the runs, not with `index`.
    std::string ReferenceText(std::size_t index, std::size_t from = 0, std::size_t count = std::string::npos) const;
    // The length of that text, in time that grows with the logarithm of the runs.
    std::size_t ReferenceLength(std::size_t index) const;

    // A keeping point every this many sheets.
    static constexpr std::size_t Spacing = 64;

private:
    struct TKept {
        TRollContext Dice; // as before the first command after the point, cues silent
        SurgeSheet Sheet;  // the sheet that command builds on
        std::size_t Shown; // no repeats: the effects shown since the pool began again
    };

    // A run of one command in the commands, as the reference writes it: its
    // count, then its letter.
    struct TRun {
        std::size_t Begin;      // the index of its first command
        std::size_t TextBefore; // the characters of the runs before it
    };

    // The dice and the rules as they stood after the last command.
    void RestoreDice(TRollContext& dice, const TEffectList& list);
    // The rules as they stood at keeping point `point`.
    TRunRules RulesAt(std::size_t point) const;
    // The seed and the rules as every reference of the run begins: "42-",
    // "42-rn-".
    std::string Prefix() const;
    // The run that command `index` belongs to.
    std::size_t RunOf(std::size_t index) const;
    // The commands of run `run` up to command `index`, as the reference
    // writes them.
    std::string RunText(std::size_t run, std::size_t index) const;

    std::uint32_t RunSeed;
    TFingerprint ListPrint;
    std::string Commands;
    std::vector<TRun> Runs;
    std::vector<TKept> Kept;
    TRunRules Live;                   // as after the last command
    std::vector<std::uint32_t> Shown; // no repeats: the effect each sheet showed, or TShownEffects::None
    SurgeSheet LastSheet;
    TMaker LastMade;
};
