#include "tableimport.h"

#include "effectlist.h"
#include "placeholders.h"
#include "textencoding.h"

#include <algorithm>
#include <deque>

namespace {

// ---- Characters --------------------------------------------------------------

// The character at `i` of valid UTF-8; `i` moves past it.
char32_t NextChar(std::string_view s, std::size_t& i)
{
    const auto c = static_cast<unsigned char>(s[i++]);
    if (c < 0x80)
        return c;
    const std::size_t more = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : 1;
    char32_t cp = c & (0x3F >> more);
    for (std::size_t k = 0; k < more && i < s.size(); ++k)
        cp = (cp << 6) | (static_cast<unsigned char>(s[i++]) & 0x3F);
    return cp;
}

void AppendUtf8(std::string& out, char32_t cp)
{
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// The table as UTF-8, whichever way it was written, read by the same rule
// as an effect list.  Broken sequences become U+FFFD, so that what follows
// reads valid UTF-8 only.
std::string DecodeTable(std::string_view bytes, bool& utf8)
{
    utf8 = ListEncodingOf(bytes) == TListEncoding::Utf8;
    std::string text;
    text.reserve(bytes.size());
    if (utf8) {
        if (bytes.starts_with(Utf8ByteOrderMark))
            bytes.remove_prefix(Utf8ByteOrderMark.size());
        TUtf8Decoder decoder;
        const auto append = [&text](char32_t c) { AppendUtf8(text, c); };
        for (const char b : bytes)
            decoder.Feed(static_cast<unsigned char>(b), append);
        decoder.Finish(append);
    } else {
        for (const char b : bytes)
            AppendUtf8(text, FromWindows1252(static_cast<unsigned char>(b)));
    }
    return text;
}

// A blank between words: space, tab, the no-break and the typographic
// spaces; the line ends that a quoted CSV field may hold.
bool IsBlank(char32_t c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == 0xA0 || (c >= 0x2000 && c <= 0x200A) ||
           c == 0x202F || c == 0x205F || c == 0x3000;
}

// Characters that show nothing and are dropped: zero-width space, and the
// byte order mark inside the text.
bool IsInvisible(char32_t c)
{
    return c == 0x200B || c == 0xFEFF;
}

// The characters of a %word%, as the loader reads them.
bool IsWordChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

bool IsAlnum(char c)
{
    return IsWordChar(c) && c != '_';
}

bool IsDash(char32_t c)
{
    return c == '-' || (c >= 0x2010 && c <= 0x2015) || c == 0x2212;
}

std::string_view TrimBlanks(std::string_view s)
{
    std::size_t start = 0;
    while (start < s.size()) {
        std::size_t next = start;
        if (!IsBlank(NextChar(s, next)))
            break;
        start = next;
    }
    s.remove_prefix(start);
    // From the end: a blank is ASCII or ends in a byte past ASCII, so the
    // text is decoded forwards and the last non-blank remembered.
    std::size_t end = 0;
    for (std::size_t i = 0; i < s.size();) {
        if (!IsBlank(NextChar(s, i)))
            end = i;
    }
    return s.substr(0, end);
}

// The physical lines: a line ends at CR LF, LF or CR.
std::vector<std::string_view> SplitLines(std::string_view text)
{
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r' && text[i] != '\n')
            continue;
        lines.push_back(text.substr(start, i - start));
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    if (start < text.size())
        lines.push_back(text.substr(start));
    return lines;
}

// ---- Ranges ------------------------------------------------------------------

struct TRange {
    unsigned Lo = 0, Hi = 0;
};

// Up to five digits at `i`; none when there are none or more.
std::optional<std::string_view> Digits(std::string_view s, std::size_t& i)
{
    std::size_t j = i;
    while (j < s.size() && s[j] >= '0' && s[j] <= '9')
        ++j;
    if (j == i || j - i > 5)
        return std::nullopt;
    const std::string_view digits = s.substr(i, j - i);
    i = j;
    return digits;
}

unsigned Value(std::string_view digits)
{
    unsigned v = 0;
    for (const char c : digits)
        v = v * 10 + static_cast<unsigned>(c - '0');
    return v;
}

// "00" stands for 100 (and "000" for 1000) where it ends a range or stands
// alone, as the dice read it; at the start of a range it is 0.
unsigned EndValue(std::string_view digits)
{
    if (digits.size() >= 2 && digits.find_first_not_of('0') == std::string_view::npos) {
        unsigned v = 1;
        for (std::size_t k = 0; k < digits.size(); ++k)
            v *= 10;
        return v;
    }
    return Value(digits);
}

void SkipBlanks(std::string_view s, std::size_t& i)
{
    while (i < s.size()) {
        std::size_t next = i;
        if (!IsBlank(NextChar(s, next)))
            return;
        i = next;
    }
}

// A range at `i`: "7", "01–04", "1 - 2", "96–00".  `i` moves past it.  A
// dash with no number after it is left for the caller, who may take it as
// the mark between range and text ("5 – Gold").
std::optional<TRange> ParseRange(std::string_view s, std::size_t& i, bool& backwards)
{
    backwards = false;
    std::size_t j = i;
    const auto first = Digits(s, j);
    if (!first)
        return std::nullopt;
    std::size_t afterFirst = j;
    SkipBlanks(s, j);
    if (j < s.size()) {
        std::size_t k = j;
        if (IsDash(NextChar(s, k))) {
            SkipBlanks(s, k);
            if (const auto second = Digits(s, k)) {
                const unsigned lo = Value(*first), hi = EndValue(*second);
                i = k;
                backwards = lo > hi;
                return TRange{lo, hi};
            }
        }
    }
    i = afterFirst;
    const unsigned v = EndValue(*first);
    return TRange{v, v};
}

// A cell that holds a range and nothing else (a closing '.' or ':' aside).
std::optional<TRange> RangeCell(std::string_view cell, bool& backwards)
{
    cell = TrimBlanks(cell);
    std::size_t i = 0;
    const auto range = ParseRange(cell, i, backwards);
    if (!range)
        return std::nullopt;
    if (i < cell.size() && (cell[i] == '.' || cell[i] == ':'))
        ++i;
    if (i != cell.size())
        return std::nullopt;
    return range;
}

// The die a heading names: "d100", "1d20", "D%".
std::optional<unsigned> NamedDie(std::string_view s)
{
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] != 'd' && s[i] != 'D')
            continue;
        const bool startsWord = i == 0 || !IsAlnum(s[i - 1]) || (s[i - 1] == '1' && (i == 1 || !IsAlnum(s[i - 2])));
        if (!startsWord)
            continue;
        std::size_t j = i + 1;
        std::optional<unsigned> sides;
        if (j < s.size() && s[j] == '%') {
            sides = 100;
            ++j;
        } else if (const auto digits = Digits(s, j)) {
            sides = Value(*digits);
        }
        if (sides && *sides >= 2 && (j == s.size() || !IsAlnum(s[j])))
            return sides;
    }
    return std::nullopt;
}

// ---- Rows --------------------------------------------------------------------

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

const char* const NotARow = "not a row of the table";

// A row of a die table: a range, then '.', ':', ')', a dash or a blank, then
// the text.
enum class TDieLine { Row, NoRange, Backwards };
TDieLine ParseDieLine(std::string_view line, TRange& range, std::string_view& text)
{
    line = TrimBlanks(line);
    std::size_t i = 0;
    bool backwards = false;
    const auto found = ParseRange(line, i, backwards);
    if (!found)
        return TDieLine::NoRange;
    if (i < line.size()) {
        std::size_t k = i;
        const char32_t mark = NextChar(line, k);
        if (mark == '.' || mark == ':' || mark == ')') {
            i = k;
        } else if (IsBlank(mark)) {
            SkipBlanks(line, k);
            i = k;
            // "5 – Gold", "5 | Gold": a dash or a bar between blanks marks
            // the text.
            std::size_t d = k;
            const char32_t next = d < line.size() ? NextChar(line, d) : char32_t(0);
            if (IsDash(next) || next == '|') {
                std::size_t e = d;
                if (e == line.size() || IsBlank(NextChar(line, e)))
                    i = d;
            }
        } else {
            return TDieLine::NoRange;
        }
    }
    range = *found;
    text = TrimBlanks(line.substr(i));
    return backwards ? TDieLine::Backwards : TDieLine::Row;
}

bool IsDieRow(std::string_view line)
{
    TRange range;
    std::string_view text;
    return ParseDieLine(line, range, text) != TDieLine::NoRange;
}

// A line before the first row that names the die ("d100  Effect") is the
// table's heading; any other line that is no row is not read.
void HeadingOrUnread(TParsed& parsed, std::size_t lineNo, std::string_view line, bool beforeRows)
{
    if (beforeRows && !parsed.Die)
        if (const auto die = NamedDie(line)) {
            parsed.Die = die;
            return;
        }
    parsed.Unread.push_back({lineNo, NotARow});
}

void ParseDieTable(const std::vector<std::string_view>& lines, TParsed& parsed)
{
    parsed.Form = TTableForm::Die;
    for (std::size_t n = 0; n < lines.size(); ++n) {
        const std::string_view line = TrimBlanks(lines[n]);
        if (line.empty())
            continue;
        TRange range;
        std::string_view text;
        switch (ParseDieLine(line, range, text)) {
        case TDieLine::Row: parsed.Rows.push_back({n + 1, range, text}); break;
        case TDieLine::Backwards: parsed.Unread.push_back({n + 1, "the range runs backwards"}); break;
        case TDieLine::NoRange: HeadingOrUnread(parsed, n + 1, line, parsed.Rows.empty()); break;
        }
    }
}

// A bullet before a line of a plain list: "- ", "* ", "+ ", "• ".
std::string_view WithoutBullet(std::string_view line)
{
    for (const std::string_view bullet : {"- ", "* ", "+ ", "\u2022 ", "\u2022\t", "-\t", "*\t"})
        if (line.starts_with(bullet))
            return TrimBlanks(line.substr(bullet.size()));
    return line;
}

void ParsePlainList(const std::vector<std::string_view>& lines, TParsed& parsed)
{
    parsed.Form = TTableForm::Plain;
    for (std::size_t n = 0; n < lines.size(); ++n) {
        const std::string_view line = TrimBlanks(lines[n]);
        if (!line.empty())
            parsed.Rows.push_back({n + 1, std::nullopt, WithoutBullet(line)});
    }
}

// ---- Tables of cells: markdown and CSV -------------------------------------

struct TRecord {
    std::size_t Line;
    std::vector<std::string_view> Cells;
    bool Heading = false;  // a separator row follows it (markdown)
    bool Unclosed = false; // a quote runs to the end of the file (CSV)
};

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

// The separator that makes the table a CSV table with a range column, if
// one does.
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

// Which form the table has: markdown when half its lines are rows between
// '|'; a die table when half begin with a range; CSV when a separator gives
// a range column; else a plain list.
TParsed Parse(std::string_view text)
{
    const std::vector<std::string_view> lines = SplitLines(text);
    std::size_t filled = 0, markdown = 0, die = 0;
    for (const std::string_view line : lines) {
        if (TrimBlanks(line).empty())
            continue;
        ++filled;
        markdown += IsMarkdownLine(line) ? 1 : 0;
        die += IsDieRow(line) ? 1 : 0;
    }
    TParsed parsed;
    if (filled == 0)
        return parsed;
    if (markdown * 2 >= filled)
        ParseMarkdown(lines, parsed);
    else if (die * 2 >= filled)
        ParseDieTable(lines, parsed);
    else if (const auto separator = CsvSeparator(text))
        ParseCsv(text, *separator, parsed);
    else
        ParsePlainList(lines, parsed);
    return parsed;
}

// ---- Templates ---------------------------------------------------------------

// A row's text as a template: blanks folded to one and none at either end,
// Windows-1252, '&' doubled so that the window shows it.
struct TCleaned {
    std::string Text;
    std::size_t Replaced = 0; // characters that Windows-1252 lacks, written '?'
};

TCleaned Clean(std::string_view text, bool markdown)
{
    TCleaned cleaned;
    bool blank = false;
    auto put = [&](char c) {
        if (blank && !cleaned.Text.empty())
            cleaned.Text += ' ';
        blank = false;
        cleaned.Text += c;
        if (c == '&')
            cleaned.Text += '&';
    };
    for (std::size_t i = 0; i < text.size();) {
        if (markdown) {
            if (text.substr(i).starts_with("\\|")) {
                put('|');
                i += 2;
                continue;
            }
            // "<br>", "<br/>", "<br />": a line break in a cell.
            if (i + 3 < text.size() && text[i] == '<' && (text[i + 1] | 0x20) == 'b' && (text[i + 2] | 0x20) == 'r') {
                const std::size_t close = text.find('>', i + 3);
                if (close != std::string_view::npos &&
                    TrimBlanks(text.substr(i + 3, close - i - 3)).find_first_not_of('/') == std::string_view::npos) {
                    blank = true;
                    i = close + 1;
                    continue;
                }
            }
        }
        const char32_t c = NextChar(text, i);
        if (IsBlank(c)) {
            blank = true;
        } else if (!IsInvisible(c)) {
            const std::optional<char> byte = TemplateByte(c);
            cleaned.Replaced += byte ? 0 : 1;
            put(byte ? *byte : '?');
        }
    }
    return cleaned;
}

// Why a template would not be read as written: a %word% that the loader
// takes for a placeholder, or would leave as it stands, is what `check`
// names; an import leaves the row out rather than write it.
std::optional<std::string> PercentProblem(std::string_view t)
{
    for (const std::string_view word : PercentWords(t)) {
        const std::optional<std::string_view> known = PlaceholderOf(word);
        if (known && word == *known)
            continue;
        if (known)
            return std::string(word) + " would be replaced as the placeholder " + std::string(*known);
        return std::string(word) + " is written as a placeholder, and an effect list has none of that name";
    }
    return std::nullopt;
}

std::string Number(unsigned n)
{
    return std::to_string(n);
}

std::string Span(unsigned lo, unsigned hi)
{
    return lo == hi ? "number " + Number(lo) : "numbers " + Number(lo) + "-" + Number(hi);
}

std::string LineList(const std::vector<std::size_t>& lines)
{
    std::string text;
    for (std::size_t k = 0; k < lines.size(); ++k) {
        if (k > 0)
            text += k + 1 == lines.size() ? " and " : ", ";
        text += std::to_string(lines[k]);
    }
    return text;
}

// The numbers of the die on no row, and those on more than one, each run
// of numbers with the same rows told once.
std::vector<std::string> Coverage(const std::vector<TRow>& rows, unsigned lowest, unsigned highest)
{
    std::vector<std::vector<std::size_t>> on(highest - lowest + 1);
    for (const TRow& row : rows)
        for (unsigned n = row.Range->Lo; n <= row.Range->Hi; ++n)
            on[n - lowest].push_back(row.Line);
    std::vector<std::string> told;
    for (std::size_t start = 0; start < on.size();) {
        std::size_t end = start + 1;
        while (end < on.size() && on[end] == on[start])
            ++end;
        const unsigned lo = lowest + static_cast<unsigned>(start), hi = lowest + static_cast<unsigned>(end - 1);
        const std::vector<std::size_t>& lines = on[start];
        const bool one = lo == hi;
        if (lines.empty())
            told.push_back(Span(lo, hi) + (one ? " is" : " are") + " on no row");
        else if (lines.size() > 1)
            told.push_back(Span(lo, hi) + (one ? " is" : " are") + " on " + std::to_string(lines.size()) +
                           " rows (lines " + LineList(lines) + ")");
        start = end;
    }
    return told;
}

// The die's numbers: from 0 when a row begins there, else from 1, up to the
// die a heading names, or the highest number of a row, taken up to 20 or
// 100 when it falls just short of them (the last rows missing).
void FindDie(const TParsed& parsed, const std::vector<TRow>& rows, TTableImport& import)
{
    unsigned low = ~0u, high = 0;
    for (const TRow& row : rows) {
        low = std::min(low, row.Range->Lo);
        high = std::max(high, row.Range->Hi);
    }
    import.Lowest = low == 0 ? 0 : 1;
    unsigned sides = high - import.Lowest + 1;
    if (parsed.Die)
        sides = std::max(sides, *parsed.Die);
    else if (sides >= 18 && sides < 20)
        sides = 20;
    else if (sides >= 90 && sides < 100)
        sides = 100;
    import.Highest = import.Lowest + sides - 1;
}

void WriteTemplate(std::string& list, std::size_t number, std::string_view text)
{
    // "0001 ": the five characters the loader skips.
    std::string field = std::to_string(number);
    if (field.size() < 4)
        field.insert(0, 4 - field.size(), '0');
    if (field.size() < 5)
        field += ' ';
    list += field;
    list += text;
    list += "\r\n";
}

} // namespace

std::optional<char> TemplateByte(char32_t c)
{
    if (c < 0x20 || (c >= 0x7F && c < 0xA0)) // controls: the tab is a blank before this
        return std::nullopt;
    return ToWindows1252(c);
}

TTableImport ImportTable(std::string_view bytes)
{
    TTableImport import;
    const std::string text = DecodeTable(bytes, import.Utf8);
    TParsed parsed = Parse(text);
    import.Form = parsed.Form;
    import.Unread = std::move(parsed.Unread);

    struct TTemplate {
        std::size_t Line;
        std::string Text;
        std::size_t Copies;
    };
    std::vector<TTemplate> templates;
    std::vector<TRow> ranged;
    for (const TRow& row : parsed.Rows) {
        TCleaned cleaned = Clean(row.Text, row.Markdown);
        std::optional<std::string> problem;
        if (cleaned.Text.empty())
            problem = "the row has no text";
        else if (cleaned.Text.size() > TEffectListReader::Kept)
            problem = "the text takes " + std::to_string(cleaned.Text.size()) + " characters, more than the " +
                      std::to_string(TEffectListReader::Kept) + " of a template";
        else
            problem = PercentProblem(cleaned.Text);
        const std::size_t copies = row.Range ? row.Range->Hi - row.Range->Lo + 1 : 1;
        if (!problem && import.Templates + copies > MaxImportedTemplates)
            problem = "the list would pass " + std::to_string(MaxImportedTemplates) + " lines";
        if (problem) {
            import.Unread.push_back({row.Line, std::move(*problem)});
            continue;
        }
        if (cleaned.Replaced > 0)
            import.Replaced.push_back(
                {row.Line, std::to_string(cleaned.Replaced) +
                               (cleaned.Replaced == 1 ? " character that Windows-1252 lacks is written as \"?\""
                                                      : " characters that Windows-1252 lacks are written as \"?\"")});
        import.Templates += copies;
        ++import.Rows;
        templates.push_back({row.Line, std::move(cleaned.Text), copies});
        if (row.Range)
            ranged.push_back(row);
    }
    std::sort(import.Unread.begin(), import.Unread.end(),
              [](const TImportNote& a, const TImportNote& b) { return a.Line < b.Line; });

    if (!ranged.empty()) {
        FindDie(parsed, ranged, import);
        import.Coverage = Coverage(ranged, import.Lowest, import.Highest);
    }
    std::size_t number = 0;
    for (const TTemplate& t : templates)
        for (std::size_t k = 0; k < t.Copies; ++k)
            WriteTemplate(import.List, ++number, t.Text);
    return import;
}

bool LooksLikeTable(std::string_view bytes)
{
    bool utf8 = false;
    const std::string text = DecodeTable(bytes, utf8);
    // Only lines past the five skipped characters count: a shorter one is
    // an empty template in a list, and rarely a row of a table.
    std::size_t longer = 0, unnumbered = 0;
    for (const std::string_view line : SplitLines(text)) {
        // The five characters skipped: digits and blanks, a digit among
        // them, and the template after them begins with no blank.
        std::size_t i = 0, digits = 0;
        bool numbered = true;
        for (int k = 0; k < 5 && i < line.size(); ++k) {
            const char32_t c = NextChar(line, i);
            if (c >= '0' && c <= '9')
                ++digits;
            else if (c != ' ')
                numbered = false;
        }
        if (i >= line.size() || TrimBlanks(line).empty())
            continue;
        ++longer;
        if (!numbered || digits == 0 || IsBlank(NextChar(line, i)))
            ++unnumbered;
    }
    return unnumbered * 2 > longer;
}

std::vector<std::string> ImportReport(const TTableImport& import, std::string_view name)
{
    const std::string prefix = std::string(name) + ":";
    std::vector<std::string> report;
    if (import.Rows == 0) {
        report.push_back(prefix + (import.Unread.empty() ? " no rows found" : " no row could be read") +
                         "; nothing written");
    } else {
        const unsigned sides = import.Highest - import.Lowest + 1;
        const std::string die = "d" + Number(sides);
        const std::string span = import.Lowest == 0 ? " (0 to " + Number(import.Highest) + ")" : "";
        std::string form;
        switch (import.Form) {
        case TTableForm::Die: form = "a " + die + " table" + span; break;
        case TTableForm::Markdown:
            form = import.Highest ? "a markdown table with a " + die + " column" + span
                                  : "a markdown table without ranges";
            break;
        case TTableForm::Csv: form = "a CSV table with a " + die + " column" + span; break;
        case TTableForm::Plain: form = "a plain list"; break;
        }
        report.push_back(prefix + " " + form + " in " + (import.Utf8 ? "UTF-8" : "Windows-1252") + ": " +
                         std::to_string(import.Rows) + (import.Rows == 1 ? " row" : " rows") + " read, " +
                         std::to_string(import.Templates) +
                         (import.Templates == 1 ? " template written" : " templates written"));
    }
    for (const TImportNote& note : import.Unread)
        report.push_back(prefix + std::to_string(note.Line) + ": not read: " + note.Text);
    for (const TImportNote& note : import.Replaced)
        report.push_back(prefix + std::to_string(note.Line) + ": " + note.Text);
    for (const std::string& gap : import.Coverage)
        report.push_back(prefix + " " + gap);
    return report;
}
