// One roll of a surge line under scripted draws, as a row of a test table.
#pragma once

#include "scripted_dice.h"
#include "sheet.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

struct LineCase {
    std::string name;
    std::vector<TDraw> draws; // every draw the roll must make, in order
    std::string expected;
};

inline std::string CaseName(const testing::TestParamInfo<LineCase>& info)
{
    return info.param.name;
}

// Rolls a line on a start sheet: it must make exactly the scripted draws,
// write `line` as expected and leave the other lines alone.
inline void ExpectLine(const LineCase& c, void (*roll)(TRollContext&, SurgeSheet&), std::string SurgeSheet::*line)
{
    SurgeSheet sheet;
    TScriptedDice dice;
    dice.Add(c.draws);
    roll(dice, sheet);
    EXPECT_EQ(sheet.*line, c.expected);
    EXPECT_EQ(dice.Left(), 0u) << dice.Remaining();
    SurgeSheet others = sheet;
    others.*line = SurgeSheet{}.*line;
    EXPECT_EQ(others, SurgeSheet{}) << "only its own line is written";
}
