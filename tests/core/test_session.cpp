/*
 * Checks a session history that keeps each command of a run as a letter, 'd' being a Dweomer
 * check, and can make any earlier sheet again from keeping points every TSessionHistory::Spacing
 * commands. It also checks the reference text that replays a run from its seed, house rules,
 * commands and list fingerprint. RunLive plays the commands one at a time on a context that counts
 * its cues, and records each sheet and maker. Every later check compares remade, streamed or
 * replayed sheets against that record. The tests cover silent remaking, reference text that reads
 * back as written, Replay reseeding its context, commands that throw and leave no trace, runs
 * under house rules, and a reference refused on another list.
 */
#include "session.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace {

// A small list whose templates fill every placeholder and write the Target line.
const TEffectList Templates = {"%target% sprouts feathers.", "%caster% and the target swap %objects%.",
                               "Target: %caster%!Effect: The target glows."};

// Surge and Dweomer mixed, long enough to pass several keeping points.
std::string MixedCommands()
{
    std::string commands;
    // The loop stops at 3 × Spacing + 5 commands, so the run passes the keeping points at Spacing,
    // 2 × Spacing and 3 × Spacing.
    for (std::size_t i = 0; commands.size() < 3 * TSessionHistory::Spacing + 5; ++i)
        commands += i % 3 == 1 || i % 7 == 0 ? 'd' : 's';
    return commands;
}

// What the live run produced: the sheet and maker after each command, and the number of cues
// sounded.
struct LiveRun {
    std::vector<SurgeSheet> sheets;
    std::vector<TMaker> makers;
    int cues = 0;
};

// Runs the commands as the window does, one at a time on its own context.
LiveRun RunLive(TSessionHistory& history, TRollContext& dice, const std::string& commands, const TEffectList& list)
{
    LiveRun run;
    // Both cues feed one counter; the tests compare totals, not which cue sounded.
    dice.PlayClick = [&run] { ++run.cues; };
    dice.PlayRoar = [&run] { ++run.cues; };
    for (const char c : commands) {
        history.Run(static_cast<TRunCommand>(c), dice, list);
        // Last() gives only the newest sheet, so it is copied after each command.
        run.sheets.push_back(history.Last());
        run.makers.push_back(history.LastMaker());
    }
    return run;
}

TEST(SessionHistory, MakesEverySheetAgainExactlyAndSilently)
{
    TRollContext dice;
    dice.PlatformSeed = 42;
    TSessionHistory history(42, ListFingerprint("the list's bytes"));
    const std::string commands = MixedCommands();
    LiveRun live = RunLive(history, dice, commands, Templates);
    // This count comes from the live run alone; the remaking below must add no cue to it.
    const int cuesAfterTheRun = live.cues;
    ASSERT_GT(cuesAfterTheRun, 0);

    ASSERT_EQ(history.Size(), commands.size());
    for (std::size_t i = 0; i < commands.size(); ++i) {
        TMaker maker;
        // Sheet remakes sheet i from the history and fills in maker. Both must match the live
        // record, and the maker's command must be the letter that ran.
        EXPECT_EQ(history.Sheet(i, Templates, &maker), live.sheets[i]) << "sheet " << i;
        EXPECT_EQ(maker, live.makers[i]) << "sheet " << i;
        EXPECT_EQ(maker.Command, static_cast<TRunCommand>(commands[i]));
    }
    // The first sheet, the one just past the keeping point at Spacing, and the last.
    for (const std::size_t i : {std::size_t{0}, TSessionHistory::Spacing + 1, commands.size() - 1}) {
        std::size_t first = 0;
        // Stretch returns the sheets of the span that holds sheet i and sets first to where it
        // starts. That start must be a keeping point and must not come after i.
        const std::vector<SurgeSheet> stretch = history.Stretch(i, Templates, first);
        ASSERT_LE(first, i);
        ASSERT_GT(first + stretch.size(), i);
        EXPECT_EQ(first % TSessionHistory::Spacing, 0u);
        for (std::size_t k = 0; k < stretch.size(); ++k)
            EXPECT_EQ(stretch[k], live.sheets[first + k]) << "sheet " << first + k;
    }
    EXPECT_EQ(live.cues, cuesAfterTheRun) << "a sheet made again sounded a cue";
}

TEST(SessionHistory, EachReferenceReplaysItsSheet)
{
    TRollContext dice;
    // The largest 32-bit seed, so the whole seed range passes through the reference text and back.
    dice.PlatformSeed = 4294967295u;
    TSessionHistory history(4294967295u, NoListFingerprint());
    const std::string commands = MixedCommands();
    const LiveRun live = RunLive(history, dice, commands, Templates);

    // Sheets at the start, just after it, at the first keeping point and at the end.
    for (const std::size_t i : {std::size_t{0}, std::size_t{1}, TSessionHistory::Spacing, commands.size() - 1}) {
        const std::string text = FormatReference(history.Reference(i));
        const TReferenceParse parse = ParseReference(text);
        ASSERT_TRUE(parse.Reference) << text << ": " << parse.Error;
        // The reference to sheet i holds the first i + 1 commands.
        EXPECT_EQ(parse.Reference->Commands, commands.substr(0, i + 1));
        EXPECT_EQ(parse.Reference->Fingerprint, NoListFingerprint());

        // A default context; Replay seeds it from the reference.
        TRollContext fresh;
        std::vector<SurgeSheet> replayed;
        Replay(*parse.Reference, fresh, Templates,
               [&](const SurgeSheet& sheet, const TMaker&) { replayed.push_back(sheet); });
        ASSERT_EQ(replayed.size(), i + 1) << text;
        EXPECT_EQ(replayed.back(), live.sheets[i]) << text;
    }
}

// The runs of a reference cross from one digit of count to two and three,
// and a run of one stands between longer ones: each sheet's reference text,
// and any part of it, is what FormatReference writes of its commands.
TEST(SessionHistory, WritesEachReferenceFromItsRuns)
{
    // Runs of 1, 2, 10, 1, 101 and 12 commands, 127 in all.
    std::string commands = "s";
    commands += "dd";
    commands += std::string(10, 's');
    commands += "d";
    commands += std::string(101, 's');
    commands += std::string(12, 'd');
    TRollContext dice;
    dice.PlatformSeed = 4294967295u;
    TSessionHistory history(4294967295u, ListFingerprint("the list's bytes"));
    RunLive(history, dice, commands, Templates);

    for (std::size_t i = 0; i < commands.size(); ++i) {
        const std::string whole = FormatReference(history.Reference(i));
        // ReferenceText and ReferenceLength must agree with the formatted whole reference for
        // every sheet.
        ASSERT_EQ(history.ReferenceText(i), whole) << "sheet " << i;
        ASSERT_EQ(history.ReferenceLength(i), whole.size()) << "sheet " << i;
        // from goes one past the end, where std::string::substr would throw. The expected text
        // therefore clamps from with std::min, and ReferenceText must give an empty text there.
        for (std::size_t from = 0; from <= whole.size() + 1; ++from) {
            // Counts of none, one, four, and everything to the end.
            for (const std::size_t count : {std::size_t{0}, std::size_t{1}, std::size_t{4}, std::string::npos})
                ASSERT_EQ(history.ReferenceText(i, from, count), whole.substr(std::min(from, whole.size()), count))
                    << "sheet " << i << " from " << from << " count " << count;
        }
    }
}

// Any stretch of sheets, from anywhere between two keeping points, comes
// back in one pass as the live run made it, with what made each.
TEST(SessionHistory, RemakesAStretchOfSheets)
{
    TRollContext dice;
    dice.PlatformSeed = 42;
    TSessionHistory history(42, NoListFingerprint());
    const std::string commands = MixedCommands();
    const LiveRun live = RunLive(history, dice, commands, Templates);

    struct TStretch {
        std::size_t First, Last;
    };
    // The first sheet alone, a span from 5 across the keeping point at Spacing, a span from that
    // keeping point to the end, and the last sheet alone.
    for (const TStretch stretch : {TStretch{0, 0}, TStretch{5, TSessionHistory::Spacing + 3},
                                   TStretch{TSessionHistory::Spacing, commands.size() - 1},
                                   TStretch{commands.size() - 1, commands.size() - 1}}) {
        std::vector<std::size_t> handed;
        // Remake hands each sheet of the span to the callback together with its index and maker.
        history.Remake(stretch.First, stretch.Last, Templates,
                       [&](std::size_t index, const SurgeSheet& sheet, const TMaker& maker) {
                           handed.push_back(index);
                           EXPECT_EQ(sheet, live.sheets[index]) << "sheet " << index;
                           EXPECT_EQ(maker, live.makers[index]) << "sheet " << index;
                       });
        // Exactly one call per sheet, in order from First.
        ASSERT_EQ(handed.size(), stretch.Last - stretch.First + 1);
        for (std::size_t k = 0; k < handed.size(); ++k)
            EXPECT_EQ(handed[k], stretch.First + k);
    }
}

// A history filled from a reference, all at once as the window opens one or
// a piece at a time as the page does, holds the run that was rolled live:
// each sheet handed over as it is kept, every cue sounded as set.
TEST(SessionHistory, ReplayFillsItAsTheLiveRunDid)
{
    const std::string commands = MixedCommands();
    TRollContext liveDice;
    liveDice.PlatformSeed = 42;
    TSessionHistory liveHistory(42, NoListFingerprint());
    const LiveRun live = RunLive(liveHistory, liveDice, commands, Templates);

    // The commands all at once, one by one, in pieces of 7, and in pieces as long as the distance
    // between keeping points.
    for (const std::size_t piece : {commands.size(), std::size_t{1}, std::size_t{7}, TSessionHistory::Spacing}) {
        SCOPED_TRACE(testing::Message() << "pieces of " << piece);
        TRollContext dice;
        // Reseed readies the context as a fresh one with seed 42 would be.
        Reseed(dice, 42);
        int cues = 0;
        dice.PlayClick = [&cues] { ++cues; };
        dice.PlayRoar = [&cues] { ++cues; };
        TSessionHistory history(42, NoListFingerprint());
        std::vector<std::size_t> handed;
        // substr clips the last piece when the commands do not divide evenly.
        for (std::size_t from = 0; from < commands.size(); from += piece)
            history.Replay(std::string_view(commands).substr(from, piece), dice, Templates, [&](std::size_t index) {
                handed.push_back(index);
                // The callback comes once a sheet is kept, so the history already holds index + 1
                // sheets.
                ASSERT_EQ(history.Size(), index + 1);
                EXPECT_EQ(history.Last(), live.sheets[index]) << "sheet " << index;
                EXPECT_EQ(history.LastMaker(), live.makers[index]) << "sheet " << index;
            });
        ASSERT_EQ(handed.size(), commands.size());
        for (std::size_t i = 0; i < handed.size(); ++i)
            ASSERT_EQ(handed[i], i);
        // Unlike a remake, a replay sounds the cues, as many as the live run did.
        EXPECT_EQ(cues, live.cues);
        // Both histories give the same reference for the whole run.
        EXPECT_EQ(history.Reference(commands.size() - 1), liveHistory.Reference(commands.size() - 1));
        for (const std::size_t i : {std::size_t{0}, TSessionHistory::Spacing + 1, commands.size() - 2})
            EXPECT_EQ(history.Sheet(i, Templates), live.sheets[i]) << "sheet " << i;
        // The dice go on as the live run's would.
        TRollContext liveNextDice = liveDice;
        // The cues are dropped so these extra rolls touch no counter, and the live dice are copied
        // so their own state stays as it was.
        liveNextDice.PlayClick = liveNextDice.PlayRoar = dice.PlayClick = dice.PlayRoar = nullptr;
        SurgeSheet next = history.Last(), liveNext = liveHistory.Last();
        RollSurge(dice, next, Templates);
        RollSurge(liveNextDice, liveNext, Templates);
        EXPECT_EQ(next, liveNext);
    }
}

// A replay stopped by a command that throws keeps the sheets made before
// it, and the run goes on from the last of them.
TEST(SessionHistory, ReplayStoppedPartWayKeepsTheSheetsBeforeIt)
{
    const std::string commands = MixedCommands();
    // The first Dweomer check at or after Spacing + 2, which is past a keeping point.
    const std::size_t failing = commands.find('d', TSessionHistory::Spacing + 2);
    ASSERT_NE(failing, std::string::npos);
    TRollContext dice;
    Reseed(dice, 42);
    std::size_t checks = 0;
    // The number of 'd' commands before it, which is the index of its click when counting from
    // zero.
    const std::size_t failingCheck = std::count(commands.begin(), commands.begin() + failing, 'd');
    // Only the click of that one check throws. Every later click passes, because checks has moved
    // beyond it.
    dice.PlayClick = [&] {
        if (checks++ == failingCheck)
            throw std::runtime_error("the sound failed");
    };
    TSessionHistory history(42, NoListFingerprint());
    std::size_t handed = 0;
    EXPECT_THROW(history.Replay(commands, dice, Templates, [&](std::size_t) { ++handed; }), std::runtime_error);
    // The sheets before the failing command are kept and handed on; the failing one is neither
    // kept nor handed on.
    EXPECT_EQ(history.Size(), failing);
    EXPECT_EQ(handed, failing);

    std::vector<SurgeSheet> expected;
    TRollContext fresh;
    // A reference built by hand: seed 42, the commands that were kept, no fingerprint. A fresh
    // replay of it gives the sheet the history must end on.
    Replay({42, commands.substr(0, failing), std::nullopt}, fresh, Templates,
           [&](const SurgeSheet& sheet, const TMaker&) { expected.push_back(sheet); });
    EXPECT_EQ(history.Last(), expected.back());
    // The rest of the commands, the failed one included, run on the same dice, and the full
    // reference must then replay to the same last sheet.
    history.Replay(std::string_view(commands).substr(failing), dice, Templates);
    ASSERT_EQ(history.Size(), commands.size());
    Replay(history.Reference(commands.size() - 1), fresh, Templates,
           [&](const SurgeSheet& sheet, const TMaker&) { expected.push_back(sheet); });
    EXPECT_EQ(history.Last(), expected.back());
}

// A command that fails part way (here a cue that throws, as a sound layer
// out of memory would) leaves no trace: the run goes on as if it had never
// been pressed, and every sheet after it still replays from its reference.
struct FailedCommand {
    const char* Name;
    std::size_t At;  // the first command that may fail
    bool FailsClick; // the click, sounded before a Dweomer check draws; else the roar, mid-roll
    // The house rules the history runs under; there are none unless a case sets them.
    TRules Rules = {};
};

void PrintTo(const FailedCommand& failure, std::ostream* out)
{
    *out << failure.Name;
}

class FailedCommands : public testing::TestWithParam<FailedCommand> {};

TEST_P(FailedCommands, LeaveTheRunAsItWas)
{
    const FailedCommand failure = GetParam();
    TRollContext dice;
    dice.PlatformSeed = 42;
    TSessionHistory history(42, NoListFingerprint(), failure.Rules);
    // armed lets fail throw once; failed stops later commands from arming it again.
    bool armed = false, failed = false;
    const auto fail = [&] {
        if (armed) {
            armed = false;
            throw std::runtime_error("the sound failed");
        }
    };
    if (failure.FailsClick)
        dice.PlayClick = fail;
    else
        dice.PlayRoar = fail;

    std::vector<SurgeSheet> live;
    const std::string commands = MixedCommands();
    std::string run;
    for (const char c : commands) {
        // Armed only before the first failure, from the At-th kept command on. For a click it is
        // armed only on a 'd', the command that sounds one.
        armed = !failed && run.size() >= failure.At && (c == 'd' || !failure.FailsClick);
        // The last sheet before the command, which a failure must leave untouched.
        const SurgeSheet before = history.Last();
        try {
            history.Run(static_cast<TRunCommand>(c), dice, Templates);
        } catch (const std::runtime_error&) {
            failed = true;
            ASSERT_EQ(history.Size(), run.size());
            ASSERT_EQ(history.Last(), before) << "the failed command changed the last sheet";
            // The failed command is left out of run, and the loop goes on to the next one.
            continue;
        }
        run += c;
        live.push_back(history.Last());
    }
    ASSERT_TRUE(failed) << "no command failed";

    ASSERT_EQ(history.Size(), run.size());
    for (std::size_t i = 0; i < run.size(); ++i) {
        // Every kept sheet is remade as it was live, and its reference text equals the formatted
        // reference.
        EXPECT_EQ(history.Sheet(i, Templates), live[i]) << "sheet " << i;
        EXPECT_EQ(history.ReferenceText(i), FormatReference(history.Reference(i))) << "sheet " << i;
    }
    TRollContext fresh;
    SurgeSheet last;
    Replay(history.Reference(run.size() - 1), fresh, Templates,
           [&](const SurgeSheet& sheet, const TMaker&) { last = sheet; });
    EXPECT_EQ(last, live.back()) << "the dice went on from the failed command";
}

// Failures at a keeping point, mid-roll past one, in the very first command, and under house
// rules.
INSTANTIATE_TEST_SUITE_P(
    Session, FailedCommands,
    testing::Values(FailedCommand{"a_click_at_a_keeping_point", TSessionHistory::Spacing, true},
                    FailedCommand{"a_roar_mid_roll", TSessionHistory::Spacing + 3, false},
                    FailedCommand{"a_roar_in_the_first_command", 0, false},
                    FailedCommand{"a_roar_under_no_repeats", TSessionHistory::Spacing + 3, false, {false, true, false}},
                    FailedCommand{"a_click_under_every_rule", TSessionHistory::Spacing, true, {true, true, true}}),
    [](const testing::TestParamInfo<FailedCommand>& info) { return std::string(info.param.Name); });

// A run under house rules: every sheet made again from its keeping point,
// the effects shown since the pool began again included, and each reference
// naming the rules and replaying its sheet.  The pool of 22 built-in effects
// and 4 templates begins again many times, across keeping points.
struct RulesCase {
    const char* Name;
    TRules Rules;
};

void PrintTo(const RulesCase& c, std::ostream* out)
{
    *out << c.Name;
}

class RunsUnderRules : public testing::TestWithParam<RulesCase> {};

// The list above plus a template with dice, so the dice rolled rule changes its text.
const TEffectList DiceTemplates = {"%target% sprouts feathers.", "%caster% and the target swap %objects%.",
                                   "Target: %caster%!Effect: The target glows.", "The caster takes 2d6 and d20."};

TEST_P(RunsUnderRules, MakeEverySheetAgainAndReplayEachReference)
{
    const TRules rules = GetParam().Rules;
    TRollContext dice;
    dice.PlatformSeed = 42;
    TSessionHistory history(42, ListFingerprint("the list's bytes"), rules);
    EXPECT_EQ(history.Rules(), rules);
    // Twice the mixed commands: 6 × Spacing + 10 in all.
    const std::string commands = MixedCommands() + MixedCommands();
    const LiveRun live = RunLive(history, dice, commands, DiceTemplates);

    TRollContext plainDice;
    plainDice.PlatformSeed = 42;
    TSessionHistory plain(42, ListFingerprint("the list's bytes"));
    const LiveRun withoutRules = RunLive(plain, plainDice, commands, DiceTemplates);
    // The same seed and commands without rules must give different sheets, or the case would test
    // nothing.
    EXPECT_NE(live.sheets, withoutRules.sheets) << "the rules changed nothing";

    for (std::size_t i = 0; i < commands.size(); ++i)
        ASSERT_EQ(history.Sheet(i, DiceTemplates), live.sheets[i]) << "sheet " << i;
    std::size_t first = 0;
    // A stretch from past the third keeping point.
    const std::vector<SurgeSheet> stretch = history.Stretch(3 * TSessionHistory::Spacing + 9, DiceTemplates, first);
    for (std::size_t k = 0; k < stretch.size(); ++k)
        EXPECT_EQ(stretch[k], live.sheets[first + k]) << "sheet " << first + k;
    // From just before the first keeping point to just past the second, so the remake crosses
    // both.
    history.Remake(TSessionHistory::Spacing - 2, 2 * TSessionHistory::Spacing + 2, DiceTemplates,
                   [&](std::size_t index, const SurgeSheet& sheet, const TMaker&) {
                       EXPECT_EQ(sheet, live.sheets[index]) << "sheet " << index;
                   });

    for (const std::size_t i : {std::size_t{0}, TSessionHistory::Spacing + 7, commands.size() - 1}) {
        const std::string text = history.ReferenceText(i);
        EXPECT_EQ(text, FormatReference(history.Reference(i)));
        // The text begins with the seed, a dash, the rule letters and another dash, for example
        // "42-rn-" under no repeats.
        EXPECT_EQ(text.rfind("42-" + FormatRules(rules) + "-", 0), 0u) << text;
        const TReferenceParse parse = ParseReference(text);
        ASSERT_TRUE(parse.Reference) << text << ": " << parse.Error;
        EXPECT_EQ(parse.Reference->Rules, rules);
        TRollContext fresh;
        SurgeSheet last;
        std::size_t made = 0;
        Replay(*parse.Reference, fresh, DiceTemplates, [&](const SurgeSheet& sheet, const TMaker&) {
            last = sheet;
            ++made;
        });
        ASSERT_EQ(made, i + 1);
        EXPECT_EQ(last, live.sheets[i]) << text;
    }
}

INSTANTIATE_TEST_SUITE_P(Session, RunsUnderRules,
                         testing::Values(RulesCase{"only_my_list", {true, false, false}},
                                         RulesCase{"no_repeats", {false, true, false}},
                                         RulesCase{"dice_rolled", {false, false, true}},
                                         RulesCase{"every_rule", {true, true, true}}),
                         [](const testing::TestParamInfo<RulesCase>& info) { return std::string(info.param.Name); });

TEST(Replay, RefusesRulesThatCannotRunOnTheList)
{
    TRollContext dice;
    bool made = false;
    // Only my list on an empty list: Replay throws invalid_argument before it hands over any
    // sheet.
    EXPECT_THROW(Replay({1, "s", std::nullopt, {true, false, false}}, dice, {},
                        [&](const SurgeSheet&, const TMaker&) { made = true; }),
                 std::invalid_argument);
    EXPECT_FALSE(made);
}

// Dice reseeded after a run roll as fresh dice of that seed do, the first
// roll making the ISAAC generator anew, and keep the cues they had.
TEST(Reseed, StartsTheDiceAsARunBeginsAndKeepsTheCues)
{
    TRollContext used;
    used.PlatformSeed = 9;
    SurgeSheet sheet;
    RollSurge(used, sheet, Templates);
    // After the first roll, the context holds its shared generator.
    ASSERT_NE(used.SharedIsaac(), nullptr);
    int clicks = 0;
    used.PlayClick = [&] { ++clicks; };

    // Reseed sets the new seed and drops the generator, so the next roll builds it anew.
    Reseed(used, 77);
    EXPECT_EQ(used.PlatformSeed, 77u);
    EXPECT_EQ(used.SharedIsaac(), nullptr);
    TRollContext fresh;
    fresh.PlatformSeed = 77;
    SurgeSheet again, expected;
    for (const TRunCommand command : {TRunCommand::Surge, TRunCommand::Dweomer, TRunCommand::Surge}) {
        // A surge, a Dweomer check and another surge: each command's result and sheet must match
        // those of the fresh context.
        EXPECT_EQ(RunCommand(command, used, again, Templates), RunCommand(command, fresh, expected, Templates));
        EXPECT_EQ(again, expected);
    }
    EXPECT_EQ(used.PlatformSeed, fresh.PlatformSeed);
    // One click, from the single Dweomer check: Reseed kept the cue, and the fresh context had
    // none.
    EXPECT_EQ(clicks, 1);
}

TEST(Replay, ReseedsTheContextItIsGiven)
{
    const TReference reference{123456, "sdds", std::nullopt};
    std::vector<SurgeSheet> first, second;
    TRollContext dice;
    // Two replays of one reference on one context. The second must repeat the first, so Replay
    // reseeds instead of going on from the dice as they were left.
    Replay(reference, dice, Templates, [&](const SurgeSheet& sheet, const TMaker&) { first.push_back(sheet); });
    Replay(reference, dice, Templates, [&](const SurgeSheet& sheet, const TMaker&) { second.push_back(sheet); });
    EXPECT_EQ(first, second);
}

TEST(Replay, SoundsTheCuesOfTheContext)
{
    int clicks = 0;
    TRollContext dice;
    dice.PlayClick = [&] { ++clicks; };
    // "sdsdd" holds three 'd' commands, which give three clicks, even with an empty list.
    Replay({1, "sdsdd", std::nullopt}, dice, {}, [](const SurgeSheet&, const TMaker&) {});
    EXPECT_EQ(clicks, 3);
}

struct MismatchCase {
    const char* name;
    std::optional<TFingerprint> referenced;
    TFingerprint inUse;
    bool refused;
};

void PrintTo(const MismatchCase& c, std::ostream* os)
{
    *os << c.name;
}

class ListMismatches : public testing::TestWithParam<MismatchCase> {};

TEST_P(ListMismatches, RefuseOnlyAnotherList)
{
    const auto& c = GetParam();
    // ListMismatch gives a reason when the reference cannot play on the list in use, and nothing
    // otherwise.
    const std::optional<std::string> why = ListMismatch({1, "s", c.referenced}, c.inUse);
    EXPECT_EQ(why.has_value(), c.refused);
    if (why) {
        EXPECT_NE(why->find("a different effect list is in use"), std::string::npos) << *why;
    }
}

// A reference without a fingerprint plays on any list. One with a fingerprint needs the same
// fingerprint, and a change in its last bit, or no list in use at all, refuses it.
INSTANTIATE_TEST_SUITE_P(
    Lists, ListMismatches,
    testing::Values(MismatchCase{"no_fingerprint_plays_on_any_list", std::nullopt, 0x12345678u, false},
                    MismatchCase{"the_same_list", 0x12345678u, 0x12345678u, false},
                    MismatchCase{"another_list", 0x12345678u, 0x12345679u, true},
                    MismatchCase{"a_list_where_none_is_in_use", 0x12345678u, NoListFingerprint(), true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Maker, NamesWhatMadeTheSheet)
{
    // A plain surge is named by its command alone; a Dweomer check adds its outcome after a colon.
    EXPECT_STREQ(DescribeMaker({TRunCommand::Surge, TDweomerOutcome::Surge}), "Surge");
    EXPECT_STREQ(DescribeMaker({TRunCommand::Dweomer, TDweomerOutcome::Surge}), "Dweomer: surge");
    EXPECT_STREQ(DescribeMaker({TRunCommand::Dweomer, TDweomerOutcome::Normal}), "Dweomer: the spell works normally");
}

} // namespace
