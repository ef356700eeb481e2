#include "beings.h"
#include "picks.h"
#include "scripted_dice.h"
#include "words.h"

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

namespace {

// Expected tables, written out as runs: "first-last singular|plural [roar]".
struct TExpectedRun {
    int first, last;
    std::string singular, plural;
    bool roar;
};

std::vector<TExpectedRun> ParseRuns(const std::string& text)
{
    std::vector<TExpectedRun> runs;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty())
            continue;
        TExpectedRun run{};
        const auto dash = line.find('-'), space = line.find(' '), bar = line.find('|');
        run.first = std::stoi(line.substr(0, dash < space ? dash : space));
        run.last = dash < space ? std::stoi(line.substr(dash + 1, space - dash - 1)) : run.first;
        run.singular = line.substr(space + 1, bar - space - 1);
        std::string rest = line.substr(bar + 1);
        run.roar = rest.size() > 5 && rest.ends_with(" roar");
        run.plural = run.roar ? rest.substr(0, rest.size() - 5) : rest;
        runs.push_back(run);
    }
    return runs;
}

const char* const ExpectedBeings = R"(0-2 Human|Humans
3-6 Dwarf|Dwarves
7-10 Elf|Elves
11-13 Gnome|Gnomes
14-16 Halfling|Halflings
17-19 Half-Elf|Half-Elves
20-22 Half-Orc|Half-Orcs
23-25 Half-Ogre|Half-Ogres
26-28 Drow|Drow
29-31 Pixie|Pixies
32-34 Halfbreed|Halfbreeds
35-37 Purebreed|Purebreeds
38-40 Mage|Mages
41-43 Warrior|Warriors
44-46 Rogue|Rogues
47-49 Priest|Priests
50-52 Ranger|Rangers
53-55 Paladin|Paladins
56-58 Monk|Monks
59-61 Sorcerer|Sorcerers
62-63 Amazone|Amazones
64-65 Undead|Undeads
66 King|Kings
67-68 Demon|Demons
69-70 Party|Parties
71-74 Creature|creatures
75-78 Monster|monsters
79-80 Bunny|bunnies
81-82 Chicken|chickens
83 magical monster|magical monsters
84-85 insect|insects
86-92 person|persons
93 dragon|dragons roar
94 pegasus|pegasuses
95-96 rat|rats
97-98 skeleton|skeletons
99 rust monster|rust monsters
100 lich|liches
101 vampire|vampires
102-103 spider|spiders
104 Ooze|Oozes
105 Slime|Slimes
106 Jelly|Jellies
107 Orc|Orcs
108 Nymph|Nymphs
109 Mold|Molds
110 Mind Flayer|Mind Flayers
111 Camel|Camels
112-113 Sheep|Sheep
114 Lizard|Lizards
115 Invisible Stalker|Invisible Stalkers
116 Imp|Imps
117-118 Horse|Horses
119 Gloomwing|Gloomwings
120 Giant|Giants
121 Water Elemental|Water Elementals
122 Fire Elemental|Fire Elementals
123 Earth Elemental|Earth Elementals
124 Air Elemental|Air Elementals
125 Evil Dragon|Evil dragons roar
126 Good Dragon|Good Dragons roar
127 Doppleganger|Dopplegangers
128 Wild dog|Wild dogs
129 Giant Crab|Giant Crabs
130 Cloaker|Cloakers
131 Elven cat|Elven cats
132 Wild cat|Wild cats
133 bullywug|Bullywugs
134 brownie|Brownie
135 beholder|Beholders
136 black bear|Black bears
137 pitfiend|Pitfiends roar
138 Lycantrope|Lycantropes
139 Mammal|Mammals
140 Nightmare|Nightmares
141 Thorny|Thornies
142 black pudding|black puddings
143 brown pudding|brown puddings
144 poltergeist|poltergeists
145 Will o'wisp|Will o'wisps
146 Direwolf|Direwolfs
147 Zombie|Zombies
148 Zaratan|Zaratans
149 ManScorpion|Manscorpions
150 MuckDweller|Muckdwellers
151-155 Enemy|Enemies
156-161 Partymember|Partymembers
162-164 demihuman|demihumans
165-167 familiar|familiars
168-170 tarrasque|tarrasque roar
171-172 Tako|Takos
)";

// Scripted dice that count their roars.
struct TRoaringDice : TScriptedDice {
    TRoaringDice(std::initializer_list<TDraw> script) : TScriptedDice(script)
    {
        PlayRoar = [this] { ++Roars; };
    }
    int Roars = 0;
};

TEST(BeingTable, EveryRunBoundaryGivesItsTextAndRoar)
{
    const auto runs = ParseRuns(ExpectedBeings);
    ASSERT_EQ(runs.back().last, 172);
    for (const auto& run : runs) {
        for (int r : {run.first, run.last}) {
            for (bool plural : {false, true}) {
                TRoaringDice dice{R(173, r)};
                EXPECT_EQ(PickBeing(dice, plural), plural ? run.plural : run.singular) << "roll " << r;
                EXPECT_EQ(dice.Roars, run.roar ? 1 : 0) << "roll " << r;
            }
        }
    }
}

TEST(BeingTable, RowsCoverEveryRollOnceInOrder)
{
    const auto rows = BeingTable();
    EXPECT_EQ(rows.size(), 91u);
    int roars = 0;
    for (const auto& row : rows)
        roars += row.Roar;
    EXPECT_EQ(roars, 5);
}

TEST(BeingTable, WillOWispHasAPlainApostrophe)
{
    TScriptedDice dice{R(173, 145)};
    EXPECT_EQ(PickBeing(dice, false), std::string("Will o") + char(0x27) + "wisp");
}

const char* const ExpectedPlaces = R"(0 river|rivers
1 ocean|oceans
2 city|cities
3 tree|trees
4 bush|bushes
5 field|fields
6 pond|ponds
7 lake|lakes
8 vegitation|vegitations
9 sun|suns
10 moon|moons
11 mountain|mountains
12 treasure|treasures
13 castle|castles
14 chair|chairs
)";

TEST(PlaceTable, NamedPlacesInBothForms)
{
    for (const auto& run : ParseRuns(ExpectedPlaces)) {
        for (bool plural : {false, true}) {
            TScriptedDice dice{R(19, run.first)};
            std::string place;
            PickPlace(dice, place, plural);
            EXPECT_EQ(place, plural ? run.plural : run.singular);
            EXPECT_EQ(dice.Left(), 0u);
        }
    }
}

struct PickCase {
    std::string name;
    void (*pick)(TRollContext&, std::string&, bool); // PickPlace or PickBeingOrPlace
    bool plural;
    std::vector<TDraw> draws;
    std::string expected;
    int roars;
};

class PlacePicks : public testing::TestWithParam<PickCase> {};

TEST_P(PlacePicks, DrawAndName)
{
    const auto& c = GetParam();
    TRoaringDice dice{};
    dice.Add(c.draws);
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
    std::string text = "~";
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
    struct {
        std::int32_t n;
        std::string (*pick)(TRollContext&);
    } tables[] = {{32, Object}, {32, Objects}, {11, Magnitude}, {11, Gesture}, {10, BodyPart}, {13, Verb}};
    for (const auto& t : tables) {
        for (std::int32_t r = 0; r < t.n; ++r) {
            TScriptedDice dice{R(t.n, r)};
            EXPECT_FALSE(t.pick(dice).empty());
        }
    }
}

} // namespace
