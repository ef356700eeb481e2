// The commands that run without the window ("roll", "check", "import",
// "edit"): one small record, one file each, and what they share.
#pragma once

#include "ListLookup.h"
#include "Output.h"
#include "sheet.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <exception>
#include <optional>
#include <span>
#include <string>
#include <variant>

// The options of the window that a command takes too, as written before the
// command's name: they count as written first after it.
struct TSharedOptions {
    std::optional<QString> Seed;    // the last --seed, as written
    std::optional<QString> Effects; // the last --effects (held a byte a character)
    bool Help = false;
    bool HelpAll = false;
};

// The options the window and the commands share.
QCommandLineOption SeedOption();
QCommandLineOption EffectsOption();
// A seed as written, or none when it is no whole number from 0 to 2^32 - 1.
std::optional<std::uint32_t> ParseSeed(const QString& text);
QString InvalidSeed(const QString& text);
// Why `text`, given to --replay, is no reference: `why` as ParseReference
// found it.
QString InvalidReference(const QString& text, const std::string& why);

// What a command is run with.
struct TCommandArgs {
    QString Name;          // as the user runs it: "quillovar roll"
    QStringList Arguments; // after the command's name, held a byte a character
    TSharedOptions Before;
};

// A command: its name, its line in the program's --help, and what runs it.
struct TCommand {
    const char* Name;
    const char* Summary; // one line for the program's --help
    // Parses the arguments, then does the command; the exit status.  Output
    // that cannot be written throws EWriteError.
    int (*Run)(const TCommandArgs& args, TOutput& out, TOutput& err);
};

// What runs a command made of a parse and a deed: `Parse(args, out, err)`
// gives the command's options, or the exit status when the command is done
// already (bad usage, help shown); `Do(options, out, err)` does the command
// with them.
template <auto Parse, auto Do>
int ParseThenDo(const TCommandArgs& args, TOutput& out, TOutput& err)
{
    const auto parsed = Parse(args, out, err);
    if (const int* done = std::get_if<int>(&parsed))
        return *done;
    return Do(std::get<0>(parsed), out, err);
}

// The commands, each in a file of its own.
extern const TCommand RollCommand;
extern const TCommand CheckCommand;
extern const TCommand ImportCommand;
extern const TCommand EditCommand;
extern const TCommand RunsCommand;

// Every command, in the order of the program's --help.
std::span<const TCommand* const> Commands();
const TCommand* FindCommand(const QString& name);

// The parse of one command's arguments.  The shared options written before
// the command are taken by a command that has them and refused by one that
// does not; --help and --help-all print the command's help.
class TCommandParser {
public:
    TCommandParser(const TCommandArgs& args, const QString& description);

    void Add(const QCommandLineOption& option);
    void AddPositional(const QString& name, const QString& description, const QString& syntax);

    // Parses; a value when the command is done already (bad usage, or help
    // shown), the exit status.
    std::optional<int> Parse(TOutput& out, TOutput& err);

    bool IsSet(const QCommandLineOption& option) const { return Value(option).has_value(); }
    // The last value given after the command, else the one before it.
    std::optional<QString> Value(const QCommandLineOption& option) const;
    QStringList Positional() const { return Parser.positionalArguments(); }

private:
    const std::optional<QString>* Before(const QCommandLineOption& option) const;
    // The arguments with every long option written with two dashes, or why
    // they are bad usage.
    std::variant<QStringList, QString> LongOptionsSpelledOut() const;
    bool TakesValue(const QString& name) const;

    const TCommandArgs& Args;
    QCommandLineParser Parser;
    QStringList Taken;     // names of the options the command has
    QStringList WithValue; // those of them that take a value
};

// Reports bad usage on `err`; the exit status.
int UsageError(TOutput& err, const QString& message);

// The effect list a command reads: the file named, or the first list found
// where lists are looked for (ListLookup.h).
TListChoice ChooseList(const std::optional<std::string>& named);

// Reports on `err` that the list at `path` could not be loaded.
void ReportLoadError(TOutput& err, const std::string& path, const std::exception& e);
// Reports on `err` where the list was looked for when none is there, the
// line ended by `then` ("; rolling the built-in effects only").
void ReportNoList(TOutput& err, const char* then = "");
