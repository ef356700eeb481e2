// Die tables: "01–04 …", "1-2. …", "9 …", "00 …" for 100, and a range alone
// on its line, its text on the lines after it.
#include "importrows.h"
#include "importtext.h"
#include "textencoding.h"

namespace tableimport {

namespace {

enum class TDieLine { Row, NoRange, Backwards };

// `line` is trimmed.
TDieLine ParseDieLine(std::string_view line, TRange& range, std::string_view& text)
{
    if (line.empty() || line[0] < '0' || line[0] > '9')
        return TDieLine::NoRange;
    std::size_t i = 0;
    bool backwards = false;
    const auto found = ParseRange(line, i, backwards);
    if (!found)
        return TDieLine::NoRange;
    if (i < line.size()) {
        // The mark after the range: '.', ':' or ')', or blanks.  Only a
        // blank among the characters past ASCII may follow.
        const char mark = line[i];
        if (mark == '.' || mark == ':' || mark == ')') {
            ++i;
        } else if (IsAsciiBlank(mark) || BlankAt(line, i) > 0) {
            SkipBlanks(line, i);
            // "5 – Gold", "5 | Gold": a dash or a bar between blanks marks
            // the text.
            std::size_t past = i;
            if (i < line.size())
                past = line[i] == '-' || line[i] == '|' ? i + 1 : DashAt(line, i);
            if (past > i && (past == line.size() || IsAsciiBlank(line[past]) || BlankAt(line, past) > 0))
                i = past;
        } else {
            return TDieLine::NoRange;
        }
    }
    range = *found;
    SkipBlanks(line, i);
    text = line.substr(i);
    return backwards ? TDieLine::Backwards : TDieLine::Row;
}

} // namespace

void NotARow(TRowSink& sink, std::size_t lineNo, std::string_view line, bool beforeRows, bool markdown)
{
    const bool heading = line.starts_with('#');
    if ((heading || beforeRows) && !sink.Die)
        if (const auto die = NamedDie(line)) {
            sink.Die = die;
            return;
        }
    if (heading)
        return;
    if (beforeRows)
        sink.Unread(lineNo, "not a row of the table");
    else
        sink.Continue(lineNo, line, markdown);
}

bool TDieTable::Line(std::size_t number, std::string_view line)
{
    ++Filled;
    TRange range;
    std::string_view text;
    const TDieLine kind = ParseDieLine(line, range, text);
    if (kind != TDieLine::NoRange) {
        if (Ranged++ == 0)
            FirstAt = Filled - 1;
        else if (range.Lo == LastHigh + 1)
            ++Following;
        if (Ranged == 1 && range.Lo > 1)
            FirstAt = Filled + 4; // a die begins at 0 or 1
        LastHigh = range.Hi;
    }
    switch (kind) {
    case TDieLine::Row: Sink.Row({number, range, text}); return Rows = true;
    case TDieLine::Backwards: Sink.Unread(number, "the range runs backwards"); return true;
    case TDieLine::NoRange: NotARow(Sink, number, line, !Rows); return false;
    }
    return false;
}

} // namespace tableimport
