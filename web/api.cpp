// The page's way into the core: a few C functions that pass texts as raw
// Windows-1252 bytes (a pointer and a length), for the page to decode.
//
// Every call into random/, tables/ and surge/ that the page makes to roll is
// in this file; the check and the import are in tools.cpp, a module of their
// own that the page loads when a file is picked.  The module holds one run at a time (its seed, its list and
// every sheet it made, as the window does), the list in use and one set of
// dice.
#include "buffers.h"
#include "effectlist.h"
#include "reference.h"
#include "rollcontext.h"
#include "rules.h"
#include "session.h"
#include "sheet.h"
#include "surge.h"

#include <emscripten/emscripten.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace {

TRollContext Dice;
// The list in use, and its fingerprint: no list until one is read.
std::shared_ptr<const TEffectList> List = std::make_shared<const TEffectList>();
TFingerprint ListPrint = NoListFingerprint();
// The house rules that the next run begins under.
TRules Rules;

// The run: every sheet it made, on the list it was made with.  A run keeps
// its list, so that its sheets are made again as they were after another
// list has come into use; the next command then begins a new run.  The
// same bytes read again are the same list, and the run goes on.
struct TRun {
    TSessionHistory History;
    std::shared_ptr<const TEffectList> List;
    std::string Pending; // commands of a reference still to be run
};
std::optional<TRun> Run;

// The sheet picked to be read, and what made it.
SurgeSheet Picked;
TMaker PickedMaker;
std::size_t PickedIndex = 0;

using web::Input;
using web::Output;

// What the last roll asked for and how it ended: the page reads each field
// through its own function.
struct TRollOutcome {
    int Roars = 0;
    int Clicks = 0;
    bool Failed = false;
};
TRollOutcome Outcome;

// The page plays the sounds once the roll has returned: the cues count them.
void Listen()
{
    Dice.PlayRoar = [] { ++Outcome.Roars; };
    Dice.PlayClick = [] { ++Outcome.Clicks; };
}

// Runs a roll: 1 when it ended, 0 when it failed (the lines written so far
// stay).  qv_roars() and qv_clicks() then tell the sounds it asked for.
template <typename F>
int Rolled(F roll)
{
    Listen();
    Outcome = {};
    try {
        roll();
    } catch (const std::exception& e) {
        Outcome.Failed = true;
        Output = e.what();
    }
    return Outcome.Failed ? 0 : 1;
}

const std::string& Line(int which)
{
    switch (which) {
    case 0: return Picked.Target;
    case 1: return Picked.Duration;
    case 2: return Picked.Special;
    default: return Picked.Effect;
    }
}

// A new run from where the dice stand, on the list in use.  The first run
// takes the dice as they were seeded; a later one starts them afresh from
// the general generator's state, so that its seed replays it.
void BeginRun()
{
    if (Run)
        Reseed(Dice, Dice.PlatformSeed);
    Run.emplace(TRun{TSessionHistory(Dice.PlatformSeed, ListPrint, Rules), List, {}});
}

void Command(TRunCommand command)
{
    if (!Run || Run->History.List() != ListPrint || Run->History.Rules() != Rules || !Run->Pending.empty())
        BeginRun();
    Run->History.Run(command, Dice, *Run->List);
}

std::size_t Sheets()
{
    return Run ? Run->History.Size() : 0;
}

} // namespace

extern "C" {

// ---- The dice ----------------------------------------------------------------

EMSCRIPTEN_KEEPALIVE void qv_seed(std::uint32_t seed)
{
    Dice.PlatformSeed = seed;
}

EMSCRIPTEN_KEEPALIVE void qv_seed_from_clock()
{
    Dice.SeedPlatformRandom();
}

// A new run, seeded from the clock, begins with the next command; the run on
// hand is let go.
EMSCRIPTEN_KEEPALIVE void qv_new_run()
{
    Dice.SeedPlatformRandom();
    Reseed(Dice, Dice.PlatformSeed);
    Run.reset();
}

// ---- The house rules ---------------------------------------------------------

// The rules as the page passes them: a bit a rule.
constexpr int OnlyMyListBit = 1, NoRepeatsBit = 2, RollDiceBit = 4;

int RuleBits(const TRules& rules)
{
    return (rules.OnlyMyList ? OnlyMyListBit : 0) | (rules.NoRepeats ? NoRepeatsBit : 0) |
           (rules.RollDice ? RollDiceBit : 0);
}

// Chooses the house rules for the runs to come, a bit a rule: 1 only my
// list, 2 no repeats, 4 dice rolled (0: none).  A run's rules are part of
// it, so the next qv_surge() or qv_dweomer() under other rules than the
// run's begins a new run; the run on hand is left as it is until then.
// 0 when they are chosen, -1 when they cannot run on the list in use (only
// my list, and a list of no template): then qv_error() tells why and the
// rules stay as they were.  Bits above 4 are refused likewise.
EMSCRIPTEN_KEEPALIVE int qv_set_rules(int bits)
{
    const TRules rules{(bits & OnlyMyListBit) != 0, (bits & NoRepeatsBit) != 0, (bits & RollDiceBit) != 0};
    if ((bits & ~(OnlyMyListBit | NoRepeatsBit | RollDiceBit)) != 0) {
        Output = "unknown house rule bits " + std::to_string(bits);
        return -1;
    }
    if (const std::optional<std::string> why = RulesRefused(rules, *List)) {
        Output = *why;
        return -1;
    }
    Rules = rules;
    return 0;
}

// The rules chosen for the runs to come, as qv_set_rules takes them.
EMSCRIPTEN_KEEPALIVE int qv_rules()
{
    return RuleBits(Rules);
}

// The rules of the run on hand (those chosen while there is none), as
// qv_set_rules takes them: what its sheets were made under.
EMSCRIPTEN_KEEPALIVE int qv_run_rules()
{
    return RuleBits(Run ? Run->History.Rules() : Rules);
}

// The display names of the run's rules, into the output (qv_output_length):
// "House rules: only my list, no repeats", or an empty text without rules.
EMSCRIPTEN_KEEPALIVE const char* qv_run_rules_text()
{
    Output = DescribeRules(Run ? Run->History.Rules() : Rules);
    return Output.data();
}

// ---- The effect list ---------------------------------------------------------

// Makes the templates of the input bytes the list in use, as the loader
// reads a file.  The number of templates, or -1 (the list is left as it was).
EMSCRIPTEN_KEEPALIVE int qv_use_input()
{
    try {
        auto list = std::make_shared<const TEffectList>(ParseEffectList(Input));
        const TFingerprint print = ListFingerprint(Input);
        List = std::move(list);
        ListPrint = print;
        return static_cast<int>(List->size());
    } catch (const std::exception&) {
        return -1;
    }
}

// ---- The run ---------------------------------------------------------------------

// Runs the next command of the run, built on its last sheet; the first
// command, and the first after another list or other house rules came into
// use, begins a run.  0 when it failed: qv_error() then tells why (rules
// that cannot run on the list in use, say, which a list read after they
// were chosen may bring about).
EMSCRIPTEN_KEEPALIVE int qv_surge()
{
    return Rolled([] { Command(TRunCommand::Surge); });
}

EMSCRIPTEN_KEEPALIVE int qv_dweomer()
{
    return Rolled([] { Command(TRunCommand::Dweomer); });
}

// The roars and the clicks the last roll asked for, in that order.
EMSCRIPTEN_KEEPALIVE int qv_roars()
{
    return Outcome.Roars;
}
EMSCRIPTEN_KEEPALIVE int qv_clicks()
{
    return Outcome.Clicks;
}

// Opens the reference held in the input bytes: a run from its seed under its
// house rules on the list in use, whose commands qv_replay_step then runs.
// 0 when it may be replayed, -1 for a bad reference (a rule this version
// does not know among them), -2 for one made with another list, -3 for rules
// that cannot run on the list in use (only my list, and a list of no
// template); then qv_error() tells why, and the run on hand is kept.  Once
// opened, its rules are the rules chosen (qv_rules()), so that the run goes
// on under them.
EMSCRIPTEN_KEEPALIVE int qv_open_reference()
{
    try {
        const TReferenceParse parse = ParseReference(Input);
        if (!parse.Reference) {
            Output = parse.Error;
            return -1;
        }
        if (const std::optional<std::string> why = ListMismatch(*parse.Reference, ListPrint)) {
            Output = *why;
            return -2;
        }
        if (const std::optional<std::string> why = RulesRefused(parse.Reference->Rules, *List)) {
            Output = *why;
            return -3;
        }
        Reseed(Dice, parse.Reference->Seed);
        Rules = parse.Reference->Rules;
        Run.emplace(TRun{TSessionHistory(parse.Reference->Seed, ListPrint, Rules), List, parse.Reference->Commands});
        return 0;
    } catch (const std::exception&) {
        Output = "not enough memory to open it";
        return -1;
    }
}

// Runs at most `count` more commands of the reference opened, silently: the
// commands still to run (0 once all have run), or -1 when memory ran out.
EMSCRIPTEN_KEEPALIVE double qv_replay_step(double count)
{
    if (!Run)
        return 0;
    try {
        std::string& pending = Run->Pending;
        const std::size_t steps = std::min(pending.size(), static_cast<std::size_t>(count));
        Run->History.Replay(std::string_view(pending).substr(0, steps), Dice, *Run->List);
        pending.erase(0, steps);
        return static_cast<double>(pending.size());
    } catch (const std::exception&) {
        Run.reset();
        return -1;
    }
}

// 1 while the run's list is the list in use (the same bytes), 0 when the
// next command begins a new run.
EMSCRIPTEN_KEEPALIVE int qv_run_on_list()
{
    return Run && Run->History.List() == ListPrint ? 1 : 0;
}

// The sheets of the run so far, and its seed.
EMSCRIPTEN_KEEPALIVE double qv_sheets()
{
    return static_cast<double>(Sheets());
}
EMSCRIPTEN_KEEPALIVE std::uint32_t qv_run_seed()
{
    return Run ? Run->History.Seed() : Dice.PlatformSeed;
}

// Picks sheet `index` of the run (0 the first) for qv_line, qv_maker,
// qv_copy_text and qv_reference: 1, or 0 when there is no such sheet.
EMSCRIPTEN_KEEPALIVE int qv_pick(double index)
{
    if (!(index >= 0) || index >= static_cast<double>(Sheets()))
        return 0;
    const auto at = static_cast<std::size_t>(index);
    try {
        if (at + 1 == Sheets()) {
            Picked = Run->History.Last();
            PickedMaker = Run->History.LastMaker();
        } else {
            Picked = Run->History.Sheet(at, *Run->List, &PickedMaker);
        }
        PickedIndex = at;
        return 1;
    } catch (const std::exception&) {
        return 0;
    }
}

// Line 0 Target, 1 Duration, 2 Special, 3 Effect of the sheet picked: its
// bytes as held.
EMSCRIPTEN_KEEPALIVE const char* qv_line(int which)
{
    return Line(which).data();
}
EMSCRIPTEN_KEEPALIVE std::size_t qv_line_length(int which)
{
    return Line(which).size();
}

// The texts below go into one output, read with qv_output_length.

// What made the sheet picked: "Surge", "Dweomer: surge" ...
EMSCRIPTEN_KEEPALIVE const char* qv_maker()
{
    Output = DescribeMaker(PickedMaker);
    return Output.data();
}

// The text that Copy puts on the clipboard for the sheet picked.
EMSCRIPTEN_KEEPALIVE const char* qv_copy_text()
{
    Output = CopyText(Picked);
    return Output.data();
}

// The reference of the sheet picked, with the list's fingerprint, in time
// that grows with its length rather than with the sheet's index.
EMSCRIPTEN_KEEPALIVE const char* qv_reference()
{
    Output = Run ? Run->History.ReferenceText(PickedIndex) : std::string();
    return Output.data();
}

// Why the last reference could not be opened, the last rules could not be
// chosen, or the last command failed.
EMSCRIPTEN_KEEPALIVE const char* qv_error()
{
    return Output.data();
}

} // extern "C"
