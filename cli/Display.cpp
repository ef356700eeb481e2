/*
 * Tells, before any QApplication exists, whether the window can reach a display, and turns a fatal
 * Qt message into a message of our own with exit status NoWindow. Both messages name every command
 * from Commands() as working without a display. ExitOnPlatformFailure installs PlatformFailure as
 * Qt's message handler and keeps the previous handler, so non-fatal messages still reach it and
 * turning the handler off can restore it.
 */
#include "Display.h"

#include "Command.h"
#include "ExitStatus.h"

#include <QStringList>
#include <QtGlobal>

#include <cstdlib>
#include <unistd.h>

namespace platform {

namespace {

// Every command works without a display: "'quillovar roll', ... and
// 'quillovar edit' work without one.", from the commands themselves.
std::string NoDisplayAdvice()
{
    const std::span<const TCommand* const> all = Commands();
    std::string advice;
    // Joins the names with commas and " and " before the last. With five commands this gives
    // "'quillovar roll', 'quillovar check', 'quillovar import', 'quillovar edit' and 'quillovar
    // runs'".
    for (std::size_t i = 0; i < all.size(); ++i) {
        if (i > 0)
            advice += i + 1 == all.size() ? " and " : ", ";
        advice += std::string("'quillovar ") + all[i]->Name + "'";
    }
    return advice + " work without one.";
}

bool IsSet(const char* name)
{
    const char* value = std::getenv(name);
    // A variable set to the empty string counts as unset.
    return value && *value;
}

QtMessageHandler PreviousHandler = nullptr;

void PlatformFailure(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    // Non-fatal messages go to the handler that was there before, if there was one.
    if (type != QtFatalMsg) {
        if (PreviousHandler)
            PreviousHandler(type, context, message);
        return;
    }
    const std::string text =
        std::string("quillovar: the window cannot open: no display could be reached. ") + NoDisplayAdvice() + "\n";
    // The handler writes to stderr directly and leaves with _exit rather than returning, because
    // Qt aborts once a fatal message's handler returns.
    [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, text.data(), text.size());
    ::_exit(exitstatus::NoWindow);
}

} // namespace

bool DisplayNamed()
{
    return IsSet("DISPLAY") || IsSet("WAYLAND_DISPLAY");
}

std::optional<std::string> MissingDisplay(const std::optional<QString>& platformOption, bool displayOption)
{
    // An explicit -platform takes precedence over QT_QPA_PLATFORM.
    const QString named = platformOption ? *platformOption : QString::fromLocal8Bit(qgetenv("QT_QPA_PLATFORM"));
    // A list of platforms to try in turn, each with its options after a colon.
    for (const QString& entry : named.split(u';', Qt::SkipEmptyParts)) {
        const QString name = entry.section(u':', 0, 0).trimmed();
        // The first entry that is neither xcb nor wayland-based settles it: "xcb;offscreen" needs
        // no display. An empty name lists no entries and falls through to the display check.
        if (name != QLatin1String("xcb") && !name.startsWith(QLatin1String("wayland")))
            return std::nullopt; // offscreen, vnc, eglfs ... need no display server
    }
    if (displayOption || DisplayNamed())
        return std::nullopt;
    return std::string("quillovar: the window needs a display, and there is none: neither DISPLAY (X11) nor "
                       "WAYLAND_DISPLAY (Wayland) is set. ") +
           NoDisplayAdvice();
}

void ExitOnPlatformFailure(bool on)
{
    // Turning it off reinstalls the saved handler; a saved nullptr restores Qt's default.
    if (on)
        PreviousHandler = qInstallMessageHandler(PlatformFailure);
    else
        qInstallMessageHandler(PreviousHandler);
}

} // namespace platform
