// Windows-1252, the program's 8-bit text, and the UTF-8 that editors save:
// converting one to the other, and telling which of the two a list is in.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The Windows-1252 byte of a character, or none when the code page lacks it.
// The five bytes that Windows-1252 leaves undefined (0x81, 0x8D, 0x8F, 0x90,
// 0x9D) stand for the C1 controls of the same number, as Windows decodes them.
std::optional<char> ToWindows1252(char32_t c);

// The character that a Windows-1252 byte stands for.
char32_t FromWindows1252(unsigned char b);

// UTF-8 text as Windows-1252 bytes: each character becomes its byte, and a
// character that Windows-1252 lacks becomes "?", as does each broken
// sequence.  The characters that became "?" are added to `lacking` (U+FFFD
// for a broken sequence) when it is given.  A byte order mark is kept, as a
// "?", like any other character.
std::string Utf8ToWindows1252(std::string_view utf8, std::vector<char32_t>* lacking = nullptr);

// A character appended to `out` as UTF-8.
void AppendUtf8(std::string& out, char32_t c);
// Windows-1252 bytes as the UTF-8 of their characters.
std::string Windows1252ToUtf8(std::string_view bytes);

// "U+2192": how a finding names a character.
std::string CodePointName(char32_t c);

// Reads UTF-8 a byte at a time, across the chunks of a file.  Overlong
// forms, surrogates and values past U+10FFFF are broken sequences; each
// broken sequence gives one U+FFFD.
class TUtf8Decoder {
public:
    static constexpr char32_t Replacement = 0xFFFD;

    // Takes one byte; calls `out(character)` for each character it completes
    // (none, one, or two when a broken sequence ends at this byte and the
    // byte starts the next).
    template <class Out>
    void Feed(unsigned char b, Out&& out)
    {
        if (Needed > 0) {
            if (b >= Low && b <= High) {
                Value = (Value << 6) | (b & 0x3F);
                Low = 0x80, High = 0xBF;
                if (--Needed == 0) {
                    MultiByte = true;
                    out(Value);
                }
                return;
            }
            Needed = 0;
            Broken = true;
            out(Replacement);
        }
        if (b < 0x80) {
            out(static_cast<char32_t>(b));
            return;
        }
        Low = 0x80, High = 0xBF;
        if (b >= 0xC2 && b <= 0xDF) {
            Needed = 1, Value = b & 0x1F;
        } else if (b >= 0xE0 && b <= 0xEF) {
            Needed = 2, Value = b & 0x0F;
            if (b == 0xE0)
                Low = 0xA0; // overlong below
            else if (b == 0xED)
                High = 0x9F; // surrogates above
        } else if (b >= 0xF0 && b <= 0xF4) {
            Needed = 3, Value = b & 0x07;
            if (b == 0xF0)
                Low = 0x90;
            else if (b == 0xF4)
                High = 0x8F; // past U+10FFFF above
        } else {
            Broken = true;
            out(Replacement);
        }
    }
    // The end of the text: a sequence left open is broken.
    template <class Out>
    void Finish(Out&& out)
    {
        if (Needed > 0) {
            Needed = 0;
            Broken = true;
            out(Replacement);
        }
    }

    bool Idle() const { return Needed == 0; }       // no sequence open
    bool SawBroken() const { return Broken; }       // a broken sequence so far
    bool SawMultiByte() const { return MultiByte; } // a whole multi-byte sequence so far

    // The character that begins at byte `i` of `s` (`i` below its size);
    // `i` moves past it.  A broken sequence gives one U+FFFD, and `i` stops
    // at the byte that broke it, which may begin the next character.
    static char32_t Next(std::string_view s, std::size_t& i)
    {
        const auto first = static_cast<unsigned char>(s[i++]);
        if (first < 0x80)
            return first;
        TUtf8Decoder decoder;
        char32_t c = Replacement;
        bool done = false;
        const auto take = [&](char32_t got) {
            c = got;
            done = true;
        };
        decoder.Feed(first, take);
        while (!done && i < s.size()) {
            const auto b = static_cast<unsigned char>(s[i]);
            if (b < decoder.Low || b > decoder.High)
                break;
            ++i;
            decoder.Feed(b, take);
        }
        return c;
    }

private:
    char32_t Value = 0;
    int Needed = 0; // continuation bytes still to come
    unsigned char Low = 0x80, High = 0xBF;
    bool Broken = false, MultiByte = false;
};

// The first whole multi-byte UTF-8 sequence in `bytes`, as TUtf8Decoder
// reads them: where it begins and how long it is; none when there is none.
// In a list read as Windows-1252 such a sequence is text saved as UTF-8,
// which shows as two to four other characters ("’" as "â€™").
struct TUtf8Sequence {
    std::size_t At, Length;
};
std::optional<TUtf8Sequence> FindUtf8Sequence(std::string_view bytes);

// Whether none of the eight bytes at `p` is a control (below 0x20) and, when
// `asciiOnly`, none is past ASCII: a fast way over the plain text of a list.
inline bool PlainEight(const char* p, bool asciiOnly)
{
    std::uint64_t x;
    std::memcpy(&x, p, sizeof x);
    constexpr std::uint64_t Ones = 0x0101010101010101u, Highs = 0x8080808080808080u;
    const std::uint64_t below = (x - 0x20 * Ones) & ~x & Highs; // some byte below 0x20
    return ((asciiOnly ? below | x : below) & Highs) == 0;
}

// How an effect list is read.
enum class TListEncoding { Windows1252, Utf8 };

// "Windows-1252" or "UTF-8", as the check's summary names it.
const char* ListEncodingName(TListEncoding encoding);

inline constexpr std::string_view Utf8ByteOrderMark = "\xEF\xBB\xBF";

// Tells how a list is read from its bytes, fed as they arrive: as UTF-8 when
// it begins with the UTF-8 byte order mark, or when the text the loader reads
// (up to the first Ctrl-Z) is valid UTF-8 holding at least one multi-byte
// sequence; otherwise byte for byte as Windows-1252, so that every list of
// plain ASCII or of Windows-1252 reads as it always has.
class TListEncodingSniffer {
public:
    // Takes the next bytes; false once nothing after them can change the
    // answer.
    bool Feed(std::string_view bytes);
    TListEncoding Encoding() const;
    // No byte past ASCII so far, so that either reading gives the same.
    bool Ascii() const { return !NonAscii; }

private:
    TUtf8Decoder Decoder;
    std::size_t Seen = 0; // bytes fed so far, while the byte order mark may still come
    bool ByteOrderMark = true;
    bool NonAscii = false;
    bool Done = false;
};

// The same for a whole file image.
TListEncoding ListEncodingOf(std::string_view bytes);
