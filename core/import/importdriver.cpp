// The import: which form the table has, its rows made templates, and the
// list written from them.
#include "tableimport.h"

#include "effectlist.h"
#include "importrows.h"
#include "importtext.h"
#include "placeholders.h"
#include "textencoding.h"

using namespace tableimport;

namespace {

// Why a template would not be read as written: a %word% that the loader
// takes for a placeholder, or would leave as it stands, is what `check`
// names; an import leaves the row out rather than write it.
bool PercentProblem(std::string_view t, std::string& problem)
{
    if (t.find('%') == std::string_view::npos)
        return false;
    for (const std::string_view word : PercentWords(t)) {
        const std::optional<std::string_view> known = PlaceholderOf(word);
        if (known && word == *known)
            continue;
        if (known)
            problem = std::string(word) + " would be replaced as the placeholder " + std::string(*known);
        else
            problem = std::string(word) + " is written as a placeholder, and an effect list has none of that name";
        return true;
    }
    return false;
}

// Whether a row that the list has no room for says no more than that: a
// text that begins with a character it keeps, short enough that it takes
// fewer characters than a template holds even with each '&' doubled, and
// with no '%' (the cleaning makes none).  So the rows past the last that
// the list holds, often most of a long table, need no cleaning.
bool OnlyTooMany(std::string_view text)
{
    return !text.empty() && text[0] > ' ' && text[0] < 0x7F && text[0] != '<' &&
           text.size() * 2 <= TEffectListReader::Kept && FindFirst<'%'>(text, 0) == text.size();
}

// Each row as the readers find it, with the lines that continue it:
// cleaned, checked, and written into the list once for every number of the
// die it covers.  A row waits until the next line that is no continuation
// of it.
class TWriter final : public TRowSink {
public:
    explicit TWriter(TTableImport& import)
        : Import(import), Full("the list would pass " + std::to_string(MaxImportedTemplates) + " lines")
    {
    }
    void Row(const TRow& row) override
    {
        Flush();
        Pending = row;
        // Most rows' texts stand in the table until the import ends, and
        // need no copy until a line continues them.
        Copied = !row.Lasting;
        if (Copied) {
            PendingText.assign(row.Text);
            Pending.Text = PendingText;
        }
        Waiting = true;
    }
    void Continue(std::size_t line, std::string_view text, bool markdown) override;
    void Blank() override
    {
        if (Waiting && !Pending.Text.empty())
            Flush();
    }
    // The readers' reasons are texts that last (literals): one told again
    // is known by where it stands.
    void Unread(std::size_t line, std::string_view why) override
    {
        Flush();
        Note(line, why, true);
    }
    void Restart() override;
    // The die and the numbers of it on no row or on several.
    void Finish();

private:
    // The row waiting, if one is.
    void Flush()
    {
        if (Waiting) {
            Waiting = false;
            Take(Pending);
        }
    }
    void Take(const TRow& row);
    // A note on the line; `lasting`: the text stays where it is, so that
    // the same again is the last note's text.
    void Note(std::size_t line, std::string_view why, bool lasting)
    {
        if (lasting && why.data() == Last && why.size() == LastSize) {
            Import.Unread.Again(line);
            return;
        }
        Import.Unread.Add(line, why);
        Last = lasting ? why.data() : nullptr;
        LastSize = why.size();
    }
    void Write(std::size_t copies);

    TTableImport& Import;
    const std::string Full;
    const char* Last = nullptr; // the last note's text, when it lasts
    std::size_t LastSize = 0;
    TCleaned Cleaned;
    std::string Problem;
    std::vector<TRangedRow> Ranged; // the rows written that name numbers of the die
    // The numbers of every row with a range, those left out too.
    unsigned Low = ~0u, High = 0;
    bool AnyRange = false;
    TRow Pending;
    std::string PendingText; // the row's text with the lines that continue it
    bool Waiting = false, Copied = false;
};

void TWriter::Continue(std::size_t line, std::string_view text, bool markdown)
{
    if (!Waiting) {
        Note(line, "not a row of the table", true);
        return;
    }
    if (!Copied) {
        PendingText.assign(Pending.Text);
        Copied = true;
    }
    if (!PendingText.empty())
        PendingText += ' ';
    PendingText += text;
    Pending.Text = PendingText;
    Pending.Markdown = Pending.Markdown || markdown;
    ++Import.Joined;
}

void TWriter::Restart()
{
    const bool utf8 = Import.Utf8;
    Import = TTableImport();
    Import.Utf8 = utf8;
    Ranged.clear();
    Low = ~0u;
    High = 0;
    AnyRange = Waiting = false;
    Last = nullptr;
    Form = TTableForm::Plain;
    Die.reset();
}

void TWriter::Finish()
{
    Flush();
    Import.Form = Form;
    // Nothing written has no die.
    if (!AnyRange || Import.Rows == 0)
        return;
    FindDie(Die, Low, High, Import);
    Import.Coverage = Coverage(Ranged, Import.Lowest, Import.Highest);
}

void TWriter::Take(const TRow& row)
{
    if (row.Range) {
        AnyRange = true;
        Low = std::min(Low, row.Range->Lo);
        High = std::max(High, row.Range->Hi);
    }
    if (row.Refusal) {
        Note(row.Line, row.Refusal, true);
        return;
    }
    const std::size_t copies = row.Range ? row.Range->Hi - row.Range->Lo + 1 : 1;
    const bool full = Import.Templates + copies > MaxImportedTemplates;
    if (full && OnlyTooMany(row.Text)) {
        Note(row.Line, Full, true);
        return;
    }
    Clean(row.Text, row.Markdown, Cleaned);
    std::string_view problem;
    if (Cleaned.Size == 0) {
        problem = "the row has no text";
    } else if (Cleaned.Size > TEffectListReader::Kept) {
        Problem = "the text takes " + std::to_string(Cleaned.Size) + " characters, more than the " +
                  std::to_string(TEffectListReader::Kept) + " of a template";
        problem = Problem;
    } else if (PercentProblem(Cleaned.Text, Problem)) {
        problem = Problem;
    } else if (full) {
        problem = Full;
    }
    if (!problem.empty()) {
        Note(row.Line, problem, problem.data() != Problem.data());
        return;
    }
    if (Cleaned.Replaced > 0)
        Import.Replaced.Add(row.Line,
                            std::to_string(Cleaned.Replaced) +
                                (Cleaned.Replaced == 1 ? " character that Windows-1252 lacks is written as \"?\""
                                                       : " characters that Windows-1252 lacks are written as \"?\""));
    ++Import.Rows;
    Import.Written.push_back(row.Range ? TWrittenRow{row.Range->Lo, row.Range->Hi, copies} : TWrittenRow{});
    Write(copies);
    if (row.Range)
        Ranged.push_back({row.Line, *row.Range});
}

// The template, each copy on a line of its own: "0001 ", the five
// characters that the loader skips, then the text.
void TWriter::Write(std::size_t copies)
{
    std::string& list = Import.List;
    for (std::size_t k = 0; k < copies; ++k) {
        const std::size_t number = ++Import.Templates;
        char field[8];
        std::size_t digits = 0;
        for (std::size_t n = number; n > 0; n /= 10)
            field[digits++] = static_cast<char>('0' + n % 10);
        for (; digits < 4; ++digits)
            field[digits] = '0';
        for (std::size_t d = digits; d > 0; --d)
            list += field[d - 1];
        if (digits < 5)
            list += ' ';
        list += Cleaned.Text;
        list += "\r\n";
    }
}

// The list in the encoding that reads back as written.
void Encode(TTableImport& import);

} // namespace

// Which form the table has: markdown when half its lines are rows between
// '|'; a die table when half begin with a range, or when the ranges run on
// as a die's do (rows wrapped over several lines); CSV when a separator
// gives a range column; else a plain list.  The pass that tells reads the
// lines as a die table on the way, the writer taking its rows (most long
// tables are die tables), and as the layout of a markdown table; the
// writer starts again when the table is another.
TTableImport ImportTable(std::string_view bytes)
{
    TTableImport import;
    const TTableText table(bytes);
    const std::string_view text = table.Text();
    import.Utf8 = table.Utf8();
    TWriter writer(import);
    std::string leftOut;
    if (ParseFoundry(text, writer, leftOut)) {
        writer.Finish();
        import.LeftOut = std::move(leftOut);
        Encode(import);
        return import;
    }
    writer.Form = TTableForm::Die;
    TDieTable dieTable(writer);
    TMarkdownLayout layout;
    std::size_t filled = 0, markdown = 0, die = 0;
    TLines lines(text);
    for (std::string_view line; lines.Next(line);) {
        line = TrimBlanks(line);
        if (line.empty()) {
            writer.Blank();
            continue;
        }
        ++filled;
        if (line.starts_with('|')) {
            ++markdown;
            layout.Line(line);
        }
        die += dieTable.Line(lines.Number(), line) ? 1 : 0;
    }
    if (filled == 0 || markdown * 2 >= filled || (die * 2 < filled && !dieTable.Chained())) {
        writer.Restart();
        if (filled == 0)
            ;
        else if (markdown * 2 >= filled) {
            ParseMarkdown(text, layout, writer);
            leftOut = MarkdownLeftOut(layout);
        } else if (!ParseCsv(text, writer, leftOut))
            ParsePlainList(text, writer);
    }
    writer.Finish();
    import.LeftOut = std::move(leftOut);
    Encode(import);
    return import;
}

namespace {

void Encode(TTableImport& import)
{
    // Windows-1252 bytes that happen to be valid UTF-8 ("Ã©" is C3 A9)
    // would be read back as UTF-8, and the templates would change; among
    // other bytes, the check takes them for a line saved in UTF-8.
    if (FindUtf8Sequence(import.List)) {
        // Each template's Windows-1252 bytes as their characters, which the
        // loader makes those bytes again.
        import.List = std::string(Utf8ByteOrderMark) + Windows1252ToUtf8(import.List);
        import.WrittenUtf8 = true;
    }
}

} // namespace

bool LooksLikeTable(std::string_view bytes)
{
    const TTableText table(bytes);
    const std::string_view text = table.Text();
    // Only lines past the five skipped characters count: a shorter one is
    // an empty template in a list, and rarely a row of a table.
    std::size_t longer = 0, unnumbered = 0;
    TLines lines(text);
    for (std::string_view line; lines.Next(line);) {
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
