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
    std::optional<TRange> Range; // none in a list without numbers
    std::string_view Text;       // UTF-8, as the table holds it, while the row is handed over
    bool Markdown = false;       // the text may hold "<br>"
};

// What the readers find, line by line in order.
class TRowSink {
public:
    virtual ~TRowSink() = default;
    virtual void Row(const TRow& row) = 0;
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
// text.  Read a line at a time.
class TDieTable {
public:
    explicit TDieTable(TRowSink& sink) : Sink(sink) {}
    // A line of the table, trimmed and not empty; whether it begins with a
    // range (one that runs backwards too).
    bool Line(std::size_t number, std::string_view line);

private:
    TRowSink& Sink;
    bool Rows = false; // a row so far
};

// A line before the first row that names the die ("d100  Effect") is the
// table's heading; any other line that is no row is not read.
void HeadingOrUnread(TRowSink& sink, std::size_t lineNo, std::string_view line, bool beforeRows);

// A plain list: each line that is not blank a row, a bullet before it
// dropped.
void ParsePlainList(std::string_view text, TRowSink& sink);

// The column of a table of cells that holds the ranges: the one where most
// records, the first aside (it may be the heading), hold a range, in at
// least half of them.  Told each record's cells in turn.
class TRangeColumns {
public:
    void Cell(std::size_t column, std::string_view cell)
    {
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

private:
    void Count(std::size_t column, std::string_view cell);
    std::size_t Of(std::size_t column) const;

    std::size_t Records = 0;
    std::optional<std::size_t> FirstRecords; // the first record's first range
    // From the second record on, by column: up to 255 in a byte, so that a
    // record of millions of cells takes a byte a cell; the larger counts
    // aside.
    std::vector<unsigned char> Counts;
    std::vector<std::size_t> Large;
};

// The rows of a table of cells, record by record: the range column, if one
// holds ranges, and the other cells joined by a blank as the text.
// `markdown`: the cells are a markdown table's.
class TRecordRows {
public:
    TRecordRows(std::optional<std::size_t> column, bool markdown, TRowSink& sink)
        : Column(column), Markdown(markdown), Sink(sink)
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
    const std::optional<std::size_t> Column;
    const bool Markdown;
    TRowSink& Sink;
    std::size_t Records = 0;
    std::size_t Line = 0, Cells = 0;
    bool Heading = false, NamesDie = false, Backwards = false;
    std::optional<TRange> Range;
    std::optional<unsigned> Named;
    // The text: the one cell that has any where it stands, else the cells
    // joined.
    std::string_view Only;
    std::string Joined;
    bool InJoined = false;
};

// Markdown tables: rows between '|'.  Read twice: first a line at a time
// for the layout, the column of ranges and the headings (the records that
// a separator row follows), then for the rows.
struct TMarkdownLayout {
    void Line(std::string_view line); // trimmed, and begins with '|'

    TRangeColumns Columns;
    std::vector<bool> Headings; // a bit a record
};
void ParseMarkdown(std::string_view text, const TMarkdownLayout& layout, TRowSink& sink);

// CSV tables: read with the separator that gives a range column, if one
// does; false, nothing read, when none does.
bool ParseCsv(std::string_view text, TRowSink& sink);

// The die's numbers, from the rows that name them and the die a heading
// names.
void FindDie(std::optional<unsigned> named, const std::vector<TRangedRow>& rows, TTableImport& import);

// The numbers of the die on no row, and those on more than one.
std::vector<std::string> Coverage(const std::vector<TRangedRow>& rows, unsigned lowest, unsigned highest);

} // namespace tableimport
