// Markdown tables: rows between '|', a separator row under the heading.
#include "importrows.h"
#include "importtext.h"

namespace tableimport {

namespace {

// A markdown row's cells, handed to `take` one by one: split at each '|'
// that no backslash escapes, the empty cells outside the first and last '|'
// dropped.  An escaped '|' stays in the cell as "\|", and the cleaning
// makes it '|'.  `line` is trimmed and begins with '|'.
template <class Take>
void MarkdownCells(std::string_view line, Take&& take)
{
    std::size_t start = 1;
    ForEachStop<'|', '\\'>(line, 1, [&](std::size_t i) {
        if (line[i] == '\\')
            return i + 2; // past the character after it, whatever it is
        take(line.substr(start, i - start));
        start = i + 1;
        return start;
    });
    // After the last '|': a cell unless the line ends with that '|'.
    if (start < line.size())
        take(line.substr(start));
}

bool IsSeparatorCell(std::string_view cell)
{
    cell = TrimBlanks(cell);
    if (cell.starts_with(':'))
        cell.remove_prefix(1);
    if (cell.ends_with(':'))
        cell.remove_suffix(1);
    return !cell.empty() && cell.find_first_not_of('-') == std::string_view::npos;
}

// The row under the heading: cells of dashes, a colon at either end.
bool IsSeparatorRow(std::string_view line)
{
    // Bars, dashes, colons and blanks only, before the cells are looked
    // at: a row of the table is told from its first characters.
    for (std::size_t i = 0; i < line.size();) {
        const char c = line[i];
        if (c == '|' || c == '-' || c == ':' || IsAsciiBlank(c))
            ++i;
        else if (const std::size_t blank = MayBeginWideBlank(c) ? BlankAt(line, i) : 0)
            i += blank;
        else
            return false;
    }
    bool any = false, all = true;
    MarkdownCells(line, [&](std::string_view cell) {
        any = true;
        all = all && IsSeparatorCell(cell);
    });
    return any && all;
}

} // namespace

void TMarkdownLayout::Line(std::string_view line)
{
    if (IsSeparatorRow(line)) {
        if (!Headings.empty())
            Headings.back() = true;
        return;
    }
    std::size_t c = 0;
    MarkdownCells(line, [&](std::string_view cell) { Columns.Cell(c++, cell); });
    Columns.EndRecord();
    Headings.push_back(false);
}

void ParseMarkdown(std::string_view text, const TMarkdownLayout& layout, TRowSink& sink)
{
    sink.Form = TTableForm::Markdown;
    const bool headed = !layout.Headings.empty() && layout.Headings[0];
    const std::optional<std::size_t> column = layout.Columns.Column();
    const std::optional<std::size_t> effect = layout.Columns.Effect(column, headed);
    TRecordRows rows(column, effect, true, sink);
    std::size_t record = 0;
    TLines lines(text);
    for (std::string_view line; lines.Next(line);) {
        line = TrimBlanks(line);
        if (line.empty()) {
            sink.Blank();
            continue;
        }
        if (!line.starts_with('|')) {
            NotARow(sink, lines.Number(), line, record == 0, true);
            continue;
        }
        if (IsSeparatorRow(line))
            continue;
        rows.Begin(lines.Number(), layout.Headings[record++]);
        MarkdownCells(line, [&](std::string_view cell) { rows.Cell(cell); });
        rows.End();
    }
}

std::string MarkdownLeftOut(const TMarkdownLayout& layout)
{
    const bool headed = !layout.Headings.empty() && layout.Headings[0];
    const std::optional<std::size_t> column = layout.Columns.Column();
    return layout.Columns.LeftOut(column, layout.Columns.Effect(column, headed), headed);
}

} // namespace tableimport
