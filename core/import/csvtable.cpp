// CSV tables: fields split at a comma, a semicolon or a tab.
#include "importrows.h"
#include "importtext.h"

#include <cstring>

namespace tableimport {

namespace {

// CSV records (RFC 4180), handed to `records` one by one (Begin(line), each
// Cell, End(unclosed)); a record of one blank cell is none.  Fields split
// at `separator`; a field in double quotes may hold the separator, line ends
// and "" for a quote.  A quoted field is handed over where it stands when
// it can be, else rebuilt into `field`.
template <class Records>
void ReadCsv(std::string_view text, char separator, std::string& field, Records& records)
{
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
                std::size_t j = i;
                while (j < n && text[j] != separator && text[j] != '\r' && text[j] != '\n')
                    ++j;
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
        }
        // The line end.
        if (i < n && text[i] == '\r')
            ++i;
        if (i < n && text[i] == '\n')
            ++i;
        ++line;
    }
}

// What a separator makes of the table: its records, those of two cells or
// more, and the column of ranges they give.
struct TCsvTrial {
    void Begin(std::size_t) { Cells = 0; }
    void Cell(std::string_view cell, bool) { Columns.Cell(Cells++, cell); }
    void End(bool)
    {
        Columns.EndRecord();
        Wide += Cells >= 2 ? 1 : 0;
    }

    TRangeColumns Columns;
    std::size_t Cells = 0, Wide = 0;
};

// The rows of the records, as TRecordRows reads them.
struct TCsvRows {
    void Begin(std::size_t line) { Rows.Begin(line, false); }
    void Cell(std::string_view cell, bool lasting) { Rows.Cell(cell, lasting); }
    void End(bool unclosed) { Rows.End(unclosed); }

    TRecordRows& Rows;
};

} // namespace

// The separator that makes the table a CSV table with a range column, if
// one does: of those that do, the one that gives the most records of two
// cells or more, so long as they are half the records.
std::optional<TCsvForm> CsvForm(std::string_view text)
{
    std::optional<TCsvForm> best;
    std::size_t bestRows = 0;
    std::string field;
    for (const char separator : {',', ';', '\t'}) {
        TCsvTrial trial;
        ReadCsv(text, separator, field, trial);
        const auto column = trial.Columns.Column();
        if (column && trial.Wide * 2 >= trial.Columns.Count() && trial.Wide > bestRows) {
            best = TCsvForm{separator, *column};
            bestRows = trial.Wide;
        }
    }
    return best;
}

void ParseCsv(std::string_view text, const TCsvForm& form, TRowSink& sink)
{
    sink.Form = TTableForm::Csv;
    TRecordRows rows(form.Column, false, sink);
    TCsvRows records{rows};
    std::string field;
    ReadCsv(text, form.Separator, field, records);
}

} // namespace tableimport
