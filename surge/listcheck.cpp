/*
 * Checks the bytes of an effect list for lines the loader will handle in ways their author may not
 * expect. CheckSurgeList parses the templates with ParseSurgeList and, separately, scans the raw
 * lines with RawLines for their lengths and line ends. It pairs the two by index and records
 * findings: lines that are cut or left empty, unknown %word% tokens, placeholders in other letter
 * cases, the first mixed line end, and text after a Ctrl-Z. It also counts templates that name
 * neither target nor caster. Findings are sorted by line at the end.
 */
#include "listcheck.h"

#include "effectlist.h"
#include "letters.h"

#include <algorithm>
#include <array>

namespace {

constexpr std::array<std::string_view, 3> Placeholders = {"%target%", "%caster%", "%objects%"};

// Only ASCII letters, digits and underscore count, whatever the locale.
bool IsWordChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// The "%word%" tokens of a template, left to right, not overlapping.
std::vector<std::string_view> PercentWords(std::string_view t)
{
    std::vector<std::string_view> words;
    std::size_t i = 0;
    while ((i = t.find('%', i)) != std::string_view::npos) {
        std::size_t j = i + 1;
        while (j < t.size() && IsWordChar(t[j]))
            ++j;
        // j > i + 1 rejects "%%". For example, in "50% %target%" the first '%' is followed by a
        // space, so scanning resumes at 3; the next '%' at 4 runs to the '%' at 11, and "%target%"
        // is taken.
        if (j < t.size() && t[j] == '%' && j > i + 1) {
            words.push_back(t.substr(i, j - i + 1));
            i = j + 1;
        } else {
            // Resuming at j rather than j + 1 lets a '%' that stopped the scan open the next
            // token, as in "100%%caster%".
            i = j;
        }
    }
    return words;
}

struct TRawLine {
    std::size_t Length;
    enum End { None, CRLF, LF, CR } Ending;
};

const char* EndName(TRawLine::End end)
{
    switch (end) {
    case TRawLine::CRLF: return "CR LF";
    case TRawLine::LF: return "LF";
    case TRawLine::CR: return "CR";
    default: return "none";
    }
}

// The lines as the loader sees them, with their lengths and line ends.
std::vector<TRawLine> RawLines(std::string_view bytes, bool& textAfterCtrlZ, std::size_t& ctrlZLine)
{
    std::vector<TRawLine> lines;
    std::size_t i = 0;
    textAfterCtrlZ = false;
    ctrlZLine = 0;
    while (i < bytes.size()) {
        // A Ctrl-Z at the start of a line is reported on the number the next line would have had.
        if (bytes[i] == 26) {
            ctrlZLine = lines.size() + 1;
            // Text counts as following the Ctrl-Z only if something other than Ctrl-Z, CR or LF
            // comes after it, so a file ending in Ctrl-Z and line breaks gives no finding.
            textAfterCtrlZ = bytes.find_first_not_of(std::string_view("\x1a\r\n", 3), i) != std::string_view::npos;
            return lines;
        }
        std::size_t j = i;
        while (j < bytes.size() && bytes[j] != 13 && bytes[j] != 10 && bytes[j] != 26)
            ++j;
        TRawLine line{j - i, TRawLine::None};
        if (j < bytes.size() && bytes[j] == 13) {
            // A CR directly followed by LF is one CRLF ending; a CR at the very end of the bytes
            // is a lone CR.
            line.Ending = j + 1 < bytes.size() && bytes[j + 1] == 10 ? TRawLine::CRLF : TRawLine::CR;
            j += line.Ending == TRawLine::CRLF ? 2 : 1;
        } else if (j < bytes.size() && bytes[j] == 10) {
            line.Ending = TRawLine::LF;
            ++j;
        } else if (j < bytes.size() && bytes[j] == 26) {
            // A Ctrl-Z in the middle of a line still counts the partial line, with no ending, and
            // the finding is placed on that line.
            lines.push_back(line);
            ctrlZLine = lines.size();
            textAfterCtrlZ = bytes.find_first_not_of(std::string_view("\x1a\r\n", 3), j) != std::string_view::npos;
            return lines;
        }
        lines.push_back(line);
        i = j;
    }
    return lines;
}

} // namespace

TListReport CheckSurgeList(std::string_view bytes)
{
    TListReport report;
    const TSurgeList templates = ParseSurgeList(bytes);
    bool textAfterCtrlZ = false;
    std::size_t ctrlZLine = 0;
    const std::vector<TRawLine> lines = RawLines(bytes, textAfterCtrlZ, ctrlZLine);
    report.Templates = templates.size();

    auto add = [&](std::size_t line, std::string text) { report.Findings.push_back({line, std::move(text)}); };
    TRawLine::End firstEnd = TRawLine::None;
    bool mixedReported = false;
    // Templates and raw lines are paired by position, and the loop stops at the shorter of the
    // two.
    for (std::size_t n = 0; n < templates.size() && n < lines.size(); ++n) {
        const std::size_t lineNo = n + 1;
        const TRawLine& raw = lines[n];
        const std::string& t = templates[n];
        if (raw.Length > TSurgeListReader::Skipped + TSurgeListReader::Kept)
            add(lineNo, "line of " + std::to_string(raw.Length) + " characters is cut at 260");
        else if (raw.Length <= TSurgeListReader::Skipped)
            add(lineNo, "line of " + std::to_string(raw.Length) + " characters gives an empty template");

        for (std::string_view word : PercentWords(t)) {
            // Lower is applied only to the template's character, since the known placeholders are
            // lower-case. "%Target%" matches "%target%" but differs from it, so it is reported
            // with the Target-line note.
            const auto known = std::find_if(Placeholders.begin(), Placeholders.end(), [&](std::string_view p) {
                return p.size() == word.size() &&
                       std::equal(p.begin(), p.end(), word.begin(), [](char a, char b) { return a == Lower(b); });
            });
            if (known == Placeholders.end())
                add(lineNo, std::string(word) + " is no placeholder and stays as written");
            else if (word != *known)
                add(lineNo, std::string(word) + " is replaced like " + std::string(*known) +
                                (*known == "%objects%" ? "" : ", but only the lower-case form counts for the Target line"));
        }
        // Only the exact lower-case forms keep a template from setting Target to "See effect.",
        // which is why the other forms get the note above.
        if (t.find("%target%") == std::string::npos && t.find("%caster%") == std::string::npos)
            ++report.SeeEffect;

        // Lines with no ending, such as a final unterminated line, do not take part. Only the
        // first line that differs from the first ending is reported.
        if (raw.Ending != TRawLine::None) {
            if (firstEnd == TRawLine::None)
                firstEnd = raw.Ending;
            else if (raw.Ending != firstEnd && !mixedReported) {
                add(lineNo, std::string("line ends in ") + EndName(raw.Ending) + " where the lines before end in " +
                                EndName(firstEnd));
                mixedReported = true;
            }
        }
    }
    if (textAfterCtrlZ)
        add(ctrlZLine, "Ctrl-Z ends the file here; the lines after it are not loaded");
    // A stable sort keeps findings on the same line in the order they were added.
    std::stable_sort(report.Findings.begin(), report.Findings.end(),
                     [](const TListFinding& a, const TListFinding& b) { return a.Line < b.Line; });
    return report;
}
