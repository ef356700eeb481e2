// The few services the window expects of its desktop: the platform that
// shows it, the error box that reports any error a handler raises, and the
// clipboard.  The text conversion they use comes with them (Text.h).
#pragma once

#include "Text.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <string>

namespace platform {

// While on, Qt's platform plugins that cannot be found are noted, and the
// fatal error of Qt that follows when none could be started ends the program
// with status 1 and MissingPlatform's message, in place of the no-display
// one that ExitOnPlatformFailure gives: call this after that, and switch it
// off before.  On only while the application object is built.
void ExitOnMissingPlatform(bool on);

// "quillovar: the window cannot open: there is no Qt platform plugin named
// 'NAME' (those there are: A, B)": `missing` are the names Qt found no plugin
// of, `fatal` is Qt's fatal message, which lists the plugins there are.
std::string MissingPlatform(const QStringList& missing, const QString& fatal);

// Tests answer the error box in advance: while set, the box hands the message
// it would show here instead of opening the box.
void SetErrorBoxHook(std::function<void(const QString& title, const QString& text)> hook);

// Runs a handler the way the event loop does: an error it raises ends it and
// is shown in the error box ("Memory ran out." when memory did); the program
// goes on.
void Guarded(const std::function<void()>& handler);

// Replaces the clipboard's contents with plain text.
void SetClipboardText(const QString& text);

} // namespace platform
