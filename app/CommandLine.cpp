/*
 * Turns the process arguments into a TLaunch with one QCommandLineParser pass before any
 * application object exists. Run then either leaves the window to open or carries out a command,
 * help, version output or a usage error. Arguments travel as Latin-1 QStrings so that file names
 * go back out byte for byte. Each command re-parses its own arguments: Parse moves a leading
 * --seed, --effects, --help or --help-all to just after the command name, and Execute dispatches
 * through the Commands table. Execute also turns the first argument into "quillovar roll" (and so
 * on), so that usage lines read as the user typed them. Every write goes through Out and Err, and
 * Run turns a failed write into exit status 1.
 */
#include "CommandLine.h"

#include "EditList.h"
#include "Text.h"
#include "Version.h"
#include "effectlist.h"
#include "listcheck.h"
#include "rollcontext.h"
#include "surge.h"

#include <QCommandLineParser>

#include <new>

namespace {

// Used in messages and usage lines, and as the program-name slot when no arguments are given at
// all.
const QString Program = QStringLiteral("quillovar");

// The arguments are held one byte a character (Latin-1): the parser reads
// only ASCII option names and numbers in them, and a file name converts
// back to exactly the bytes it came as.
QString FromBytes(const std::string& bytes)
{
    // Latin-1 maps each byte from 0 to 255 to the character of the same number, so even bytes that
    // are not valid UTF-8 survive the trip.
    return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

std::string Bytes(const QString& held)
{
    // Every character that FromBytes produces is at most 0xFF, so this returns exactly the bytes
    // that FromBytes was given.
    const QByteArray bytes = held.toLatin1();
    return {bytes.constData(), static_cast<std::size_t>(bytes.size())};
}

// Text of the program's own (help, and the lines of the list decoded from
// Windows-1252), as UTF-8.
std::string Utf8(const QString& text)
{
    // Kept apart from Bytes: program text goes out as UTF-8, while arguments echoed back go out as
    // their original bytes.
    const QByteArray bytes = text.toUtf8();
    return {bytes.constData(), static_cast<std::size_t>(bytes.size())};
}

QString Summary()
{
    return QStringLiteral("Quillovar rolls wild surges for the game master of a tabletop role-playing game.");
}

std::optional<std::uint32_t> ParseSeed(const QString& text)
{
    bool ok = false;
    // An explicit sign is refused even where the conversion would accept it. "+5" fails, and
    // "4294967296" converts but is over 32 bits and fails.
    const qulonglong value = text.toULongLong(&ok, 10);
    if (!ok || value > 0xFFFFFFFFull || text.startsWith(u'+') || text.startsWith(u'-'))
        return std::nullopt;
    return static_cast<std::uint32_t>(value);
}

QString InvalidSeed(const QString& text)
{
    return QStringLiteral("invalid seed '%1': give a whole number from 0 to 4294967295").arg(text);
}

QCommandLineOption EffectsOption()
{
    return {QStringLiteral("effects"), QStringLiteral("Read the effect list from <FILE> instead of looking for one."),
            QStringLiteral("FILE")};
}

QString ListOrder(const char* given)
{
    // `given` names the option or argument that overrides the lookup, so the shared explanation
    // can point at it.
    return QString::fromStdString(ListOrderHelp(given));
}

QCommandLineOption SeedOption()
{
    return {QStringLiteral("seed"), QStringLiteral("Seed the dice with <N> (0 to 4294967295) instead of the clock."),
            QStringLiteral("N")};
}

// The options that QApplication takes out of the arguments before the window
// opens.  Qt lists its own only for an application object that exists, and
// that needs a display; these are the ones that serve this window.
struct TQtOption {
    const char* Name;
    const char* Value; // nullptr: a switch
    const char* Description;
};

// Declaring them lets the parser accept them and their values instead of failing on an unknown
// option; Parse then refuses each one that comes before a command.
constexpr TQtOption QtOptions[] = {
    {"platform", "platformName[:options]",
     "QPA plugin. See QGuiApplication documentation for available options for each plugin."},
    {"platformpluginpath", "path", "Path to the platform plugins."},
    {"platformtheme", "theme", "Platform theme."},
    {"plugin", "plugin", "Additional plugins to load, can be specified multiple times."},
    {"display", "display", "X11: the display to open the window on, in place of $DISPLAY."},
    {"qwindowgeometry", "geometry", "Window geometry for the main window, using the X11-syntax, like 100x100+50+50."},
    {"geometry", "geometry", "X11: the same as --qwindowgeometry."},
    {"qwindowicon", "icon", "Default window icon."},
    {"qwindowtitle", "title", "Title of the first window."},
    {"reverse", nullptr, "Sets the application's layout direction to Qt::RightToLeft (debugging helper)."},
    {"session", "session", "Restores the application from an earlier session."},
    {"style", "style", "The widget style (Fusion, Windows ...)."},
    {"stylesheet", "file", "Style sheet for the widgets."},
};

// Hidden options are still accepted; only --help-all passes shown as true.
void AddQtOptions(QCommandLineParser& parser, bool shown)
{
    for (const TQtOption& o : QtOptions) {
        QCommandLineOption option(QString::fromLatin1(o.Name), QString::fromLatin1(o.Description));
        if (o.Value)
            option.setValueName(QString::fromLatin1(o.Value));
        if (!shown)
            option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
}

// The help text with the usage line naming the program (and command) as
// the user runs them.
QString HelpText(const QCommandLineParser& parser, const QString& name)
{
    // Everything before " [options]" on the first line is replaced by `name`. For example, "Usage:
    // <path> [options] [command]" becomes "Usage: quillovar [options] [command]", and the rest of
    // the text follows unchanged.
    const QString text = parser.helpText();
    const qsizetype end = text.indexOf(u'\n');
    const QString first = text.left(end);
    const qsizetype options = first.indexOf(QStringLiteral(" [options]"));
    return QStringLiteral("Usage: ") + name + (options >= 0 ? first.mid(options) : QString()) + text.mid(end);
}

// The Qt options as a section of a command's help: the window's, which the
// command does not take.
QString QtOptionsSection(const QString& command)
{
    // A throwaway parser with nothing but the Qt options, so the part after its "Options:" heading
    // lists only those.
    QCommandLineParser parser;
    AddQtOptions(parser, true);
    const QString text = parser.helpText();
    const QString heading = QStringLiteral("Options:\n");
    return QStringLiteral("\nQt options, for the window only ('%1 [options]'; '%1 %2' takes none of them):\n")
               .arg(Program, command) +
           text.mid(text.indexOf(heading) + heading.size());
}

// A JSON string literal.  The lines hold few characters that need escaping,
// and this runs for every line of every surge that --json prints.
void AppendJsonString(QString& out, const std::string& text)
{
    // Copies runs of ordinary characters with one append each and escapes only what JSON requires.
    // For example, a"b becomes "a\"b". Non-ASCII characters pass through and become UTF-8 later in
    // Utf8.
    static const char Hex[] = "0123456789abcdef";
    const QString decoded = platform::Decode(text);
    out += u'"';
    qsizetype run = 0; // start of the characters not yet appended
    for (qsizetype i = 0; i < decoded.size(); ++i) {
        const char16_t c = decoded[i].unicode();
        if (c >= 0x20 && c != u'"' && c != u'\\')
            continue;
        out += QStringView(decoded).mid(run, i - run);
        run = i + 1;
        switch (c) {
        case u'"': out += QLatin1String("\\\""); break;
        case u'\\': out += QLatin1String("\\\\"); break;
        case u'\n': out += QLatin1String("\\n"); break;
        case u'\r': out += QLatin1String("\\r"); break;
        case u'\t': out += QLatin1String("\\t"); break;
        default:
            out += QLatin1String("\\u00");
            out += QLatin1Char(Hex[c >> 4]);
            out += QLatin1Char(Hex[c & 15]);
        }
    }
    // The tail after the last escaped character, or the whole text if nothing needed escaping.
    out += QStringView(decoded).mid(run);
    out += u'"';
}

QString JsonLine(const SurgeSheet& sheet)
{
    QString line;
    line.reserve(512);
    line += QLatin1String("{\"target\":");
    AppendJsonString(line, sheet.Target);
    line += QLatin1String(",\"duration\":");
    AppendJsonString(line, sheet.Duration);
    line += QLatin1String(",\"special\":");
    AppendJsonString(line, sheet.Special);
    line += QLatin1String(",\"effect\":");
    AppendJsonString(line, sheet.Effect);
    line += QLatin1String("}\n");
    return line;
}

QString PlainText(const SurgeSheet& sheet)
{
    // CopyText ends lines with CR LF (as on the clipboard); roll prints LF.
    return platform::Decode(CopyText(sheet)).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

// The text with its control characters (but tab and line feed) written as
// \xNN, so that what a list holds cannot drive a terminal.  Those that
// Windows-1252 decodes to a control are the byte of the same number.
QString Visible(const QString& text)
{
    static const char Hex[] = "0123456789ABCDEF";
    QString out;
    out.reserve(text.size());
    for (const QChar ch : text) {
        const char16_t c = ch.unicode();
        // Covers the C0 controls and DEL through the C1 range, keeping tab and newline so the
        // layout stands. ESC becomes \x1B (upper-case hex, unlike the JSON escapes).
        if ((c < 0x20 && c != u'\t' && c != u'\n') || (c >= 0x7F && c <= 0x9F)) {
            out += QLatin1String("\\x");
            out += QLatin1Char(Hex[c >> 4]);
            out += QLatin1Char(Hex[c & 15]);
        } else {
            out += ch;
        }
    }
    return out;
}

TLaunch BadUsage(const QString& problem)
{
    TLaunch launch;
    launch.Action = TLaunch::TAction::BadUsage;
    launch.Problem = problem;
    return launch;
}

} // namespace

// The order here is the order of the list in --help.
const TCommandLine::TCommand TCommandLine::Commands[] = {
    {"roll", "roll surges and print them (no window needed)", &TCommandLine::Roll},
    {"check", "report what the loader makes of an effect list", &TCommandLine::Check},
    {"edit", "make your own effect list and open it in an editor", &TCommandLine::Edit},
};

const TCommandLine::TCommand* TCommandLine::FindCommand(const QString& name)
{
    for (const TCommand& command : Commands)
        if (name == QLatin1String(command.Name))
            return &command;
    return nullptr;
}

namespace {

// The options before the command, and the window's.
void AddTopOptions(QCommandLineParser& parser, bool withQtOptions)
{
    // In Qt 6, addHelpOption registers both -h/--help and --help-all, which Parse and ParseCommand
    // test by name.
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addOption(SeedOption());
    parser.addOption(EffectsOption());
    AddQtOptions(parser, withQtOptions);
    parser.addPositionalArgument(QStringLiteral("command"),
                                 QStringLiteral("roll, check or edit; none opens the window."),
                                 QStringLiteral("[command]"));
}

} // namespace

TLaunch TCommandLine::Parse(const std::vector<std::string>& argv)
{
    QStringList args;
    for (const std::string& arg : argv)
        args << FromBytes(arg);
    // The parser treats the first argument as the program name, so one must be present.
    if (args.isEmpty())
        args << Program;

    QCommandLineParser parser;
    // Qt's own options are words after one dash (-platform, -display).
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    // Everything from the first positional argument on is left unparsed, so a command's own
    // options (such as --json) reach the command's parser untouched.
    parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsPositionalArguments);
    AddTopOptions(parser, false);
    if (!parser.parse(args))
        return BadUsage(parser.errorText());

    TLaunch launch;
    const QStringList positional = parser.positionalArguments();
    if (!positional.isEmpty()) {
        const QString& command = positional.first();
        // Command is set only after this check, so Execute's FindCommand lookup always finds the
        // command.
        if (!FindCommand(command))
            return BadUsage(QStringLiteral("unknown command '%1'").arg(command));
        // Options of the window have no meaning for a command.
        if (parser.isSet(QStringLiteral("version")))
            return BadUsage(QStringLiteral("--version takes no command: '%1'").arg(command));
        for (const TQtOption& o : QtOptions)
            if (parser.isSet(QString::fromLatin1(o.Name)))
                return BadUsage(QStringLiteral("-%1 is an option of the window, not of '%2'")
                                    .arg(QString::fromLatin1(o.Name), command));
        // The others (--seed, --effects, --help, --help-all) count as
        // written after the command: they are handed to it first, and a
        // command that does not take one refuses it.
        QStringList before;
        // values() returns every occurrence. For example, "quillovar --seed 7 roll -n 3" becomes
        // Command = {"roll", "--seed=7", "-n", "3"}, and Edit's parser then refuses --seed as an
        // unknown option.
        for (const char* valued : {"seed", "effects"})
            for (const QString& value : parser.values(QString::fromLatin1(valued)))
                before << QStringLiteral("--") + QString::fromLatin1(valued) + u'=' + value;
        for (const char* help : {"help", "help-all"})
            if (parser.isSet(QString::fromLatin1(help)))
                before << QStringLiteral("--") + QString::fromLatin1(help);
        launch.Action = TLaunch::TAction::Command;
        launch.Command = QStringList{command} + before + positional.mid(1);
        return launch;
    }
    // The checks run in this order, so "--help --version" shows help and --help-all wins over
    // --help.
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
    if (parser.isSet(QStringLiteral("seed"))) {
        // The seed is validated here only for the window; commands validate their own copy.
        launch.Seed = ParseSeed(parser.value(QStringLiteral("seed")));
        if (!launch.Seed)
            return BadUsage(InvalidSeed(parser.value(QStringLiteral("seed"))));
    }
    if (parser.isSet(QStringLiteral("effects")))
        launch.Effects = Bytes(parser.value(QStringLiteral("effects")));
    if (parser.isSet(QStringLiteral("platform")))
        launch.Platform = parser.value(QStringLiteral("platform"));
    // Only its presence matters here; Qt reads the value itself.
    launch.Display = parser.isSet(QStringLiteral("display"));
    return launch;
}

int TCommandLine::Run(const TLaunch& launch)
{
    // The flushes sit inside the try, so a write error found only when buffered output is flushed
    // is caught as well.
    try {
        const int status = Execute(launch);
        Out.Flush();
        Err.Flush();
        return status;
    } catch (const EWriteError& e) {
        // Writing to Err may fail too; the inner catch swallows that so that Run never throws.
        try {
            Err << "quillovar: write error: " << e.what() << "\n";
            Err.Flush();
        } catch (...) {
            // stderr is lost as well: the status tells
        }
        return WriteFailed;
    } catch (const std::bad_alloc&) {
        try {
            Err << "quillovar: out of memory\n";
            Err.Flush();
        } catch (...) {
        }
        return Usage;
    } catch (const std::exception& e) {
        try {
            Err << "quillovar: " << e.what() << "\n";
            Err.Flush();
        } catch (...) {
        }
        return Usage;
    }
}

int TCommandLine::Execute(const TLaunch& launch)
{
    using TAction = TLaunch::TAction;
    switch (launch.Action) {
    case TAction::Command:
        // The program-name slot becomes, for example, "quillovar roll". HelpText then prints that
        // as the usage name, and ParseCommand takes "roll" back out of it.
        return (this->*FindCommand(launch.Command.first())->Run)(QStringList{Program + u' ' + launch.Command.first()} +
                                                                 launch.Command.mid(1));
    case TAction::Help: return Help(false);
    case TAction::HelpAll: return Help(true);
    case TAction::Version: Out << Utf8(Program) << " " << QUILLOVAR_VERSION << "\n"; return 0;
    case TAction::BadUsage: return Fail(launch.Problem);
    // Nothing to do; the caller opens the window.
    case TAction::Window: break;
    }
    return 0;
}

int TCommandLine::Help(bool withQtOptions)
{
    QString commands;
    // A field width of -7 pads on the right, so "roll" becomes "roll   " and the summaries line
    // up.
    for (const TCommand& command : Commands)
        commands += QStringLiteral("  %1 %2\n")
                        .arg(QString::fromLatin1(command.Name), -7)
                        .arg(QString::fromLatin1(command.Summary));
    QCommandLineParser parser;
    parser.setApplicationDescription(
        Summary() + QStringLiteral("\n\nWithout a command it opens the window. Commands:\n") + commands +
        QStringLiteral("\nRun '") + Program + QStringLiteral(" COMMAND --help' for the options of a command."));
    AddTopOptions(parser, withQtOptions);
    Out << Utf8(HelpText(parser, Program));
    return 0;
}

int TCommandLine::Fail(const QString& message)
{
    // Bytes, not Utf8: the message may quote an argument, which is held one byte a character, and
    // it goes back out as the bytes given.
    Err << Bytes(Program + QStringLiteral(": ") + message) << "\n";
    Err << "Try '" << Utf8(Program) << " --help' for more information.\n";
    return Usage;
}

std::optional<int> TCommandLine::ParseCommand(QCommandLineParser& parser, const QStringList& args)
{
    // Also adds --help-all. args.first() fills the program-name slot, so the parser reads options
    // from the second element on.
    const QCommandLineOption help = parser.addHelpOption();
    if (!parser.parse(args))
        return Fail(parser.errorText());
    const bool all = parser.isSet(QStringLiteral("help-all"));
    if (all || parser.isSet(help)) {
        // "quillovar roll" gives "roll".
        const QString command = args.first().section(u' ', 1);
        Out << Utf8(HelpText(parser, args.first()));
        if (all)
            Out << Utf8(QtOptionsSection(command));
        return 0;
    }
    return std::nullopt;
}

TListChoice TCommandLine::ListPath(const std::optional<QString>& named)
{
    return FindEffectList(named ? std::optional(Bytes(*named)) : std::nullopt, TListEnvironment::Current());
}

bool TCommandLine::Load(TEffectList& list, const std::string& path)
{
    try {
        // Only EInOutError is reported here; any other exception goes up to Run.
        LoadSurgeList(list, path);
        return true;
    } catch (const EInOutError& e) {
        ReportLoadError(path, e);
        return false;
    }
}

void TCommandLine::ReportLoadError(const std::string& path, const std::exception& e)
{
    Err << Utf8(Program) << ": " << path << ": " << Utf8(platform::BoxMessage(QString::fromLocal8Bit(e.what())))
        << "\n";
}

int TCommandLine::Roll(const QStringList& args)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral(
            "Rolls surges exactly as the window does and prints them: the four lines as Copy puts them on the\n"
            "clipboard, except that Copy ends each line with CR LF and roll with LF; one empty line between\n"
            "surges. Printed to a terminal, control characters from the effect list are shown as \\xNN. The\n"
            "first surge of 'roll --seed N' is the surge that the window opens with when started with '--seed "
            "N'.\n\n") +
        ListOrder("--effects"));
    const QCommandLineOption seed = SeedOption();
    // The default "1" applies when -n is absent.
    const QCommandLineOption count({QStringLiteral("n"), QStringLiteral("count")},
                                   QStringLiteral("Roll <K> surges (default 1)."), QStringLiteral("K"), "1");
    const QCommandLineOption json(QStringLiteral("json"),
                                  QStringLiteral("Print one JSON object a line: target, duration, special, effect."));
    const QCommandLineOption dweomer(QStringLiteral("dweomer"),
                                     QStringLiteral("Run the Dweomer check in place of each surge."));
    const QCommandLineOption effects = EffectsOption();
    parser.addOptions({seed, count, json, dweomer, effects});

    if (const auto done = ParseCommand(parser, args))
        return *done;
    if (!parser.positionalArguments().isEmpty())
        return Fail(QStringLiteral("roll takes no arguments: '%1'").arg(parser.positionalArguments().first()));

    bool countOk = false;
    const qlonglong rolls = parser.value(count).toLongLong(&countOk);
    // 0 is accepted and prints nothing. Negative counts and a leading "+" are refused.
    if (!countOk || rolls < 0 || parser.value(count).startsWith(u'+'))
        return Fail(QStringLiteral("invalid count '%1': give a whole number of surges").arg(parser.value(count)));
    std::optional<std::uint32_t> seedValue;
    // Assigns inside the condition, so seedValue is set whenever --seed is valid.
    if (parser.isSet(seed) && !(seedValue = ParseSeed(parser.value(seed))))
        return Fail(InvalidSeed(parser.value(seed)));

    // The same order of draws as the window: seed, load, then the surges.
    // The command line rolls with dice of its own, with silent cues.
    TRollContext dice;
    // Seeding before the list is loaded keeps the draws in the window's order, which is what makes
    // the first surge match the window's for the same seed.
    if (seedValue)
        dice.PlatformSeed = *seedValue;
    else
        dice.SeedPlatformRandom();

    // A missing list leaves the built-in effects, as in the window; a list
    // that is there but cannot be read ends the command.
    TEffectList list;
    const TListChoice chosen = ListPath(parser.isSet(effects) ? std::optional(parser.value(effects)) : std::nullopt);
    // When no list was found (Step None), the failed load has still been reported, but rolling
    // goes on with what the list already holds.
    if (!Load(list, chosen.Path) && chosen.Step != TListStep::None)
        return Usage;
    // Sends the load report out before the surges, so the two appear in order on a shared
    // terminal.
    Err.Flush();

    const bool asJson = parser.isSet(json);
    const bool check = parser.isSet(dweomer);
    // JSON escapes controls itself. Plain output that is piped keeps its bytes unchanged, and only
    // output to a terminal is made visible.
    const bool visible = !asJson && Out.IsTerminal();
    SurgeSheet sheet;
    for (qlonglong i = 0; i < rolls; ++i) {
        if (check)
            DweomerCheck(dice, sheet, list);
        else
            RollSurge(dice, sheet, list);
        if (asJson) {
            Out << Utf8(JsonLine(sheet));
        } else {
            // An empty line separates surges; none follows the last one.
            if (i > 0)
                Out << "\n";
            Out << Utf8(visible ? Visible(PlainText(sheet)) : PlainText(sheet));
        }
    }
    return 0;
}

int TCommandLine::Check(const QStringList& args)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral(
            "Reads an effect list and reports, one line each with its line number, what the loader will do that\n"
            "its author may not expect. A finding that repeats on more than 10 lines is reported on the first 10,\n"
            "then counted. Exit status: 0 nothing to report, 1 findings, 2 the file cannot be read.\n"
            "Without FILE it checks the list that the window would use, and first says which one.\n\n") +
        ListOrder("FILE"));
    parser.addPositionalArgument(QStringLiteral("FILE"),
                                 QStringLiteral("The effect list (default: looked for as below)."),
                                 QStringLiteral("[FILE]"));
    if (const auto done = ParseCommand(parser, args))
        return *done;
    const QStringList files = parser.positionalArguments();
    if (files.size() > 1)
        return Fail(QStringLiteral("check takes one file"));
    const TListChoice chosen = ListPath(files.isEmpty() ? std::nullopt : std::optional(files.first()));
    const std::string& path = chosen.Path;
    // The list is announced only when the lookup found it: not when FILE names it, and not when
    // nothing was found.
    if (chosen.Step != TListStep::Option && chosen.Step != TListStep::None) {
        Out << "Checking " << path << " (" << DescribeStep(chosen.Step) << ")\n";
        Out.Flush();
    }

    bool found = false;
    bool pending = false; // findings not yet written out
    TListCheck check([&](const TListFinding& finding) {
        found = pending = true;
        Out << path << ":" << finding.Line;
        // More > 0 marks the summary of a repeated finding. For example, "Surges.txt:11-40: the
        // same on 30 more lines: …".
        if (finding.More > 0)
            Out << "-" << finding.LastLine << ": the same on " << finding.More << " more lines: " << finding.Text
                << "\n";
        else
            Out << ": " << finding.Text << "\n";
    });
    // Read with the loader's own rules, so that the errors are the ones the
    // window would show.  The loader stops at a Ctrl-Z; past it the check
    // only looks for text, and what the loader never reads cannot fail it.
    try {
        ReadEffectListFile(path, [&](std::string_view chunk) {
            // Feed's result is returned to the reader, and it decides whether reading continues.
            const bool more = check.Feed(chunk);
            if (pending) // each finding goes out with the chunk that shows it
                Out.Flush();
            pending = false;
            return more;
        });
    } catch (const EInOutError& e) {
        // Past a Ctrl-Z the loader reads nothing, so a read error there is not reported and the
        // check finishes normally.
        if (!check.SawCtrlZ()) {
            Out.Flush();
            ReportLoadError(path, e);
            // With Step None, the path is only where a list was looked for, so a hint about the
            // lookup follows.
            if (chosen.Step == TListStep::None)
                Err << Utf8(Program) << ": no effect list found; see '" << Utf8(Program)
                    << " check --help' for where it is looked for\n";
            return Usage;
        }
    }
    check.Finish();
    // Printed even when nothing was found. For example: "1 template, 0 of them set the Target line
    // to …".
    Out << check.Templates() << (check.Templates() == 1 ? " template, " : " templates, ") << check.SeeEffect()
        << " of them set the Target line to \"See effect.\"\n";
    return found ? 1 : 0;
}

int TCommandLine::Edit(const QStringList& args)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Makes your own effect list, $XDG_DATA_HOME/quillovar/Surges.txt (by default\n"
        "~/.local/share/quillovar/Surges.txt), as a copy of the shipped list if you have none yet, and prints\n"
        "its path. A list that is already there is never changed. With a display it opens the list in the\n"
        "desktop's editor for text files. Exit status: 0 done, 1 the editor could not be opened,\n"
        "2 the list or its folder cannot be created."));
    if (const auto done = ParseCommand(parser, args))
        return *done;
    if (!parser.positionalArguments().isEmpty())
        return Fail(QStringLiteral("edit takes no arguments: '%1'").arg(parser.positionalArguments().first()));
    // Out and Err are passed on, so edit's output and write errors follow the same rules as the
    // other commands.
    return RunEdit(Out, Err);
}
