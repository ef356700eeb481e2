// CSV tables: fields split at a comma, a semicolon or a tab.
#include "importrows.h"
#include "importtext.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

namespace tableimport {

namespace {

// CSV records (RFC 4180), handed to `records` one by one (Begin(line), each
// Cell or a count of EmptyCells, End(unclosed)); a record of one blank cell
// is none.  Fields split
// at `separator`; a field in double quotes may hold the separator, line ends
// and "" for a quote.  A quoted field is handed over where it stands when
// it can be, else rebuilt into `field`.
template <char Separator, class Records>
void ReadCsvWith(std::string_view text, std::string& field, Records& records)
{
    constexpr char separator = Separator;
    const std::size_t n = text.size();
    const auto endsLine = [&](std::size_t j) {
        return text[j] == '\n' || (text[j] == '\r' && (j + 1 >= n || text[j + 1] != '\n'));
    };
    std::size_t line = 1, i = 0;
    while (i < n) {
        const std::size_t first = line;
        std::size_t cells = 0;
        bool unclosed = false;
        for (;;) {
            // One field.
            std::string_view cell;
            bool rebuilt = false;
            std::size_t start = i;
            while (start < n && (text[start] == ' ' || text[start] == '\t') && text[start] != separator)
                ++start;
            if (start < n && text[start] == '"') {
                // Up to the closing quote, the quotes doubled in it counted.
                std::size_t j = start + 1, doubled = 0;
                bool closed = false;
                while (j < n) {
                    if (text[j] == '"') {
                        if (j + 1 < n && text[j + 1] == '"') {
                            ++doubled;
                            j += 2;
                            continue;
                        }
                        closed = true;
                        break;
                    }
                    line += endsLine(j) ? 1 : 0;
                    ++j;
                }
                const std::size_t close = j;
                j += closed ? 1 : 0;
                // Anything between the closing quote and the separator.
                const std::size_t after = j;
                while (j < n && text[j] != separator && text[j] != '\r' && text[j] != '\n')
                    ++j;
                if (doubled == 0 && after == j) {
                    cell = text.substr(start + 1, close - start - 1);
                } else {
                    field.clear();
                    for (std::size_t k = start + 1; k < close; ++k) {
                        field += text[k];
                        k += text[k] == '"' ? 1 : 0;
                    }
                    field.append(text.substr(after, j - after));
                    cell = field;
                    rebuilt = true;
                }
                unclosed = unclosed || !closed;
                i = j;
            } else {
                const std::size_t j = FindFirst<Separator, '\r', '\n'>(text, i);
                cell = text.substr(i, j - i);
                i = j;
            }
            const bool more = i < n && text[i] == separator;
            if (cells == 0 && !more) {
                // The record's one cell: none when blank.
                if (!TrimBlanks(cell).empty()) {
                    records.Begin(first);
                    records.Cell(cell, !rebuilt);
                    records.End(unclosed);
                }
                break;
            }
            if (cells++ == 0)
                records.Begin(first);
            records.Cell(cell, !rebuilt);
            if (!more) {
                records.End(unclosed);
                break;
            }
            ++i;
            // Empty cells, as many as follow each other, at once: a line of
            // separators.
            std::size_t run = i;
            while (run < n && text[run] == separator)
                ++run;
            if (run > i) {
                records.EmptyCells(run - i);
                cells += run - i;
                i = run;
            }
        }
        // The line end.
        if (i < n && text[i] == '\r')
            ++i;
        if (i < n && text[i] == '\n')
            ++i;
        ++line;
    }
}

template <class Records>
void ReadCsv(std::string_view text, char separator, std::string& field, Records& records)
{
    if (separator == ',')
        ReadCsvWith<','>(text, field, records);
    else if (separator == ';')
        ReadCsvWith<';'>(text, field, records);
    else
        ReadCsvWith<'\t'>(text, field, records);
}

// What a separator makes of the table: its records, those of two cells or
// more, and the column of ranges they give.
struct TCsvTrial {
    void Begin(std::size_t) { Cells = 0; }
    void Cell(std::string_view cell, bool) { Columns.Cell(Cells++, cell); }
    void EmptyCells(std::size_t count) { Cells += count; }
    void End(bool)
    {
        Columns.EndRecord();
        Wide += Cells >= 2 ? 1 : 0;
    }
    // Whether the separator makes a CSV table with a range column.
    bool Fits() const { return Columns.Column() && Wide * 2 >= Columns.Count(); }

    TRangeColumns Columns;
    std::size_t Cells = 0, Wide = 0;
};

// The rows of the records, as TRecordRows reads them; and while `trial`
// counts them, when one is given.
struct TCsvRows {
    void Begin(std::size_t line)
    {
        if (Trial)
            Trial->Begin(line);
        Rows.Begin(line, false);
    }
    void Cell(std::string_view cell, bool lasting)
    {
        if (Trial)
            Trial->Cell(cell, lasting);
        Rows.Cell(cell, lasting);
    }
    void EmptyCells(std::size_t count)
    {
        if (Trial)
            Trial->EmptyCells(count);
        Rows.EmptyCells(count);
    }
    void End(bool unclosed)
    {
        if (Trial)
            Trial->End(unclosed);
        Rows.End(unclosed);
    }

    TRecordRows& Rows;
    TCsvTrial* Trial = nullptr;
};

constexpr char Separators[] = {',', ';', '\t'};

// Whether the separator stands `needed` times in the text or more: a
// record of two cells or more needs one.
bool StandsAtLeast(std::string_view text, char separator, std::size_t needed)
{
    const char* p = text.data();
    const char* const end = p + text.size();
    for (std::size_t found = 0; found < needed; ++found, ++p)
        if ((p = static_cast<const char*>(std::memchr(p, separator, static_cast<std::size_t>(end - p)))) == nullptr)
            return false;
    return true;
}

} // namespace

// The separator that makes the table a CSV table with a range column, if
// one does: of those that do, the one that gives the most records of two
// cells or more, so long as they are half the records (the first of
// ',', ';' and tab that give as many).
//
// Read once, mostly: the separator that stands most often at the start is
// tried first, its rows written on the way with the column that its first
// records give; another is tried only when it stands often enough to give
// more records than the one found, and the rows are written again only
// when the guess was wrong.
bool ParseCsv(std::string_view text, TRowSink& sink, std::string& leftOut)
{
    // The order to try them in, from the start of the table.
    std::array<std::size_t, 3> counts{}, order = {0, 1, 2};
    for (const char c : text.substr(0, std::min<std::size_t>(text.size(), 65536)))
        for (std::size_t k = 0; k < 3; ++k)
            counts[k] += c == Separators[k] ? 1 : 0;
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return counts[a] > counts[b]; });

    std::string field;
    // The columns that the first records give: the guess at the ranges,
    // and the effects, chosen from them alone so that the rows can be
    // written as the table is tried.
    const auto start = [&](std::size_t k) {
        TCsvTrial first;
        ReadCsv(text.substr(0, std::min<std::size_t>(text.size(), 4096)), Separators[k], field, first);
        return first.Columns;
    };
    const auto effectOf = [](const TRangeColumns& columns, std::optional<std::size_t> range) {
        return columns.Effect(range, !columns.FirstHoldsRange());
    };
    std::optional<std::size_t> best, guess, column, guessEffect;
    std::size_t bestWide = 0;
    TRangeColumns bestColumns;
    for (const std::size_t k : order) {
        // To be taken it must give more records of two cells or more than
        // the one found, or as many and come before it.
        if (!StandsAtLeast(text, Separators[k], best && k < *best ? bestWide : bestWide + 1))
            continue;
        TCsvTrial trial;
        if (k == order[0]) {
            const TRangeColumns first = start(k);
            guess = first.Column();
            guessEffect = effectOf(first, guess);
        }
        if (k == order[0] && guess) {
            sink.Form = TTableForm::Csv;
            TRecordRows rows(guess, guessEffect, false, sink);
            TCsvRows both{rows, &trial};
            ReadCsv(text, Separators[k], field, both);
        } else {
            ReadCsv(text, Separators[k], field, trial);
        }
        if (trial.Fits() && (trial.Wide > bestWide || (trial.Wide == bestWide && best && k < *best))) {
            best = k;
            bestWide = trial.Wide;
            column = trial.Columns.Column();
            bestColumns = std::move(trial.Columns);
        }
    }
    if (best && *best == order[0] && column == guess) {
        leftOut = bestColumns.LeftOut(column, guessEffect, !bestColumns.FirstHoldsRange());
        return true;
    }
    sink.Restart();
    if (!best)
        return false;
    sink.Form = TTableForm::Csv;
    const std::optional<std::size_t> effect = effectOf(start(*best), column);
    leftOut = bestColumns.LeftOut(column, effect, !bestColumns.FirstHoldsRange());
    TRecordRows rows(column, effect, false, sink);
    TCsvRows records{rows};
    ReadCsv(text, Separators[*best], field, records);
    return true;
}

} // namespace tableimport
