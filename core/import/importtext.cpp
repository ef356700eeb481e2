#include "importtext.h"

#include "effectlist.h"
#include "tableimport.h"
#include "textencoding.h"

#include <array>
#include <optional>

namespace tableimport {

namespace {

// Where the ASCII from `i` ends: the first byte past ASCII, or the end.
std::size_t AsciiRun(std::string_view s, std::size_t i)
{
    while (i + 8 <= s.size()) {
        std::uint64_t x;
        std::memcpy(&x, s.data() + i, sizeof x);
        if ((x & 0x8080808080808080u) != 0)
            break;
        i += 8;
    }
    while (i < s.size() && static_cast<unsigned char>(s[i]) < 0x80)
        ++i;
    return i;
}

// Whether decoding would give the same bytes back: no broken sequence, no
// overlong form, no surrogate, nothing past U+10FFFF (as TUtf8Decoder
// reads it).
bool IsValidUtf8(std::string_view s)
{
    const auto in = [&s](std::size_t k, unsigned char low, unsigned char high) {
        return k < s.size() && static_cast<unsigned char>(s[k]) >= low && static_cast<unsigned char>(s[k]) <= high;
    };
    for (std::size_t i = AsciiRun(s, 0); i < s.size(); i = AsciiRun(s, i)) {
        const auto b = static_cast<unsigned char>(s[i]);
        if (b >= 0xC2 && b <= 0xDF && in(i + 1, 0x80, 0xBF))
            i += 2;
        else if (b >= 0xE0 && b <= 0xEF && in(i + 1, b == 0xE0 ? 0xA0 : 0x80, b == 0xED ? 0x9F : 0xBF) &&
                 in(i + 2, 0x80, 0xBF))
            i += 3;
        else if (b >= 0xF0 && b <= 0xF4 && in(i + 1, b == 0xF0 ? 0x90 : 0x80, b == 0xF4 ? 0x8F : 0xBF) &&
                 in(i + 2, 0x80, 0xBF) && in(i + 3, 0x80, 0xBF))
            i += 4;
        else
            return false;
    }
    return true;
}

// Characters that show nothing and are dropped: zero-width space, and the
// byte order mark inside the text.
bool IsInvisible(char32_t c)
{
    return c == 0x200B || c == 0xFEFF;
}

// The characters of a %word%, as the loader reads them.
bool IsWordChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// "<br>", "<br/>", "<br />" at `i`: a line break in a markdown cell.  Its
// length, 0 when there is none.
std::size_t BreakAt(std::string_view text, std::size_t i)
{
    if (i + 3 >= text.size() || (text[i + 1] | 0x20) != 'b' || (text[i + 2] | 0x20) != 'r')
        return 0;
    // Between "<br" and '>': blanks, then slashes, then blanks.
    std::size_t j = i + 3;
    SkipBlanks(text, j);
    while (j < text.size() && text[j] == '/')
        ++j;
    SkipBlanks(text, j);
    return j < text.size() && text[j] == '>' ? j + 1 - i : 0;
}

// What a byte is to the cleaning: printable ASCII written as it stands
// (not the space, not '&'), in a markdown cell ('\\' and '<' aside) and
// elsewhere.
constexpr unsigned char PlainInCells = 1, PlainElsewhere = 2;
constexpr std::array<unsigned char, 256> ByteKinds = [] {
    std::array<unsigned char, 256> kinds{};
    for (int c = '!'; c < 0x7F; ++c)
        kinds[c] = c == '&' ? 0 : c == '\\' || c == '<' ? PlainElsewhere : PlainInCells | PlainElsewhere;
    return kinds;
}();

// Whether the eight bytes at `p`, which follow a byte written as it
// stands, are all written so too (as ByteKinds tells) or are single spaces
// before such a byte.
bool PlainRunOfEight(const char* p, bool markdown)
{
    constexpr std::uint64_t Ones = 0x0101010101010101u, Highs = 0x8080808080808080u, Lows = ~Highs;
    std::uint64_t x;
    std::memcpy(&x, p, sizeof x);
    const auto has = [x](char c) {
        const std::uint64_t y = x ^ (static_cast<unsigned char>(c) * Ones);
        return (y - Ones) & ~y & Highs;
    };
    const std::uint64_t below = (x - ' ' * Ones) & ~x & Highs; // a control
    const std::uint64_t above = ((x + Ones) | x) & Highs;      // DEL, or past ASCII
    if ((below | above | has('&') | (markdown ? has('\\') | has('<') : 0)) != 0)
        return false;
    // The high bit of each space, exactly: none last, and none beside
    // another.
    const std::uint64_t y = x ^ (' ' * Ones);
    const std::uint64_t spaces = ~(((y & Lows) + Lows) | y | Lows);
    return (spaces >> 63) == 0 && (spaces & (spaces << 8)) == 0;
}

} // namespace

TTableText::TTableText(std::string_view bytes)
{
    // As ListEncodingOf reads it, in one pass for the common tables: a
    // table of ASCII is Windows-1252; one that is valid UTF-8 throughout
    // is UTF-8 when marked so, or when no Ctrl-Z comes before its first
    // sequence.  Only a table with a broken sequence asks the sniffer.
    const std::size_t firstWide = AsciiRun(bytes, 0);
    if (firstWide == bytes.size()) {
        View = bytes;
        return;
    }
    const bool marked = bytes.starts_with(Utf8ByteOrderMark);
    const std::string_view text = marked ? bytes.substr(Utf8ByteOrderMark.size()) : bytes;
    if (IsValidUtf8(text)) {
        ReadAsUtf8 = marked || std::memchr(bytes.data(), 26, firstWide) == nullptr;
        if (ReadAsUtf8) {
            View = text;
            return;
        }
    } else {
        ReadAsUtf8 = marked || ListEncodingOf(bytes) == TListEncoding::Utf8;
    }
    if (ReadAsUtf8)
        bytes = text;
    Decoded.reserve(bytes.size() + bytes.size() / 8);
    if (ReadAsUtf8) {
        TUtf8Decoder decoder;
        const auto append = [this](char32_t c) { AppendUtf8(Decoded, c); };
        for (std::size_t i = 0; i < bytes.size();) {
            const std::size_t run = decoder.Idle() ? AsciiRun(bytes, i) : i;
            Decoded.append(bytes.substr(i, run - i));
            if (run == bytes.size())
                break;
            decoder.Feed(static_cast<unsigned char>(bytes[run]), append);
            i = run + 1;
        }
        decoder.Finish(append);
    } else {
        for (std::size_t i = 0; i < bytes.size();) {
            const std::size_t run = AsciiRun(bytes, i);
            Decoded.append(bytes.substr(i, run - i));
            if (run == bytes.size())
                break;
            AppendUtf8(Decoded, FromWindows1252(static_cast<unsigned char>(bytes[run])));
            i = run + 1;
        }
    }
    View = Decoded;
}

bool IsAlnum(char c)
{
    return IsWordChar(c) && c != '_';
}

std::string_view TrimBlanksAtEnds(std::string_view s)
{
    std::size_t start = 0;
    SkipBlanks(s, start);
    s.remove_prefix(start);
    // From the end, a character at a time: the text is valid UTF-8, so the
    // last one begins at the last byte that is no continuation byte.
    std::size_t end = s.size();
    while (end > 0) {
        const char last = s[end - 1];
        if (IsAsciiBlank(last)) {
            --end;
            continue;
        }
        if (static_cast<unsigned char>(last) < 0x80)
            break;
        std::size_t k = end - 1;
        while (k > 0 && end - k < 4 && (static_cast<unsigned char>(s[k]) & 0xC0) == 0x80)
            --k;
        if (!MayBeginWideBlank(s[k]) || BlankAt(s, k) != end - k)
            break;
        end = k;
    }
    return s.substr(0, end);
}

void Clean(std::string_view text, bool markdown, TCleaned& cleaned)
{
    std::string& out = cleaned.Text;
    out.clear();
    std::size_t size = 0, replaced = 0;
    bool blank = false;
    const auto emit = [&](char c) {
        if (size < TEffectListReader::Kept)
            out += c;
        ++size;
    };
    const auto put = [&](char c) {
        if (blank && size > 0)
            emit(' ');
        blank = false;
        emit(c);
        if (c == '&')
            emit('&');
    };
    const unsigned char plain = markdown ? PlainInCells : PlainElsewhere;
    const auto isPlain = [&](std::size_t i) { return (ByteKinds[static_cast<unsigned char>(text[i])] & plain) != 0; };
    for (std::size_t i = 0; i < text.size();) {
        const char b = text[i];
        if (isPlain(i)) {
            // A run of it at once, and the single spaces between words in
            // it: most of a row's text.
            std::size_t j = i + 1;
            for (;;) {
                while (j + 8 <= text.size() && PlainRunOfEight(text.data() + j, markdown))
                    j += 8;
                if (j < text.size() && isPlain(j))
                    ++j;
                else if (j + 1 < text.size() && text[j] == ' ' && isPlain(j + 1))
                    j += 2;
                else
                    break;
            }
            if (blank && size > 0)
                emit(' ');
            blank = false;
            if (size < TEffectListReader::Kept)
                out.append(text.substr(i, std::min(j - i, TEffectListReader::Kept - size)));
            size += j - i;
            i = j;
            continue;
        }
        if (static_cast<unsigned char>(b) < 0x80) {
            if (markdown && b == '\\' && i + 1 < text.size() && text[i + 1] == '|') {
                put('|');
                i += 2;
            } else if (const std::size_t br = markdown && b == '<' ? BreakAt(text, i) : 0) {
                blank = true;
                i += br;
            } else if (IsAsciiBlank(b)) {
                blank = true;
                ++i;
            } else if (b < 0x20 || b == 0x7F) { // controls: the tab is a blank before this
                ++replaced;
                put('?');
                ++i;
            } else {
                put(b);
                ++i;
            }
            continue;
        }
        const char32_t c = TUtf8Decoder::Next(text, i);
        if (IsBlank(c)) {
            blank = true;
        } else if (!IsInvisible(c)) {
            const std::optional<char> byte = TemplateByte(c);
            replaced += byte ? 0 : 1;
            put(byte ? *byte : '?');
        }
    }
    cleaned.Size = size;
    cleaned.Replaced = replaced;
}

} // namespace tableimport

std::optional<char> TemplateByte(char32_t c)
{
    if (c < 0x20 || (c >= 0x7F && c < 0xA0)) // controls: the tab is a blank before this
        return std::nullopt;
    return ToWindows1252(c);
}
