// The being picks of the rolls: the word tables' draws, with the roar
// sounded the moment a pick lands on a dreadful being.
#pragma once

#include <string>
#include <string_view>

class TRollContext;

// Roll(173); sounds the roar on a roar row, and returns after it has ended.
std::string_view PickBeing(TRollContext& dice, bool plural);
// Roll(19); 15 to 18 are lairs of a singular being (then Roll(173)).
// Appended to the text being built.
void PickPlace(TRollContext& dice, std::string& out, bool plural);
// Roll(2): 0 a being, 1 a place.  Appended to the text being built.
void PickBeingOrPlace(TRollContext& dice, std::string& out, bool plural);
