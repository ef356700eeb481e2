// The smaller word tables: objects, colours with shades, magnitudes,
// gestures, body parts, and the verbs of an encounter.
#pragma once

#include <string>
#include <string_view>

std::string_view PickObject(bool plural);  // Roll(32)
std::string PickColour();                  // Roll(9), then always Roll(20) for the shade
void AppendColour(std::string& out);       // the same, appended to a text being built
std::string_view PickMagnitude();          // Roll(11)
std::string_view PickGesture();            // Roll(11)
std::string_view PickBodyPart();           // Roll(10)
std::string_view PickEncounterVerb();      // Roll(13); always ends in "by"
