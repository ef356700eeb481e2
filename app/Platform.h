// The few services the window expects of its desktop: the error box that
// reports any error a handler raises, the text conversion for display, and
// the clipboard.
#pragma once

#include <QString>

#include <exception>
#include <functional>
#include <optional>
#include <string>

namespace platform {

// The program's texts are Windows-1252; the desktop wants Unicode.
QString Decode(const std::string& text);

// The message as the error box shows it: a full stop is added when its last
// character's code lies above that of the full stop.
QString BoxMessage(const QString& message);

// Shows the modal error box: stop icon, one OK, the program's name as title.
void ShowError(const QString& message);

// Tests answer the box in advance: while set, ShowError hands the shown
// message here instead of opening the box.
void SetErrorBoxHook(std::function<void(const QString& title, const QString& text)> hook);

// Runs a handler the way the event loop does: an error it raises ends it and
// is shown in the error box; the program goes on.
void Guarded(const std::function<void()>& handler);

// Why the window cannot open, when no display is there for it: the platform
// named (Qt's -platform, else $QT_QPA_PLATFORM) is X11 or Wayland, or none
// is named, and neither $DISPLAY, -display nor $WAYLAND_DISPLAY names a
// display.  Read before the application object exists, which would abort.
std::optional<std::string> MissingDisplay(const std::optional<QString>& platformOption, bool displayOption);

// While on, a fatal error of Qt (its platform cannot start) ends the
// program with status 1 and a message of our own instead of an abort.  On
// only while the application object is built.
void ExitOnPlatformFailure(bool on);

// Replaces the clipboard's contents with plain text.
void SetClipboardText(const QString& text);

} // namespace platform
