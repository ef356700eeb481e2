#include "Text.h"

#include <QStringDecoder>

namespace text {

QString Decode(const std::string& text)
{
    static QStringDecoder decoder("windows-1252");
    if (decoder.isValid())
        return decoder.decode(QByteArrayView(text.data(), static_cast<qsizetype>(text.size())));
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

namespace {

bool TakesFullStop(char32_t last)
{
    return last > U'.';
}

} // namespace

QString BoxMessage(const QString& message)
{
    if (!message.isEmpty() && TakesFullStop(message.back().unicode()))
        return message + u'.';
    return message;
}

std::string BoxMessage(const std::string& message)
{
    if (!message.empty() && TakesFullStop(static_cast<unsigned char>(message.back())))
        return message + '.';
    return message;
}

} // namespace text
