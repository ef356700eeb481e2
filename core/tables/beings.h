// Beings and places: the nouns of surge texts.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

class TDice;

struct TBeingRow {
    std::int32_t First, Last; // run of Roll(173) values
    const char* Singular;
    const char* Plural;
    bool Roar; // a dreadful being: sounds the roar when picked
};

std::span<const TBeingRow> BeingTable();

constexpr std::int32_t BeingOutcomes = 173;
constexpr std::int32_t PlaceOutcomes = 19;

// The draws of the being picks.  The tables only draw: a draw that lands
// on a roar row says so, and the caller sounds the roar before it draws
// again.

// Roll(173): the row of the being drawn.
const TBeingRow& DrawBeing(TDice& dice);
// Roll(19); 15 to 18 are lairs of a singular being (then Roll(173)).
// Appended to the text being built; true when the lair's being roars.
[[nodiscard]] bool DrawPlace(TDice& dice, std::string& out, bool plural);
// Roll(2): 0 a being, 1 a place.  Appended to the text being built; true
// when the being drawn roars.
[[nodiscard]] bool DrawBeingOrPlace(TDice& dice, std::string& out, bool plural);
