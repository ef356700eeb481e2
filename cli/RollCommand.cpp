// `quillovar roll`: surges rolled exactly as the window rolls them, printed
// as text or JSON lines.
#include "Command.h"

#include "ExitStatus.h"
#include "Formats.h"
#include "Options.h"
#include "effectlist.h"
#include "rollcontext.h"
#include "surge.h"

#include <variant>

namespace {

struct TRollOptions {
    std::optional<std::uint32_t> Seed; // none: the clock
    qlonglong Count = 1;
    bool Json = false;
    bool Dweomer = false;
    std::optional<std::string> Effects; // bytes
};

QString Description()
{
    return QStringLiteral(
               "Rolls surges exactly as the window does and prints them: the four lines as Copy puts them on the\n"
               "clipboard, except that Copy ends each line with CR LF and roll with LF; one empty line between\n"
               "surges. Printed to a terminal, control characters from the effect list are shown as \\xNN. The\n"
               "first surge of 'roll --seed N' is the surge that the window opens with when started with '--seed "
               "N'.\n\n") +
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
    for (const QCommandLineOption& option : {seed, count, json, dweomer, effects})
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
    const TListChoice chosen = ChooseList(options.Effects);
    try {
        LoadSurgeList(list, chosen.Path);
    } catch (const EInOutError& e) {
        ReportLoadError(err, chosen.Path, e);
        if (chosen.Source != TListSource::None)
            return exitstatus::ListUnreadable;
    }
    err.Flush();

    const bool visible = !options.Json && out.IsTerminal();
    SurgeSheet sheet;
    for (qlonglong i = 0; i < options.Count; ++i) {
        if (options.Dweomer)
            DweomerCheck(dice, sheet, list);
        else
            RollSurge(dice, sheet, list);
        if (options.Json) {
            out << Utf8(JsonLine(sheet));
        } else {
            if (i > 0)
                out << "\n";
            out << Utf8(visible ? Visible(PlainText(sheet)) : PlainText(sheet));
        }
    }
    return exitstatus::Done;
}

class TRollCommand : public TCommand {
public:
    const char* Name() const override { return "roll"; }
    const char* Summary() const override { return "roll surges and print them (no window needed)"; }
    int Run(const TCommandArgs& args, TOutput& out, TOutput& err) const override
    {
        const auto parsed = Parse(args, out, err);
        if (const int* done = std::get_if<int>(&parsed))
            return *done;
        return Roll(std::get<TRollOptions>(parsed), out, err);
    }
};

} // namespace

const TCommand& RollCommand()
{
    static const TRollCommand command;
    return command;
}
