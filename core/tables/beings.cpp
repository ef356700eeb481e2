/*
 * Holds the being and place tables and their draws. A being is one Roll(173) mapped through
 * BeingIndex to one of 91 rows, so a row's weight is the width of its run: "person" (86 to 92)
 * comes up 7 times in 173 and "King" once. A place draws Roll(19) first, and a lair draws a being
 * on top of that. Each draw reports whether it landed on a roaring row and leaves the roar itself
 * to the caller.
 */
#include "beings.h"

#include "dice.h"
#include "table.h"

namespace {

// clang-format off
constexpr TBeingRow Beings[] = {
    {0, 2, "Human", "Humans", false},
    {3, 6, "Dwarf", "Dwarves", false},
    {7, 10, "Elf", "Elves", false},
    {11, 13, "Gnome", "Gnomes", false},
    {14, 16, "Halfling", "Halflings", false},
    {17, 19, "Half-Elf", "Half-Elves", false},
    {20, 22, "Half-Orc", "Half-Orcs", false},
    {23, 25, "Half-Ogre", "Half-Ogres", false},
    {26, 28, "Drow", "Drow", false},
    {29, 31, "Pixie", "Pixies", false},
    {32, 34, "Halfbreed", "Halfbreeds", false},
    {35, 37, "Purebreed", "Purebreeds", false},
    {38, 40, "Mage", "Mages", false},
    {41, 43, "Warrior", "Warriors", false},
    {44, 46, "Rogue", "Rogues", false},
    {47, 49, "Priest", "Priests", false},
    {50, 52, "Ranger", "Rangers", false},
    {53, 55, "Paladin", "Paladins", false},
    {56, 58, "Monk", "Monks", false},
    {59, 61, "Sorcerer", "Sorcerers", false},
    {62, 63, "Amazone", "Amazones", false},
    {64, 65, "Undead", "Undeads", false},
    {66, 66, "King", "Kings", false},
    {67, 68, "Demon", "Demons", false},
    {69, 70, "Party", "Parties", false},
    {71, 74, "Creature", "creatures", false},
    {75, 78, "Monster", "monsters", false},
    {79, 80, "Bunny", "bunnies", false},
    {81, 82, "Chicken", "chickens", false},
    {83, 83, "magical monster", "magical monsters", false},
    {84, 85, "insect", "insects", false},
    {86, 92, "person", "persons", false},
    {93, 93, "dragon", "dragons", true},
    {94, 94, "pegasus", "pegasuses", false},
    {95, 96, "rat", "rats", false},
    {97, 98, "skeleton", "skeletons", false},
    {99, 99, "rust monster", "rust monsters", false},
    {100, 100, "lich", "liches", false},
    {101, 101, "vampire", "vampires", false},
    {102, 103, "spider", "spiders", false},
    {104, 104, "Ooze", "Oozes", false},
    {105, 105, "Slime", "Slimes", false},
    {106, 106, "Jelly", "Jellies", false},
    {107, 107, "Orc", "Orcs", false},
    {108, 108, "Nymph", "Nymphs", false},
    {109, 109, "Mold", "Molds", false},
    {110, 110, "Mind Flayer", "Mind Flayers", false},
    {111, 111, "Camel", "Camels", false},
    {112, 113, "Sheep", "Sheep", false},
    {114, 114, "Lizard", "Lizards", false},
    {115, 115, "Invisible Stalker", "Invisible Stalkers", false},
    {116, 116, "Imp", "Imps", false},
    {117, 118, "Horse", "Horses", false},
    {119, 119, "Gloomwing", "Gloomwings", false},
    {120, 120, "Giant", "Giants", false},
    {121, 121, "Water Elemental", "Water Elementals", false},
    {122, 122, "Fire Elemental", "Fire Elementals", false},
    {123, 123, "Earth Elemental", "Earth Elementals", false},
    {124, 124, "Air Elemental", "Air Elementals", false},
    {125, 125, "Evil Dragon", "Evil dragons", true},
    {126, 126, "Good Dragon", "Good Dragons", true},
    {127, 127, "Doppleganger", "Dopplegangers", false},
    {128, 128, "Wild dog", "Wild dogs", false},
    {129, 129, "Giant Crab", "Giant Crabs", false},
    {130, 130, "Cloaker", "Cloakers", false},
    {131, 131, "Elven cat", "Elven cats", false},
    {132, 132, "Wild cat", "Wild cats", false},
    {133, 133, "bullywug", "Bullywugs", false},
    {134, 134, "brownie", "Brownie", false},
    {135, 135, "beholder", "Beholders", false},
    {136, 136, "black bear", "Black bears", false},
    {137, 137, "pitfiend", "Pitfiends", true},
    {138, 138, "Lycantrope", "Lycantropes", false},
    {139, 139, "Mammal", "Mammals", false},
    {140, 140, "Nightmare", "Nightmares", false},
    {141, 141, "Thorny", "Thornies", false},
    {142, 142, "black pudding", "black puddings", false},
    {143, 143, "brown pudding", "brown puddings", false},
    {144, 144, "poltergeist", "poltergeists", false},
    {145, 145, "Will o'wisp", "Will o'wisps", false},
    {146, 146, "Direwolf", "Direwolfs", false},
    {147, 147, "Zombie", "Zombies", false},
    {148, 148, "Zaratan", "Zaratans", false},
    {149, 149, "ManScorpion", "Manscorpions", false},
    {150, 150, "MuckDweller", "Muckdwellers", false},
    {151, 155, "Enemy", "Enemies", false},
    {156, 161, "Partymember", "Partymembers", false},
    {162, 164, "demihuman", "demihumans", false},
    {165, 167, "familiar", "familiars", false},
    {168, 170, "tarrasque", "tarrasque", true},
    {171, 172, "Tako", "Takos", false},
};
// Pins the row count, which must also stay at most 256 for the unsigned char slots of TIndex.
static_assert(std::size(Beings) == 91);
// The rows must run from 0 to 172 with no gap or overlap; with that, every slot of BeingIndex is
// filled.
static_assert(table::Covers(Beings, BeingOutcomes));
// Built at compile time: Of[r] is the row whose run holds r, so a draw is one array read instead
// of a search.
constexpr table::TIndex<std::size(Beings), BeingOutcomes> BeingIndex(Beings);

struct TPlaceWord {
    const char* Singular;
    const char* Plural;
};

// Fifteen equally weighted places, indexed straight by the Roll(19) value when it is below 15.
constexpr TPlaceWord Places[] = {
    {"river", "rivers"},     {"ocean", "oceans"},   {"city", "cities"},         {"tree", "trees"},
    {"bush", "bushes"},      {"field", "fields"},   {"pond", "ponds"},          {"lake", "lakes"},
    {"vegitation", "vegitations"}, {"sun", "suns"}, {"moon", "moons"},          {"mountain", "mountains"},
    {"treasure", "treasures"}, {"castle", "castles"}, {"chair", "chairs"},
};
// clang-format on
// Roll values past the named places are lairs.
static_assert(std::size(Places) == 15 && PlaceOutcomes - std::size(Places) == 4);

} // namespace

// All 91 rows in roll order, for callers that need every word a being pick can give.
std::span<const TBeingRow> BeingTable()
{
    return Beings;
}

const TBeingRow& DrawBeing(TDice& dice)
{
    // Exactly one draw; the row's Roar flag tells the caller whether to sound the roar.
    return Beings[BeingIndex.Of[dice.Roll(BeingOutcomes)]];
}

bool DrawPlace(TDice& dice, std::string& out, bool plural)
{
    const std::int32_t r = dice.Roll(PlaceOutcomes);
    // Values 0 to 14 pick a place by index and never roar, so the answer is false; values 15 to
    // 18, 4 chances in 19, make a lair.
    if (r < static_cast<std::int32_t>(std::size(Places))) {
        out += plural ? Places[r].Plural : Places[r].Singular;
        return false;
    }
    // A lair always holds a single being, whatever the plural flag says.
    const TBeingRow& being = DrawBeing(dice);
    // For example, Roll(19) = 16 and then Roll(173) = 93 give "dragon Lairs" when plural, and
    // true, since the dragon row roars.
    out += being.Singular;
    out += plural ? " Lairs" : " Lair";
    // The roaring rows are dragon, Evil Dragon, Good Dragon, pitfiend and tarrasque, 7 of the 173
    // values.
    return being.Roar;
}

bool DrawBeingOrPlace(TDice& dice, std::string& out, bool plural)
{
    // Any nonzero answer of Roll(2) is a place, so beings and places each come up half the time;
    // the place path then draws Roll(19), the being path Roll(173) directly.
    if (dice.Roll(2) != 0)
        return DrawPlace(dice, out, plural);
    const TBeingRow& being = DrawBeing(dice);
    // Unlike a lair, a being picked here follows the plural flag.
    out += plural ? being.Plural : being.Singular;
    return being.Roar;
}
