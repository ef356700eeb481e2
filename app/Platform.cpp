/*
 * Offers the desktop services the window relies on. A message handler chained before Qt's existing
 * one collects the platform plugins Qt reports missing and turns Qt's fatal error into one message
 * and an exit. Guarded shows any exception from a handler in an error box, which a test hook can
 * intercept, and SetClipboardText fills the clipboard. The handler, the missing names and the hook
 * live in file-level state.
 */
#include "Platform.h"

#include "ExitStatus.h"

#include <QApplication>
#include <QClipboard>
#include <QFileInfo>
#include <QMessageBox>

#include <cstring>
#include <exception>
#include <new>

#include <unistd.h>

namespace platform {

namespace {

// The handler that was in place when noting began; messages not taken here go on to it, and it is
// put back when noting stops.
QtMessageHandler BeforeMissing = nullptr;
QStringList Missing;

// Qt's warning for each plugin it looks for in vain, then its fatal error
// when it has tried them all.
void NoteMissingPlatform(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    static const QString notFound = QStringLiteral("Could not find the Qt platform plugin \"");
    if (type == QtWarningMsg && context.category && std::strcmp(context.category, "qt.qpa.plugin") == 0 &&
        message.startsWith(notFound)) {
        // Said again, better, if no other plugin starts.
        Missing << message.mid(notFound.size()).section(u'"', 0, 0);
        return;
    }
    if (type == QtFatalMsg && !Missing.isEmpty()) {
        const std::string text = MissingPlatform(Missing, message) + "\n";
        // Written straight to stderr and left by _exit, so that no exit handlers or destructors
        // run from inside Qt's fatal message.
        [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, text.data(), text.size());
        ::_exit(exitstatus::NoWindow);
    }
    if (BeforeMissing)
        BeforeMissing(type, context, message);
}

std::function<void(const QString&, const QString&)> BoxHook;

QString ApplicationTitle()
{
    // The program's file name without its extension.
    const QString path = QCoreApplication::instance() ? QCoreApplication::applicationFilePath() : QString();
    const QString name = QFileInfo(path).completeBaseName();
    return name.isEmpty() ? QStringLiteral("quillovar") : name;
}

// Shows the modal error box: stop icon, one OK, the program's name as title.
void ShowError(const QString& message)
{
    const QString text = text::BoxMessage(message);
    const QString title = ApplicationTitle();
    if (BoxHook) {
        BoxHook(title, text);
        return;
    }
    QMessageBox box(QMessageBox::Critical, title, text, QMessageBox::Ok);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

} // namespace

void ExitOnMissingPlatform(bool on)
{
    // Names noted during an earlier switch-on are dropped.
    Missing.clear();
    if (on)
        BeforeMissing = qInstallMessageHandler(NoteMissingPlatform);
    else
        qInstallMessageHandler(BeforeMissing);
}

std::string MissingPlatform(const QStringList& missing, const QString& fatal)
{
    QStringList quoted;
    for (const QString& name : missing)
        quoted << u'\'' + name + u'\'';
    // Qt ends its message with "Available platform plugins are: A, B." when
    // there are any.
    static const QString available = QStringLiteral("Available platform plugins are: ");
    const qsizetype at = fatal.lastIndexOf(available);
    // For "... Available platform plugins are: xcb, wayland." this leaves "xcb, wayland", which
    // sorting below makes "wayland, xcb".
    QString there = at < 0 ? QString() : fatal.mid(at + available.size()).trimmed();
    if (there.endsWith(u'.'))
        there.chop(1);
    QStringList names = there.split(QStringLiteral(", "), Qt::SkipEmptyParts);
    names.sort();
    there = names.join(QStringLiteral(", "));
    const QString text =
        QStringLiteral("quillovar: the window cannot open: there is no Qt platform plugin named %1 (%2)")
            .arg(quoted.join(QStringLiteral(" or ")),
                 there.isEmpty() ? QStringLiteral("none is installed") : QStringLiteral("those there are: ") + there);
    return text.toStdString();
}

void SetErrorBoxHook(std::function<void(const QString&, const QString&)> hook)
{
    BoxHook = std::move(hook);
}

void Guarded(const std::function<void()>& handler)
{
    try {
        handler();
    } catch (const std::bad_alloc&) {
        ShowError(QStringLiteral("Memory ran out"));
    } catch (const std::exception& e) {
        ShowError(QString::fromLocal8Bit(e.what()));
    }
}

void SetClipboardText(const QString& text)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setText(text, QClipboard::Clipboard);
}

} // namespace platform
