#include "Platform.h"

#include <QApplication>
#include <QClipboard>
#include <QFileInfo>
#include <QMessageBox>
#include <QStringDecoder>

#include <cstdlib>
#include <unistd.h>

namespace platform {

namespace {

std::function<void(const QString&, const QString&)> BoxHook;

QString ApplicationTitle()
{
    // The program's file name without its extension.
    const QString path = QCoreApplication::instance() ? QCoreApplication::applicationFilePath() : QString();
    const QString name = QFileInfo(path).completeBaseName();
    return name.isEmpty() ? QStringLiteral("quillovar") : name;
}

} // namespace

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

void ShowError(const QString& message)
{
    const QString text = BoxMessage(message);
    const QString title = ApplicationTitle();
    if (BoxHook) {
        BoxHook(title, text);
        return;
    }
    QMessageBox box(QMessageBox::Critical, title, text, QMessageBox::Ok);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

void SetErrorBoxHook(std::function<void(const QString&, const QString&)> hook)
{
    BoxHook = std::move(hook);
}

void Guarded(const std::function<void()>& handler)
{
    try {
        handler();
    } catch (const std::exception& e) {
        ShowError(QString::fromLocal8Bit(e.what()));
    }
}

namespace {

const char NoDisplayAdvice[] = "'quillovar roll' and 'quillovar check' work without one.";

bool IsSet(const char* name)
{
    const char* value = std::getenv(name);
    return value && *value;
}

QtMessageHandler PreviousHandler = nullptr;

void PlatformFailure(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type != QtFatalMsg) {
        if (PreviousHandler)
            PreviousHandler(type, context, message);
        return;
    }
    const std::string text = std::string("quillovar: the window cannot open: no display could be reached. ") +
                             NoDisplayAdvice + "\n";
    [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, text.data(), text.size());
    ::_exit(1);
}

} // namespace

std::optional<std::string> MissingDisplay(const std::optional<QString>& platformOption, bool displayOption)
{
    const QString named = platformOption ? *platformOption : QString::fromLocal8Bit(qgetenv("QT_QPA_PLATFORM"));
    // A list of platforms to try in turn, each with its options after a colon.
    for (const QString& entry : named.split(u';', Qt::SkipEmptyParts)) {
        const QString name = entry.section(u':', 0, 0).trimmed();
        if (name != QLatin1String("xcb") && !name.startsWith(QLatin1String("wayland")))
            return std::nullopt; // offscreen, vnc, eglfs ... need no display server
    }
    if (IsSet("DISPLAY") || displayOption || IsSet("WAYLAND_DISPLAY"))
        return std::nullopt;
    return std::string("quillovar: the window needs a display, and there is none: neither DISPLAY (X11) nor "
                       "WAYLAND_DISPLAY (Wayland) is set. ") +
           NoDisplayAdvice;
}

void ExitOnPlatformFailure(bool on)
{
    if (on)
        PreviousHandler = qInstallMessageHandler(PlatformFailure);
    else
        qInstallMessageHandler(PreviousHandler);
}

void SetClipboardText(const QString& text)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setText(text, QClipboard::Clipboard);
}

} // namespace platform
