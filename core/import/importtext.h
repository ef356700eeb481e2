// The text of a table as the import reads it: decoded to UTF-8, its blanks
// and dashes, its lines, and a row's text cleaned into a template.
#pragma once

#include "textencoding.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace tableimport {

// The table as UTF-8, whichever way it was written, read by the same rule
// as an effect list.  Broken sequences become U+FFFD, so that what follows
// reads valid UTF-8 only.  Decoded once: a table that is valid UTF-8 (or
// ASCII) already is read where it stands, any other is copied decoded.
class TTableText {
public:
    explicit TTableText(std::string_view bytes);
    TTableText(const TTableText&) = delete;
    TTableText& operator=(const TTableText&) = delete;

    std::string_view Text() const { return View; }
    bool Utf8() const { return ReadAsUtf8; } // read as UTF-8, not as Windows-1252

private:
    std::string Decoded;
    std::string_view View;
    bool ReadAsUtf8 = false;
};

// A blank between words: space, tab, the no-break and the typographic
// spaces; the line ends that a quoted CSV field may hold.
inline bool IsBlank(char32_t c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == 0xA0 || (c >= 0x2000 && c <= 0x200A) ||
           c == 0x202F || c == 0x205F || c == 0x3000;
}

inline bool IsAsciiBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Whether a blank past ASCII may begin with this byte: U+00A0 (C2), U+2000
// to U+205F (E2), U+3000 (E3).
inline bool MayBeginWideBlank(char c)
{
    return c == '\xC2' || c == '\xE2' || c == '\xE3';
}

bool IsAlnum(char c);

inline bool IsDash(char32_t c)
{
    return c == '-' || (c >= 0x2010 && c <= 0x2015) || c == 0x2212;
}

// The character at `i` of the valid UTF-8 `s` (`i` below its size); `i`
// moves past it.
inline char32_t NextChar(std::string_view s, std::size_t& i)
{
    const auto b = static_cast<unsigned char>(s[i]);
    if (b < 0x80) {
        ++i;
        return b;
    }
    return TUtf8Decoder::Next(s, i);
}

// The length of the blank at `i` of the valid UTF-8 `s`, 0 when none is:
// of those past ASCII, U+00A0 is C2 A0, U+2000 to U+200A and U+202F are
// E2 80 80 to 8A and E2 80 AF, U+205F is E2 81 9F, U+3000 is E3 80 80.
inline std::size_t BlankAt(std::string_view s, std::size_t i)
{
    const auto at = [&](std::size_t k) { return i + k < s.size() ? static_cast<unsigned char>(s[i + k]) : 0; };
    switch (at(0)) {
    case ' ':
    case '\t':
    case '\n':
    case '\r': return 1;
    case 0xC2: return at(1) == 0xA0 ? 2 : 0;
    case 0xE2:
        if (at(1) == 0x80)
            return (at(2) >= 0x80 && at(2) <= 0x8A) || at(2) == 0xAF ? 3 : 0;
        return at(1) == 0x81 && at(2) == 0x9F ? 3 : 0;
    case 0xE3: return at(1) == 0x80 && at(2) == 0x80 ? 3 : 0;
    default: return 0;
    }
}

// `s` without the blanks at either end; the text is valid UTF-8.
std::string_view TrimBlanksAtEnds(std::string_view s);
inline std::string_view TrimBlanks(std::string_view s)
{
    // Most lines and cells begin and end with printable ASCII.
    const auto printable = [](char c) { return c > ' ' && c < 0x7F; };
    return !s.empty() && printable(s.front()) && printable(s.back()) ? s : TrimBlanksAtEnds(s);
}

inline void SkipBlanks(std::string_view s, std::size_t& i)
{
    while (i < s.size()) {
        if (IsAsciiBlank(s[i])) {
            ++i;
        } else if (MayBeginWideBlank(s[i])) {
            const std::size_t n = BlankAt(s, i);
            if (n == 0)
                return;
            i += n;
        } else {
            return;
        }
    }
}

// The bytes of the eight at `p` that are one of `Stops` (of fewer, past
// the end of `s`): the high bit of each, exactly.
template <char... Stops>
std::uint64_t StopsAt(const char* p, std::size_t count)
{
    if (count < 8) {
        std::uint64_t found = 0;
        for (std::size_t k = 0; k < count; ++k)
            if (((p[k] == Stops) || ...))
                found |= std::uint64_t(0x80) << (8 * k);
        return found;
    }
    constexpr std::uint64_t Ones = 0x0101010101010101u, Lows = 0x7F7F7F7F7F7F7F7Fu;
    const auto zeros = [](std::uint64_t y) { return ~(((y & Lows) + Lows) | y | Lows); };
    std::uint64_t x;
    std::memcpy(&x, p, 8);
    return (zeros(x ^ (static_cast<unsigned char>(Stops) * Ones)) | ...);
}
static_assert(std::endian::native == std::endian::little, "StopsAt reads the lowest byte first");

// Calls `at(i)` for each byte from `from` on that is one of `Stops`, in
// order, eight bytes at a time; `at` returns where to go on from (past
// `i`), so that it may pass over the bytes after one.
template <char... Stops, class At>
void ForEachStop(std::string_view s, std::size_t from, At&& at)
{
    std::size_t next = from;
    for (std::size_t block = from; block < s.size(); block += 8) {
        for (std::uint64_t found = StopsAt<Stops...>(s.data() + block, s.size() - block); found != 0;
             found &= found - 1) {
            const std::size_t i = block + static_cast<std::size_t>(std::countr_zero(found)) / 8;
            if (i >= next)
                next = at(i);
        }
    }
}

// The first byte from `i` on that is one of `Stops`, or the end of `s`.
template <char... Stops>
std::size_t FindFirst(std::string_view s, std::size_t i)
{
    const std::size_t n = s.size();
    if (i < n && ((s[i] == Stops) || ...)) // an empty cell, a blank line
        return i;
    for (; i < n; i += 8)
        if (const std::uint64_t found = StopsAt<Stops...>(s.data() + i, n - i))
            return i + static_cast<std::size_t>(std::countr_zero(found)) / 8;
    return n;
}

// The physical lines one after the other: a line ends at CR LF, LF or CR;
// what follows the last line end is a line when it is not empty.
class TLines {
public:
    explicit TLines(std::string_view text) : Text(text) {}

    // The next line, without its end; false past the last.
    bool Next(std::string_view& line)
    {
        if (At >= Text.size())
            return false;
        const std::size_t end = LineEnd(At);
        line = Text.substr(At, end - At);
        At = end + (end + 1 < Text.size() && Text[end] == '\r' && Text[end + 1] == '\n' ? 2 : 1);
        ++Count;
        return true;
    }
    // The number of the line last given, from 1.
    std::size_t Number() const { return Count; }

private:
    // Where the line from `i` ends: its CR or LF, or the end of the text.
    std::size_t LineEnd(std::size_t i) const
    {
        const std::size_t n = Text.size();
        const char* p = Text.data();
        // Eight bytes at a time past those that cannot end a line: no byte
        // below 14 (CR) among them.
        for (; i + 8 <= n; i += 8) {
            std::uint64_t x;
            std::memcpy(&x, p + i, sizeof x);
            constexpr std::uint64_t Ones = 0x0101010101010101u, Highs = 0x8080808080808080u;
            if (((x - 14 * Ones) & ~x & Highs) == 0)
                continue;
            // A control among them: a line end, or a tab.
            if (const std::uint64_t ends = StopsAt<'\n', '\r'>(p + i, 8))
                return i + static_cast<std::size_t>(std::countr_zero(ends)) / 8;
        }
        for (; i < n; ++i)
            if (p[i] == '\n' || p[i] == '\r')
                return i;
        return n;
    }

    std::string_view Text;
    std::size_t At = 0, Count = 0;
};

// A row's text as a template: blanks folded to one and none at either end,
// Windows-1252, '&' doubled so that the window shows it.  Only so much of
// it is kept as a template holds: past that it is only counted.
struct TCleaned {
    std::string Text;         // the first TEffectListReader::Kept bytes
    std::size_t Size = 0;     // the whole template's
    std::size_t Replaced = 0; // characters that Windows-1252 lacks, written '?'
};

// `markdown`: the text is a cell's, where "\|" is a bar and "<br>" a break.
// `cleaned` is emptied first; its room is kept from row to row.
void Clean(std::string_view text, bool markdown, TCleaned& cleaned);

} // namespace tableimport
