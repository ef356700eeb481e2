// Whether the window can reach a display, found before any application
// object exists: QApplication aborts the program when it finds none.  Qt
// Core only: the command line asks it too, and its tests check it without
// a window.
#pragma once

#include <QString>

#include <optional>
#include <string>

namespace platform {

// Whether the environment names a display server: $DISPLAY (X11) or
// $WAYLAND_DISPLAY is set.  What edit asks before it opens an editor.
bool DisplayNamed();

// Why the window cannot open, when no display is there for it: the platform
// named (Qt's -platform, else $QT_QPA_PLATFORM) is X11 or Wayland, or none
// is named, and neither $DISPLAY, -display nor $WAYLAND_DISPLAY names a
// display.  Read before the application object exists, which would abort.
std::optional<std::string> MissingDisplay(const std::optional<QString>& platformOption, bool displayOption);

// While on, a fatal error of Qt (its platform cannot start) ends the
// program with status 1 and a message of our own instead of an abort.  On
// only while the application object is built.
void ExitOnPlatformFailure(bool on);

} // namespace platform
