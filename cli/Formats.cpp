#include "Formats.h"

#include "hex.h"
#include "textencoding.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <string_view>

QString FromBytes(const std::string& bytes)
{
    return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

std::string Bytes(const QString& held)
{
    const QByteArray bytes = held.toLatin1();
    return {bytes.constData(), static_cast<std::size_t>(bytes.size())};
}

std::string Utf8(const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    return {bytes.constData(), static_cast<std::size_t>(bytes.size())};
}

namespace {

// What each byte of a line becomes in the output: its character as UTF-8
// (three bytes at most: the code page lies in the first plane), or an escape
// of at most six ("\u001f").  Most bytes go as themselves, and a run of them
// is appended at once.
struct TByteTable {
    struct TOut {
        char Bytes[7];
        std::uint8_t Size;
    };
    std::array<TOut, 256> Out;
    std::array<bool, 256> Same; // goes as itself, and is no line break
    // The printable ASCII that does not go as itself ('"' in JSON, DEL to a
    // terminal), each in all eight bytes of a word, the rest of them 0: what
    // ends a run of eight at once.
    std::array<std::uint64_t, 3> Stops;
};

enum class TForm { Text, TextShown, Json, JsonShown };

constexpr std::uint64_t Ones = 0x0101010101010101u, Highs = 0x8080808080808080u;

std::string Utf8Of(char32_t c)
{
    if (c < 0x80)
        return {static_cast<char>(c)};
    if (c < 0x800)
        return {static_cast<char>(0xC0 | (c >> 6)), static_cast<char>(0x80 | (c & 0x3F))};
    return {static_cast<char>(0xE0 | (c >> 12)), static_cast<char>(0x80 | ((c >> 6) & 0x3F)),
            static_cast<char>(0x80 | (c & 0x3F))};
}

// As Windows-1252 reads, the five bytes it leaves undefined are the C1
// controls of the same number, which a terminal obeys as any other control.
bool IsControl(char32_t c)
{
    return (c < 0x20 && c != U'\t' && c != U'\n') || (c >= 0x7F && c <= 0x9F);
}

std::string Shown(char32_t c)
{
    return "\\x" + HexByte(static_cast<unsigned char>(c));
}

// A character as it stands inside a JSON string.
std::string InJson(char32_t c, bool terminal)
{
    switch (c) {
    case U'"': return "\\\"";
    case U'\\': return "\\\\";
    case U'\n': return "\\n";
    case U'\r': return "\\r";
    case U'\t': return "\\t";
    default: break;
    }
    if (c < 0x20)
        return "\\u00" + HexByte(static_cast<unsigned char>(c), THexCase::Lower);
    if (terminal && IsControl(c))
        return Shown(c);
    return Utf8Of(c);
}

TByteTable MakeTable(TForm form)
{
    TByteTable table{};
    std::size_t stops = 0;
    for (unsigned b = 0; b < 256; ++b) {
        const char32_t c = FromWindows1252(static_cast<unsigned char>(b));
        const std::string out = form == TForm::Json                        ? InJson(c, false)
                                : form == TForm::JsonShown                 ? InJson(c, true)
                                : form == TForm::TextShown && IsControl(c) ? Shown(c)
                                                                           : Utf8Of(c);
        std::memcpy(table.Out[b].Bytes, out.data(), out.size());
        table.Out[b].Size = static_cast<std::uint8_t>(out.size());
        table.Same[b] = out.size() == 1 && static_cast<unsigned char>(out[0]) == b && b != '\r' && b != '\n';
        if (b >= 0x20 && b < 0x80 && !table.Same[b])
            table.Stops.at(stops++) = Ones * b;
    }
    return table;
}

const TByteTable& Table(TForm form)
{
    static const std::array<TByteTable, 4> tables{MakeTable(TForm::Text), MakeTable(TForm::TextShown),
                                                  MakeTable(TForm::Json), MakeTable(TForm::JsonShown)};
    return tables[static_cast<std::size_t>(form)];
}

// Whether all eight bytes at `p` are printable ASCII that goes as itself.
bool SameEight(const char* p, const TByteTable& table)
{
    if (!PlainEight(p, true))
        return false;
    std::uint64_t x;
    std::memcpy(&x, p, sizeof x);
    // A zero byte where x holds a stop.
    const std::uint64_t a = x ^ table.Stops[0], b = x ^ table.Stops[1], c = x ^ table.Stops[2];
    return ((((a - Ones) & ~a) | ((b - Ones) & ~b) | ((c - Ones) & ~c)) & Highs) == 0;
}

// The end of the run of bytes from `i` on that go as themselves.
std::size_t SameUpTo(std::string_view line, std::size_t i, const TByteTable& table)
{
    while (i + 8 <= line.size() && SameEight(line.data() + i, table))
        i += 8;
    while (i < line.size() && table.Same[static_cast<unsigned char>(line[i])])
        ++i;
    return i;
}

void AppendByte(std::string& out, const TByteTable& table, char c)
{
    const TByteTable::TOut& bytes = table.Out[static_cast<unsigned char>(c)];
    out.append(bytes.Bytes, bytes.Size);
}

void AppendJsonString(std::string& out, std::string_view line, const TByteTable& table)
{
    out += '"';
    for (std::size_t i = 0;;) {
        const std::size_t end = SameUpTo(line, i, table);
        out.append(line.data() + i, end - i);
        if (end == line.size())
            break;
        AppendByte(out, table, line[end]);
        i = end + 1;
    }
    out += '"';
}

// One line behind its label, and the line feed that ends it: as Copy's text
// with every CR LF made LF (the CR that ends a line is followed by Copy's
// own CR LF, and stays), and no line feed that would leave a line empty.
void AppendTextLine(std::string& out, std::string_view label, std::string_view line, const TByteTable& table)
{
    out += label;
    bool lineEnded = false; // the last byte appended is a line feed
    for (std::size_t i = 0;;) {
        const std::size_t end = SameUpTo(line, i, table);
        if (end > i) {
            out.append(line.data() + i, end - i);
            lineEnded = false;
        }
        if (end == line.size())
            break;
        i = end + 1;
        if (line[end] == '\r' && i < line.size() && line[i] == '\n')
            ++i;
        else if (line[end] != '\n') {
            AppendByte(out, table, line[end]);
            lineEnded = false;
            continue;
        }
        if (!lineEnded)
            out += '\n';
        lineEnded = true;
    }
    if (!lineEnded)
        out += '\n';
}

} // namespace

void AppendJsonLine(std::string& out, const SurgeSheet& sheet, bool terminal)
{
    const TByteTable& table = Table(terminal ? TForm::JsonShown : TForm::Json);
    using namespace std::string_view_literals;
    out += "{\"target\":"sv;
    AppendJsonString(out, sheet.Target, table);
    out += ",\"duration\":"sv;
    AppendJsonString(out, sheet.Duration, table);
    out += ",\"special\":"sv;
    AppendJsonString(out, sheet.Special, table);
    out += ",\"effect\":"sv;
    AppendJsonString(out, sheet.Effect, table);
    out += "}\n"sv;
}

void AppendPlainText(std::string& out, const SurgeSheet& sheet, bool terminal)
{
    const TByteTable& table = Table(terminal ? TForm::TextShown : TForm::Text);
    AppendTextLine(out, "Target: ", sheet.Target, table);
    AppendTextLine(out, "Duration: ", sheet.Duration, table);
    AppendTextLine(out, "Special: ", sheet.Special, table);
    AppendTextLine(out, "Effect: ", sheet.Effect, table);
}
