// Tables of cells, markdown and CSV alike: the columns of ranges and
// effects and the rows they give.
#include "importrows.h"
#include "importtext.h"

#include <algorithm>

namespace tableimport {

namespace {

// A heading as the report may name it: printable ASCII, short.
bool Nameable(std::string_view name)
{
    return !name.empty() && name.size() <= 40 &&
           std::all_of(name.begin(), name.end(), [](char c) { return c >= ' ' && c < 0x7F; });
}

// Whether a heading names the column of the effects.
bool NamesEffects(std::string_view name)
{
    if (name.ends_with(':'))
        name.remove_suffix(1);
    for (const std::string_view word : {"effect", "effects", "result", "results", "description"})
        if (name.size() == word.size() && std::equal(name.begin(), name.end(), word.begin(), [](char a, char b) {
                return (a >= 'A' && a <= 'Z' ? static_cast<char>(a + 32) : a) == b;
            }))
            return true;
    return false;
}

} // namespace

void TRangeColumns::Weigh(std::size_t column, std::string_view cell)
{
    cell = TrimBlanks(cell);
    if (Records == 0) {
        if (column >= Names.size())
            Names.resize(column + 1);
        Names[column] = Nameable(cell) ? std::string(cell) : std::string();
    }
    if (cell.empty())
        return;
    std::vector<std::size_t>& texts = Records == 0 ? FirstTexts : Texts;
    if (column >= texts.size())
        texts.resize(column + 1);
    texts[column] += cell.size();
}

std::optional<std::size_t> TRangeColumns::Effect(std::optional<std::size_t> range, bool headed) const
{
    if (headed)
        for (std::size_t c = 0; c < Names.size(); ++c)
            if (c != range && NamesEffects(Names[c]))
                return c;
    const std::vector<std::size_t>& widths = Widths();
    std::optional<std::size_t> widest;
    for (std::size_t c = 0; c < widths.size(); ++c)
        if (c != range && widths[c] > 0 && (!widest || widths[c] > widths[*widest]))
            widest = c;
    return widest;
}

std::string TRangeColumns::LeftOut(std::optional<std::size_t> range, std::optional<std::size_t> effect,
                                   bool headed) const
{
    std::vector<std::size_t> left;
    const std::vector<std::size_t>& widths = Widths();
    for (std::size_t c = 0; c < widths.size(); ++c)
        if (c != range && c != effect && widths[c] > 0)
            left.push_back(c);
    if (left.empty() && !TextPast)
        return {};
    // By their headings when each has one, else by their numbers.
    const bool named = headed && std::all_of(left.begin(), left.end(),
                                             [this](std::size_t c) { return c < Names.size() && !Names[c].empty(); });
    std::string told = left.size() + (TextPast ? 1 : 0) == 1 ? "the column " : "the columns ";
    for (std::size_t k = 0; k < left.size(); ++k) {
        if (k > 0)
            told += k + 1 == left.size() && !TextPast ? " and " : ", ";
        told += named ? Names[left[k]] : std::to_string(left[k] + 1);
    }
    if (TextPast)
        told += std::string(left.empty() ? "" : " and ") + "those past " + std::to_string(Weighed);
    return told + (left.size() + (TextPast ? 1 : 0) == 1 ? " is left out" : " are left out");
}

void TRangeColumns::Count(std::size_t column, std::string_view cell)
{
    bool backwards = false;
    if (!RangeCell(cell, backwards))
        return;
    if (Records == 0) {
        if (!FirstRecords)
            FirstRecords = column;
        return;
    }
    if (column >= Counts.size())
        Counts.resize(column + 1);
    if (Counts[column] < 255 && ++Counts[column] < 255)
        return;
    // From 255 on.  Only a column of 255 records with that many cells gets
    // here, so that these counts take a few bytes a hundred of the table.
    if (column >= Large.size())
        Large.resize(column + 1);
    ++Large[column];
}

std::size_t TRangeColumns::Of(std::size_t column) const
{
    return Counts[column] < 255 ? Counts[column] : 254 + Large[column];
}

std::optional<std::size_t> TRangeColumns::Column() const
{
    // A table of one record: its first range, if it holds one.
    if (Records <= 1)
        return FirstRecords;
    std::size_t best = 0, most = 0;
    for (std::size_t c = 0; c < Counts.size(); ++c)
        if (Of(c) > most) {
            best = c;
            most = Of(c);
        }
    if (most == 0 || most * 2 < Records - 1)
        return std::nullopt;
    return best;
}

void TRecordRows::Begin(std::size_t line, bool heading)
{
    Line = line;
    Heading = heading;
    Cells = 0;
    Range.reset();
    Backwards = false;
    RangeEmpty = true;
    Text = {};
    Named.reset();
    // The heading may name the die, in the first cell that names one.
    NamesDie = (Records == 0 || Heading) && !Sink.Die;
}

void TRecordRows::Cell(std::string_view cell, bool lasting)
{
    const std::size_t c = Cells++;
    if (NamesDie && !Named)
        Named = NamedDie(cell);
    if (Column && c == *Column) {
        Range = RangeCell(cell, Backwards);
        RangeEmpty = TrimBlanks(cell).empty();
        return;
    }
    if (c != EffectColumn)
        return;
    Text = TrimBlanks(cell);
    if (!lasting) {
        Copy.assign(Text);
        Text = Copy;
    }
}

void TRecordRows::EmptyCells(std::size_t count)
{
    if (Column && *Column >= Cells && *Column < Cells + count) {
        Range.reset();
        Backwards = false;
        RangeEmpty = true;
    }
    Cells += count;
}

void TRecordRows::End(bool unclosed)
{
    const bool first = Records++ == 0;
    if (unclosed) {
        Sink.Unread(Line, "a quote is never closed");
    } else if (!Column) {
        if (!Heading)
            Sink.Row({Line, std::nullopt, Text, Markdown, Text.data() != Copy.data()});
    } else if (Range && !Heading) {
        if (Backwards)
            Sink.Unread(Line, "the range runs backwards");
        else
            Sink.Row({Line, Range, Text, Markdown, Text.data() != Copy.data()});
    } else if (first || Heading) {
        if (NamesDie)
            Sink.Die = Named;
    } else if (RangeEmpty && Text.empty()) {
        Sink.Blank();
    } else if (RangeEmpty) {
        // A cell of the effect wrapped on to the next record.
        Sink.Continue(Line, Text, Markdown);
    } else {
        Sink.Unread(Line, "no range where the other rows have theirs");
    }
}

} // namespace tableimport
