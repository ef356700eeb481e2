// Scripted dice for tests: a roll context whose every draw is checked
// against the next entry of the script (which generator, which bound) and
// answered with its value.
// Any mismatch, or a draw past the end of the script, throws, so the test
// that drove it fails at the draw that went wrong.
#pragma once

#include "rollcontext.h"

#include <cstdint>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <vector>

struct TDraw {
    enum Kind { RollDraw, PlatformDraw } kind;
    std::int32_t n;
    std::int32_t value;

    friend bool operator==(const TDraw&, const TDraw&) = default;
    std::string Describe() const
    {
        return std::string(kind == RollDraw ? "Roll(" : "PlatformRandom(") + std::to_string(n) +
               ")=" + std::to_string(value);
    }
};

// R(47, 36): Roll(47) answers 36.  P(7, 2): PlatformRandom(7) answers 2.
inline TDraw R(std::int32_t n, std::int32_t value)
{
    return {TDraw::RollDraw, n, value};
}
inline TDraw P(std::int32_t n, std::int32_t value)
{
    return {TDraw::PlatformDraw, n, value};
}

// A roll context whose draws follow a script: pass it to any roll.
class TScriptedDice : public TRollContext {
public:
    TScriptedDice() { SetDiceScript(&Script); }
    TScriptedDice(std::initializer_list<TDraw> script) : Script(script) { SetDiceScript(&Script); }
    TScriptedDice(const TScriptedDice&) = delete;
    TScriptedDice& operator=(const TScriptedDice&) = delete;

    void Add(std::initializer_list<TDraw> more) { Script.Draws.insert(Script.Draws.end(), more); }
    void Add(const std::vector<TDraw>& more) { Script.Draws.insert(Script.Draws.end(), more.begin(), more.end()); }

    // Draws not yet taken; a finished test expects none.
    std::size_t Left() const { return Script.Draws.size() - Script.Taken; }
    std::string Remaining() const
    {
        std::string s;
        for (std::size_t i = Script.Taken; i < Script.Draws.size(); ++i)
            s += Script.Draws[i].Describe() + " ";
        return s;
    }

private:
    struct TScript : TDiceScript {
        TScript() = default;
        explicit TScript(std::initializer_list<TDraw> draws) : Draws(draws) {}

        std::int32_t Roll(std::int32_t n) override { return Take(TDraw::RollDraw, n); }
        std::int32_t PlatformRandom(std::int32_t n) override { return Take(TDraw::PlatformDraw, n); }

        std::int32_t Take(TDraw::Kind kind, std::int32_t n)
        {
            const TDraw asked{kind, n, 0};
            if (Taken >= Draws.size())
                throw std::logic_error("unscripted draw " + asked.Describe() + " after " + std::to_string(Taken) +
                                       " draws");
            const TDraw& next = Draws[Taken];
            if (next.kind != kind || next.n != n)
                throw std::logic_error("draw " + std::to_string(Taken) + ": expected " + next.Describe() + ", got " +
                                       asked.Describe());
            if (next.value < 0 || next.value >= n)
                throw std::logic_error("scripted value out of range: " + next.Describe());
            ++Taken;
            return next.value;
        }

        std::vector<TDraw> Draws;
        std::size_t Taken = 0;
    };

    TScript Script;
};

// Answers every draw with 0 and records what was asked, for tests that care
// about which draws a command makes rather than their values.  Installed in
// the context it is given, and removed from it again at the end; a script
// made without one is installed by hand (into the dice of a window about to
// be created, which goes before the script does).
class TRecordingDice : public TDiceScript {
public:
    TRecordingDice() = default;
    explicit TRecordingDice(TDice& dice) : Installed(&dice) { dice.SetDiceScript(this); }
    ~TRecordingDice() override
    {
        if (Installed)
            Installed->SetDiceScript(nullptr);
    }
    TRecordingDice(const TRecordingDice&) = delete;
    TRecordingDice& operator=(const TRecordingDice&) = delete;

    std::int32_t Roll(std::int32_t n) override { return Record(TDraw::RollDraw, n); }
    std::int32_t PlatformRandom(std::int32_t n) override { return Record(TDraw::PlatformDraw, n); }

    // How many surges or fresh targets were rolled: each starts with Roll(47).
    int Targets() const
    {
        int count = 0;
        for (const TDraw& d : Draws)
            count += d.kind == TDraw::RollDraw && d.n == 47;
        return count;
    }

    std::vector<TDraw> Draws;

private:
    std::int32_t Record(TDraw::Kind kind, std::int32_t n)
    {
        Draws.push_back({kind, n, 0});
        return 0;
    }

    TDice* Installed = nullptr;
};
