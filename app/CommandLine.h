// The command line: options of the window, and the commands that run
// without one ("roll", "check", "edit").
#pragma once

#include <QString>
#include <QStringList>
#include <QTextStream>

#include "sheet.h"

class QCommandLineParser;
class QCommandLineOption;

#include <cstdint>
#include <exception>
#include <optional>
#include <string>

struct TLaunch {
    bool OpenWindow = false;               // otherwise exit with ExitCode
    int ExitCode = 0;
    std::optional<std::uint32_t> Seed;     // in place of the clock reading
    std::optional<std::string> Effects;    // the window's --effects FILE (bytes)
};

class TCommandLine {
public:
    TCommandLine(QTextStream& out, QTextStream& err) : Out(out), Err(err) {}

    // Whether these arguments (program name first) only open the window, so
    // that no command has to run before the window system is up.
    static bool OpensWindow(const QStringList& args);

    // Parses the arguments and runs a command if one is named.
    TLaunch Run(const QStringList& args);

    static constexpr int Usage = 2; // exit status for bad usage

private:
    // Parses a command's arguments; a value when the command is done already
    // (bad usage, or help shown).
    std::optional<int> Parse(QCommandLineParser& parser, const QStringList& args, const QCommandLineOption& help);
    // Loads an effect list, reporting a failure on stderr.
    bool Load(TSurgeList& list, const std::string& path);
    void ReportLoadError(const QString& path, const std::exception& e);
    int Roll(const QStringList& args);
    int Check(const QStringList& args);
    int Edit(const QStringList& args);
    int Fail(const QString& message);

    QTextStream& Out;
    QTextStream& Err;
};
