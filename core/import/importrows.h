// The rows that a table gives before they are cleaned, the readers of each
// form of table, and what the rows' ranges say about the die.
#pragma once

#include "importranges.h"
#include "tableimport.h"

#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tableimport {

struct TRow {
    std::size_t Line;
    std::optional<TRange> Range; // none in a list without numbers
    std::string_view Text;       // UTF-8, as the table holds it
    bool Markdown = false;       // the text may hold "<br>"
};

// What the rows of a table say before they are cleaned.
struct TParsed {
    TTableForm Form = TTableForm::Plain;
    std::vector<TRow> Rows;
    std::optional<unsigned> Die; // named by a heading
    std::vector<TImportNote> Unread;
    std::deque<std::string> Owned; // texts the rows point into, where a field was rebuilt (a deque keeps them in place)
};

// A row of a table of cells, markdown or CSV.
struct TRecord {
    std::size_t Line;
    std::vector<std::string_view> Cells;
    bool Heading = false;  // a separator row follows it (markdown)
    bool Unclosed = false; // a quote runs to the end of the file (CSV)
};

// Die tables: a range, then '.', ':', ')', a dash or a blank, then the text.
bool IsDieRow(std::string_view line);
void ParseDieTable(const std::vector<std::string_view>& lines, TParsed& parsed);

// A line before the first row that names the die ("d100  Effect") is the
// table's heading; any other line that is no row is not read.
void HeadingOrUnread(TParsed& parsed, std::size_t lineNo, std::string_view line, bool beforeRows);

// A plain list: each line that is not blank a row, a bullet before it
// dropped.
void ParsePlainList(const std::vector<std::string_view>& lines, TParsed& parsed);

// The rows of a table of cells: the range column, if one holds ranges, and
// the other cells joined as the text.  `markdown`: the cells are a markdown
// table's.
std::optional<std::size_t> RangeColumn(const std::vector<TRecord>& records);
void ParseRecords(const std::vector<TRecord>& records, TParsed& parsed, bool markdown);

// Markdown tables: rows between '|'.
bool IsMarkdownLine(std::string_view line);
void ParseMarkdown(const std::vector<std::string_view>& lines, TParsed& parsed);

// CSV tables: the separator that gives a range column, if one does.
std::optional<char> CsvSeparator(std::string_view text);
void ParseCsv(std::string_view text, char separator, TParsed& parsed);

// The die's numbers, from the rows that name them (each with a range) and
// the die a heading names.
void FindDie(const TParsed& parsed, const std::vector<TRow>& rows, TTableImport& import);

// The numbers of the die on no row, and those on more than one.
std::vector<std::string> Coverage(const std::vector<TRow>& rows, unsigned lowest, unsigned highest);

} // namespace tableimport
