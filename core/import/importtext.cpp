#include "importtext.h"

#include "effectlist.h"
#include "tableimport.h"
#include "textencoding.h"

#include <optional>

namespace tableimport {

namespace {

void AppendUtf8(std::string& out, char32_t cp)
{
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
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

// Whether decoding would give the same bytes back: no broken sequence.
bool IsValidUtf8(std::string_view s)
{
    for (std::size_t i = AsciiRun(s, 0); i < s.size(); i = AsciiRun(s, i)) {
        const std::size_t from = i;
        if (TUtf8Decoder::Next(s, i) == TUtf8Decoder::Replacement && s.substr(from, i - from) != "\xEF\xBF\xBD")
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

} // namespace

TTableText::TTableText(std::string_view bytes)
{
    const bool ascii = AsciiRun(bytes, 0) == bytes.size();
    ReadAsUtf8 = !ascii && ListEncodingOf(bytes) == TListEncoding::Utf8;
    if (ReadAsUtf8 && bytes.starts_with(Utf8ByteOrderMark))
        bytes.remove_prefix(Utf8ByteOrderMark.size());
    if (ascii || (ReadAsUtf8 && IsValidUtf8(bytes))) {
        View = bytes;
        return;
    }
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

bool IsDash(char32_t c)
{
    return c == '-' || (c >= 0x2010 && c <= 0x2015) || c == 0x2212;
}

std::size_t BlankAt(std::string_view s, std::size_t i)
{
    std::size_t next = i;
    return IsBlank(TUtf8Decoder::Next(s, next)) ? next - i : 0;
}

std::string_view TrimBlanks(std::string_view s)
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

std::vector<std::string_view> SplitLines(std::string_view text)
{
    std::vector<std::string_view> lines;
    TLines cursor(text);
    for (std::string_view line; cursor.Next(line);)
        lines.push_back(line);
    return lines;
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
    for (std::size_t i = 0; i < text.size();) {
        const char b = text[i];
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
