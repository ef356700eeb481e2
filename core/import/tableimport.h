// Published tables of effects made into an effect list.
//
// A table comes as a die table ("01–04 …", "1-2. …", "9 …", "00 …" for 100),
// as a markdown table or a CSV file with a range column, as a Foundry VTT
// roll table in JSON, or as a plain list
// of lines, in UTF-8 or Windows-1252, often pasted from a PDF: rows wrapped
// on to the next line, ranges on lines of their own, headings, columns
// besides the effect.  The list it becomes is what the loader reads: one
// numbered line a template, CR LF, Windows-1252 (or UTF-8 behind a byte
// order mark, when the Windows-1252 bytes would read as UTF-8).  A row that
// covers four numbers of the die is written four times, so that the list
// keeps the table's odds; the numbers of a row left out are on none, so
// that a roll of them is, in effect, rolled again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

enum class TTableForm { Die, Markdown, Csv, Plain, Foundry };

// A row written: its numbers of the die (none in a plain list, Lo 1 and Hi
// 0), and the lines of the list it takes, one after the other.
struct TWrittenRow {
    unsigned Lo = 1, Hi = 0;
    std::size_t Copies = 1;
};

// Something to tell about one line of the table.
struct TImportNote {
    std::size_t Line; // 1-based, in the table
    std::string Text; // ASCII: the row's own text is never quoted
};

// Notes in the order of their lines, a byte or two each: a table of
// millions of rows past the last line a list holds has a note on each.
// Read one after the other, or by place (a few steps from the nearest
// mark).
class TImportNotes {
public:
    class const_iterator;
    using value_type = TImportNote;
    using iterator = const_iterator;

    TImportNotes() = default;
    TImportNotes(const TImportNotes& other);
    TImportNotes& operator=(const TImportNotes& other);
    TImportNotes(TImportNotes&& other) noexcept { Swap(other); }
    TImportNotes& operator=(TImportNotes&& other) noexcept
    {
        TImportNotes(std::move(other)).Swap(*this);
        return *this;
    }
    void Swap(TImportNotes& other) noexcept;

    // A note on a line no lower than the last note's.
    void Add(std::size_t line, std::string_view text);
    // The same with the last note's text.
    void Again(std::size_t line)
    {
        if (Count % MarkEvery == 0)
            Marks.push_back({Bytes.size(), LastLine, LastText});
        if (line - LastLine < 0x40)
            Bytes.push_back(static_cast<unsigned char>((line - LastLine) * 2));
        else
            PutNumber(Bytes, (line - LastLine) * 2);
        LastLine = line;
        ++Count;
    }
    void push_back(const TImportNote& note) { Add(note.Line, note.Text); }

    std::size_t size() const { return Count; }
    bool empty() const { return Count == 0; }
    TImportNote operator[](std::size_t k) const;
    const_iterator begin() const;
    const_iterator end() const;

    // Each note's line and text in order, the text as the notes hold it.
    template <class Take>
    void ForEach(Take&& take) const
    {
        std::size_t offset = 0, line = 0;
        std::uint32_t text = 0;
        for (std::size_t k = 0; k < Count; ++k) {
            Step(offset, line, text);
            take(line, std::string_view(Texts[text]));
        }
    }

private:
    friend class const_iterator;
    // Where the notes from a multiple of MarkEvery begin, and the line and
    // text of the note before.
    struct TMark {
        std::size_t Offset, Line;
        std::uint32_t Text;
    };
    static constexpr std::size_t MarkEvery = 64;
    static void PutNumber(std::vector<unsigned char>& bytes, std::size_t n);
    // The note at `offset` after one on `line` with `text`; `offset` moves
    // past it.
    void Step(std::size_t& offset, std::size_t& line, std::uint32_t& text) const;

    // Each note as the lines from the one before (the first: from line 0),
    // times two, plus one when its text is not the one before's, then that
    // text's number: each a base-128 number, the low digits first.
    std::vector<unsigned char> Bytes;
    std::vector<TMark> Marks;
    std::deque<std::string> Texts;                             // each once
    std::unordered_map<std::string_view, std::uint32_t> Known; // into Texts
    std::size_t Count = 0, LastLine = 0;
    std::uint32_t LastText = ~0u;
};

class TImportNotes::const_iterator {
public:
    using value_type = TImportNote;
    using difference_type = std::ptrdiff_t;
    using iterator_concept = std::forward_iterator_tag;
    using iterator_category = std::input_iterator_tag;

    const_iterator() = default;
    TImportNote operator*() const { return {Line, Notes->Texts[Text]}; }
    const_iterator& operator++()
    {
        if (++Index < Notes->Count)
            Notes->Step(Offset, Line, Text);
        return *this;
    }
    const_iterator operator++(int)
    {
        const_iterator before = *this;
        ++*this;
        return before;
    }
    bool operator==(const const_iterator& other) const { return Index == other.Index; }

private:
    friend class TImportNotes;
    const TImportNotes* Notes = nullptr;
    std::size_t Index = 0, Offset = 0, Line = 0;
    std::uint32_t Text = 0;
};

struct TTableImport {
    std::string List; // the effect list, ready to be written
    TTableForm Form = TTableForm::Plain;
    bool Utf8 = false;         // the table was read as UTF-8
    std::size_t Rows = 0;      // rows read and written
    std::size_t Templates = 0; // lines of the list
    // The numbers of the die, Lowest to Highest; none (Lowest 1, Highest
    // 0) when the rows name no numbers (a plain list).  A die of the one
    // number 0 is Lowest 0, Highest 0.
    unsigned Lowest = 1, Highest = 0;
    std::size_t Joined = 0;            // lines that continue the row before them
    bool WrittenUtf8 = false;          // the list is written in UTF-8, behind a byte order mark
    std::string LeftOut;               // "the columns Duration and Notes are left out", or empty
    std::vector<TWrittenRow> Written;  // each row written, in the list's order
    TImportNotes Unread;               // lines that could not be read, and why
    TImportNotes Replaced;             // lines with characters that Windows-1252 lacks
    std::vector<std::string> Coverage; // the die's numbers on no row, or on more than one

    bool AllRead() const { return Unread.empty() && Rows > 0; }
    bool HasDie() const { return Highest >= Lowest; }
};

// The lines of a list stop here: past it the five-character number field
// would not hold the line's number.
constexpr std::size_t MaxImportedTemplates = 99999;

// Reads a table and writes its list.  Never fails: what it cannot read it
// reports.
TTableImport ImportTable(std::string_view bytes);

// The table an import read as a Foundry VTT RollTable in JSON, named
// `name` (UTF-8): a result of type text for each row written, with its
// range (a plain list's rows numbered 1, 2, ...), and the die as its
// formula.  Read back, it gives the same list.
std::string FoundryRollTable(const TTableImport& import, std::string_view name);

// Whether a file reads better as a table than as an effect list: most of
// its lines longer than five characters do not begin with the
// five-character number field that the loader skips.
bool LooksLikeTable(std::string_view bytes);

// What an import of `name` found, one message a line, in order: the summary,
// then each line not read, each line with characters replaced, each gap or
// overlap.  ASCII, but for `name`.
std::vector<std::string> ImportReport(const TTableImport& import, std::string_view name);
// The same, each message handed to `tell` as it is made and none kept: a
// table of millions of lines not read has a message for each.
void ImportReport(const TTableImport& import, std::string_view name,
                  const std::function<void(std::string_view message)>& tell);

// A character as the byte an imported template holds: its Windows-1252
// byte, or none when the code page lacks it.  Control characters, the C1
// ones among them, count as lacking.
std::optional<char> TemplateByte(char32_t c);
