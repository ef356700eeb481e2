#include "Text.h"

#include "textencoding.h"

namespace text {

// As the core reads the lists, and as the page and the check show them: the
// five bytes that Windows-1252 leaves undefined are the C1 controls of the
// same number.  Every character of the code page lies in the first plane.
QString Decode(const std::string& text)
{
    QString decoded;
    decoded.reserve(static_cast<qsizetype>(text.size()));
    for (const char b : text)
        decoded += QChar(static_cast<char16_t>(FromWindows1252(static_cast<unsigned char>(b))));
    return decoded;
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
