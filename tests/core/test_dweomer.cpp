/*
 * Tests DweomerCheck. It sounds the click, then takes PlatformRandom(100) to pick a row. Some rows
 * write a fixed sheet, some first roll a new target or a spell level, and the surging rows run a
 * full surge. Each case starts from a sheet with a twist in its Special line. Only the partial
 * rows keep that twist; every other row replaces it. The cue tests use the roar and click
 * callbacks to show the order in which draws and writes happen.
 */
#include "scripted_dice.h"
#include "surge.h"

#include <gtest/gtest.h>

namespace {

// A full surge from the start sheet with these draws: Caster, Permanent,
// the portal effect, no Special items.
const std::vector<TDraw> FullSurge = {R(47, 0), R(109, 94), R(24, 23), R(100, 99), R(100, 99), R(100, 99), R(100, 99)};
// Fields are in the order Target, Duration, Special, Effect. The four 99 draws for Special leave
// it at "None".
const SurgeSheet Surged{"Caster.", "Permanent.", "None",
                        "A portal near the caster is opened that leads to one of the targets (and from that target "
                        "to the caster, ofcourse). If the target IS the caster a minor globe of anihilation will be "
                        "formed."};

// The twist ends in CRLF, like the Special text that RollSurge writes.
const std::string Twist = "Delay: surge is delayed to next round.\r\n";

// The sheet before the check holds a twist in its Special line.
SurgeSheet Before()
{
    return {"Old.", "Old.", Twist, "Old."};
}

// r is the PlatformRandom(100) result that picks the row.
struct DweomerCase {
    int r;
    std::vector<TDraw> draws; // after the click and PlatformRandom(100)
    SurgeSheet after;
};

class Dweomer : public testing::TestWithParam<DweomerCase> {};

TEST_P(Dweomer, WritesItsRow)
{
    const auto& c = GetParam();
    SurgeSheet sheet = Before();
    TScriptedDice dice{P(100, c.r)};
    dice.Add(c.draws);
    DweomerCheck(dice, sheet, {});
    EXPECT_EQ(sheet, c.after);
    // Every row must use exactly its scripted draws, which shows that fixed rows draw nothing
    // after the row pick.
    EXPECT_EQ(dice.Left(), 0u) << dice.Remaining();
}

const SurgeSheet Halved{"See effect", "See effect", "See effect", "Spell functions, but its functionality is halved."};
const SurgeSheet Illusion{"Normal", "Normal", "None", "Spell seems to function, but is really an illusion."};
const SurgeSheet Functions{"Normal", "Normal", "None", "Spell functions."};
SurgeSheet Partly(int level)
{
    // The level is the R(6) draw plus 3: draw 0 gives level 3 and draw 5 gives level 8.
    return {"Normal", "Normal", Twist,
            "Spell functions partly, merge with random level " + std::to_string(level) + " spell."};
}
// Both target draws tested here, 15 and 22, write this same Target text.
const SurgeSheet OtherTarget{"Spell target.", "Normal", "None", "Spell functions, but on the above target"};
const SurgeSheet OtherDoubled{"Spell target.", "See effect", "See effect",
                              "Spell functions, on above target, variables double. (Damage, range, etc)"};
const SurgeSheet Doubled{"See effect", "See effect", "See effect",
                         "Spell functions, variables double. (Damage, range, etc)"};

// What a case's sheet shows, for its name.
std::string OutcomeName(const SurgeSheet& after)
{
    const std::pair<const SurgeSheet*, const char*> names[] = {{&Surged, "surges"},
                                                               {&Halved, "halved"},
                                                               {&Illusion, "illusion"},
                                                               {&Functions, "functions"},
                                                               {&OtherTarget, "other_target"},
                                                               {&OtherDoubled, "other_target_doubled"},
                                                               {&Doubled, "doubled"}};
    for (const auto& [sheet, name] : names)
        if (*sheet == after)
            return name;
    const std::size_t level = after.Effect.find("level ");
    return level == std::string::npos ? "unknown" : "partly_level_" + after.Effect.substr(level + 6, 1);
}

// Row bands: 0 surge, 1 to 3 halved, 4 to 9 surge, 10 to 13 illusion, 14 to 49 surge, 50 to 55
// partly, 56 to 65 functions, 66 to 75 other target, 76 to 90 surge, 91 to 95 other target
// doubled, 96 to 99 doubled. Each band is tested at both ends.
INSTANTIATE_TEST_SUITE_P(Boundaries, Dweomer,
                         testing::Values(DweomerCase{0, FullSurge, Surged}, DweomerCase{1, {}, Halved},
                                         DweomerCase{3, {}, Halved}, DweomerCase{4, FullSurge, Surged},
                                         DweomerCase{9, FullSurge, Surged}, DweomerCase{10, {}, Illusion},
                                         DweomerCase{13, {}, Illusion}, DweomerCase{14, FullSurge, Surged},
                                         DweomerCase{49, FullSurge, Surged}, DweomerCase{50, {R(6, 0)}, Partly(3)},
                                         DweomerCase{55, {R(6, 5)}, Partly(8)}, DweomerCase{56, {}, Functions},
                                         DweomerCase{65, {}, Functions}, DweomerCase{66, {R(47, 15)}, OtherTarget},
                                         DweomerCase{75, {R(47, 22)}, OtherTarget}, DweomerCase{76, FullSurge, Surged},
                                         DweomerCase{90, FullSurge, Surged}, DweomerCase{91, {R(47, 15)}, OtherDoubled},
                                         DweomerCase{95, {R(47, 15)}, OtherDoubled}, DweomerCase{96, {}, Doubled},
                                         DweomerCase{99, {}, Doubled}),
                         [](const auto& info) {
                             return "r" + std::to_string(info.param.r) + "_" + OutcomeName(info.param.after);
                         });

// Records the cues of the dice in the order they sound, with the draws taken
// so far.
struct CueLog {
    explicit CueLog(TScriptedDice& dice) : Total(dice.Left())
    {
        dice.PlayClick = [this, &dice] { Events.push_back("click after " + Taken(dice) + " draws"); };
        dice.PlayRoar = [this, &dice] { Events.push_back("roar after " + Taken(dice) + " draws"); };
    }
    std::string Taken(const TScriptedDice& dice) const { return std::to_string(Total - dice.Left()); }
    std::size_t Total;
    std::vector<std::string> Events;
};

// Row 20 surges. The Target roll draws 26 and then being 93, which roars after the third draw.
// R(240, 0) gives radius 10, matching the 10 to 250 rounding case.
TEST(Dweomer, ClickSoundsFirstAlsoBeforeAFullSurge)
{
    TScriptedDice dice{P(100, 20), R(47, 26),  R(173, 93), R(240, 0),  R(109, 94),
                       R(24, 23),  R(100, 99), R(100, 99), R(100, 99), R(100, 99)};
    CueLog log(dice);
    SurgeSheet sheet;
    DweomerCheck(dice, sheet, {});
    EXPECT_EQ(log.Events, (std::vector<std::string>{"click after 0 draws", "roar after 3 draws"}));
    EXPECT_EQ(sheet.Target, "All dragons in a 10 yard radius.");
}

// Row 91 rolls a new target (47, 44) whose being 137 roars. At that moment the sheet still equals
// Before(), so no line has been written yet.
TEST(Dweomer, FreshTargetIsRolledBeforeTheOtherLinesAreWritten)
{
    SurgeSheet sheet = Before();
    std::vector<SurgeSheet> atRoar;
    TScriptedDice dice{P(100, 91), R(47, 44), R(173, 137)};
    dice.PlayRoar = [&] { atRoar.push_back(sheet); };
    DweomerCheck(dice, sheet, {});
    ASSERT_EQ(atRoar.size(), 1u);
    EXPECT_EQ(atRoar[0], Before());
    EXPECT_EQ(sheet.Target, "A pitfiend on a Random plane.");
}

} // namespace
