// What an import found: the die the rows' ranges make, the numbers of it
// that no row or more than one covers, and the report of it all.
#include "importrows.h"

#include <algorithm>
#include <charconv>
#include <cstring>

namespace {

std::string Number(unsigned n)
{
    return std::to_string(n);
}

std::string Span(unsigned lo, unsigned hi)
{
    // Names a single number or a run: Span(7, 7) is "number 7" and Span(3, 6) is "numbers 3-6".
    return lo == hi ? "number " + Number(lo) : "numbers " + Number(lo) + "-" + Number(hi);
}

// A line's number written out, from the last one when it comes a few
// lines after it.
class TLineDigits {
public:
    std::string_view Of(std::size_t line)
    {
        if (Size > 0 && line >= Line && line - Line < 10) {
            unsigned carry = static_cast<unsigned>(line - Line);
            for (std::size_t k = Size; carry > 0 && k > 0; --k) {
                const unsigned d = static_cast<unsigned>(Digits[k - 1] - '0') + carry;
                Digits[k - 1] = static_cast<char>('0' + d % 10);
                carry = d / 10;
            }
            if (carry > 0) {
                std::memmove(Digits + 1, Digits, Size++);
                Digits[0] = static_cast<char>('0' + carry);
            }
        } else {
            Size = static_cast<std::size_t>(std::to_chars(Digits, Digits + sizeof Digits, line).ptr - Digits);
        }
        Line = line;
        return {Digits, Size};
    }

private:
    char Digits[24];
    std::size_t Size = 0, Line = 0;
};

// Joins line numbers as "4", "4 and 5" or "4, 5 and 9".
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

} // namespace

namespace tableimport {

// Each run of numbers with the same rows is told once.
std::vector<std::string> Coverage(const std::vector<TRangedRow>& rows, unsigned lowest, unsigned highest)
{
    // on[n - lowest] lists the lines of the rows that cover n. FindDie sets lowest and highest so
    // that every written row's range falls within them.
    std::vector<std::vector<std::size_t>> on(highest - lowest + 1);
    for (const TRangedRow& row : rows)
        for (unsigned n = row.Range.Lo; n <= row.Range.Hi; ++n)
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
            told.push_back(Span(lo, hi) +
                           (one ? " has no effect, so a roll of it" : " have no effect, so a roll of them") +
                           " is rolled again");
        else if (lines.size() > 1)
            told.push_back(Span(lo, hi) + (one ? " is" : " are") + " on " + std::to_string(lines.size()) +
                           " rows (lines " + LineList(lines) + ")");
        start = end;
    }
    return told;
}

// From 0 when a row begins there, else from 1, up to the die a heading
// names, or the highest number of a row, taken up to 20 or 100 when it
// falls just short of them (the last rows missing).
void FindDie(std::optional<unsigned> named, unsigned low, unsigned high, TTableImport& import)
{
    import.Lowest = low == 0 ? 0 : 1;
    // Rows from 1 to 97 with no heading give 97 sides, raised to 100, so Highest is 100. Rows from
    // 0 to 19 give Lowest 0, 20 sides and Highest 19. A named die can only widen the count, never
    // narrow it below the rows' highest.
    unsigned sides = high - import.Lowest + 1;
    if (named)
        sides = std::max(sides, *named);
    else if (sides >= 18 && sides < 20)
        sides = 20;
    else if (sides >= 90 && sides < 100)
        sides = 100;
    import.Highest = import.Lowest + sides - 1;
}

} // namespace tableimport

void ImportReport(const TTableImport& import, std::string_view name,
                  const std::function<void(std::string_view message)>& tell)
{
    const std::string prefix = std::string(name) + ":";
    // With no rows written, the notes tell an empty table apart from one whose rows were all left
    // out.
    if (import.Rows == 0) {
        tell(prefix + (import.Unread.empty() ? " no rows found" : " no row could be read") + "; nothing written");
    } else {
        const unsigned sides = import.Highest - import.Lowest + 1;
        const std::string die = "d" + Number(sides);
        // Only a die counted from 0 shows its span; a die from 1 is told by its sides alone.
        const std::string span = import.Lowest == 0 ? " (0 to " + Number(import.Highest) + ")" : "";
        std::string form;
        switch (import.Form) {
        case TTableForm::Die: form = "a " + die + " table" + span; break;
        case TTableForm::Markdown:
            form = import.HasDie() ? "a markdown table with a " + die + " column" + span
                                   : "a markdown table without ranges";
            break;
        case TTableForm::Csv: form = "a CSV table with a " + die + " column" + span; break;
        case TTableForm::Plain: form = "a plain list"; break;
        case TTableForm::Foundry: form = "a Foundry VTT roll table of a " + die + span; break;
        }
        tell(prefix + " " + form + " in " + (import.Utf8 ? "UTF-8" : "Windows-1252") + ": " +
             std::to_string(import.Rows) + (import.Rows == 1 ? " row" : " rows") + " read, " +
             std::to_string(import.Templates) + (import.Templates == 1 ? " template written" : " templates written"));
    }
    if (!import.LeftOut.empty())
        tell(prefix + " " + import.LeftOut);
    if (import.Joined > 0)
        tell(prefix + " " + std::to_string(import.Joined) +
             (import.Joined == 1 ? " line is joined to the row it continues"
                                 : " lines are joined to the rows they continue"));
    if (import.WrittenUtf8)
        tell(prefix + " the list is written in UTF-8, behind a byte order mark: its Windows-1252 bytes would read "
                      "as UTF-8");
    // One message at a time in the same room: there may be millions, most
    // of them the last one with the next line's number.
    std::string message = prefix;
    TLineDigits digits;
    std::string_view lastBetween, lastText;
    std::size_t lastSize = 0;
    // When a note's texts are the very same storage as the last note's and its number has as many
    // digits, only the digits in the reused message are overwritten. Otherwise the message is
    // rebuilt after the prefix. Because texts are compared by address, equal texts held in
    // different places cause a rebuild, which still gives the same message. Since the buffer is
    // reused, tell sees a view that changes on the next call.
    const auto note = [&](std::size_t line, std::string_view between, std::string_view text) {
        const std::string_view number = digits.Of(line);
        if (number.size() == lastSize && between.data() == lastBetween.data() && text.data() == lastText.data()) {
            message.replace(prefix.size(), number.size(), number);
        } else {
            message.resize(prefix.size());
            message.append(number);
            message.append(between);
            message.append(text);
            lastSize = number.size();
            lastBetween = between;
            lastText = text;
        }
        tell(message);
    };
    import.Unread.ForEach([&](std::size_t line, std::string_view text) { note(line, ": not read: ", text);
});
    import.Replaced.ForEach([&](std::size_t line, std::string_view text) { note(line, ": ", text);
    });
    for (const std::string& gap : import.Coverage)
        tell(prefix + " " + gap);
    }

    // Each message is copied into its own string, because tell is handed the reused buffer and the
    // next note overwrites it.
    std::vector<std::string> ImportReport(const TTableImport& import, std::string_view name)
    {
        std::vector<std::string> report;
        ImportReport(import, name, [&report](std::string_view message) { report.emplace_back(message); });
        return report;
    }
