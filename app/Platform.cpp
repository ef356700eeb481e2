#include "Platform.h"

#include <QApplication>
#include <QClipboard>
#include <QFileInfo>
#include <QMessageBox>

#include <exception>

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

void SetClipboardText(const QString& text)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setText(text, QClipboard::Clipboard);
}

} // namespace platform
