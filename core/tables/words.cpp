/*
 * Holds the smaller word tables and their picks: each pick draws a single roll and returns a
 * constant string, except PickColour, which appends to the caller's text and always draws two.
 * Equally weighted lists are indexed straight by the roll; weighted ones go through table::Lookup.
 */
#include "words.h"

#include "dice.h"
#include "table.h"

#include <cstdint>
#include <iterator>

namespace {

struct TTextRow {
    std::int32_t First, Last;
    const char* Text;
};

// Gives the size of a list as the int32 bound that Roll takes, so the bound follows the array.
template <std::size_t N>
constexpr std::int32_t Outcomes(const char* const (&)[N])
{
    return static_cast<std::int32_t>(N);
}

// clang-format off
constexpr TObjectWord Objects[] = {
    {"weapon", "weapons"},
    {"shield", "shields"},
    {"clothing", "clothing"},
    {"tool", "tools"},
    {"metal object", "metal objects"},
    {"foodstuff", "foodstuffs"},
    {"container", "containers"},
    {"ring", "rings"},
    {"bracelet", "bracelets"},
    {"belt", "belts"},
    {"armor", "armor"},
    {"stick", "sticks"},
    {"stone", "stones"},
    {"paper", "papers"},
    {"magical item", "magical Items"},
    {"potion", "potions"},
    {"sharp object", "sharp objects"},
    {"fluid", "fluids"},
    {"wooden item", "wooden items"},
    {"golden item", "golden items"},
    {"stone item", "stone items"},
    {"artefact", "artefacts"},
    {"intelligent weapon", "intelligent weapons"},
    {"apple", "apples"},
    {"gem", "gems"},
    {"diamond", "diamonds"},
    {"corpse", "corpses"},
    {"mud", "mud"},
    {"blunt object", "blunt objects"},
    {"round object", "round objects"},
    {"spellbook", "spellbooks"},
    {"spell scroll", "spell scrolls"},
};
static_assert(std::size(Objects) == 32);

constexpr const char* Colours[] = {"red", "green", "blue", "purple", "brown", "grey", "black", "silver", "gold"};
static_assert(std::size(Colours) == 9);

// Shade rolls past the listed shades add nothing.
constexpr std::int32_t ShadeOutcomes = 20;
// Six shades for 20 shade values: values 0 to 5 add one, and the other 14 add nothing.
constexpr const char* Shades[] = {"(dark)", "(very dark)", "(light)", "(very light)", "(dotted)", "(striped)"};

// Weighted: one quarter, half and twice take 3 of the 11 values each, and three times and ten
// times take 1 each.
constexpr TTextRow Magnitudes[] = {
    {0, 2, "one quarter"},
    {3, 5, "half"},
    {6, 8, "twice"},
    {9, 9, "three times"},
    {10, 10, "ten times"},
};
constexpr std::int32_t MagnitudeOutcomes = 11;
static_assert(table::Covers(Magnitudes, MagnitudeOutcomes));

constexpr const char* Gestures[] = {"grabs",     "tickles",     "pokes",   "slaps",  "smiles at",  "pushes",
                                    "frowns at", "urinates on", "sits on", "mounts", "runs around"};
static_assert(std::size(Gestures) == 11);

constexpr const char* BodyParts[] = {"hands", "feet", "ears", "eyes", "nose", "neck", "chin", "body", "head", "arms"};
static_assert(std::size(BodyParts) == 10);

// "talked to by" takes 3 of the 13 values; "looked at by", "attacked by" and "casted upon by" take
// 2 each, and the rest take 1.
constexpr TTextRow EncounterVerbs[] = {
    {0, 2, "talked to by"}, {3, 4, "looked at by"}, {5, 5, "killed by"},   {6, 6, "touched by"},
    {7, 7, "passed by"},    {8, 8, "healed by"},    {9, 10, "attacked by"}, {11, 12, "casted upon by"},
};
constexpr std::int32_t EncounterVerbOutcomes = 13;
// clang-format on
static_assert(table::Covers(EncounterVerbs, EncounterVerbOutcomes));

} // namespace

std::span<const TObjectWord> ObjectTable()
{
    return Objects;
}

std::string_view PickObject(TDice& dice, bool plural)
{
    // Roll(32) indexes the object directly, and all objects weigh the same.
    const TObjectWord& word = Objects[dice.Roll(std::size(Objects))];
    return plural ? word.Plural : word.Singular;
}

void PickColour(TDice& dice, std::string& out)
{
    out += Colours[dice.Roll(Outcomes(Colours))];
    // Drawn on every call, even when no shade follows, so a colour always takes two draws; the
    // shade is appended with no space, as in "blue(dark)".
    const std::int32_t shade = dice.Roll(ShadeOutcomes);
    if (shade < Outcomes(Shades))
        out += Shades[shade];
}

std::string_view PickMagnitude(TDice& dice)
{
    // table::Lookup finds the row by a binary search over the row starts; roll 7, for instance,
    // lands on "twice" (6 to 8).
    return table::Lookup(Magnitudes, dice.Roll(MagnitudeOutcomes)).Text;
}

std::string_view PickGesture(TDice& dice)
{
    return Gestures[dice.Roll(Outcomes(Gestures))];
}

std::string_view PickBodyPart(TDice& dice)
{
    return BodyParts[dice.Roll(Outcomes(BodyParts))];
}

std::string_view PickEncounterVerb(TDice& dice)
{
    return table::Lookup(EncounterVerbs, dice.Roll(EncounterVerbOutcomes)).Text;
}
