// Published tables of effects made into an effect list.
//
// A table comes as a die table ("01–04 …", "1-2. …", "9 …", "00 …" for 100),
// as a markdown table or a CSV file with a range column, or as a plain list
// of lines, in UTF-8 or Windows-1252.  The list it becomes is what the
// loader reads: one numbered line a template, CR LF, Windows-1252.  A row
// that covers four numbers of the die is written four times, so that the
// list keeps the table's odds.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

enum class TTableForm { Die, Markdown, Csv, Plain };

// Something to tell about one line of the table.
struct TImportNote {
    std::size_t Line; // 1-based, in the table
    std::string Text; // ASCII: the row's own text is never quoted
};

struct TTableImport {
    std::string List; // the effect list, ready to be written
    TTableForm Form = TTableForm::Plain;
    bool Utf8 = false;         // the table was read as UTF-8
    std::size_t Rows = 0;      // rows read and written
    std::size_t Templates = 0; // lines of the list
    // The numbers of the die, Lowest to Highest; Highest is 0 when the rows
    // name no numbers (a plain list).
    unsigned Lowest = 1, Highest = 0;
    std::vector<TImportNote> Unread;   // lines that could not be read, and why
    std::vector<TImportNote> Replaced; // lines with characters that Windows-1252 lacks
    std::vector<std::string> Coverage; // the die's numbers on no row, or on more than one

    bool AllRead() const { return Unread.empty() && Rows > 0; }
};

// The lines of a list stop here: past it the five-character number field
// would not hold the line's number.
constexpr std::size_t MaxImportedTemplates = 99999;

// Reads a table and writes its list.  Never fails: what it cannot read it
// reports.
TTableImport ImportTable(std::string_view bytes);

// Whether a file reads better as a table than as an effect list: most of
// its lines longer than five characters do not begin with the
// five-character number field that the loader skips.
bool LooksLikeTable(std::string_view bytes);

// What an import of `name` found, one message a line, in order: the summary,
// then each line not read, each line with characters replaced, each gap or
// overlap.  ASCII, but for `name`.
std::vector<std::string> ImportReport(const TTableImport& import, std::string_view name);

// A character as the byte an imported template holds: its Windows-1252
// byte, or none when the code page lacks it.  Control characters, the C1
// ones among them, count as lacking.
std::optional<char> TemplateByte(char32_t c);
