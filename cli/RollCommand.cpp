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

#include <charconv>
#include <string_view>
#include <variant>

namespace {

struct TRollOptions {
    std::optional<std::uint32_t> Seed; // none: the clock
    qlonglong Count = 1;
    bool Json = false;
    bool Dweomer = false;
    std::optional<std::string> Effects; // bytes
    TRules Rules;
    std::optional<TReference> Replay; // in place of seed, count, --dweomer and the rules
};

// The reference of each sheet of the run in turn, for --json: each command
// adds one to the count of the last run, and the runs before it are kept
// as text, so that a line costs what its reference holds and no more.
class TReferenceWriter {
public:
    TReferenceWriter(std::uint32_t seed, const TRules& rules, TFingerprint list)
        : Head(std::to_string(seed) + '-'), Tail('-' + FormatFingerprint(list))
    {
        if (rules.Any())
            Head += FormatRules(rules) + '-';
    }

    void Add(TRunCommand command, std::size_t count = 1)
    {
        const char letter = static_cast<char>(command);
        if (Count > 0 && letter != Letter) {
            AppendRun(Done);
            Count = 0;
        }
        Letter = letter;
        Count += count;
    }

    // The length of the reference of the last sheet added.
    std::size_t Length() const
    {
        std::size_t digits = 0; // of a count of more than one
        for (std::size_t n = Count > 1 ? Count : 0; n > 0; n /= 10)
            ++digits;
        return Head.size() + Done.size() + digits + 1 + Tail.size();
    }

    // The reference of the last sheet added.
    void AppendTo(std::string& out) const
    {
        out += Head;
        out += Done;
        AppendRun(out);
        out += Tail;
    }

private:
    void AppendRun(std::string& out) const
    {
        if (Count > 1) {
            char digits[24];
            out.append(digits, std::to_chars(digits, digits + sizeof digits, Count).ptr);
        }
        out += Letter;
    }

    std::string Head, Done, Tail;
    char Letter = 's';
    std::size_t Count = 0;
};

// The longest reference a JSON line carries.  A replay of a reference of
// many runs names each sheet by all the runs before it, so that lines with
// whole references would grow with the square of the sheets: past this, a
// line has null in its place.
constexpr std::size_t MaxJsonReference = 4096;

// A JSON line of a sheet with what names it after the four lines: its
// reference and what made it.  Neither holds a character that JSON escapes.
void AppendJsonSheet(std::string& out, const SurgeSheet& sheet, bool terminal, const TReferenceWriter& reference,
                     const TMaker& maker)
{
    using namespace std::string_view_literals;
    AppendJsonLine(out, sheet, terminal);
    out.resize(out.size() - "}\n"sv.size());
    if (reference.Length() <= MaxJsonReference) {
        out += ",\"reference\":\""sv;
        reference.AppendTo(out);
        out += '"';
    } else {
        out += ",\"reference\":null"sv;
    }
    out += ",\"maker\":\""sv;
    out += DescribeMaker(maker);
    out += "\"}\n"sv;
}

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
               "House rules change what a seed rolls, so a run's rules are part of its reference, after the seed:\n"
               "42-rnd-3s is three surges from seed 42 under no repeats (n) and dice rolled (d); l is only my\n"
               "list. --replay takes the rules from the reference. --json adds to each line the reference that\n"
               "replays that sheet, with the list's fingerprint, and what made it (\"Surge\", \"Dweomer: surge\",\n"
               "...). Without --seed and --replay, roll names the run's reference on standard error, as\n"
               "'quillovar: reference 43200123-3s-bd34bd7c', so that the run can be rolled again.\n\n"
               "Exit status: 0 done, 2 trouble: bad usage, a list that is there but cannot be read, a reference\n"
               "that cannot be read or is to another list, rules that cannot run on the list in use (only my\n"
               "list with no template), or output that cannot be written.\n\n") +
           ListOrder("--effects");
}

// The options, or the exit status when the command is done already.
std::variant<TRollOptions, int> Parse(const TCommandArgs& args, TOutput& out, TOutput& err)
{
    TCommandParser parser(args, Description());
    const QCommandLineOption seed = SeedOption();
    const QCommandLineOption count({QStringLiteral("n"), QStringLiteral("count")},
                                   QStringLiteral("Roll <K> surges (default 1)."), QStringLiteral("K"), "1");
    const QCommandLineOption json(
        QStringLiteral("json"),
        QStringLiteral("Print one JSON object a line: target, duration, special, effect, reference, maker."));
    const QCommandLineOption dweomer(QStringLiteral("dweomer"),
                                     QStringLiteral("Run the Dweomer check in place of each surge."));
    const QCommandLineOption effects = EffectsOption();
    const QCommandLineOption replay(
        QStringLiteral("replay"),
        QStringLiteral("Print every sheet of the reference <REF>, as the window made them; - reads it "
                       "from standard input, @FILE from a file."),
        QStringLiteral("REF"));
    const QCommandLineOption onlyMyList(
        QStringLiteral("only-my-list"),
        QStringLiteral("House rule: every effect comes from the effect list, none of the built-in ones."));
    const QCommandLineOption noRepeats(
        QStringLiteral("no-repeats"),
        QStringLiteral("House rule: no effect comes twice until every effect has come once."));
    const QCommandLineOption rollDice(
        QStringLiteral("roll-dice"),
        QStringLiteral("House rule: every dice expression in the lines is rolled: \"11 (3d6)\"."));
    for (const QCommandLineOption& option :
         {seed, count, json, dweomer, effects, replay, onlyMyList, noRepeats, rollDice})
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
    options.Rules = {parser.IsSet(onlyMyList), parser.IsSet(noRepeats), parser.IsSet(rollDice)};
    if (const std::optional<QString> file = parser.Value(effects))
        options.Effects = Bytes(*file);
    if (const std::optional<QString> reference = parser.Value(replay)) {
        for (const QCommandLineOption* other : {&seed, &count, &dweomer}) {
            if (parser.IsSet(*other))
                return UsageError(err,
                                  QStringLiteral("--replay names the seed and the commands: it cannot go with --%1")
                                      .arg(other->names().constLast()));
        }
        for (const QCommandLineOption* other : {&onlyMyList, &noRepeats, &rollDice}) {
            if (parser.IsSet(*other))
                return UsageError(err,
                                  QStringLiteral("--replay takes the rules from the reference: it cannot go with --%1")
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
    const TRules& rules = options.Replay ? options.Replay->Rules : options.Rules;
    try {
        LoadSurgeList(list, chosen.Path, print);
    } catch (const EInOutError& e) {
        ReportLoadError(err, chosen.Path, e);
        if (chosen.Source != TListSource::None)
            return exitstatus::ListUnreadable;
        // Only my list refuses to roll without one, just below.
        ReportNoList(err, rules.OnlyMyList ? "" : "; rolling the built-in effects only");
    }
    if (options.Replay) {
        // Never shown as if it came from the list the reference names.
        if (const std::optional<std::string> why = ListMismatch(*options.Replay, print)) {
            err << "quillovar: " << *why << ".\n";
            return exitstatus::Usage;
        }
    }
    if (const std::optional<std::string> why = RulesRefused(rules, list)) {
        err << "quillovar: " << *why << ".\n";
        return exitstatus::Usage;
    }
    const TRunCommand command = options.Dweomer ? TRunCommand::Dweomer : TRunCommand::Surge;
    TReferenceWriter reference(options.Replay ? options.Replay->Seed : dice.PlatformSeed, rules, print);
    if (!options.Seed && !options.Replay && options.Count > 0) {
        // The clock chose the seed: the run's name, to roll it again.
        TReferenceWriter whole = reference;
        whole.Add(command, static_cast<std::size_t>(options.Count));
        std::string text;
        whole.AppendTo(text);
        err << "quillovar: reference " << text << "\n";
    }
    err.Flush();

    // Each sheet straight into the output's buffer, shown for a terminal.
    const bool terminal = out.IsTerminal();
    bool first = true;
    const auto show = [&](const SurgeSheet& sheet, const TMaker& maker) {
        out.AppendDirect([&](std::string& buffer) {
            if (options.Json) {
                reference.Add(maker.Command);
                AppendJsonSheet(buffer, sheet, terminal, reference, maker);
            } else {
                if (!first)
                    buffer += '\n';
                AppendPlainText(buffer, sheet, terminal);
            }
        });
        first = false;
    };
    if (options.Replay) {
        Replay(*options.Replay, dice, list, show);
        return exitstatus::Done;
    }
    SurgeSheet sheet;
    TRunRules run(rules);
    for (qlonglong i = 0; i < options.Count; ++i)
        show(sheet, RunCommand(command, dice, sheet, list, run));
    return exitstatus::Done;
}

} // namespace

const TCommand RollCommand{"roll", "roll surges and print them (no window needed)", ParseThenDo<Parse, Roll>};
