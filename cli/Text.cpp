#include "Text.h"

#include <QStringDecoder>

namespace platform {

QString Decode(const std::string& text)
{
    static QStringDecoder decoder("windows-1252");
    if (decoder.isValid())
        return decoder.decode(QByteArrayView(text.data(), static_cast<qsizetype>(text.size())));
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

QString BoxMessage(const QString& message)
{
    if (!message.isEmpty() && message.back().unicode() > u'.')
        return message + u'.';
    return message;
}

} // namespace platform
