// The smaller word tables: objects, colours with shades, magnitudes,
// gestures, body parts, and the verbs of an encounter.
#pragma once

#include <string>

std::string PickObject(bool plural);  // Roll(32)
std::string PickColour();             // Roll(9), then always Roll(20) for the shade
std::string PickMagnitude();          // Roll(11)
std::string PickGesture();            // Roll(11)
std::string PickBodyPart();           // Roll(10)
std::string PickEncounterVerb();      // Roll(13); always ends in "by"
