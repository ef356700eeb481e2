// Beings and places: the nouns of surge texts.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

class TRollContext;

struct TBeingRow {
    std::int32_t First, Last; // run of Roll(173) values
    const char* Singular;
    const char* Plural;
    bool Roar; // a dreadful being: sounds the roar when picked
};

std::span<const TBeingRow> BeingTable();

constexpr std::int32_t BeingOutcomes = 173;
constexpr std::int32_t PlaceOutcomes = 19;

// Roll(173); sounds the roar on a roar row, and returns after it has ended.
std::string_view PickBeing(TRollContext& dice, bool plural);
// Roll(19); 15 to 18 are lairs of a singular being (then Roll(173)).
// Appended to the text being built.
void PickPlace(TRollContext& dice, std::string& out, bool plural);
// Roll(2): 0 a being, 1 a place.  Appended to the text being built.
void PickBeingOrPlace(TRollContext& dice, std::string& out, bool plural);
