/*
 * Tests RollDuration through ExpectLine. Each case scripts the main Roll(109) and the draws that
 * follow it. Cases sit on the first and last value of each band, so shifting any band boundary
 * fails a test. RollTimeSpan is also tested alone for each band of its Roll(80). Its second draws
 * follow the rounded ranges pinned in the dice tests: 30 to 60 for seconds, 10 to 60 for minutes,
 * 1 to 24 for hours, 1 to 30 for days, 1 to 12 for months, and 1 to 3 for years.
 */
#include "line_case.h"
#include "surge.h"

#include <gtest/gtest.h>

namespace {

class DurationLine : public testing::TestWithParam<LineCase> {};

TEST_P(DurationLine, BuildsItsOutcome)
{
    ExpectLine(GetParam(), RollDuration, &SurgeSheet::Duration);
}

// Bands of the main roll: 0 nanosecond, 1 sleep, 2 morning, 3 death, 4 to 78 a plain span, 79 to
// 83 healed, 84 to 88 uncursed, 89 to 93 wish, 94 to 99 permanent, 100 to 102 useful, 103 to 106
// eats, 107 and 108 kills. In the sleep line, R(7, 3) and R(7, 4) fall on either side of the step
// from 1 to 5, and the unit stays "Hours" even for 1.
INSTANTIATE_TEST_SUITE_P(
    Outcomes, DurationLine,
    testing::Values(
        LineCase{"nanosecond_has_no_full_stop", {R(109, 0)}, "One nanosecond"},
        LineCase{"sleep_one_hour_keeps_plural_unit", {R(109, 1), R(7, 3)}, "Until caster sleeps 1 Hours."},
        LineCase{"sleep_five_hours", {R(109, 1), R(7, 4)}, "Until caster sleeps 5 Hours."},
        LineCase{"morning_prefix_spacing",
                 {R(109, 2), R(80, 11), R(50, 0)},
                 "Happens every morning when target wakes in the next 10 minutes."},
        LineCase{"dies", {R(109, 3), R(80, 79), R(2, 1)}, "Happens everytime target dies in the next 1 year."},
        LineCase{"span_first", {R(109, 4), R(80, 0), R(30, 0)}, "30 seconds."},
        LineCase{"span_last", {R(109, 78), R(80, 10), R(30, 29)}, "55 seconds."},
        LineCase{"healed_first", {R(109, 79)}, "Until target gets healed."},
        LineCase{"healed_last", {R(109, 83)}, "Until target gets healed."},
        LineCase{"uncursed_first", {R(109, 84)}, "Until target gets uncursed."},
        LineCase{"uncursed_last", {R(109, 88)}, "Until target gets uncursed."},
        LineCase{"wish_first", {R(109, 89)}, "Until target dies or removes it with a wish."},
        LineCase{"wish_last", {R(109, 93)}, "Until target dies or removes it with a wish."},
        LineCase{"permanent_first", {R(109, 94)}, "Permanent."}, LineCase{"permanent_last", {R(109, 99)}, "Permanent."},
        LineCase{"useful_first", {R(109, 100)}, "Until effect becomes useful."},
        LineCase{"useful_last", {R(109, 102)}, "Until effect becomes useful."},
        LineCase{
            "eats_first", {R(109, 103), R(80, 31), R(23, 0)}, "Happens everytime the target eats in the next 1 hour."},
        LineCase{"eats_last",
                 {R(109, 106), R(80, 49), R(23, 22)},
                 "Happens everytime the target eats in the next 20 hours."},
        LineCase{"kills_first",
                 {R(109, 107), R(80, 50), R(29, 28)},
                 "Happens everytime the target kills something in the next 25 days."},
        LineCase{"kills_last",
                 {R(109, 108), R(80, 69), R(29, 3)},
                 "Happens everytime the target kills something in the next 1 day."}),
    CaseName);

// RollTimeSpan appends to text already built and does not replace it.
class TimeSpan : public testing::TestWithParam<LineCase> {};

TEST_P(TimeSpan, TakesItsBandAndPlural)
{
    const auto& c = GetParam();
    TScriptedDice dice;
    dice.Add(c.draws);
    std::string span = "in ";
    RollTimeSpan(dice, span);
    EXPECT_EQ(span, "in " + c.expected) << "appended to the text being built";
    EXPECT_EQ(dice.Left(), 0u) << dice.Remaining();
}

// Bands of Roll(80): 0 to 10 seconds, 11 to 30 minutes, 31 to 49 hours, 50 to 69 days, 70 to 74
// months, 75 to 79 years. The unit is singular only when the count is 1: R(23, 3) gives "1 hour"
// and R(23, 4) gives "5 hours".
INSTANTIATE_TEST_SUITE_P(Bands, TimeSpan,
                         testing::Values(LineCase{"seconds_first", {R(80, 0), R(30, 0)}, "30 seconds"},
                                         LineCase{"seconds_last", {R(80, 10), R(30, 29)}, "55 seconds"},
                                         LineCase{"minutes_first", {R(80, 11), R(50, 0)}, "10 minutes"},
                                         LineCase{"minutes_last", {R(80, 30), R(50, 49)}, "55 minutes"},
                                         LineCase{"hours_first_one_without_s", {R(80, 31), R(23, 3)}, "1 hour"},
                                         LineCase{"hours_five", {R(80, 40), R(23, 4)}, "5 hours"},
                                         LineCase{"hours_last", {R(80, 49), R(23, 22)}, "20 hours"},
                                         LineCase{"days_first", {R(80, 50), R(29, 0)}, "1 day"},
                                         LineCase{"days_last", {R(80, 69), R(29, 28)}, "25 days"},
                                         LineCase{"months_first", {R(80, 70), R(11, 0)}, "1 month"},
                                         LineCase{"months_last", {R(80, 74), R(11, 10)}, "10 months"},
                                         LineCase{"years_first", {R(80, 75), R(2, 0)}, "1 year"},
                                         LineCase{"years_last", {R(80, 79), R(2, 1)}, "1 year"}),
                         CaseName);

} // namespace
