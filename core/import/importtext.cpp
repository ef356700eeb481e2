#include "importtext.h"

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

} // namespace

std::string DecodeTable(std::string_view bytes, bool& utf8)
{
    utf8 = ListEncodingOf(bytes) == TListEncoding::Utf8;
    std::string text;
    text.reserve(bytes.size());
    if (utf8) {
        if (bytes.starts_with(Utf8ByteOrderMark))
            bytes.remove_prefix(Utf8ByteOrderMark.size());
        TUtf8Decoder decoder;
        const auto append = [&text](char32_t c) { AppendUtf8(text, c); };
        for (const char b : bytes)
            decoder.Feed(static_cast<unsigned char>(b), append);
        decoder.Finish(append);
    } else {
        for (const char b : bytes)
            AppendUtf8(text, FromWindows1252(static_cast<unsigned char>(b)));
    }
    return text;
}

bool IsBlank(char32_t c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == 0xA0 || (c >= 0x2000 && c <= 0x200A) ||
           c == 0x202F || c == 0x205F || c == 0x3000;
}

bool IsAlnum(char c)
{
    return IsWordChar(c) && c != '_';
}

bool IsDash(char32_t c)
{
    return c == '-' || (c >= 0x2010 && c <= 0x2015) || c == 0x2212;
}

std::string_view TrimBlanks(std::string_view s)
{
    std::size_t start = 0;
    SkipBlanks(s, start);
    s.remove_prefix(start);
    // From the end: a blank is ASCII or ends in a byte past ASCII, so the
    // text is decoded forwards and the last non-blank remembered.
    std::size_t end = 0;
    for (std::size_t i = 0; i < s.size();) {
        if (!IsBlank(TUtf8Decoder::Next(s, i)))
            end = i;
    }
    return s.substr(0, end);
}

void SkipBlanks(std::string_view s, std::size_t& i)
{
    while (i < s.size()) {
        std::size_t next = i;
        if (!IsBlank(TUtf8Decoder::Next(s, next)))
            return;
        i = next;
    }
}

std::vector<std::string_view> SplitLines(std::string_view text)
{
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r' && text[i] != '\n')
            continue;
        lines.push_back(text.substr(start, i - start));
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    if (start < text.size())
        lines.push_back(text.substr(start));
    return lines;
}

TCleaned Clean(std::string_view text, bool markdown)
{
    TCleaned cleaned;
    bool blank = false;
    auto put = [&](char c) {
        if (blank && !cleaned.Text.empty())
            cleaned.Text += ' ';
        blank = false;
        cleaned.Text += c;
        if (c == '&')
            cleaned.Text += '&';
    };
    for (std::size_t i = 0; i < text.size();) {
        if (markdown) {
            if (text.substr(i).starts_with("\\|")) {
                put('|');
                i += 2;
                continue;
            }
            // "<br>", "<br/>", "<br />": a line break in a cell.
            if (i + 3 < text.size() && text[i] == '<' && (text[i + 1] | 0x20) == 'b' && (text[i + 2] | 0x20) == 'r') {
                const std::size_t close = text.find('>', i + 3);
                if (close != std::string_view::npos &&
                    TrimBlanks(text.substr(i + 3, close - i - 3)).find_first_not_of('/') == std::string_view::npos) {
                    blank = true;
                    i = close + 1;
                    continue;
                }
            }
        }
        const char32_t c = TUtf8Decoder::Next(text, i);
        if (IsBlank(c)) {
            blank = true;
        } else if (!IsInvisible(c)) {
            const std::optional<char> byte = TemplateByte(c);
            cleaned.Replaced += byte ? 0 : 1;
            put(byte ? *byte : '?');
        }
    }
    return cleaned;
}

} // namespace tableimport

std::optional<char> TemplateByte(char32_t c)
{
    if (c < 0x20 || (c >= 0x7F && c < 0xA0)) // controls: the tab is a blank before this
        return std::nullopt;
    return ToWindows1252(c);
}
