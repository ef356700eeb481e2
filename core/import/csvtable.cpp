// CSV tables: fields split at a comma, a semicolon or a tab.
#include "importrows.h"
#include "importtext.h"

namespace tableimport {

namespace {

// CSV records (RFC 4180): fields split at `separator`; a field in double
// quotes may hold the separator, line ends and "" for a quote.  Quoted
// fields are rebuilt into `owned`.
std::vector<TRecord> CsvRecords(std::string_view text, char separator, std::deque<std::string>& owned)
{
    std::vector<TRecord> records;
    std::size_t line = 1, i = 0;
    while (i < text.size()) {
        TRecord record{line, {}};
        for (;;) {
            // One field.
            std::size_t start = i;
            while (start < text.size() && (text[start] == ' ' || text[start] == '\t') && text[start] != separator)
                ++start;
            if (start < text.size() && text[start] == '"') {
                std::string field;
                std::size_t j = start + 1;
                bool closed = false;
                while (j < text.size()) {
                    if (text[j] == '"') {
                        if (j + 1 < text.size() && text[j + 1] == '"') {
                            field += '"';
                            j += 2;
                            continue;
                        }
                        closed = true;
                        ++j;
                        break;
                    }
                    if (text[j] == '\n' || (text[j] == '\r' && (j + 1 >= text.size() || text[j + 1] != '\n')))
                        ++line;
                    field += text[j++];
                }
                // Anything between the closing quote and the separator.
                while (j < text.size() && text[j] != separator && text[j] != '\r' && text[j] != '\n')
                    field += text[j++];
                owned.push_back(std::move(field));
                record.Cells.push_back(owned.back());
                record.Unclosed = record.Unclosed || !closed;
                i = j;
            } else {
                std::size_t j = i;
                while (j < text.size() && text[j] != separator && text[j] != '\r' && text[j] != '\n')
                    ++j;
                record.Cells.push_back(text.substr(i, j - i));
                i = j;
            }
            if (i < text.size() && text[i] == separator) {
                ++i;
                continue;
            }
            break;
        }
        // The line end.
        if (i < text.size() && text[i] == '\r')
            ++i;
        if (i < text.size() && text[i] == '\n')
            ++i;
        ++line;
        const bool blank = record.Cells.size() == 1 && TrimBlanks(record.Cells.front()).empty();
        if (!blank)
            records.push_back(std::move(record));
    }
    return records;
}

} // namespace

// The separator that makes the table a CSV table with a range column, if
// one does: of those that do, the one that gives the most records of two
// cells or more, so long as they are half the records.
std::optional<char> CsvSeparator(std::string_view text)
{
    std::optional<char> best;
    std::size_t bestRows = 0;
    for (const char separator : {',', ';', '\t'}) {
        std::deque<std::string> owned;
        const std::vector<TRecord> records = CsvRecords(text, separator, owned);
        const auto column = RangeColumn(records);
        if (!column)
            continue;
        std::size_t rows = 0;
        for (const TRecord& record : records)
            rows += record.Cells.size() >= 2 ? 1 : 0;
        if (rows * 2 >= records.size() && rows > bestRows) {
            best = separator;
            bestRows = rows;
        }
    }
    return best;
}

void ParseCsv(std::string_view text, char separator, TParsed& parsed)
{
    parsed.Form = TTableForm::Csv;
    const std::vector<TRecord> records = CsvRecords(text, separator, parsed.Owned);
    ParseRecords(records, parsed, false);
}

} // namespace tableimport
