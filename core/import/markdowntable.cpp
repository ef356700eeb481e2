// Markdown tables: rows between '|', a separator row under the heading.
#include "importrows.h"
#include "importtext.h"

namespace tableimport {

namespace {

// A markdown row's cells: split at each '|' that no backslash escapes, the
// empty cells outside the first and last '|' dropped.  An escaped '|' stays
// in the cell as "\|", and the cleaning makes it '|'.
std::vector<std::string_view> MarkdownCells(std::string_view line)
{
    std::vector<std::string_view> cells;
    std::size_t start = 0;
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '\\' && i + 1 < line.size()) {
            ++i;
            continue;
        }
        if (line[i] == '|') {
            cells.push_back(line.substr(start, i - start));
            start = i + 1;
        }
    }
    cells.push_back(line.substr(start));
    if (!cells.empty() && TrimBlanks(cells.front()).empty())
        cells.erase(cells.begin());
    if (!cells.empty() && TrimBlanks(cells.back()).empty() && line.ends_with('|'))
        cells.pop_back();
    return cells;
}

bool IsSeparatorRow(const std::vector<std::string_view>& cells)
{
    if (cells.empty())
        return false;
    for (std::string_view cell : cells) {
        cell = TrimBlanks(cell);
        if (cell.starts_with(':'))
            cell.remove_prefix(1);
        if (cell.ends_with(':'))
            cell.remove_suffix(1);
        if (cell.empty() || cell.find_first_not_of('-') != std::string_view::npos)
            return false;
    }
    return true;
}

} // namespace

bool IsMarkdownLine(std::string_view line)
{
    return TrimBlanks(line).starts_with('|');
}

void ParseMarkdown(const std::vector<std::string_view>& lines, TParsed& parsed)
{
    parsed.Form = TTableForm::Markdown;
    std::vector<TRecord> records;
    for (std::size_t n = 0; n < lines.size(); ++n) {
        const std::string_view line = TrimBlanks(lines[n]);
        if (line.empty())
            continue;
        if (!IsMarkdownLine(line)) {
            HeadingOrUnread(parsed, n + 1, line, records.empty());
            continue;
        }
        std::vector<std::string_view> cells = MarkdownCells(line);
        if (IsSeparatorRow(cells)) {
            if (!records.empty())
                records.back().Heading = true;
            continue;
        }
        records.push_back({n + 1, std::move(cells)});
    }
    ParseRecords(records, parsed, true);
}

} // namespace tableimport
