/*
 * Turns the program's argument bytes into a TLaunch with a single QCommandLineParser pass, before
 * any application object exists. Option parsing stops at the first positional word, and that word
 * decides the path. Without one, TopLaunch reads help, the version, or the window with its seed,
 * list, rules, replay, continue and Qt options. With one, CommandLaunch rejects the window's
 * options and hands the shared ones and every later word to the command. Every problem comes back
 * as a BadUsage launch carrying its message, and ProgramHelp builds its text from the same
 * AddTopOptions set, so help and parse list the same options.
 */
#include "Launch.h"

#include "Formats.h"
#include "Help.h"

#include <QCommandLineParser>
#include <QHash>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <span>
#include <unistd.h>

namespace {

QString Summary()
{
    return QStringLiteral("Quillovar rolls wild surges for the game master of a tabletop role-playing game.");
}

// Every command's name, as a list in words: "roll, check or edit".
QString CommandNames()
{
    // Separators go before every name but the first, and " or " before the last: with three names,
    // i = 1 adds ", " and i = 2 adds " or ". A single name gets no separator.
    const std::span<const TCommand* const> all = Commands();
    QString names;
    for (std::size_t i = 0; i < all.size(); ++i) {
        if (i > 0)
            names += i + 1 == all.size() ? QStringLiteral(" or ") : QStringLiteral(", ");
        names += QString::fromLatin1(all[i]->Name);
    }
    return names;
}

// The window's --replay REF.
QCommandLineOption ReplayOption()
{
    return {QStringLiteral("replay"),
            QStringLiteral("Open the window on the last sheet of the reference <REF>, with the sheets before it in "
                           "its history; - reads the reference from standard input, @FILE from a file."),
            QStringLiteral("REF")};
}

// The window's --continue.
QCommandLineOption ContinueOption()
{
    return {QStringLiteral("continue"),
            QStringLiteral("Go on with the newest saved run: open the window on its last sheet, with its sheets in "
                           "its history, and save on. 'quillovar runs' lists the saved runs.")};
}

// The window's house rules, each an option of its own, in the order a
// reference writes them.
struct TRuleOption {
    const char* Name;
    bool TRules::*Rule;
    const char* Summary;
};
// AddTopOptions, RuleOptionSet and TopLaunch all walk this array, so a rule added here is
// registered, checked and stored in TRules with no other change.
constexpr TRuleOption RuleOptions[] = {
    {"only-my-list", &TRules::OnlyMyList,
     "House rule of the run: every Effect comes from the effect list, none from the built-in effects."},
    {"no-repeats", &TRules::NoRepeats,
     "House rule of the run: no effect comes twice until every effect has come once."},
    {"roll-dice", &TRules::RollDice,
     "House rule of the run: every dice expression in the lines is rolled and shown with its total."},
};

// The first house rule option given, or none.
const char* RuleOptionSet(const QCommandLineParser& parser)
{
    // The first in this array's order, not the first written on the command line: with --roll-dice
    // --no-repeats given, this reports no-repeats.
    for (const TRuleOption& option : RuleOptions)
        if (parser.isSet(QString::fromLatin1(option.Name)))
            return option.Name;
    return nullptr;
}

// What a file holds up to its end, or the error number that stopped the
// read, or that it holds more than MaxReferenceBytes.
struct TReadText {
    std::string Text;
    int Error = 0;
    bool TooLong = false;
};

// Reads to end of file in 64 KiB chunks, retrying a read cut short by a signal. The descriptor is
// left open for the caller to close.
TReadText ReadAll(int fd)
{
    TReadText read;
    char chunk[65536];
    for (;;) {
        const ssize_t got = ::read(fd, chunk, sizeof chunk);
        if (got == 0)
            return read;
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            read.Error = errno;
            return read;
        }
        // Checked before appending, so a text of exactly MaxReferenceBytes is accepted, and the
        // chunk that would pass the limit is never kept.
        if (read.Text.size() + static_cast<std::size_t>(got) > MaxReferenceBytes) {
            read.TooLong = true;
            return read;
        }
        read.Text.append(chunk, static_cast<std::size_t>(got));
    }
}

// The options before the command, and the window's.
void AddTopOptions(QCommandLineParser& parser, bool withQtOptions)
{
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addOption(SeedOption());
    parser.addOption(EffectsOption());
    parser.addOption(ReplayOption());
    parser.addOption(ContinueOption());
    for (const TRuleOption& option : RuleOptions)
        parser.addOption({QString::fromLatin1(option.Name), QString::fromLatin1(option.Summary)});
    // The command positional only shapes the help text; the words themselves are collected by the
    // parse as positional arguments.
    AddQtOptions(parser, withQtOptions);
    parser.addPositionalArgument(QStringLiteral("command"), CommandNames() + QStringLiteral("; none opens the window."),
                                 QStringLiteral("[command]"));
}

TLaunch BadUsage(const QString& problem)
{
    TLaunch launch;
    launch.Action = TLaunch::TAction::BadUsage;
    launch.Problem = problem;
    return launch;
}

std::optional<QString> LastValue(const QCommandLineParser& parser, const char* name)
{
    const QString option = QString::fromLatin1(name);
    // QCommandLineParser::value gives the last value when an option is written more than once, so
    // a later --seed overrides an earlier one.
    return parser.isSet(option) ? std::optional(parser.value(option)) : std::nullopt;
}

// A command, with the options written before it: those of the window have
// no meaning for it; the shared ones count as written after it.
TLaunch CommandLaunch(const QCommandLineParser& parser, const QStringList& positional)
{
    // The caller passes only a non-empty list, so first() always has a word.
    const QString& name = positional.first();
    const TCommand* command = FindCommand(name);
    if (!command)
        return BadUsage(QStringLiteral("unknown command '%1'").arg(name));
    // The checks run in this order and the first that matches is the message. --help and
    // --help-all are not rejected here: they go on to the command as the shared options written
    // before it.
    if (parser.isSet(QStringLiteral("version")))
        return BadUsage(QStringLiteral("--version takes no command: '%1'").arg(name));
    if (parser.isSet(QStringLiteral("replay")))
        return BadUsage(QStringLiteral("--replay before '%1' is an option of the window; '%2 roll --replay REF' prints "
                                       "a reference's sheets")
                            .arg(name, Program));
    if (parser.isSet(QStringLiteral("continue")))
        return BadUsage(QStringLiteral("--continue before '%1' is an option of the window").arg(name));
    if (const char* rule = RuleOptionSet(parser))
        return BadUsage(
            QStringLiteral("--%1 before '%2' is an option of the window").arg(QString::fromLatin1(rule), name));
    for (const TQtOption& o : QtOptions())
        if (parser.isSet(QString::fromLatin1(o.Name)))
            return BadUsage(
                QStringLiteral("-%1 is an option of the window, not of '%2'").arg(QString::fromLatin1(o.Name), name));

    TLaunch launch;
    launch.Action = TLaunch::TAction::Command;
    launch.Command = command;
    launch.Arguments.Name = Program + u' ' + name;
    // Options after the command stay positional, so everything after the command's name, options
    // included, reaches the command for its own parse.
    launch.Arguments.Arguments = positional.mid(1);
    TSharedOptions& before = launch.Arguments.Before;
    before.Seed = LastValue(parser, "seed");
    before.Effects = LastValue(parser, "effects");
    before.Help = parser.isSet(QStringLiteral("help"));
    before.HelpAll = parser.isSet(QStringLiteral("help-all"));
    return launch;
}

// Qt's options among those found, in the order written, each with its value.
std::vector<std::pair<QString, std::optional<QString>>> QtOptionsFound(const QCommandLineParser& parser)
{
    std::vector<std::pair<QString, std::optional<QString>>> found;
    // optionNames lists each occurrence in the order written, while values lists a name's values
    // in order. `taken` counts how many of a name's values are already paired, so with "-platform
    // a -platform b" the first occurrence gets a and the second b. The bound check skips an
    // occurrence that has no value left.
    QHash<QString, qsizetype> taken;
    for (const QString& name : parser.optionNames()) {
        const TQtOption* known = FindQtOption(name);
        if (!known)
            continue;
        if (!known->Value) {
            found.emplace_back(name, std::nullopt);
            continue;
        }
        const QStringList values = parser.values(name);
        qsizetype& next = taken[name];
        if (next < values.size())
            found.emplace_back(name, values[next++]);
    }
    return found;
}

// No command: help, the version, or the window with its options.
TLaunch TopLaunch(const QCommandLineParser& parser)
{
    TLaunch launch;
    // Help, help-all and the version win over everything else, so an invalid seed written with
    // --help still prints the help.
    if (parser.isSet(QStringLiteral("help-all"))) {
        launch.Action = TLaunch::TAction::HelpAll;
        return launch;
    }
    if (parser.isSet(QStringLiteral("help"))) {
        launch.Action = TLaunch::TAction::Help;
        return launch;
    }
    if (parser.isSet(QStringLiteral("version"))) {
        launch.Action = TLaunch::TAction::Version;
        return launch;
    }
    if (const std::optional<QString> seed = LastValue(parser, "seed")) {
        launch.Seed = ParseSeed(*seed);
        if (!launch.Seed)
            return BadUsage(InvalidSeed(*seed));
    }
    if (const std::optional<QString> effects = LastValue(parser, "effects"))
        launch.Effects = Bytes(*effects);
    // A reference and a saved run carry the rules they were made with.
    const char* rule = RuleOptionSet(parser);
    // Each entry's member pointer picks the TRules field, so every rule is set true or false,
    // whether or not it was written.
    for (const TRuleOption& option : RuleOptions)
        launch.Rules.*option.Rule = parser.isSet(QString::fromLatin1(option.Name));
    if (const std::optional<QString> replay = LastValue(parser, "replay")) {
        if (launch.Seed)
            return BadUsage(QStringLiteral("--replay names the seed and the commands: it cannot go with --seed"));
        if (rule)
            return BadUsage(QStringLiteral("--replay takes the rules from the reference: it cannot go with --%1")
                                .arg(QString::fromLatin1(rule)));
        auto reference = ReplayReference(*replay);
        if (const QString* problem = std::get_if<QString>(&reference))
            return BadUsage(*problem);
        launch.Replay = std::move(std::get<TReference>(reference));
    }
    if (parser.isSet(QStringLiteral("continue"))) {
        // When both are given, the message names --replay, the one that also carries the seed.
        if (launch.Seed || launch.Replay)
            return BadUsage(QStringLiteral("--continue goes on with a saved run, its seed and its commands: it cannot "
                                           "go with --%1")
                                .arg(launch.Replay ? QStringLiteral("replay") : QStringLiteral("seed")));
        if (rule)
            return BadUsage(QStringLiteral("--continue goes on with a saved run under its own rules: it cannot go "
                                           "with --%1")
                                .arg(QString::fromLatin1(rule)));
        launch.Continue = true;
    }
    launch.Platform = LastValue(parser, "platform");
    launch.Display = parser.isSet(QStringLiteral("display"));
    launch.QtOptions = QtOptionsFound(parser);
    // Each later geometry option overwrites an earlier one, so the last written wins.
    for (const auto& [name, value] : launch.QtOptions)
        if (name == QLatin1String("qwindowgeometry") || name == QLatin1String("geometry"))
            launch.Geometry = value;
    return launch;
}

} // namespace

std::vector<std::string> TLaunch::QtArguments() const
{
    std::vector<std::string> words;
    for (const auto& [name, value] : QtOptions) {
        if (name == QLatin1String("qwindowgeometry") || name == QLatin1String("geometry"))
            continue;
        // One dash before the name, the form Qt reads its own options in. A switch gets no second
        // word.
        words.push_back("-" + Bytes(name));
        if (value)
            words.push_back(Bytes(*value));
    }
    return words;
}

// "-" reads standard input; a word starting with '@' names a file after the '@'. Any other word is
// parsed as the reference itself. For "@refs.txt" the file is "'refs.txt'", so the messages say
// "from 'refs.txt'" and "in 'refs.txt'". A bare "@" names an empty path, and its open fails.
std::variant<TReference, QString> ReplayReference(const QString& value)
{
    const bool input = value == QLatin1String("-");
    if (!input && !value.startsWith(u'@')) {
        TReferenceParse parse = ParseReference(Bytes(value));
        if (!parse.Reference)
            return InvalidReference(value, parse.Error);
        return std::move(*parse.Reference);
    }

    const QString file = u'\'' + value.mid(1) + u'\'';
    const QString from = input ? QStringLiteral("from standard input") : QStringLiteral("from ") + file;
    const QString in = input ? QStringLiteral("on standard input") : QStringLiteral("in ") + file;
    const auto cannotRead = [&](int error) {
        return QStringLiteral("cannot read the reference %1: %2").arg(from, QString::fromLatin1(std::strerror(error)));
    };
    int fd = STDIN_FILENO;
    if (!input) {
        fd = ::open(Bytes(value.mid(1)).c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return cannotRead(errno);
    }
    TReadText read = ReadAll(fd);
    // Only a file opened here is closed; standard input stays open.
    if (!input)
        ::close(fd);
    if (read.Error != 0)
        return cannotRead(read.Error);
    if (read.TooLong)
        return QStringLiteral("the reference %1 is longer than %2 bytes, more than any reference of up to %3 commands "
                              "takes")
            .arg(in)
            .arg(MaxReferenceBytes)
            .arg(MaxReferenceCommands);
    // Trailing blanks and line breaks are cut. For an empty or all-blank text, find_last_not_of
    // returns npos, npos + 1 wraps to 0, and the whole text is erased, so ParseReference sees an
    // empty reference and reports it.
    read.Text.erase(read.Text.find_last_not_of(" \t\r\n\v\f") + 1);
    TReferenceParse parse = ParseReference(read.Text);
    if (!parse.Reference)
        return QStringLiteral("invalid reference %1: %2").arg(in, QString::fromLatin1(parse.Error));
    return std::move(*parse.Reference);
}

TLaunch ParseLaunch(const std::vector<std::string>& argv)
{
    QStringList args;
    for (const std::string& arg : argv)
        args << FromBytes(arg);
    // QCommandLineParser::parse takes the first word as the program's name, so an empty argv gets
    // one before parsing.
    if (args.isEmpty())
        args << Program;

    QCommandLineParser parser;
    // Qt's own options are words after one dash (-platform, -display).
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsPositionalArguments);
    AddTopOptions(parser, false);
    // Fails on an unknown option, or on an option missing its value; the parser's own message
    // becomes the bad usage.
    if (!parser.parse(args))
        return BadUsage(parser.errorText());
    const QStringList positional = parser.positionalArguments();
    return positional.isEmpty() ? TopLaunch(parser) : CommandLaunch(parser, positional);
}

QString ProgramHelp(bool withQtOptions)
{
    // A column of names, then a column of summaries.
    qsizetype width = 0;
    // The name column is one wider than the longest name. With "check" the longest (5), every name
    // is left-aligned in 6 characters by the negative field width, followed by a space and its
    // summary.
    for (const TCommand* command : Commands())
        width = std::max(width, static_cast<qsizetype>(std::strlen(command->Name)));
    QString commands;
    for (const TCommand* command : Commands())
        commands += QStringLiteral("  %1 %2\n")
                        .arg(QString::fromLatin1(command->Name), -static_cast<int>(width + 1))
                        .arg(QString::fromLatin1(command->Summary));
    QCommandLineParser parser;
    parser.setApplicationDescription(
        Summary() + QStringLiteral("\n\nWithout a command it opens the window. Commands:\n") + commands +
        QStringLiteral("\nRun '") + Program +
        QStringLiteral(" COMMAND --help' for the options and exit statuses of a command.\n"
                       "Exit status: 0 done, 1 the window cannot open (no display), 2 trouble: bad usage or "
                       "output that cannot be written."));
    AddTopOptions(parser, withQtOptions);
    return HelpText(parser, Program);
}
