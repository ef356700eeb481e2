// Tables of cells, markdown and CSV alike: the column of ranges and the
// rows it gives.
#include "importrows.h"
#include "importtext.h"

namespace tableimport {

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
    Only = {};
    InJoined = false;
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
        return;
    }
    cell = TrimBlanks(cell);
    if (cell.empty())
        return;
    if (Only.empty() && !InJoined && lasting) {
        Only = cell;
        return;
    }
    if (!InJoined) {
        Joined.assign(Only);
        InJoined = true;
    }
    if (!Joined.empty())
        Joined += ' ';
    Joined += cell;
}

void TRecordRows::EmptyCells(std::size_t count)
{
    if (Column && *Column >= Cells && *Column < Cells + count) {
        Range.reset();
        Backwards = false;
    }
    Cells += count;
}

void TRecordRows::End(bool unclosed)
{
    const bool first = Records++ == 0;
    const std::string_view text = InJoined ? std::string_view(Joined) : Only;
    if (unclosed) {
        Sink.Unread(Line, "a quote is never closed");
    } else if (!Column) {
        if (!Heading)
            Sink.Row({Line, std::nullopt, text, Markdown});
    } else if (Range && !Heading) {
        if (Backwards)
            Sink.Unread(Line, "the range runs backwards");
        else
            Sink.Row({Line, Range, text, Markdown});
    } else if (first || Heading) {
        if (NamesDie)
            Sink.Die = Named;
    } else {
        Sink.Unread(Line, "no range where the other rows have theirs");
    }
}

} // namespace tableimport
