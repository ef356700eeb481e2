// A small effect list in the shape of the real one: every placeholder, in
// both kinds of letter case, and templates without any.
#pragma once

#include "sheet.h"

inline const TEffectList& SampleEffectList()
{
    static const TEffectList list = {
        "The %target% is wrapped in a cloak of slowly falling snow.",
        "Every %objects% within reach of the %caster% hums a tune.",
        "The %TARGET% and the %caster% swap voices until dawn.",
        "A door appears in front of the %Caster%; it opens on a quiet meadow.",
        "All %objects% carried by the %target% turn to glass.",
        "A warm wind blows through the area, smelling faintly of bread.",
        "The %target% floats a hand's breadth above the ground.",
        "Nothing happens, but the %caster% is certain something did.",
    };
    return list;
}
