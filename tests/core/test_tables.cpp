/*
 * Tests the word tables that fill surge texts: beings, places and lairs, objects, colours,
 * magnitudes, gestures, body parts and encounter verbs. Each test scripts the dice with the draws
 * a pick should make, runs the pick, and checks its text. It also checks that no scripted draw is
 * left over and, where a being is drawn, how often the roar hook fired. Parameterised suites hold
 * the rows at the edges of each run and the rows with unexpected text. Plain tests sweep whole
 * tables to check that the being runs abut and that each roll of the word tables gives some text.
 */
#include "beings.h"
#include "picks.h"
#include "scripted_dice.h"
#include "words.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Scripted dice that count their roars.
struct TRoaringDice : TScriptedDice {
    // Forwards the script to TScriptedDice and points PlayRoar at a counter; the lambda captures
    // this, so a copy of these dice would still count into the original object.
    TRoaringDice(std::initializer_list<TDraw> script) : TScriptedDice(script)
    {
        PlayRoar = [this] { ++Roars; };
    }
    // Roar calls seen so far; the cases expect 0 or 1, one for each roaring being drawn.
    int Roars = 0;
};

// Rows of the beings table at the edges of their runs, and every row with
// something a reader would not guess: a roar, a plural written alike or in
// another case, an apostrophe.
struct BeingCase {
    // Suffix of the generated test name, so it may hold only letters, digits and underscores, and
    // it must differ from every other case's name.
    std::string name;
    // The one value scripted for the being draw, used for both the singular and the plural call.
    std::int32_t roll;
    std::string singular, plural;
    // Whether the row must call PlayRoar; this is checked for each number separately, each time
    // with fresh dice.
    bool roar;
};

class BeingRows : public testing::TestWithParam<BeingCase> {};

// Fresh dice on each pass keep a roar or an unused draw from the singular call out of the plural
// check.
TEST_P(BeingRows, GiveTheirTextsAndRoar)
{
    const auto& c = GetParam();
    for (bool plural : {false, true}) {
        TRoaringDice dice{R(173, c.roll)};
        EXPECT_EQ(PickBeing(dice, plural), plural ? c.plural : c.singular);
        EXPECT_EQ(dice.Roars, c.roar ? 1 : 0);
        // Nothing left over shows the single scripted draw was consumed, and the roar check above
        // shows the roar comes with it rather than needing a draw of its own.
        EXPECT_EQ(dice.Left(), 0u);
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Beings, BeingRows,
    testing::Values(
        BeingCase{"first_human", 0, "Human", "Humans", false},
        BeingCase{"last_human", 2, "Human", "Humans", false},
        BeingCase{"first_dwarf", 3, "Dwarf", "Dwarves", false},
        BeingCase{"last_dwarf", 6, "Dwarf", "Dwarves", false},
        BeingCase{"drow_plural_alike", 26, "Drow", "Drow", false},
        BeingCase{"king_one_roll", 66, "King", "Kings", false},
        BeingCase{"creatures_plural_in_lower_case", 71, "Creature", "creatures", false},
        BeingCase{"person_last", 92, "person", "persons", false},
        BeingCase{"dragon_roars", 93, "dragon", "dragons", true},
        BeingCase{"pegasus_after_dragon_is_silent", 94, "pegasus", "pegasuses", false},
        BeingCase{"sheep_plural_alike", 113, "Sheep", "Sheep", false},
        BeingCase{"evil_dragon_roars_plural_lower_case", 125, "Evil Dragon", "Evil dragons", true},
        BeingCase{"good_dragon_roars", 126, "Good Dragon", "Good Dragons", true},
        BeingCase{"brownie_plural_capital_singular", 134, "brownie", "Brownie", false},
        BeingCase{"pitfiend_roars", 137, "pitfiend", "Pitfiends", true},
        BeingCase{"will_o_wisp_plain_apostrophe", 145, "Will o'wisp", "Will o'wisps", false},
        BeingCase{"manscorpion_plural_lower_s", 149, "ManScorpion", "Manscorpions", false},
        BeingCase{"first_tarrasque_roars", 168, "tarrasque", "tarrasque", true},
        BeingCase{"last_tarrasque_roars", 170, "tarrasque", "tarrasque", true},
        BeingCase{"last_row_tako", 172, "Tako", "Takos", false}),
    [](const auto& info) { return info.param.name; });
// clang-format on

TEST(BeingTable, RowsCoverEveryRollOnceInOrder)
{
    // Rows hold inclusive runs from First to Last, and the checks below demand that the runs start
    // at 0, end at BeingOutcomes - 1 and abut; for example, the human run ending at 2 must be
    // followed by the dwarf run starting at 3.
    const auto rows = BeingTable();
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows.front().First, 0);
    EXPECT_EQ(rows.back().Last, BeingOutcomes - 1);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_LE(rows[i].First, rows[i].Last) << "row " << i;
        if (i > 0) {
            EXPECT_EQ(rows[i].First, rows[i - 1].Last + 1) << "row " << i << " after a gap or an overlap";
        }
    }
    // Each roll lands on the row whose run holds it.
    std::size_t row = 0;
    // One forward cursor suffices because the runs were just shown to be sorted and contiguous;
    // each roll moves it past the rows that end before that roll.
    for (std::int32_t r = 0; r < BeingOutcomes; ++r) {
        while (row < rows.size() && rows[row].Last < r)
            ++row;
        // Stops the test before rows[row] is read if a roll lies beyond the last run.
        ASSERT_LT(row, rows.size());
        TScriptedDice dice{R(BeingOutcomes, r)};
        // Comparing addresses demands that DrawBeing return the very row that rows holds, so two
        // rows with equal texts cannot hide a wrong pick.
        EXPECT_EQ(&DrawBeing(dice), &rows[row]) << "roll " << r;
    }
}

TEST(BeingTable, OnlyTheDreadfulBeingsRoar)
{
    // Collected in table order, so the expected list pins the order too; the tarrasque appears
    // once because rolls 168 to 170 share one row.
    std::vector<std::string> roaring;
    for (const auto& row : BeingTable())
        if (row.Roar)
            roaring.emplace_back(row.Singular);
    EXPECT_EQ(roaring, (std::vector<std::string>{"dragon", "Evil Dragon", "Good Dragon", "pitfiend", "tarrasque"}));
}

// Rolls 0 to 14 are plain places; rolls 15 to 18 are lairs, which also draw a being and are
// covered by PlacePicks.
struct PlaceCase {
    std::int32_t roll;
    std::string singular, plural;
};

class PlaceRows : public testing::TestWithParam<PlaceCase> {};

TEST_P(PlaceRows, GiveTheirTextsWithOneDraw)
{
    const auto& c = GetParam();
    for (bool plural : {false, true}) {
        TScriptedDice dice{R(19, c.roll)};
        std::string place;
        // PickPlace appends to its string, so starting empty leaves just the place text to
        // compare.
        PickPlace(dice, place, plural);
        EXPECT_EQ(place, plural ? c.plural : c.singular);
        // Nothing left over shows that a plain place makes no being draw.
        EXPECT_EQ(dice.Left(), 0u);
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Places, PlaceRows,
    testing::Values(
        PlaceCase{0, "river", "rivers"},   PlaceCase{1, "ocean", "oceans"},         PlaceCase{2, "city", "cities"},
        PlaceCase{3, "tree", "trees"},     PlaceCase{4, "bush", "bushes"},          PlaceCase{5, "field", "fields"},
        PlaceCase{6, "pond", "ponds"},     PlaceCase{7, "lake", "lakes"},           PlaceCase{8, "vegitation", "vegitations"},
        PlaceCase{9, "sun", "suns"},       PlaceCase{10, "moon", "moons"},          PlaceCase{11, "mountain", "mountains"},
        PlaceCase{12, "treasure", "treasures"}, PlaceCase{13, "castle", "castles"}, PlaceCase{14, "chair", "chairs"}),
    [](const auto& info) { return "r" + std::to_string(info.param.roll) + "_" + info.param.singular; });
// clang-format on

struct PickCase {
    std::string name;
    void (*pick)(TRollContext&, std::string&, bool); // PickPlace or PickBeingOrPlace
    bool plural;
    // Every draw the pick must make, in order; in these cases PickBeingOrPlace first takes R(2, 0)
    // for a being or R(2, 1) for a place, and a lair then adds a being draw.
    std::vector<TDraw> draws;
    // A lair reads as the being's singular text followed by Lair or Lairs, so plural changes only
    // the last word, as in Half-Elf Lairs.
    std::string expected;
    // Expected PlayRoar calls: 1 whenever the drawn being roars, whether it stands alone or inside
    // a lair.
    int roars;
};

class PlacePicks : public testing::TestWithParam<PickCase> {};

TEST_P(PlacePicks, DrawAndName)
{
    const auto& c = GetParam();
    // Built empty and filled with Add because the draws are held in a vector, not a brace list.
    TRoaringDice dice{};
    dice.Add(c.draws);
    // Starting with text already in place shows that picks write after it; a pick that assigned
    // instead would lose the prefix and fail.
    std::string got = "At ";
    c.pick(dice, got, c.plural);
    EXPECT_EQ(got, "At " + c.expected) << "appended to the text being built";
    EXPECT_EQ(dice.Left(), 0u) << dice.Remaining();
    EXPECT_EQ(dice.Roars, c.roars);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Lairs, PlacePicks,
    testing::Values(
        PickCase{"first_lair_singular", PickPlace, false, {R(19, 15), R(173, 3)}, "Dwarf Lair", 0},
        PickCase{"last_lair_plural_holds_a_singular_being", PickPlace, true, {R(19, 18), R(173, 17)},
                 "Half-Elf Lairs", 0},
        PickCase{"dragon_lair_roars", PickPlace, false, {R(19, 16), R(173, 93)}, "dragon Lair", 1},
        PickCase{"tarrasque_lairs_plural_roar", PickPlace, true, {R(19, 17), R(173, 170)}, "tarrasque Lairs", 1},
        PickCase{"either_being_plural", PickBeingOrPlace, true, {R(2, 0), R(173, 0)}, "Humans", 0},
        PickCase{"either_being_singular_roars", PickBeingOrPlace, false, {R(2, 0), R(173, 137)}, "pitfiend", 1},
        PickCase{"either_place_lair_makes_three_draws", PickBeingOrPlace, false, {R(2, 1), R(19, 15), R(173, 125)},
                 "Evil Dragon Lair", 1},
        PickCase{"either_place_plural", PickBeingOrPlace, true, {R(2, 1), R(19, 2)}, "cities", 0}),
    [](const auto& info) { return info.param.name; });
// clang-format on

struct WordCase {
    std::string name;
    std::vector<TDraw> draws;
    std::string (*pick)(TRollContext&);
    std::string expected;
};

class WordPicks : public testing::TestWithParam<WordCase> {};

TEST_P(WordPicks, GiveTheirRow)
{
    const auto& c = GetParam();
    TScriptedDice dice;
    dice.Add(c.draws);
    EXPECT_EQ(c.pick(dice), c.expected);
    EXPECT_EQ(dice.Left(), 0u) << dice.Remaining();
}

// Adapters that fix the plural flag and return std::string, so each pick fits the one function
// pointer type shared by WordCase and the roll sweep.
std::string Object(TRollContext& dice)
{
    return std::string(PickObject(dice, false));
}
std::string Objects(TRollContext& dice)
{
    return std::string(PickObject(dice, true));
}
std::string Magnitude(TRollContext& dice)
{
    return std::string(PickMagnitude(dice));
}
std::string Gesture(TRollContext& dice)
{
    return std::string(PickGesture(dice));
}
std::string BodyPart(TRollContext& dice)
{
    return std::string(PickBodyPart(dice));
}
std::string Verb(TRollContext& dice)
{
    return std::string(PickEncounterVerb(dice));
}
// The colour is appended: what was there stays in front.
std::string Colour(TRollContext& dice)
{
    // Seeds the text with a ~ marker; if the pick left it in front, it is stripped so only the
    // colour is compared, and otherwise a message that matches no case makes the check fail.
    std::string text = "~";
    // In the cases the colour always takes two draws, colour then shade; shade rolls 6 and 19 give
    // the bare colour, yet the shade draw is still consumed, as Left() confirms.
    PickColour(dice, text);
    return text.starts_with('~') ? text.substr(1) : "(text before the colour lost)";
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Boundaries, WordPicks,
    testing::Values(
        WordCase{"object_first", {R(32, 0)}, Object, "weapon"},
        WordCase{"objects_first", {R(32, 0)}, Objects, "weapons"},
        WordCase{"object_last", {R(32, 31)}, Object, "spell scroll"},
        WordCase{"objects_last", {R(32, 31)}, Objects, "spell scrolls"},
        WordCase{"clothing_one_text", {R(32, 2)}, Objects, "clothing"},
        WordCase{"armor_one_text", {R(32, 10)}, Objects, "armor"},
        WordCase{"mud_one_text", {R(32, 27)}, Objects, "mud"},
        WordCase{"magical_item", {R(32, 14)}, Object, "magical item"},
        WordCase{"magical_items_capital_i", {R(32, 14)}, Objects, "magical Items"},
        WordCase{"intelligent_weapons", {R(32, 22)}, Objects, "intelligent weapons"},
        WordCase{"colour_first_darkest", {R(9, 0), R(20, 0)}, Colour, "red(dark)"},
        WordCase{"colour_very_light", {R(9, 5), R(20, 3)}, Colour, "grey(very light)"},
        WordCase{"colour_last_shade", {R(9, 7), R(20, 5)}, Colour, "silver(striped)"},
        WordCase{"colour_first_plain", {R(9, 1), R(20, 6)}, Colour, "green"},
        WordCase{"colour_last_plain_still_draws_shade", {R(9, 8), R(20, 19)}, Colour, "gold"},
        WordCase{"magnitude_quarter_first", {R(11, 0)}, Magnitude, "one quarter"},
        WordCase{"magnitude_quarter_last", {R(11, 2)}, Magnitude, "one quarter"},
        WordCase{"magnitude_half_first", {R(11, 3)}, Magnitude, "half"},
        WordCase{"magnitude_half_last", {R(11, 5)}, Magnitude, "half"},
        WordCase{"magnitude_twice_first", {R(11, 6)}, Magnitude, "twice"},
        WordCase{"magnitude_twice_last", {R(11, 8)}, Magnitude, "twice"},
        WordCase{"magnitude_three", {R(11, 9)}, Magnitude, "three times"},
        WordCase{"magnitude_ten", {R(11, 10)}, Magnitude, "ten times"},
        WordCase{"gesture_first", {R(11, 0)}, Gesture, "grabs"},
        WordCase{"gesture_smiles", {R(11, 4)}, Gesture, "smiles at"},
        WordCase{"gesture_last", {R(11, 10)}, Gesture, "runs around"},
        WordCase{"body_part_first", {R(10, 0)}, BodyPart, "hands"},
        WordCase{"body_part_last", {R(10, 9)}, BodyPart, "arms"},
        WordCase{"verb_talked_first", {R(13, 0)}, Verb, "talked to by"},
        WordCase{"verb_talked_last", {R(13, 2)}, Verb, "talked to by"},
        WordCase{"verb_looked_first", {R(13, 3)}, Verb, "looked at by"},
        WordCase{"verb_looked_last", {R(13, 4)}, Verb, "looked at by"},
        WordCase{"verb_killed", {R(13, 5)}, Verb, "killed by"},
        WordCase{"verb_touched", {R(13, 6)}, Verb, "touched by"},
        WordCase{"verb_passed", {R(13, 7)}, Verb, "passed by"},
        WordCase{"verb_healed", {R(13, 8)}, Verb, "healed by"},
        WordCase{"verb_attacked_first", {R(13, 9)}, Verb, "attacked by"},
        WordCase{"verb_attacked_last", {R(13, 10)}, Verb, "attacked by"},
        WordCase{"verb_casted_first", {R(13, 11)}, Verb, "casted upon by"},
        WordCase{"verb_casted_last", {R(13, 12)}, Verb, "casted upon by"}),
    [](const auto& info) { return info.param.name; });
// clang-format on

TEST(WordPicks, EveryRollHasAText)
{
    // Each count is the one the boundary cases use for that pick, so r covers every roll from 0 to
    // n - 1; colour, with its two draws and appended result, has no entry.
    struct {
        std::int32_t n;
        std::string (*pick)(TRollContext&);
    } tables[] = {{32, Object}, {32, Objects}, {11, Magnitude}, {11, Gesture}, {10, BodyPart}, {13, Verb}};
    for (const auto& t : tables) {
        for (std::int32_t r = 0; r < t.n; ++r) {
            TScriptedDice dice{R(t.n, r)};
            // Only emptiness is checked here; the exact texts are fixed at the boundaries above.
            EXPECT_FALSE(t.pick(dice).empty());
        }
    }
}

} // namespace
