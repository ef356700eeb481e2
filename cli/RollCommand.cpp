// `quillovar roll`: surges rolled exactly as the window rolls them, printed
// as text or JSON lines.
#include "Command.h"

#include "ExitStatus.h"
#include "Formats.h"
#include "Help.h"
#include "Launch.h"
#include "effectlist.h"
#include "reference.h"
#include "rollcontext.h"
#include "session.h"
#include "surge.h"

#include <variant>

namespace {

struct TRollOptions {
    std::optional<std::uint32_t> Seed; // none: the clock
    qlonglong Count = 1;
    bool Json = false;
    bool Dweomer = false;
    std::optional<std::string> Effects; // bytes
    std::optional<TReference> Replay;   // in place of seed, count and --dweomer
};

QString Description()
{
    return QStringLiteral(
               "Rolls surges exactly as the window does and prints them: the four lines as Copy puts them on the\n"
               "clipboard, except that Copy ends each line with CR LF and roll with LF; exactly one empty line\n"
               "between surges and none inside one: the line break that ends a Special line with items, which\n"
               "Copy keeps, is dropped, so that the text splits into its surges at empty lines. --json keeps the\n"
               "lines exactly. Printed to a terminal, control characters from the effect list are shown as\n"
               "\\xNN. The first surge of 'roll --seed N' is the surge that the window opens with when started\n"
               "with '--seed N'.\n\n"
               "--replay REF prints every sheet that a reference names, in order: the seed, a dash, and the\n"
               "commands run since the window opened, s for a surge and d for a Dweomer check, each letter\n"
               "repeated by a count before it (42-2sd3s is s, s, d, s, s, s from seed 42; at most 1000000\n"
               "commands); after a second dash, the effect list's fingerprint (8 hex digits), which must be that\n"
               "of the list in use. 'roll --replay 42-3s' prints what 'roll --seed 42 --count 3' prints.\n"
               "'--replay -' reads the reference from standard input and '--replay @FILE' from a file, each less\n"
               "the blanks and line breaks after it: a long reference does not fit in one argument.\n\n"
               "Exit status: 0 done, 2 trouble: bad usage, a list that is there but cannot be read, a reference\n"
               "that cannot be read or is to another list, or output that cannot be written.\n\n") +
           ListOrder("--effects");
}

// The options, or the exit status when the command is done already.
std::variant<TRollOptions, int> Parse(const TCommandArgs& args, TOutput& out, TOutput& err)
{
    TCommandParser parser(args, Description());
    const QCommandLineOption seed = SeedOption();
    const QCommandLineOption count({QStringLiteral("n"), QStringLiteral("count")},
                                   QStringLiteral("Roll <K> surges (default 1)."), QStringLiteral("K"), "1");
    const QCommandLineOption json(QStringLiteral("json"),
                                  QStringLiteral("Print one JSON object a line: target, duration, special, effect."));
    const QCommandLineOption dweomer(QStringLiteral("dweomer"),
                                     QStringLiteral("Run the Dweomer check in place of each surge."));
    const QCommandLineOption effects = EffectsOption();
    const QCommandLineOption replay(
        QStringLiteral("replay"),
        QStringLiteral("Print every sheet of the reference <REF>, as the window made them; - reads it "
                       "from standard input, @FILE from a file."),
        QStringLiteral("REF"));
    for (const QCommandLineOption& option : {seed, count, json, dweomer, effects, replay})
        parser.Add(option);
    if (const auto done = parser.Parse(out, err))
        return *done;
    if (!parser.Positional().isEmpty())
        return UsageError(err, QStringLiteral("roll takes no arguments: '%1'").arg(parser.Positional().first()));

    TRollOptions options;
    const QString countText = parser.Value(count).value_or(QStringLiteral("1"));
    bool countOk = false;
    options.Count = countText.toLongLong(&countOk);
    if (!countOk || options.Count < 0 || countText.startsWith(u'+'))
        return UsageError(err, QStringLiteral("invalid count '%1': give a whole number of surges").arg(countText));
    if (const std::optional<QString> seedText = parser.Value(seed)) {
        options.Seed = ParseSeed(*seedText);
        if (!options.Seed)
            return UsageError(err, InvalidSeed(*seedText));
    }
    options.Json = parser.IsSet(json);
    options.Dweomer = parser.IsSet(dweomer);
    if (const std::optional<QString> file = parser.Value(effects))
        options.Effects = Bytes(*file);
    if (const std::optional<QString> reference = parser.Value(replay)) {
        for (const QCommandLineOption* other : {&seed, &count, &dweomer}) {
            if (parser.IsSet(*other))
                return UsageError(err,
                                  QStringLiteral("--replay names the seed and the commands: it cannot go with --%1")
                                      .arg(other->names().constLast()));
        }
        auto read = ReplayReference(*reference);
        if (const QString* problem = std::get_if<QString>(&read))
            return UsageError(err, *problem);
        options.Replay = std::move(std::get<TReference>(read));
    }
    return options;
}

int Roll(const TRollOptions& options, TOutput& out, TOutput& err)
{
    // The same order of draws as the window: seed, load, then the surges.
    // The command line rolls with dice of its own, with silent cues.
    TRollContext dice;
    if (options.Seed)
        dice.PlatformSeed = *options.Seed;
    else
        dice.SeedPlatformRandom();

    // A missing list leaves the built-in effects, as in the window; a list
    // that is there but cannot be read ends the command.
    TEffectList list;
    TFingerprint print = NoListFingerprint();
    const TListChoice chosen = ChooseList(options.Effects);
    try {
        LoadSurgeList(list, chosen.Path, print);
    } catch (const EInOutError& e) {
        ReportLoadError(err, chosen.Path, e);
        if (chosen.Source != TListSource::None)
            return exitstatus::ListUnreadable;
        ReportNoList(err, "; rolling the built-in effects only");
    }
    if (options.Replay) {
        // Never shown as if it came from the list the reference names.
        if (const std::optional<std::string> why = ListMismatch(*options.Replay, print)) {
            err << "quillovar: " << *why << ".\n";
            return exitstatus::Usage;
        }
    }
    err.Flush();

    // Each sheet straight into the output's buffer, shown for a terminal.
    const bool terminal = out.IsTerminal();
    bool first = true;
    const auto show = [&](const SurgeSheet& sheet) {
        out.AppendDirect([&](std::string& buffer) {
            if (options.Json) {
                AppendJsonLine(buffer, sheet, terminal);
            } else {
                if (!first)
                    buffer += '\n';
                AppendPlainText(buffer, sheet, terminal);
            }
        });
        first = false;
    };
    if (options.Replay) {
        Replay(*options.Replay, dice, list, [&](const SurgeSheet& sheet, const TMaker&) { show(sheet); });
        return exitstatus::Done;
    }
    const TRunCommand command = options.Dweomer ? TRunCommand::Dweomer : TRunCommand::Surge;
    SurgeSheet sheet;
    for (qlonglong i = 0; i < options.Count; ++i) {
        RunCommand(command, dice, sheet, list);
        show(sheet);
    }
    return exitstatus::Done;
}

} // namespace

const TCommand RollCommand{"roll", "roll surges and print them (no window needed)", ParseThenDo<Parse, Roll>};
