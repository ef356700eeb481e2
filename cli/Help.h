// The help texts that the program and its commands share: the usage line as
// the user runs them, Qt's options of the window (which the launch takes out
// of the arguments and every --help-all lists), and where lists are looked
// for.
#pragma once

#include <QCommandLineParser>
#include <QString>

#include <span>

// One of the options that QApplication takes out of the arguments before the
// window opens.  Qt lists its own only for an application object that
// exists, and that needs a display; these are the ones that serve this
// window.
struct TQtOption {
    const char* Name;
    const char* Value; // nullptr: a switch
    const char* Description;
};

std::span<const TQtOption> QtOptions();
// The one of Qt's options of the window named `name` (platform, display ...),
// or none.
const TQtOption* FindQtOption(const QString& name);
// Adds Qt's options to `parser`, listed in its help when `shown`.
void AddQtOptions(QCommandLineParser& parser, bool shown);
// Qt's options of the window, as a section of `command`'s --help-all.
QString QtOptionsSection(const QString& command);

// The help text of `parser`, with the usage line naming the program (and
// command) as the user runs them: "quillovar roll".
QString HelpText(const QCommandLineParser& parser, const QString& name);

// Where lists are looked for, for a command's --help; `given` names what
// comes first ("--effects", "FILE").
QString ListOrder(const char* given);
