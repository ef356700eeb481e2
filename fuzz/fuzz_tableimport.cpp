// fuzz_tableimport: making an effect list of a table (ImportTable), in every
// form it reads: die tables, markdown, CSV, Foundry VTT roll tables and
// plain lists, in UTF-8 or in Windows-1252; and the roll table written from
// it (FoundryRollTable), which reads back as the same list.  The input is the table's bytes; ImportTable takes nothing
// else.
//
// Checks, on the list written:
//   - it is one line a template, each ended by CR LF, numbered 1, 2, ... in
//     the five characters the loader skips;
//   - the loader reads back exactly the templates written (no other
//     encoding, no line cut or split), and they look like no table;
//   - each template is 1 to 255 bytes, with no control character, no blank
//     at either end, no two blanks in a row, and each "&" doubled;
//   - the list check finds nothing on it but what the window's Effect box
//     makes of a long row, which the import passes on as the table has it.
// And on the report:
//   - the counts add up: no rows, no templates and no list go together;
//     at least a template a row, one exactly without ranges, and no more
//     than MaxImportedTemplates;
//   - the die's numbers: none for a plain list, Lowest 0 or 1 and Highest
//     not below it for a table with ranges; with neither gaps nor overlaps
//     told, one template for every number of the die;
//   - the lines told are lines of the table, in order, and a line is either
//     read or not read; the notes are ASCII, and the report has a line for
//     each of them after its summary.

#include "effectlist.h"
#include "listcheck.h"
#include "tableimport.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

[[noreturn]] void Fail(const char* what)
{
    std::fprintf(stderr, "fuzz_tableimport: %s\n", what);
    std::abort();
}

void Check(bool ok, const char* what)
{
    if (!ok)
        Fail(what);
}

bool IsPrintableAscii(std::string_view text)
{
    return std::ranges::all_of(text, [](char c) { return c >= 0x20 && c < 0x7F; });
}

// A byte the list check takes for a control character: C0 (the tab too,
// since a template holds no blank but the space), DEL, and the five bytes
// that Windows-1252 leaves undefined.
bool IsControl(unsigned char c)
{
    return c < 0x20 || c == 0x7F || c == 0x81 || c == 0x8D || c == 0x8F || c == 0x90 || c == 0x9D;
}

// The lines of the table as the import counts them: a line ends at CR LF,
// LF or CR, and text after the last line end is one more line.
std::size_t PhysicalLines(std::string_view bytes)
{
    std::size_t lines = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i)
        if (bytes[i] == '\n' || (bytes[i] == '\r' && (i + 1 == bytes.size() || bytes[i + 1] != '\n')))
            ++lines;
    if (!bytes.empty() && bytes.back() != '\n' && bytes.back() != '\r')
        ++lines;
    return lines;
}

// The lines of the list, without their line ends; checks the number field
// of each and the line ends on the way.
std::vector<std::string_view> WrittenLines(std::string_view list)
{
    std::vector<std::string_view> lines;
    if (list.starts_with(Utf8ByteOrderMark))
        list.remove_prefix(Utf8ByteOrderMark.size());
    while (!list.empty()) {
        const std::size_t end = list.find("\r\n");
        Check(end != std::string_view::npos, "the list does not end its last line with CR LF");
        const std::string_view line = list.substr(0, end);
        list.remove_prefix(end + 2);
        Check(line.size() > TEffectListReader::Skipped, "a line of the list holds no template");
        const std::string_view field = line.substr(0, TEffectListReader::Skipped);
        const std::size_t digits = std::min(field.find_first_not_of("0123456789"), field.size());
        Check(digits > 0 && field.find_first_not_of(' ', digits) == std::string_view::npos,
              "the number field is not digits and then blanks");
        std::size_t number = 0;
        for (const char c : field.substr(0, digits))
            number = number * 10 + static_cast<std::size_t>(c - '0');
        Check(number == lines.size() + 1, "the lines are not numbered 1, 2, ... in order");
        Check(line.find_first_of("\r\n") == std::string_view::npos, "a line end inside a line of the list");
        lines.push_back(line);
    }
    return lines;
}

void CheckTemplate(std::string_view t)
{
    Check(!t.empty() && t.size() <= TEffectListReader::Kept, "a template is empty or longer than 255 bytes");
    Check(std::ranges::none_of(t, [](char c) { return IsControl(static_cast<unsigned char>(c)); }),
          "a control character in a template");
    Check(t.front() != ' ' && t.back() != ' ', "a template begins or ends with a blank");
    Check(t.find("  ") == std::string_view::npos, "two blanks in a row in a template");
    for (std::size_t i = 0; i < t.size(); ++i) {
        if (t[i] != '&')
            continue;
        const std::size_t run = t.find_first_not_of('&', i);
        const std::size_t length = (run == std::string_view::npos ? t.size() : run) - i;
        Check(length % 2 == 0, "an \"&\" in a template is not doubled");
        i += length - 1;
    }
}

// Findings that come from the row's own length and words, which the import
// writes as the table has them.
bool IsLayoutFinding(const TListFinding& finding)
{
    return finding.Text.starts_with("the template needs about ") || finding.Text.starts_with("a word of ");
}

void CheckList(const TTableImport& import)
{
    const std::vector<std::string_view> lines = WrittenLines(import.List);
    Check(lines.size() == import.Templates, "the list does not hold as many templates as the import says");
    // Written in UTF-8 exactly when Windows-1252 would not read back.
    Check(import.WrittenUtf8 == import.List.starts_with(Utf8ByteOrderMark),
          "a byte order mark on a list not written in UTF-8, or none on one that is");
    Check(ListEncodingOf(import.List) == (import.WrittenUtf8 ? TListEncoding::Utf8 : TListEncoding::Windows1252),
          "the loader reads the list in another encoding than it is written in");
    std::vector<std::string> written;
    for (const std::string_view line : lines) {
        const std::string_view t = line.substr(TEffectListReader::Skipped);
        written.push_back(import.WrittenUtf8 ? Utf8ToWindows1252(t) : std::string(t));
    }

    // Copies of a row stand next to each other.  The first line of each run
    // stands for the run in the checks that read every line alone, which a
    // row of the whole die would otherwise make slow.
    std::string firsts(import.WrittenUtf8 ? Utf8ByteOrderMark : "");
    std::size_t runs = 0;
    for (std::size_t k = 0; k < written.size(); ++k)
        if (k == 0 || written[k] != written[k - 1]) {
            ++runs;
            CheckTemplate(written[k]);
            firsts.append(lines[k]).append("\r\n");
        }
    Check(runs <= import.Rows, "more runs of templates than rows read");

    Check(std::ranges::equal(ParseEffectList(import.List), written),
          "the loader reads other templates than the import wrote");
    if (import.Rows == 0)
        return;
    Check(!LooksLikeTable(firsts), "the list written looks like a table");

    const TListReport report = CheckEffectList(firsts);
    Check(report.Templates == runs, "the check counts other templates than the import wrote");
    for (const TListFinding& finding : report.Findings)
        if (!IsLayoutFinding(finding)) {
            std::fprintf(stderr, "fuzz_tableimport: %s\n", finding.Text.c_str());
            Fail("the list check finds something on the list written");
        }
}

void CheckCounts(const TTableImport& import)
{
    Check((import.Rows == 0) == (import.Templates == 0) && (import.Rows == 0) == import.List.empty(),
          "rows, templates and the list disagree on whether anything was written");
    Check(import.Templates >= import.Rows, "fewer templates than rows");
    Check(import.Templates <= MaxImportedTemplates, "more templates than the number field holds");
    Check(import.Replaced.size() <= import.Rows, "more rows with characters replaced than rows read");

    // No die is Lowest 1, Highest 0.  A die of the one number 0 (a table
    // whose rows are all "0 ...") is Lowest 0, Highest 0.
    const bool die = import.HasDie();
    if (import.Form == TTableForm::Plain)
        Check(!die && import.Coverage.empty(), "a plain list with a die");
    if (!die) {
        Check(import.Coverage.empty(), "gaps or overlaps told without a die");
        Check(import.Templates == import.Rows, "a row without a range written more than once");
    } else {
        Check(import.Rows > 0, "a die without rows");
        Check(import.Lowest <= 1 && import.Lowest <= import.Highest, "the die's numbers run wrong");
        if (import.Coverage.empty())
            Check(import.Templates == import.Highest - import.Lowest + 1,
                  "no gap or overlap told, yet not one template for every number of the die");
    }
    if (import.Rows > 0 &&
        (import.Form == TTableForm::Die || import.Form == TTableForm::Csv || import.Form == TTableForm::Foundry))
        Check(die, "a table with ranges and no die");
}

void CheckNotes(const TTableImport& import, std::string_view bytes)
{
    const std::size_t lines = PhysicalLines(bytes);
    for (const auto* notes : {&import.Unread, &import.Replaced})
        for (std::size_t k = 0; k < notes->size(); ++k) {
            const TImportNote& note = (*notes)[k];
            Check(note.Line >= 1 && note.Line <= lines, "a note on a line the table does not have");
            Check(k == 0 || (*notes)[k - 1].Line <= note.Line, "the notes are not in line order");
            Check(!note.Text.empty() && IsPrintableAscii(note.Text), "a note is empty or not printable ASCII");
        }
    for (std::size_t k = 1; k < import.Replaced.size(); ++k)
        Check(import.Replaced[k - 1].Line < import.Replaced[k].Line, "two rows with characters replaced on one line");
    for (const TImportNote& replaced : import.Replaced)
        Check(std::ranges::none_of(import.Unread, [&](const TImportNote& u) { return u.Line == replaced.Line; }),
              "a line both read and not read");
    for (const std::string& told : import.Coverage)
        Check(!told.empty() && IsPrintableAscii(told), "a gap or overlap told is empty or not printable ASCII");

    const std::vector<std::string> report = ImportReport(import, "t");
    const std::size_t told =
        (import.LeftOut.empty() ? 0 : 1) + (import.Joined > 0 ? 1 : 0) + (import.WrittenUtf8 ? 1 : 0);
    Check(report.size() == 1 + told + import.Unread.size() + import.Replaced.size() + import.Coverage.size(),
          "the report does not hold a line for each note");
    for (const std::string& line : report)
        Check(line.starts_with("t:") && IsPrintableAscii(line), "a report line is not the name, then ASCII");
}

} // namespace

// The table written as a Foundry VTT roll table reads back as the same
// list.
void CheckRollTable(const TTableImport& import)
{
    if (import.Rows == 0)
        return;
    const TTableImport back = ImportTable(FoundryRollTable(import, "t"));
    Check(back.Form == TTableForm::Foundry && back.List == import.List,
          "the roll table written does not read back as the same list");
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const TTableImport import = ImportTable(bytes);
    CheckCounts(import);
    CheckNotes(import, bytes);
    CheckList(import);
    CheckRollTable(import);
    return 0;
}
