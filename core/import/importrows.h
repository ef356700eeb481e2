// The rows that a table gives before they are cleaned, the readers of each
// form of table, and what the rows' ranges say about the die.  The readers
// hand each row over as they come to it, in the order of the lines, and
// keep none: a table is read in the memory its text takes.
#pragma once

#include "importranges.h"
#include "importtext.h"
#include "tableimport.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tableimport {

struct TRow {
    std::size_t Line;
    std::optional<TRange> Range;   // none in a list without numbers
    std::string_view Text;         // UTF-8, as the table holds it
    bool Markdown = false;         // the text may hold "<br>"
    bool Lasting = true;           // the text stands until the import ends, not only while handed over
    const char* Refusal = nullptr; // a row left out, and why (a literal): its numbers still make the die
};

// What the readers find, line by line in order.
class TRowSink {
public:
    virtual ~TRowSink() = default;
    virtual void Row(const TRow& row) = 0;
    // A line that is no row and follows one: the text wrapped on to it
    // continues that row's.
    virtual void Continue(std::size_t line, std::string_view text, bool markdown) = 0;
    // A blank line: the row before, once it has a text, has ended.
    virtual void Blank() = 0;
    // `why`: a text that lasts, a literal.
    virtual void Unread(std::size_t line, std::string_view why) = 0;
    // All that was handed over so far forgotten, to read the table again.
    virtual void Restart() = 0;

    TTableForm Form = TTableForm::Plain;
    std::optional<unsigned> Die; // named by a heading: the first one named
};

// A row of the die's numbers, as the die and its coverage are found from.
struct TRangedRow {
    std::size_t Line;
    TRange Range;
};

// Die tables: a range, then '.', ':', ')', a dash or a blank, then the
// text; or a range alone on its line, its text on the lines after it.
// Read a line at a time.
class TDieTable {
public:
    explicit TDieTable(TRowSink& sink) : Sink(sink) {}
    // A line of the table, trimmed and not empty; whether it begins with a
    // range (one that runs backwards too).
    bool Line(std::size_t number, std::string_view line);
    // Whether the ranges run on as a die's do: from 0 or 1, each from the
    // number after the last, all but a tenth of them, within the first
    // lines; a table whose rows are wrapped over several lines is told so.
    bool Chained() const
    {
        return Ranged >= 2 && FirstAt < 4 && Following * 10 >= (Ranged - 1) * 9 && Ranged * 4 >= Filled;
    }

private:
    TRowSink& Sink;
    bool Rows = false; // a row so far
    std::size_t Filled = 0, Ranged = 0, Following = 0, FirstAt = 0;
    unsigned LastHigh = 0;
};

// A line that is no row: a heading ("# Wild Magic", or before the first
// row one that names the die: "d100  Effect") gives the die, if it names
// one, and is never a row; after a row any other line continues its text;
// before one it is not read.
void NotARow(TRowSink& sink, std::size_t lineNo, std::string_view line, bool beforeRows, bool markdown = false);

// A plain list: each line that is not blank a row, a bullet before it
// dropped.
void ParsePlainList(std::string_view text, TRowSink& sink);

// The column of a table of cells that holds the ranges: the one where most
// records, the first aside (it may be the heading), hold a range, in at
// least half of them.  And the column of the effects: the one headed
// Effect, Result or Description, else the one with the most text.  Told
// each record's cells in turn.
class TRangeColumns {
public:
    // Of the first columns only are the texts weighed and the headings
    // kept: a record of millions of cells takes a byte a cell.
    static constexpr std::size_t Weighed = 256;

    void Cell(std::size_t column, std::string_view cell)
    {
        if (column < Weighed)
            Weigh(column, cell);
        else if (!TextPast && !TrimBlanks(cell).empty())
            TextPast = true;
        // A range begins with a digit after the blanks: most cells are told
        // from their first bytes.
        std::size_t i = 0;
        while (i < cell.size() && cell[i] == ' ')
            ++i;
        if (i < cell.size() &&
            ((cell[i] >= '0' && cell[i] <= '9') || IsAsciiBlank(cell[i]) || MayBeginWideBlank(cell[i])))
            Count(column, cell);
    }
    void EndRecord() { ++Records; }
    std::size_t Count() const { return Records; } // records so far
    std::optional<std::size_t> Column() const;
    // The column of the effects, beside the column of ranges `range`;
    // none when no other column holds text.  `headed`: the first record is
    // the heading.
    std::optional<std::size_t> Effect(std::optional<std::size_t> range, bool headed) const;
    // "the columns Duration and Notes are left out": the columns with text
    // that are neither; empty when there are none.  ASCII.
    std::string LeftOut(std::optional<std::size_t> range, std::optional<std::size_t> effect, bool headed) const;
    // Whether the first record holds a range.
    bool FirstHoldsRange() const { return FirstRecords.has_value(); }

private:
    void Count(std::size_t column, std::string_view cell);
    std::size_t Of(std::size_t column) const;
    void Weigh(std::size_t column, std::string_view cell);
    // The text in each column: of the records past the first, or of the
    // first when it is the only one.
    const std::vector<std::size_t>& Widths() const { return Records > 1 ? Texts : FirstTexts; }

    std::vector<std::size_t> Texts, FirstTexts; // bytes of text, by column
    std::vector<std::string> Names;             // the first record's cells, as headings
    bool TextPast = false;                      // text in a column past those weighed

    std::size_t Records = 0;
    std::optional<std::size_t> FirstRecords; // the first record's first range
    // From the second record on, by column: up to 255 in a byte, so that a
    // record of millions of cells takes a byte a cell; the larger counts
    // aside.
    std::vector<unsigned char> Counts;
    std::vector<std::size_t> Large;
};

// The rows of a table of cells, record by record: the range column, if one
// holds ranges, and the column of the effects as the text.  A record with
// nothing in the range column continues the row before it.  `markdown`:
// the cells are a markdown table's.
class TRecordRows {
public:
    TRecordRows(std::optional<std::size_t> column, std::optional<std::size_t> effect, bool markdown, TRowSink& sink)
        : Column(column), EffectColumn(effect), Markdown(markdown), Sink(sink)
    {
    }
    // `heading`: a separator row follows it (markdown).
    void Begin(std::size_t line, bool heading);
    // `lasting`: the cell's text stays where it is until the record ends.
    void Cell(std::string_view cell, bool lasting = true);
    // As many cells with nothing in them.
    void EmptyCells(std::size_t count);
    // `unclosed`: a quote runs to the end of the file (CSV).
    void End(bool unclosed = false);

private:
    const std::optional<std::size_t> Column, EffectColumn;
    const bool Markdown;
    TRowSink& Sink;
    std::size_t Records = 0;
    std::size_t Line = 0, Cells = 0;
    bool Heading = false, NamesDie = false, Backwards = false;
    bool RangeEmpty = true; // nothing in the range column
    std::optional<TRange> Range;
    std::optional<unsigned> Named;
    // The text: the effect's cell where it stands, or a copy of it when it
    // does not last.
    std::string_view Text;
    std::string Copy;
};

// Markdown tables: rows between '|'.  Read twice: first a line at a time
// for the layout, the columns of ranges and effects and the headings (the
// records that a separator row follows), then for the rows.
struct TMarkdownLayout {
    void Line(std::string_view line); // trimmed, and begins with '|'

    TRangeColumns Columns;
    std::vector<bool> Headings; // a bit a record
};
void ParseMarkdown(std::string_view text, const TMarkdownLayout& layout, TRowSink& sink);
// The columns that ParseMarkdown leaves out, as the report tells them.
std::string MarkdownLeftOut(const TMarkdownLayout& layout);

// CSV tables: read with the separator that gives a range column, if one
// does; false, nothing read, when none does.  `leftOut`: the columns left
// out, as the report tells them.
bool ParseCsv(std::string_view text, TRowSink& sink, std::string& leftOut);

// Foundry VTT roll tables: one object with "results", an array of them
// (the first is read; `leftOut` tells of the others) or an array of
// results; false, nothing read, when the text is no such JSON.
bool ParseFoundry(std::string_view text, TRowSink& sink, std::string& leftOut);

// The die's numbers, from the lowest and highest numbers of the rows (those
// left out too) and the die a heading names.
void FindDie(std::optional<unsigned> named, unsigned low, unsigned high, TTableImport& import);

// The numbers of the die on no row, and those on more than one.
std::vector<std::string> Coverage(const std::vector<TRangedRow>& rows, unsigned lowest, unsigned highest);

} // namespace tableimport
