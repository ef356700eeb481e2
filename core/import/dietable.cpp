// Die tables: "01–04 …", "1-2. …", "9 …", "00 …" for 100.
#include "importrows.h"
#include "importtext.h"
#include "textencoding.h"

namespace tableimport {

namespace {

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
        const char32_t mark = TUtf8Decoder::Next(line, k);
        if (mark == '.' || mark == ':' || mark == ')') {
            i = k;
        } else if (IsBlank(mark)) {
            SkipBlanks(line, k);
            i = k;
            // "5 – Gold", "5 | Gold": a dash or a bar between blanks marks
            // the text.
            std::size_t d = k;
            const char32_t next = d < line.size() ? TUtf8Decoder::Next(line, d) : char32_t(0);
            if (IsDash(next) || next == '|') {
                std::size_t e = d;
                if (e == line.size() || IsBlank(TUtf8Decoder::Next(line, e)))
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

} // namespace

bool IsDieRow(std::string_view line)
{
    TRange range;
    std::string_view text;
    return ParseDieLine(line, range, text) != TDieLine::NoRange;
}

void HeadingOrUnread(TParsed& parsed, std::size_t lineNo, std::string_view line, bool beforeRows)
{
    if (beforeRows && !parsed.Die)
        if (const auto die = NamedDie(line)) {
            parsed.Die = die;
            return;
        }
    parsed.Unread.push_back({lineNo, "not a row of the table"});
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

} // namespace tableimport
