// The smaller word tables: objects, colours with shades, magnitudes,
// gestures, body parts, and the verbs of an encounter.
#pragma once

#include <span>
#include <string>
#include <string_view>

class TDice;

struct TObjectWord {
    const char* Singular;
    const char* Plural;
};

// The objects, in the order of their rolls: for what measures the words a
// pick can give.
std::span<const TObjectWord> ObjectTable();

std::string_view PickObject(TDice& dice, bool plural); // Roll(32)
// Roll(9), then always Roll(20) for the shade; appended to the text being built.
void PickColour(TDice& dice, std::string& out);
std::string_view PickMagnitude(TDice& dice);     // Roll(11)
std::string_view PickGesture(TDice& dice);       // Roll(11)
std::string_view PickBodyPart(TDice& dice);      // Roll(10)
std::string_view PickEncounterVerb(TDice& dice); // Roll(13); always ends in "by"
