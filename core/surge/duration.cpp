/*
 * Writes a surge sheet's Duration line from a 109-outcome roll: each row either appends fixed text
 * or builds a sentence around a random time span. A span comes from a second, 80-outcome roll that
 * picks a unit band and a rounded count within it, and the unit is made plural unless the count is
 * exactly "1". The text is built in the context's scratch string and then swapped into the sheet.
 */
#include "surge.h"

#include "rollcontext.h"
#include "table.h"

namespace {

struct TSpanBand {
    std::int32_t First, Last;
    std::int32_t Lo, Hi; // RollRounded(Lo, Hi)
    const char* Unit;
};

constexpr TSpanBand SpanBands[] = {
    {0, 10, 30, 60, " second"}, {11, 30, 10, 60, " minute"}, {31, 49, 1, 24, " hour"},
    {50, 69, 1, 30, " day"},    {70, 74, 1, 12, " month"},   {75, 79, 1, 3, " year"},
};
constexpr std::int32_t SpanOutcomes = 80;
static_assert(table::Covers(SpanBands, SpanOutcomes));

} // namespace

void RollTimeSpan(TRollContext& dice, std::string& out)
{
    const TSpanBand& band = table::Lookup(SpanBands, dice.Roll(SpanOutcomes));
    const std::size_t start = out.size();
    dice.RollRounded(out, band.Lo, band.Hi);
    // Singular only when the count appended is the single character '1': "1 hour", but "12 hours"
    // and "21 hours".
    const bool one = out.size() == start + 1 && out.back() == '1';
    out += band.Unit;
    if (!one)
        out += 's';
}

namespace {

// A prefix, a time span, and the full stop.
template <const char* Prefix>
void Span(TRollContext& dice, std::string& out)
{
    out += Prefix;
    RollTimeSpan(dice, out);
    out += '.';
}

constexpr char Morning[] = "Happens every morning when target wakes in the next ";
constexpr char Dies[] = "Happens everytime target dies in the next ";
constexpr char Plain[] = "";
constexpr char Eats[] = "Happens everytime the target eats in the next ";
constexpr char Kills[] = "Happens everytime the target kills something in the next ";

struct TDurationRow {
    std::int32_t First, Last;
    void (*Build)(TRollContext& dice, std::string& out);
};

constexpr TDurationRow Durations[] = {
    {0, 0, [](TRollContext&, std::string& out) { out += "One nanosecond"; }},
    {1, 1,
     [](TRollContext& dice, std::string& out) {
         out += "Until caster sleeps ";
         dice.RollRounded(out, 1, 8);
         out += " Hours.";
     }},
    {2, 2, Span<Morning>},
    {3, 3, Span<Dies>},
    {4, 78, Span<Plain>},
    {79, 83, [](TRollContext&, std::string& out) { out += "Until target gets healed."; }},
    {84, 88, [](TRollContext&, std::string& out) { out += "Until target gets uncursed."; }},
    {89, 93, [](TRollContext&, std::string& out) { out += "Until target dies or removes it with a wish."; }},
    {94, 99, [](TRollContext&, std::string& out) { out += "Permanent."; }},
    {100, 102, [](TRollContext&, std::string& out) { out += "Until effect becomes useful."; }},
    {103, 106, Span<Eats>},
    {107, 108, Span<Kills>},
};
constexpr std::int32_t DurationOutcomes = 109;
static_assert(table::Covers(Durations, DurationOutcomes));
constexpr table::TIndex<std::size(Durations), DurationOutcomes> DurationIndex(Durations);

} // namespace

void RollDuration(TRollContext& dice, SurgeSheet& sheet)
{
    std::string& text = dice.Scratch.Duration;
    text.clear();
    // DurationIndex.Of maps the outcome straight to its row, so no rows are searched.
    Durations[DurationIndex.Of[dice.Roll(DurationOutcomes)]].Build(dice, text);
    // Swapping leaves the sheet's previous text in the scratch string, which the next call clears,
    // so both buffers are reused rather than reallocated.
    sheet.Duration.swap(text);
}
