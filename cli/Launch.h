// The program's arguments: the options of the window, and which command to
// run with which arguments, found by one parse before any application object
// exists; and the program's own --help, which lists those options and the
// commands.
#pragma once

#include "Command.h"
#include "reference.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

struct TLaunch {
    enum class TAction { Window, Command, Help, HelpAll, Version, BadUsage };
    TAction Action = TAction::Window;

    bool OpenWindow() const { return Action == TAction::Window; }

    // The window's.
    std::optional<std::uint32_t> Seed;  // in place of the clock reading
    std::optional<std::string> Effects; // --effects FILE (bytes)
    std::optional<TReference> Replay;   // --replay REF (or - or @FILE): opens on its last sheet
    bool Continue = false;              // --continue: goes on with the newest saved run
    TRules Rules;                       // --only-my-list, --no-repeats, --roll-dice: a new run's
    std::optional<QString> Platform;    // Qt's -platform
    bool Display = false;               // Qt's -display is given
    // Qt's options as the parse found them, in the order given: each name
    // (without its dashes) with its value, none for a switch.
    std::vector<std::pair<QString, std::optional<QString>>> QtOptions;
    // The last -qwindowgeometry or -geometry: the window places itself.
    std::optional<QString> Geometry;

    // What the application object is given after the program's name: each
    // of Qt's options above in the form Qt reads, "-name" and then its value
    // as a word of its own (bytes), and nothing else: not the geometry, which
    // the window keeps on the screen itself.  A value is never read as an
    // option, and no other argument reaches Qt.
    std::vector<std::string> QtArguments() const;

    // A command, and what it is run with.
    const TCommand* Command = nullptr;
    TCommandArgs Arguments;

    QString Problem; // BadUsage: what is wrong
};

// Parses the arguments, program name first, each as the bytes the system
// passed: a path reaches open() byte for byte in any locale.
TLaunch ParseLaunch(const std::vector<std::string>& args);

// The most bytes that --replay reads from standard input or a file: a
// reference of the most commands takes about a megabyte written shortest
// (one letter a command), and this leaves room for it written with a count
// before every letter.
inline constexpr std::size_t MaxReferenceBytes = 8u << 20;

// The reference that --replay is given, for the window and for roll: as
// written, or read from standard input ("-") or from a file ("@FILE"), less
// the blanks and line breaks after it; or why there is none, as bad usage
// says it.  A reference begins with its seed, so neither form is one.
std::variant<TReference, QString> ReplayReference(const QString& value);

// The program's own --help, and with `withQtOptions` its --help-all.
QString ProgramHelp(bool withQtOptions);
