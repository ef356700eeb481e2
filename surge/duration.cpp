/*
 * Builds the Duration line of a surge sheet from two range tables. RollDuration draws one of 109
 * outcomes and calls that row's builder. Some builders return fixed text; others call
 * RollTimeSpan, which draws one of 80 outcomes into a band giving a number range and a unit. Each
 * table is checked at compile time with table::Covers against its outcome count.
 */
#include "surge.h"

#include "dice.h"
#include "table.h"

namespace {

struct TSpanBand {
    std::int32_t First, Last;
    std::int32_t Lo, Hi; // RollRounded(Lo, Hi)
    const char* Unit;
};

// Rows run from 0 to 79, one below SpanOutcomes; for example, a draw of 40 falls in 31..49 and
// gives RollRounded(1, 24) hours.
constexpr TSpanBand SpanBands[] = {
    {0, 10, 30, 60, " second"}, {11, 30, 10, 60, " minute"}, {31, 49, 1, 24, " hour"},
    {50, 69, 1, 30, " day"},    {70, 74, 1, 12, " month"},   {75, 79, 1, 3, " year"},
};
constexpr std::int32_t SpanOutcomes = 80;
static_assert(table::Covers(SpanBands, SpanOutcomes));

// Turns a literal into std::string, so that fixed-text lambdas return the same type as the
// concatenating ones and convert to the row's function pointer.
std::string Fixed(const char* text) { return text; }

struct TDurationRow {
    std::int32_t First, Last;
    std::string (*Build)();
};

// Rows 4 to 78, 75 of the 109 outcomes, give a bare time span.
constexpr TDurationRow Durations[] = {
    {0, 0, [] { return Fixed("One nanosecond"); }},
    {1, 1, [] { return "Until caster sleeps " + RollRounded(1, 8) + " Hours."; }},
    {2, 2, [] { return "Happens every morning when target wakes in the next " + RollTimeSpan() + "."; }},
    {3, 3, [] { return "Happens everytime target dies in the next " + RollTimeSpan() + "."; }},
    {4, 78, [] { return RollTimeSpan() + "."; }},
    {79, 83, [] { return Fixed("Until target gets healed."); }},
    {84, 88, [] { return Fixed("Until target gets uncursed."); }},
    {89, 93, [] { return Fixed("Until target dies or removes it with a wish."); }},
    {94, 99, [] { return Fixed("Permanent."); }},
    {100, 102, [] { return Fixed("Until effect becomes useful."); }},
    {103, 106, [] { return "Happens everytime the target eats in the next " + RollTimeSpan() + "."; }},
    {107, 108, [] { return "Happens everytime the target kills something in the next " + RollTimeSpan() + "."; }},
};
constexpr std::int32_t DurationOutcomes = 109;
static_assert(table::Covers(Durations, DurationOutcomes));

} // namespace

std::string RollTimeSpan()
{
    const TSpanBand& band = table::Lookup(SpanBands, Roll(SpanOutcomes));
    const std::string number = RollRounded(band.Lo, band.Hi);
    // Only the exact text "1" stays singular: "1 hour" but "12 hours".
    return number + band.Unit + (number == "1" ? "" : "s");
}

void RollDuration(SurgeSheet& sheet)
{
    sheet.Duration = table::Lookup(Durations, Roll(DurationOutcomes)).Build();
}
