/*
 * Converts between Unicode code points and Windows-1252 bytes, writes code points as UTF-8, names
 * them as U+ digits, and decides whether a list's bytes are UTF-8 or Windows-1252. The sniffer
 * runs a TUtf8Decoder over the bytes and settles at a byte order mark, a broken sequence or a
 * Ctrl-Z. Encoding can read its verdict at any point, even while bytes are still arriving.
 */
#include "textencoding.h"

#include "hex.h"

#include <array>

namespace {

// The characters of the bytes 0x80 to 0x9F; the rest are Latin-1.
constexpr std::array<char32_t, 32> High1252 = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

} // namespace

std::optional<char> ToWindows1252(char32_t c)
{
    // Code points below 0x80 and from 0xA0 to 0xFF are their own byte; all others are found only
    // by searching the 32-entry table, whose index gives the byte.
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return static_cast<char>(c);
    for (std::size_t i = 0; i < High1252.size(); ++i)
        if (High1252[i] == c)
            return static_cast<char>(0x80 + i);
    return std::nullopt;
}

char32_t FromWindows1252(unsigned char b)
{
    return b >= 0x80 && b < 0xA0 ? High1252[b - 0x80] : static_cast<char32_t>(b);
}

std::string Utf8ToWindows1252(std::string_view utf8, std::vector<char32_t>* lacking)
{
    std::string text;
    text.reserve(utf8.size());
    TUtf8Decoder decoder;
    const auto put = [&](char32_t c) {
        if (const auto b = ToWindows1252(c)) {
            text += *b;
        } else {
            // A character the code page lacks becomes '?' and is listed in order when lacking is
            // given.
            text += '?';
            if (lacking)
                lacking->push_back(c);
        }
    };
    for (const char b : utf8)
        decoder.Feed(static_cast<unsigned char>(b), put);
    decoder.Finish(put);
    return text;
}

void AppendUtf8(std::string& out, char32_t cp)
{
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        // Two bytes for U+0080 to U+07FF: U+00E9 gives 0xC3 (0xC0 | 3) and 0xA9 (0x80 | 0x29).
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

std::string Windows1252ToUtf8(std::string_view bytes)
{
    std::string utf8;
    utf8.reserve(bytes.size() + bytes.size() / 4);
    for (const char c : bytes) {
        if (static_cast<unsigned char>(c) < 0x80)
            utf8 += c;
        else
            AppendUtf8(utf8, FromWindows1252(static_cast<unsigned char>(c)));
    }
    return utf8;
}

std::string CodePointName(char32_t c)
{
    std::string digits;
    // Whole bytes are prepended until the value is used up and at least four digits stand, then
    // leading zeros past four are dropped: 0xE9 gives 00E9, and 0x1F600 gives 01F600, then 1F600.
    for (char32_t v = c; v > 0 || digits.size() < 4; v >>= 8)
        digits.insert(0, HexByte(static_cast<unsigned char>(v & 0xFF)));
    while (digits.size() > 4 && digits[0] == '0')
        digits.erase(0, 1);
    return "U+" + digits;
}

std::optional<TUtf8Sequence> FindUtf8Sequence(std::string_view bytes)
{
    for (std::size_t i = 0; i < bytes.size();) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        // Bytes outside 0xC2 to 0xF4, continuation bytes among them, start no multi-byte sequence.
        if (b < 0xC2 || b > 0xF4) {
            ++i;
            continue;
        }
        // Next moves i past what it decoded, so a broken sequence is stepped over and the search
        // goes on after it.
        const std::size_t at = i;
        // A broken sequence gives U+FFFD, and so does its own whole one.
        if (TUtf8Decoder::Next(bytes, i) != TUtf8Decoder::Replacement || bytes.substr(at, 3) == "\xEF\xBF\xBD")
            return TUtf8Sequence{at, i - at};
    }
    return std::nullopt;
}

const char* ListEncodingName(TListEncoding encoding)
{
    return encoding == TListEncoding::Utf8 ? "UTF-8" : "Windows-1252";
}

bool TListEncodingSniffer::Feed(std::string_view bytes)
{
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (Done)
            return false;
        // ASCII between sequences decides nothing (but a Ctrl-Z).
        if (Seen >= Utf8ByteOrderMark.size() && Decoder.Idle()) {
            // The skip starts only once the byte order mark's bytes have all been checked and no
            // sequence is open.
            while (i + 8 <= bytes.size() && PlainEight(bytes.data() + i, true))
                i += 8;
            while (i < bytes.size() && static_cast<unsigned char>(bytes[i]) < 0x80 && bytes[i] != 26)
                ++i;
            // The rest of the chunk was ASCII, so it settles nothing.
            if (i == bytes.size())
                break;
        }
        const char c = bytes[i];
        const auto b = static_cast<unsigned char>(c);
        if (Seen < Utf8ByteOrderMark.size()) {
            ByteOrderMark = ByteOrderMark && c == Utf8ByteOrderMark[Seen];
            if (++Seen == Utf8ByteOrderMark.size() && ByteOrderMark) {
                Done = true; // marked UTF-8, whatever follows
                return false;
            }
        }
        // Finishing the decoder makes a sequence left open before the Ctrl-Z count as broken.
        if (b == 26) { // Ctrl-Z: the loader reads no further
            Decoder.Finish([](char32_t) {});
            Done = true;
            return false;
        }
        NonAscii = NonAscii || b >= 0x80;
        Decoder.Feed(b, [](char32_t) {});
        // One broken sequence settles the list as Windows-1252.
        if (Decoder.SawBroken()) {
            Done = true;
            return false;
        }
    }
    return !Done;
}

TListEncoding TListEncodingSniffer::Encoding() const
{
    if (ByteOrderMark && Seen == Utf8ByteOrderMark.size())
        return TListEncoding::Utf8;
    // A sequence still open at the end is broken: the file ends inside it.
    TUtf8Decoder end = Decoder;
    end.Finish([](char32_t) {});
    return !end.SawBroken() && end.SawMultiByte() ? TListEncoding::Utf8 : TListEncoding::Windows1252;
}

TListEncoding ListEncodingOf(std::string_view bytes)
{
    TListEncodingSniffer sniffer;
    sniffer.Feed(bytes);
    return sniffer.Encoding();
}
