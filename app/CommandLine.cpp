#include "CommandLine.h"

#include "EditList.h"
#include "ListLookup.h"
#include "Platform.h"
#include "Version.h"
#include "dice.h"
#include "effectlist.h"
#include "listcheck.h"
#include "surge.h"

#include <QCommandLineParser>
#include <QFile>

namespace {

const QString Program = QStringLiteral("quillovar");

QString Summary()
{
    return QStringLiteral("Quillovar rolls wild surges for the game master of a tabletop role-playing game.");
}

std::optional<std::uint32_t> ParseSeed(const QString& text)
{
    bool ok = false;
    const qulonglong value = text.toULongLong(&ok, 10);
    if (!ok || value > 0xFFFFFFFFull || text.startsWith(u'+') || text.startsWith(u'-'))
        return std::nullopt;
    return static_cast<std::uint32_t>(value);
}

// ---- Where the effect list comes from (ListLookup.h) -----------------------

QCommandLineOption EffectsOption()
{
    return {QStringLiteral("effects"), QStringLiteral("Read the effect list from <FILE> instead of looking for one."),
            QStringLiteral("FILE")};
}

QString ListOrder(const char* given) { return QString::fromStdString(ListOrderHelp(given)); }

std::string PathBytes(const QString& path) { return QFile::encodeName(path).toStdString(); }

QString ShownPath(const std::string& path) { return QFile::decodeName(QByteArray::fromStdString(path)); }

// ---------------------------------------------------------------------------

QCommandLineOption SeedOption()
{
    return {QStringLiteral("seed"), QStringLiteral("Seed the dice with <N> (0 to 4294967295) instead of the clock."),
            QStringLiteral("N")};
}

// A JSON string literal.  The lines hold few characters that need escaping,
// and this runs for every line of every surge that --json prints.
void AppendJsonString(QString& out, const std::string& text)
{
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
    return platform::Decode(CopyText(sheet)).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

TLaunch Exit(int code) { return {false, code, std::nullopt, std::nullopt}; }

} // namespace

bool TCommandLine::OpensWindow(const QStringList& args)
{
    QCommandLineParser parser;
    parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsPositionalArguments);
    parser.addOption(SeedOption());
    parser.addOption(EffectsOption());
    parser.addOption({{"h", "help"}, ""});
    parser.addOption({"help-all", ""});
    parser.addOption({{"v", "version"}, ""});
    if (!parser.parse(args))
        return false;
    return parser.positionalArguments().isEmpty() && !parser.isSet("help") && !parser.isSet("help-all") &&
           !parser.isSet("version") && (!parser.isSet("seed") || ParseSeed(parser.value("seed")));
}

int TCommandLine::Fail(const QString& message)
{
    Err << Program << ": " << message << "\n";
    Err << "Try '" << Program << " --help' for more information.\n";
    Err.flush();
    return Usage;
}

TLaunch TCommandLine::Run(const QStringList& args)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(Summary() + QStringLiteral(
        "\n\nWithout a command it opens the window. Commands:\n"
        "  roll    roll surges and print them (no window needed)\n"
        "  check   report what the loader makes of an effect list\n"
        "  edit    make your own effect list and open it in an editor\n\n"
        "Run '" ) + Program + QStringLiteral(" COMMAND --help' for the options of a command."));
    parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsPositionalArguments);
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    const QCommandLineOption seed = SeedOption();
    parser.addOption(seed);
    const QCommandLineOption effects = EffectsOption();
    parser.addOption(effects);
    parser.addPositionalArgument(QStringLiteral("command"), QStringLiteral("roll, check or edit; none opens the window."),
                                 QStringLiteral("[command]"));

    if (!parser.parse(args))
        return Exit(Fail(parser.errorText()));
    const QStringList positional = parser.positionalArguments();
    if (!positional.isEmpty()) {
        const QString command = positional.first();
        QStringList rest{args.first() + u' ' + command};
        rest += positional.mid(1);
        if (command == u"roll")
            return Exit(Roll(rest));
        if (command == u"check")
            return Exit(Check(rest));
        if (command == u"edit")
            return Exit(Edit(rest));
        return Exit(Fail(QStringLiteral("unknown command '%1'").arg(command)));
    }
    if (parser.isSet(help)) {
        Out << parser.helpText();
        Out.flush();
        return Exit(0);
    }
    if (parser.isSet(version)) {
        Out << Program << " " << QStringLiteral(QUILLOVAR_VERSION) << "\n";
        Out.flush();
        return Exit(0);
    }
    TLaunch launch{true, 0, std::nullopt, std::nullopt};
    if (parser.isSet(effects))
        launch.Effects = PathBytes(parser.value(effects));
    if (parser.isSet(seed)) {
        launch.Seed = ParseSeed(parser.value(seed));
        if (!launch.Seed)
            return Exit(Fail(QStringLiteral("invalid seed '%1': give a whole number from 0 to 4294967295")
                                    .arg(parser.value(seed))));
    }
    return launch;
}

std::optional<int> TCommandLine::Parse(QCommandLineParser& parser, const QStringList& args,
                                       const QCommandLineOption& help)
{
    if (!parser.parse(args))
        return Fail(parser.errorText());
    if (parser.isSet(help)) {
        Out << parser.helpText();
        Out.flush();
        return 0;
    }
    return std::nullopt;
}

bool TCommandLine::Load(TSurgeList& list, const std::string& path)
{
    try {
        LoadSurgeList(list, path);
        return true;
    } catch (const EInOutError& e) {
        ReportLoadError(ShownPath(path), e);
        return false;
    }
}

void TCommandLine::ReportLoadError(const QString& path, const std::exception& e)
{
    Err << Program << ": " << path << ": " << platform::BoxMessage(QString::fromLocal8Bit(e.what())) << "\n";
    Err.flush();
}

int TCommandLine::Roll(const QStringList& args)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Rolls surges exactly as the window does and prints them: the four lines as Copy puts them on the\n"
        "clipboard, one empty line between surges. The first surge of 'roll --seed N' is the surge that\n"
        "the window opens with when started with '--seed N'.\n\n") + ListOrder("--effects"));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption seed = SeedOption();
    const QCommandLineOption count({QStringLiteral("n"), QStringLiteral("count")},
                                   QStringLiteral("Roll <K> surges (default 1)."), QStringLiteral("K"), "1");
    const QCommandLineOption json(QStringLiteral("json"),
                                  QStringLiteral("Print one JSON object a line: target, duration, special, effect."));
    const QCommandLineOption dweomer(QStringLiteral("dweomer"),
                                     QStringLiteral("Run the Dweomer check in place of each surge."));
    const QCommandLineOption effects = EffectsOption();
    parser.addOptions({seed, count, json, dweomer, effects});

    if (const auto done = Parse(parser, args, help))
        return *done;
    if (!parser.positionalArguments().isEmpty())
        return Fail(QStringLiteral("roll takes no arguments: '%1'").arg(parser.positionalArguments().first()));

    bool countOk = false;
    const qlonglong rolls = parser.value(count).toLongLong(&countOk);
    if (!countOk || rolls < 0 || parser.value(count).startsWith(u'+'))
        return Fail(QStringLiteral("invalid count '%1': give a whole number of surges").arg(parser.value(count)));
    std::optional<std::uint32_t> seedValue;
    if (parser.isSet(seed) && !(seedValue = ParseSeed(parser.value(seed))))
        return Fail(QStringLiteral("invalid seed '%1': give a whole number from 0 to 4294967295").arg(parser.value(seed)));

    // The same order of draws as the window: seed, load, then the surges.
    // The command line rolls with dice of its own, with silent cues.
    TRollContext dice;
    if (seedValue)
        dice.PlatformSeed = *seedValue;
    else
        dice.SeedPlatformRandom();

    // A missing list leaves the built-in effects, as in the window; a list
    // that is there but cannot be read ends the command.
    TSurgeList list;
    const TListChoice chosen = FindEffectList(
        parser.isSet(effects) ? std::optional(PathBytes(parser.value(effects))) : std::nullopt, TListEnvironment::Current());
    if (!Load(list, chosen.Path) && chosen.Step != TListStep::None)
        return Usage;

    const bool asJson = parser.isSet(json);
    const bool check = parser.isSet(dweomer);
    SurgeSheet sheet;
    for (qlonglong i = 0; i < rolls; ++i) {
        if (check)
            DweomerCheck(dice, sheet, list);
        else
            RollSurge(dice, sheet, list);
        if (asJson) {
            Out << JsonLine(sheet);
        } else {
            if (i > 0)
                Out << "\n";
            Out << PlainText(sheet);
        }
    }
    Out.flush();
    return 0;
}

int TCommandLine::Check(const QStringList& args)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Reads an effect list and reports, one line each with its line number, what the loader will do that\n"
        "its author may not expect. Exit status: 0 nothing to report, 1 findings, 2 the file cannot be read.\n"
        "Without FILE it checks the list that the window would use, and first says which one.\n\n") +
        ListOrder("FILE"));
    const QCommandLineOption help = parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("FILE"), QStringLiteral("The effect list (default: looked for as below)."),
                                 QStringLiteral("[FILE]"));
    if (const auto done = Parse(parser, args, help))
        return *done;
    const QStringList files = parser.positionalArguments();
    if (files.size() > 1)
        return Fail(QStringLiteral("check takes one file"));
    const TListChoice chosen = FindEffectList(
        files.isEmpty() ? std::nullopt : std::optional(PathBytes(files.first())), TListEnvironment::Current());
    const QString path = ShownPath(chosen.Path);
    if (chosen.Step != TListStep::Option && chosen.Step != TListStep::None) {
        Out << "Checking " << path << " (" << DescribeStep(chosen.Step) << ")\n";
        Out.flush();
    }

    // Read with the loader's own rules, so that the errors are the ones the
    // window would show.
    std::string bytes;
    try {
        bytes = ReadSurgeFile(chosen.Path);
    } catch (const EInOutError& e) {
        ReportLoadError(path, e);
        if (chosen.Step == TListStep::None)
            Err << Program << ": no effect list found; see '" << Program << " check --help' for where it is looked for\n";
        Err.flush();
        return Usage;
    }

    const TListReport report = CheckSurgeList(bytes);
    for (const TListFinding& finding : report.Findings)
        Out << path << ":" << finding.Line << ": " << platform::Decode(finding.Text) << "\n";
    Out << report.Templates << (report.Templates == 1 ? " template, " : " templates, ") << report.SeeEffect
        << " of them set the Target line to \"See effect.\"\n";
    Out.flush();
    return report.Findings.empty() ? 0 : 1;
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
    const QCommandLineOption help = parser.addHelpOption();
    if (const auto done = Parse(parser, args, help))
        return *done;
    if (!parser.positionalArguments().isEmpty())
        return Fail(QStringLiteral("edit takes no arguments: '%1'").arg(parser.positionalArguments().first()));

    return RunEdit(Out, Err);
}
