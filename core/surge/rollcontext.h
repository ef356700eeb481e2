// The roll context: the dice that every roll draws from, with the sound cues
// that the rolls sound and the texts that they build aside.
//
// Everything a roll reads or changes lives in one TRollContext that the
// caller owns and hands to every roll.  A context is used by one thread at a
// time; two contexts share nothing.
#pragma once

#include "dice.h"

#include <concepts>
#include <cstddef>
#include <functional>
#include <string>
#include <type_traits>
#include <utility>

// A sound cue: silent (returns at once) until a sound is set.
class TCue {
public:
    TCue() = default;
    TCue(std::nullptr_t) {}
    // clang-format off
    template <class F>
        requires std::invocable<F&> && (!std::same_as<std::remove_cvref_t<F>, TCue>)
    TCue(F sound) : Sound(std::move(sound))
    {
    }
    // clang-format on

    void operator()() const
    {
        if (Sound)
            Sound();
    }

private:
    std::function<void()> Sound;
};

// The texts that the line rolls build aside and then swap into the sheet,
// so that the line's old memory serves the next roll of that line.
struct TScratch {
    std::string Target, Duration, Effect, Special;
    std::string Replaced; // template expansion: the text with a placeholder filled in
};

// The dice, and what the rolls sound and build on them.  The word tables
// draw on the dice alone.
class TRollContext : public TDice {
public:
    // Sounded at the start of every Dweomer check (and by the window when
    // Surge is pressed); returns at once.
    TCue PlayClick;
    // Sounded when a pick lands on a dreadful being; returns when the roar
    // has ended.
    TCue PlayRoar;

    TScratch Scratch;
};
