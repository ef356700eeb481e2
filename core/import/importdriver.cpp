// The import: which form the table has, its rows made templates, and the
// list written from them.
#include "tableimport.h"

#include "effectlist.h"
#include "importrows.h"
#include "importtext.h"
#include "placeholders.h"
#include "textencoding.h"

#include <algorithm>

using namespace tableimport;

namespace {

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

TTableImport ImportTable(std::string_view bytes)
{
    TTableImport import;
    const TTableText text(bytes);
    import.Utf8 = text.Utf8();
    TParsed parsed = Parse(text.Text());
    import.Form = parsed.Form;
    import.Unread = std::move(parsed.Unread);

    struct TTemplate {
        std::string Text;
        std::size_t Copies;
    };
    std::vector<TTemplate> templates;
    std::vector<TRow> ranged;
    TCleaned cleaned;
    for (const TRow& row : parsed.Rows) {
        Clean(row.Text, row.Markdown, cleaned);
        std::optional<std::string> problem;
        if (cleaned.Size == 0)
            problem = "the row has no text";
        else if (cleaned.Size > TEffectListReader::Kept)
            problem = "the text takes " + std::to_string(cleaned.Size) + " characters, more than the " +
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
        templates.push_back({cleaned.Text, copies});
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
    const TTableText table(bytes);
    const std::string_view text = table.Text();
    // Only lines past the five skipped characters count: a shorter one is
    // an empty template in a list, and rarely a row of a table.
    std::size_t longer = 0, unnumbered = 0;
    for (const std::string_view line : SplitLines(text)) {
        // The five characters skipped: digits and blanks, a digit among
        // them, and the template after them begins with no blank.
        std::size_t i = 0, digits = 0;
        bool numbered = true;
        for (int k = 0; k < 5 && i < line.size(); ++k) {
            const char32_t c = TUtf8Decoder::Next(line, i);
            if (c >= '0' && c <= '9')
                ++digits;
            else if (c != ' ')
                numbered = false;
        }
        if (i >= line.size() || TrimBlanks(line).empty())
            continue;
        ++longer;
        if (!numbered || digits == 0 || IsBlank(TUtf8Decoder::Next(line, i)))
            ++unnumbered;
    }
    return unnumbered * 2 > longer;
}
