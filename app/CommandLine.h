// The command line: options of the window, and the commands that run
// without one ("roll", "check", "edit").
#pragma once

#include "ListLookup.h"
#include "Output.h"
#include "sheet.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <vector>

class QCommandLineParser;

// What the arguments ask for, found by one parse before any application
// object exists.
struct TLaunch {
    enum class TAction { Window, Command, Help, HelpAll, Version, BadUsage };
    TAction Action = TAction::Window;

    bool OpenWindow() const { return Action == TAction::Window; }

    // The window's.
    std::optional<std::uint32_t> Seed;  // in place of the clock reading
    std::optional<std::string> Effects; // --effects FILE (bytes)
    std::optional<QString> Platform;    // Qt's -platform
    bool Display = false;               // Qt's -display is given

    // A command: its name, then its arguments (each held one byte a
    // character, as the system gave it).
    QStringList Command;
    QString Problem; // BadUsage: what is wrong
};

class TCommandLine {
public:
    TCommandLine(TOutput& out, TOutput& err) : Out(out), Err(err) {}

    // Parses the arguments, program name first, each as the bytes the system
    // passed: a path reaches open() byte for byte in any locale.
    static TLaunch Parse(const std::vector<std::string>& args);

    // Does what Parse found, but for opening the window; the exit status.
    // Throws nothing: a failed write ends it with status 1, any other error
    // (out of memory) with status 2.
    int Run(const TLaunch& launch);

    static constexpr int Usage = 2;       // exit status for bad usage
    static constexpr int WriteFailed = 1; // exit status for lost output

private:
    struct TCommand {
        const char* Name;
        const char* Summary;
        int (TCommandLine::*Run)(const QStringList& args);
    };
    static const TCommand Commands[];
    static const TCommand* FindCommand(const QString& name);

    int Execute(const TLaunch& launch);
    int Help(bool withQtOptions);
    // Parses a command's arguments; a value when the command is done already
    // (bad usage, or help shown).
    std::optional<int> ParseCommand(QCommandLineParser& parser, const QStringList& args);
    // The effect list a command reads: the file named, or the first list
    // found where lists are looked for (ListLookup.h).
    static TListChoice ListPath(const std::optional<QString>& named);
    // Loads an effect list, reporting a failure on stderr.
    bool Load(TEffectList& list, const std::string& path);
    void ReportLoadError(const std::string& path, const std::exception& e);
    int Roll(const QStringList& args);
    int Check(const QStringList& args);
    int Edit(const QStringList& args);
    int Fail(const QString& message);

    TOutput& Out;
    TOutput& Err;
};
