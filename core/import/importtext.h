// The text of a table as the import reads it: decoded to UTF-8, its blanks
// and dashes, its lines, and a row's text cleaned into a template.
#pragma once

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
bool IsDash(char32_t c);

// The length of the blank at `i` of the valid UTF-8 `s`, 0 when none is.
std::size_t BlankAt(std::string_view s, std::size_t i);

// `s` without the blanks at either end; the text is valid UTF-8.
std::string_view TrimBlanks(std::string_view s);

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

// The first byte from `i` on that is one of `Stops`, or the end of `s`:
// eight bytes at a time, where a table's lines are long.
template <char... Stops>
std::size_t FindFirst(std::string_view s, std::size_t i)
{
    constexpr std::uint64_t Ones = 0x0101010101010101u, Highs = 0x8080808080808080u;
    const std::size_t n = s.size();
    while (i + 8 <= n) {
        std::uint64_t x;
        std::memcpy(&x, s.data() + i, sizeof x);
        // A byte of x ^ stop is zero where x holds the stop; the lowest
        // flag is exact (the byte order is little-endian on the machines
        // this is built for, and checked below).
        const std::uint64_t found = ((((x ^ (static_cast<unsigned char>(Stops) * Ones)) - Ones) &
                                      ~(x ^ (static_cast<unsigned char>(Stops) * Ones))) |
                                     ...) &
                                    Highs;
        if (found != 0)
            return i + static_cast<std::size_t>(std::countr_zero(found)) / 8;
        i += 8;
    }
    for (; i < n; ++i)
        if (((s[i] == Stops) || ...))
            return i;
    return n;
}
static_assert(std::endian::native == std::endian::little, "FindFirst reads the lowest byte first");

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
        for (;;) {
            // Eight bytes at a time past those that cannot end a line: no
            // byte below 14 (CR) among them.
            while (i + 8 <= n) {
                std::uint64_t x;
                std::memcpy(&x, p + i, sizeof x);
                constexpr std::uint64_t Ones = 0x0101010101010101u, Highs = 0x8080808080808080u;
                if (((x - 14 * Ones) & ~x & Highs) != 0)
                    break;
                i += 8;
            }
            for (const std::size_t stop = std::min(n, i + 8); i < stop; ++i)
                if (p[i] == '\n' || p[i] == '\r')
                    return i;
            if (i >= n)
                return n;
        }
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
