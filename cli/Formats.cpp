#include "Formats.h"

#include "Text.h"
#include "hex.h"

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

void AppendHex(QString& out, char16_t c, THexCase hexCase)
{
    const std::string digits = HexByte(static_cast<unsigned char>(c), hexCase);
    out += QLatin1String(digits.data(), static_cast<qsizetype>(digits.size()));
}

// A JSON string literal.  The lines hold few characters that need escaping,
// and this runs for every line of every surge that --json prints.
void AppendJsonString(QString& out, const std::string& text)
{
    const QString decoded = text::Decode(text);
    out += u'"';
    qsizetype run = 0; // start of the characters not yet appended
    for (qsizetype i = 0; i < decoded.size(); ++i) {
        const char16_t c = decoded[i].unicode();
        if (c >= 0x20 && c != u'"' && c != u'\\')
            continue;
        out += QStringView(decoded).mid(run, i - run);
        run = i + 1;
        switch (c) {
        case u'"': out += QLatin1String("\\\""); break;
        case u'\\': out += QLatin1String("\\\\"); break;
        case u'\n': out += QLatin1String("\\n"); break;
        case u'\r': out += QLatin1String("\\r"); break;
        case u'\t': out += QLatin1String("\\t"); break;
        default: out += QLatin1String("\\u00"); AppendHex(out, c, THexCase::Lower);
        }
    }
    out += QStringView(decoded).mid(run);
    out += u'"';
}

} // namespace

QString JsonLine(const SurgeSheet& sheet)
{
    QString line;
    line.reserve(512);
    line += QLatin1String("{\"target\":");
    AppendJsonString(line, sheet.Target);
    line += QLatin1String(",\"duration\":");
    AppendJsonString(line, sheet.Duration);
    line += QLatin1String(",\"special\":");
    AppendJsonString(line, sheet.Special);
    line += QLatin1String(",\"effect\":");
    AppendJsonString(line, sheet.Effect);
    line += QLatin1String("}\n");
    return line;
}

QString PlainText(const SurgeSheet& sheet)
{
    const QString copy = text::Decode(CopyText(sheet)).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QString text;
    text.reserve(copy.size());
    for (const QChar c : copy) {
        if (c == u'\n' && (text.isEmpty() || text.back() == u'\n'))
            continue;
        text += c;
    }
    return text;
}

// Those characters that Windows-1252 decodes to a control are the byte of
// the same number.
QString Visible(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar ch : text) {
        const char16_t c = ch.unicode();
        if ((c < 0x20 && c != u'\t' && c != u'\n') || (c >= 0x7F && c <= 0x9F)) {
            out += QLatin1String("\\x");
            AppendHex(out, c, THexCase::Upper);
        } else {
            out += ch;
        }
    }
    return out;
}
