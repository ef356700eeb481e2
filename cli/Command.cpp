/*
 * Holds what the windowless commands share: the list of commands and lookup by name, the seed and
 * effects options shared with the window, and TCommandParser, a wrapper around QCommandLineParser.
 * A command builds a parser, calls Add and AddPositional for its options, then Parse. Parse
 * rewrites one-dash long options with LongOptionsSpelledOut, refuses shared options written before
 * the command when the command lacks them, and prints help. Afterwards Value prefers a value given
 * after the command to the one kept in Args.Before. The remaining functions write usage and load
 * errors to `err` behind the program's name.
 */
#include "Command.h"

#include "ExitStatus.h"
#include "Formats.h"
#include "Help.h"
#include "Text.h"

std::span<const TCommand* const> Commands()
{
    // The array is static, so the span returned keeps pointing at live storage after the call.
    static const TCommand* const all[] = {&RollCommand, &CheckCommand, &ImportCommand, &EditCommand, &RunsCommand};
    return all;
}

const TCommand* FindCommand(const QString& name)
{
    // A linear search over every command; a name that matches none gives nullptr.
    for (const TCommand* command : Commands())
        if (name == QLatin1String(command->Name))
            return command;
    return nullptr;
}

QCommandLineOption SeedOption()
{
    return {QStringLiteral("seed"), QStringLiteral("Seed the dice with <N> (0 to 4294967295) instead of the clock."),
            QStringLiteral("N")};
}

QCommandLineOption EffectsOption()
{
    return {QStringLiteral("effects"), QStringLiteral("Read the effect list from <FILE> instead of looking for one."),
            QStringLiteral("FILE")};
}

std::optional<std::uint32_t> ParseSeed(const QString& text)
{
    bool ok = false;
    const qulonglong value = text.toULongLong(&ok, 10);
    // The explicit sign checks refuse "+5" and "-0", whatever the conversion makes of them. The
    // bound keeps the cast exact: "4294967295" passes and "4294967296" fails.
    if (!ok || value > 0xFFFFFFFFull || text.startsWith(u'+') || text.startsWith(u'-'))
        return std::nullopt;
    return static_cast<std::uint32_t>(value);
}

QString InvalidSeed(const QString& text)
{
    return QStringLiteral("invalid seed '%1': give a whole number from 0 to 4294967295").arg(text);
}

QString InvalidReference(const QString& text, const std::string& why)
{
    return QStringLiteral("invalid reference '%1': %2").arg(text, QString::fromLatin1(why));
}

TCommandParser::TCommandParser(const TCommandArgs& args, const QString& description) : Args(args)
{
    Parser.setApplicationDescription(description);
}

void TCommandParser::Add(const QCommandLineOption& option)
{
    Parser.addOption(option);
    // Every name, short and long, goes into Taken, so LongOptionsSpelledOut can tell the command's
    // own options from the window's.
    Taken << option.names();
    // An option with a value name consumes the next argument, which must then be copied without
    // being read as an option.
    if (!option.valueName().isEmpty())
        WithValue << option.names();
}

bool TCommandParser::TakesValue(const QString& name) const
{
    return WithValue.contains(name);
}

// One rule on both sides of the command: a long option may be written with
// one dash, as Qt's options of the window are (-seed 42 is --seed 42).
// After the command a word of one dash is a long option unless it begins
// with one of the command's letters (-n5 stays -n 5).  A value is never
// read as an option, nor anything after "--".
std::variant<QStringList, QString> TCommandParser::LongOptionsSpelledOut() const
{
    // Help is added by Parse rather than by Add, so its names are never in Taken and are listed
    // here.
    const QStringList help{QStringLiteral("help"), QStringLiteral("help-all")};
    const auto isLong = [&](const QString& name) {
        return name.size() > 1 && (Taken.contains(name) || help.contains(name));
    };
    // "h" and "?" are the short names of the help option.
    const auto isLetter = [&](QChar c) { return c == u'h' || c == u'?' || Taken.contains(QString(c)); };
    QStringList spelled;
    for (qsizetype i = 0; i < Args.Arguments.size(); ++i) {
        const QString& arg = Args.Arguments[i];
        if (arg == QLatin1String("--")) {
            spelled << Args.Arguments.mid(i);
            break;
        }
        // A plain word and a lone "-" pass through unchanged.
        if (arg.size() < 2 || arg[0] != u'-') {
            spelled << arg;
            continue;
        }
        const bool twoDashes = arg[1] == u'-';
        const QString word = arg.mid(twoDashes ? 2 : 1);
        const QString name = word.section(u'=', 0, 0);
        const bool joined = word.contains(u'=');
        bool valueNext = false;
        // A long option is two dashes, a known long name after one dash, or one dash followed by
        // several characters whose first is none of the command's letters. For example, "-seed"
        // becomes "--seed", while "-n5" stays as it is when n is a letter of the command.
        if (twoDashes || isLong(name) || (arg.size() > 2 && !isLetter(arg[1]))) {
            // A name the command lacks but FindQtOption knows, such as one of the window's
            // options, is refused. The message names the command without the program, as in "roll"
            // from "quillovar roll".
            if (!Taken.contains(name) && FindQtOption(name))
                return QStringLiteral("-%1 is an option of the window, not of '%2'")
                    .arg(name, Args.Name.section(u' ', 1));
            spelled << QStringLiteral("--") + word;
            // Written as "--effects=x", the value is already joined, so the next argument is not
            // taken.
            valueNext = !joined && TakesValue(name);
        } else {
            // Letters, the last of them perhaps with its value joined.
            spelled << arg;
            for (qsizetype k = 1; k < arg.size(); ++k) {
                // The first letter that takes a value swallows the rest of the word. Only when
                // that letter is last, as in "-n", is the value the next argument.
                if (TakesValue(QString(arg[k]))) {
                    valueNext = k + 1 == arg.size();
                    break;
                }
            }
        }
        // The value is copied verbatim and skipped, so a value such as "-3" is never rewritten as
        // an option.
        if (valueNext && i + 1 < Args.Arguments.size())
            spelled << Args.Arguments[++i];
    }
    return spelled;
}

void TCommandParser::AddPositional(const QString& name, const QString& description, const QString& syntax)
{
    Parser.addPositionalArgument(name, description, syntax);
}

const std::optional<QString>* TCommandParser::Before(const QCommandLineOption& option) const
{
    if (option.names().contains(QStringLiteral("seed")))
        return &Args.Before.Seed;
    if (option.names().contains(QStringLiteral("effects")))
        return &Args.Before.Effects;
    return nullptr;
}

std::optional<QString> TCommandParser::Value(const QCommandLineOption& option) const
{
    // The value after the command wins; only seed and effects can fall back to a value written
    // before it.
    if (Parser.isSet(option))
        return Parser.value(option);
    if (const std::optional<QString>* before = Before(option))
        return *before;
    return std::nullopt;
}

std::optional<int> TCommandParser::Parse(TOutput& out, TOutput& err)
{
    const QCommandLineOption help = Parser.addHelpOption();
    const auto spelled = LongOptionsSpelledOut();
    if (const QString* problem = std::get_if<QString>(&spelled))
        return UsageError(err, *problem);
    // QCommandLineParser::parse treats its first element as the program name, which is why
    // Args.Name is put in front.
    if (!Parser.parse(QStringList{Args.Name} + std::get<QStringList>(spelled)))
        return UsageError(err, Parser.errorText());
    // For example, "quillovar --seed 4 edit" fails here, because edit never added a seed option.
    for (const auto& [name, given] : {std::pair{"seed", &Args.Before.Seed}, std::pair{"effects", &Args.Before.Effects}})
        if (*given && !Taken.contains(QLatin1String(name)))
            return UsageError(err, QStringLiteral("Unknown option '%1'.").arg(QLatin1String(name)));
    const bool all = Args.Before.HelpAll || Parser.isSet(QStringLiteral("help-all"));
    // Help written either before the command or after it prints the command's help; help-all adds
    // the section on the window's Qt options.
    if (all || Args.Before.Help || Parser.isSet(help)) {
        out << Utf8(HelpText(Parser, Args.Name));
        if (all)
            out << Utf8(QtOptionsSection(Args.Name.section(u' ', 1)));
        // A status from Parse tells ParseThenDo, or the command itself, to stop.
        return exitstatus::Done;
    }
    return std::nullopt;
}

int UsageError(TOutput& err, const QString& message)
{
    err << Bytes(Program + QStringLiteral(": ") + message) << "\n";
    err << "Try '" << Utf8(Program) << " --help' for more information.\n";
    return exitstatus::Usage;
}

TListChoice ChooseList(const std::optional<std::string>& named)
{
    return FindEffectList(named, TListEnvironment::Current());
}

void ReportLoadError(TOutput& err, const std::string& path, const std::exception& e)
{
    err << Utf8(Program) << ": " << text::BoxMessage(ListLoadError(path, e)) << "\n";
}

void ReportNoList(TOutput& err, const char* then)
{
    err << Utf8(Program) << ": " << NoListLookedFor(TListEnvironment::Current()) << then << "\n";
}
