// Tables of cells, markdown and CSV alike: the column of ranges and the
// rows it gives.
#include "importrows.h"
#include "importtext.h"

#include <algorithm>

namespace tableimport {

namespace {

// The cells other than the range's, joined by a blank: the row's text.
std::string_view JoinedText(const TRecord& record, std::optional<std::size_t> skip, TParsed& parsed)
{
    std::vector<std::string_view> kept;
    for (std::size_t c = 0; c < record.Cells.size(); ++c)
        if (c != skip && !TrimBlanks(record.Cells[c]).empty())
            kept.push_back(TrimBlanks(record.Cells[c]));
    if (kept.size() == 1)
        return kept.front();
    std::string joined;
    for (const std::string_view cell : kept)
        joined += (joined.empty() ? "" : " ") + std::string(cell);
    parsed.Owned.push_back(std::move(joined));
    return parsed.Owned.back();
}

} // namespace

// The column that holds the ranges: the one where most records, the first
// aside (it may be the heading), hold a range, in at least half of them.
std::optional<std::size_t> RangeColumn(const std::vector<TRecord>& records)
{
    std::vector<std::size_t> counts;
    const std::size_t from = records.size() > 1 ? 1 : 0;
    for (std::size_t r = from; r < records.size(); ++r)
        for (std::size_t c = 0; c < records[r].Cells.size(); ++c) {
            bool backwards = false;
            if (RangeCell(records[r].Cells[c], backwards)) {
                counts.resize(std::max(counts.size(), c + 1));
                ++counts[c];
            }
        }
    const auto best = std::max_element(counts.begin(), counts.end());
    if (best == counts.end() || *best == 0 || *best * 2 < records.size() - from)
        return std::nullopt;
    return static_cast<std::size_t>(best - counts.begin());
}

void ParseRecords(const std::vector<TRecord>& records, TParsed& parsed, bool markdown)
{
    const std::optional<std::size_t> column = RangeColumn(records);
    for (std::size_t r = 0; r < records.size(); ++r) {
        const TRecord& record = records[r];
        if (record.Unclosed) {
            parsed.Unread.push_back({record.Line, "a quote is never closed"});
            continue;
        }
        if (!column) {
            if (!record.Heading)
                parsed.Rows.push_back({record.Line, std::nullopt, JoinedText(record, std::nullopt, parsed), markdown});
            continue;
        }
        bool backwards = false;
        const auto range =
            *column < record.Cells.size() ? RangeCell(record.Cells[*column], backwards) : std::optional<TRange>();
        if (range && !record.Heading) {
            if (backwards)
                parsed.Unread.push_back({record.Line, "the range runs backwards"});
            else
                parsed.Rows.push_back({record.Line, range, JoinedText(record, column, parsed), markdown});
        } else if (r == 0 || record.Heading) {
            // The heading: it may name the die.
            for (const std::string_view cell : record.Cells)
                if (!parsed.Die)
                    parsed.Die = NamedDie(cell);
        } else {
            parsed.Unread.push_back({record.Line, "no range where the other rows have theirs"});
        }
    }
}

} // namespace tableimport
