// The command line, in process.
#include "CommandLine.h"
#include "Display.h"
#include "Formats.h"
#include "Text.h"
#include "Version.h"
#include "effectlist.h"
#include "rollcontext.h"
#include "sheet.h"
#include "surge.h"
#include "xxh64.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <new>
#include <optional>
#include <stdexcept>
#include <unistd.h>

namespace {

// Runs the quillovar command line in process and checks what it prints and returns. Each case
// turns its arguments into bytes and parses them with ParseLaunch; unless the launch opens the
// window, it runs TCommandLine with two TOutput sinks that collect stdout and stderr into strings,
// and then compares the status, the text and the raw bytes. Some helpers change state the whole
// process shares and put it back when they go out of scope: TNoListAnywhere moves the current
// folder and the XDG data variables into an empty folder, TStandardInput points descriptor 0 at a
// file, and MissingDisplay saves and restores the display variables. Most suites are parameterized
// by a struct whose first field names the test and is all that PrintTo shows.
const QString Fixtures = QStringLiteral(QUILLOVAR_FIXTURES);

// The outcome of one run. The text forms are the byte forms decoded as UTF-8, so tests whose
// output may not be valid UTF-8 (escapes, Windows-1252, byte file names) compare the byte forms
// instead.
struct TResult {
    // Kept even when no command ran, so that tests can read Seed, Effects, Replay, Platform,
    // Display and Problem straight from the parse.
    TLaunch launch;
    int status = -1; // of Run; -1 when the window opens
    QString out, err;
    // Every byte the command wrote, in order, across all the chunks the sinks received.
    std::string outBytes, errBytes;
};

// Parses and runs the arguments (bytes, as the system gives them), output
// collected; `terminal` makes stdout and stderr look like a terminal.
TResult InvokeBytes(std::vector<std::string> args, bool terminal = false)
{
    // The two sinks capture this object by reference, so it is declared before them and they only
    // append to its byte strings.
    TResult result;
    // With `terminal` set, TOutput shows control characters as \xNN, as the OnATerminal suite
    // checks; without it the bytes go through as written.
    TOutput out([&](std::string_view b) { result.outBytes += b; }, terminal);
    TOutput err([&](std::string_view b) { result.errBytes += b; }, terminal);
    // ParseLaunch takes the whole argument vector with the program name first, as the direct calls
    // further down also pass it.
    args.insert(args.begin(), "quillovar");
    result.launch = ParseLaunch(args);
    // Nothing is run when the parse chooses the window, so status keeps its -1 and a test can tell
    // "window" from any status Run returns.
    if (!result.launch.OpenWindow())
        result.status = TCommandLine(out, err).Run(result.launch);
    // Decoded only after Run returns, from everything both sinks collected.
    result.out = QString::fromUtf8(result.outBytes);
    result.err = QString::fromUtf8(result.errBytes);
    return result;
}

// QString::toStdString gives UTF-8, so this path suits arguments that are valid text; names made
// of arbitrary bytes go through InvokeBytes directly.
TResult Invoke(const QStringList& args, bool terminal = false)
{
    std::vector<std::string> bytes;
    for (const QString& arg : args)
        bytes.push_back(arg.toStdString());
    return InvokeBytes(bytes, terminal);
}

// No effect list anywhere a command looks for one: the current folder is an
// empty folder of the test's own, and the user's and the shared data folders
// point into it, whatever the temporary folder, the home folder or the
// test's environment hold.  All three are put back afterwards.
class TNoListAnywhere {
public:
    // OldFolder is declared before Folder, so the current path is saved before the temporary
    // folder exists. The constructor throws before any variable is touched, so a failed setup
    // leaves the environment alone, and the destructor does not run after a throw.
    TNoListAnywhere() : OldFolder(QDir::currentPath())
    {
        if (!Folder.isValid() || !QDir::setCurrent(Folder.path()))
            throw std::runtime_error("cannot make an empty folder to work in");
        // Both variables name a "no-lists" folder inside the temporary folder, which is not made
        // here; AFailedWrite makes it, through a relative path, when the user needs a list of
        // their own.
        const QByteArray nowhere = QFile::encodeName(Folder.path() + "/no-lists");
        for (TVariable& v : Variables) {
            // Old stays empty only for a variable that was unset, so on restore an unset variable
            // is unset again, and one set to an empty value gets its empty value back.
            if (qEnvironmentVariableIsSet(v.Name))
                v.Old = qgetenv(v.Name);
            qputenv(v.Name, nowhere);
        }
    }
    // Restores the variables first and then the current folder. The member destructors run after
    // the body, so QTemporaryDir removes its folder only once the process has left it.
    ~TNoListAnywhere()
    {
        for (const TVariable& v : Variables)
            v.Old ? qputenv(v.Name, *v.Old) : qunsetenv(v.Name);
        QDir::setCurrent(OldFolder);
    }
    // Copying is deleted: a copy would restore the variables and the folder a second time when it
    // was destroyed.
    TNoListAnywhere(const TNoListAnywhere&) = delete;
    TNoListAnywhere& operator=(const TNoListAnywhere&) = delete;

    // Where the user's and the shared data folders point.
    QString DataFolder() const { return Folder.path() + "/no-lists"; }

private:
    // One environment variable, with the value it held before the guard, if it was set.
    struct TVariable {
        const char* Name;
        std::optional<QByteArray> Old;
    };
    const QString OldFolder;
    QTemporaryDir Folder;
    // The only two variables the guard redirects; the current folder is the third place it
    // empties.
    TVariable Variables[2] = {{"XDG_DATA_HOME", {}}, {"XDG_DATA_DIRS", {}}};
};

// One usage error: the arguments, the status Run must return, and text that must appear somewhere
// on stderr.
struct UsageCase {
    const char* name;
    QStringList args;
    int status;
    const char* inErr;
};

class Usage : public testing::TestWithParam<UsageCase> {};

// A usage error never opens the window and writes nothing to stdout; the full stderr is printed if
// the expected text is missing.
TEST_P(Usage, BadUsageIsReportedOnStderr)
{
    const auto& c = GetParam();
    const TResult r = Invoke(c.args);
    EXPECT_FALSE(r.launch.OpenWindow());
    EXPECT_EQ(r.status, c.status);
    EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.inErr))) << r.err.toStdString();
    EXPECT_TRUE(r.out.isEmpty()) << r.out.toStdString();
}

// Every case expects status 2. Seeds must be plain decimal numbers from 0 to 4294967295, so
// 4294967296, -1 and 1e3 are refused instead of wrapped or converted. The window cases show that a
// bad --replay is reported on stderr even though no window opens, and that --replay written before
// 'roll' is taken as an option of the window. The name lambda turns each case's name into its test
// name, so names must be unique identifiers.
INSTANTIATE_TEST_SUITE_P(
    Errors, Usage,
    testing::Values(UsageCase{"unknown_option", {"--bogus"}, 2, "Unknown option 'bogus'"},
                    UsageCase{"unknown_command", {"frobnicate"}, 2, "unknown command 'frobnicate'"},
                    UsageCase{"seed_not_a_number", {"--seed", "abc"}, 2, "invalid seed 'abc'"},
                    UsageCase{"seed_too_large", {"--seed", "4294967296"}, 2, "invalid seed"},
                    UsageCase{"seed_negative", {"--seed", "-1"}, 2, "invalid seed"},
                    UsageCase{"seed_missing_value", {"--seed"}, 2, "Missing value after '--seed'"},
                    UsageCase{"roll_bad_count", {"roll", "--count", "many"}, 2, "invalid count 'many'"},
                    UsageCase{"roll_negative_count", {"roll", "--count", "-3"}, 2, "invalid count"},
                    UsageCase{"roll_bad_seed", {"roll", "--seed", "1e3"}, 2, "invalid seed"},
                    UsageCase{"roll_stray_argument", {"roll", "extra"}, 2, "roll takes no arguments"},
                    UsageCase{"roll_unknown_option", {"roll", "--fast"}, 2, "Unknown option 'fast'"},
                    UsageCase{"check_two_files", {"check", "a", "b"}, 2, "check takes one file"},
                    UsageCase{"edit_stray_argument", {"edit", "Surges.txt"}, 2, "edit takes no arguments"},
                    UsageCase{"effects_missing_value", {"--effects"}, 2, "Missing value after '--effects'"},
                    UsageCase{"window_replay_with_a_seed",
                              {"--seed", "1", "--replay", "42-s"},
                              2,
                              "--replay names the seed and the commands: it cannot go with --seed"},
                    UsageCase{"window_replay_bad_count", {"--replay", "42-0s"}, 2, "invalid reference '42-0s'"},
                    UsageCase{"window_replay_no_seed", {"--replay", "-s"}, 2, "invalid reference '-s'"},
                    UsageCase{"window_replay_before_roll",
                              {"--replay", "42-s", "roll"},
                              2,
                              "--replay before 'roll' is an option of the window"}),
    [](const auto& info) { return std::string(info.param.name); });

// No arguments, or window options only, choose the window; a command, --help or a bad option does
// not. Seed is an optional that stays empty unless given, and both 0 and 4294967295 are accepted.
// In "42-2sD-1F0C33AA" the seed is 42, "2sD" expands to "ssd" (a count repeats the next letter,
// and D is read as d), and the part after the second dash is read as a hexadecimal fingerprint.
TEST(CommandLine, WindowOptions)
{
    const TResult plain = Invoke({});
    EXPECT_TRUE(plain.launch.OpenWindow());
    EXPECT_FALSE(plain.launch.Seed);
    const TResult seeded = Invoke({"--seed", "4294967295"});
    EXPECT_TRUE(seeded.launch.OpenWindow());
    EXPECT_EQ(seeded.launch.Seed, 4294967295u);
    EXPECT_TRUE(Invoke({"--seed", "0"}).launch.OpenWindow());
    EXPECT_FALSE(Invoke({"roll"}).launch.OpenWindow());
    EXPECT_FALSE(Invoke({"--help"}).launch.OpenWindow());
    EXPECT_FALSE(Invoke({"--seed", "x"}).launch.OpenWindow()) << "errors are reported without a display";
    const TResult named = Invoke({"--effects", "tonight.txt"});
    EXPECT_TRUE(named.launch.OpenWindow());
    EXPECT_EQ(named.launch.Effects, "tonight.txt");
    EXPECT_FALSE(plain.launch.Effects);
    EXPECT_FALSE(plain.launch.Replay);
    const TResult replay = Invoke({"--replay", "42-2sD-1F0C33AA", "--effects", "tonight.txt"});
    // An ASSERT, so a failed parse stops here and prints the launch's Problem text.
    ASSERT_TRUE(replay.launch.OpenWindow()) << replay.launch.Problem.toStdString();
    EXPECT_EQ(replay.launch.Replay, (TReference{42, "ssd", 0x1f0c33aau}));
    EXPECT_FALSE(replay.launch.Seed);
}

// One help or version request: every string in texts must appear on stdout and absent must not.
struct HelpCase {
    const char* name;
    QStringList args;
    std::vector<const char*> texts;
    const char* absent;
};

// gtest shows a failing parameter through PrintTo; only the name is printed, since the other
// fields would print as raw bytes.
void PrintTo(const HelpCase& c, std::ostream* os)
{
    *os << c.name;
}

class HelpAndVersion : public testing::TestWithParam<HelpCase> {};

// Help and version succeed with status 0, open no window and leave stderr empty; every output but
// --version's starts with "Usage: ".
TEST_P(HelpAndVersion, PrintWhatTheyPromiseOnStdout)
{
    const auto& c = GetParam();
    const TResult r = Invoke(c.args);
    EXPECT_EQ(r.status, 0);
    EXPECT_FALSE(r.launch.OpenWindow());
    for (const char* text : c.texts)
        EXPECT_TRUE(r.out.contains(QString::fromUtf8(text))) << "no '" << text << "' in\n" << r.out.toStdString();
    EXPECT_FALSE(r.out.contains(QString::fromUtf8(c.absent)));
    // --version is the only request that prints no usage line, so its arguments are the one
    // exception.
    EXPECT_TRUE(r.out.startsWith("Usage: ") || c.args == QStringList{"--version"});
    EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
}

// Qt's option line, which only --help-all shows; the plain help cases list it as absent.
#define QT_OPTION "--platform <platformName[:options]>"
// --help-all of the program does not include a command's help, and a command's --help-all neither
// rolls ("Target:") nor checks ("Checking "). The last three cases show that help before the
// command gives that command's help, whatever follows it.
INSTANTIATE_TEST_SUITE_P(
    Texts, HelpAndVersion,
    testing::Values(
        HelpCase{"help", {"--help"}, {"Usage: quillovar [options] [command]\n", "roll    roll surges"}, QT_OPTION},
        HelpCase{"short_help", {"-h"}, {"--seed <N>"}, QT_OPTION},
        HelpCase{
            "roll_help",
            {"roll", "--help"},
            {"Usage: quillovar roll [options]\n", "--count <K>", "Copy ends each line with CR LF and roll with LF"},
            QT_OPTION},
        HelpCase{"check_help",
                 {"check", "--help"},
                 {"Usage: quillovar check [options] [FILE]\n", "Exit status: 0 nothing to report"},
                 QT_OPTION},
        HelpCase{"help_all",
                 {"--help-all"},
                 {"Usage: quillovar [options] [command]\n", "--seed <N>", QT_OPTION, "--display <display>",
                  "--style <style>"},
                 "Usage: quillovar roll"},
        HelpCase{"roll_help_all",
                 {"roll", "--help-all"},
                 {"Usage: quillovar roll [options]\n", "--count <K>", QT_OPTION, "'quillovar roll' takes none of them"},
                 "Target:"},
        HelpCase{"check_help_all",
                 {"check", "--help-all"},
                 {"Usage: quillovar check [options] [FILE]\n", QT_OPTION},
                 "Checking "},
        HelpCase{"version", {"--version"}, {"quillovar " QUILLOVAR_VERSION "\n"}, "Usage"},
        // Both commands that read a list state where it is looked for.
        HelpCase{"roll_says_where_lists_are", {"roll", "--help"}, {"Surges.txt in the current folder"}, QT_OPTION},
        HelpCase{"check_says_where_lists_are",
                 {"check", "--help"},
                 {"your own list, $XDG_DATA_HOME/quillovar/Surges.txt"},
                 QT_OPTION},
        HelpCase{"edit_help",
                 {"edit", "--help"},
                 {"Usage: quillovar edit [options]\n",
                  "is never changed, and with a HOME that does not exist nothing is made."},
                 QT_OPTION},
        // Before the command, as after it.
        HelpCase{"help_before_roll", {"--help", "roll"}, {"Usage: quillovar roll [options]\n"}, "Target:"},
        HelpCase{"short_help_before_check",
                 {"-h", "check", "nothing.txt"},
                 {"Usage: quillovar check [options] [FILE]\n"},
                 QT_OPTION},
        HelpCase{"help_all_before_check",
                 {"--help-all", "check"},
                 {"Usage: quillovar check [options] [FILE]\n", QT_OPTION},
                 "Checking "}),
    [](const auto& info) { return std::string(info.param.name); });
#undef QT_OPTION

// The program's --help lists the commands there are, from the commands
// themselves: each with its summary, and all of them where it says what
// the command argument is.
TEST(ProgramHelp, NamesEveryCommand)
{
    // Each command in Commands() must appear on a line of its own: two spaces, its name, one or
    // more spaces, then its summary. The summary is escaped, so any regular expression characters
    // in it are matched literally.
    const TResult r = Invoke({"--help"});
    for (const TCommand* command : Commands()) {
        const QRegularExpression line(QStringLiteral("\n  %1 +%2\n")
                                          .arg(QString::fromLatin1(command->Name),
                                               QRegularExpression::escape(QString::fromLatin1(command->Summary))));
        EXPECT_TRUE(r.out.contains(line)) << command->Name << " is missing from\n" << r.out.toStdString();
    }
    // This line is fixed text, so it must be changed whenever the table of commands changes.
    EXPECT_TRUE(r.out.contains("\n  command           roll, check, import, edit or runs; none opens the window.\n"))
        << r.out.toStdString();
}

// An option before the command is applied as if written after it, or
// refused; never dropped.
struct SameCase {
    // Two argument lists that must give the same output: the option before the command, and the
    // option after it.
    const char* name;
    QStringList before, after;
};

void PrintTo(const SameCase& c, std::ostream* os)
{
    *os << c.name;
}

class OptionsBeforeTheCommand : public testing::TestWithParam<SameCase> {};

// Only the form with the option before the command needs to succeed, and its stdout must equal the
// other's. The start must be a surge or a JSON line, so two empty outputs cannot pass.
TEST_P(OptionsBeforeTheCommand, CountAsWrittenAfterIt)
{
    const auto& c = GetParam();
    const TResult before = Invoke(c.before), after = Invoke(c.after);
    EXPECT_EQ(before.status, 0) << before.err.toStdString();
    EXPECT_EQ(before.out, after.out);
    EXPECT_TRUE(before.out.startsWith("Target: ") || before.out.startsWith("{\"target\""));
}

// Naming the fixture list with --effects keeps each roll independent of any list on the machine.
const QString List = Fixtures + "/Surges.txt";
// These cases cover --seed=42, a single dash, the last of two seeds winning across the command
// word, and a "--" between the options and the command.
INSTANTIATE_TEST_SUITE_P(Options, OptionsBeforeTheCommand,
                         testing::Values(SameCase{"seed",
                                                  {"--seed", "42", "roll", "--effects", List},
                                                  {"roll", "--seed", "42", "--effects", List}},
                                         SameCase{"seed_with_equals",
                                                  {"--seed=42", "roll", "--count", "3", "--effects", List},
                                                  {"roll", "--count", "3", "--seed", "42", "--effects", List}},
                                         SameCase{"single_dash_seed",
                                                  {"-seed", "7", "roll", "--json", "--effects", List},
                                                  {"roll", "--seed", "7", "--json", "--effects", List}},
                                         SameCase{"the_last_seed_counts",
                                                  {"--seed", "1", "roll", "--seed", "2", "--effects", List},
                                                  {"roll", "--seed", "1", "--seed", "2", "--effects", List}},
                                         SameCase{"after_a_double_dash",
                                                  {"--seed", "9", "--", "roll", "--effects", List},
                                                  {"roll", "--seed", "9", "--effects", List}}),
                         [](const auto& info) { return std::string(info.param.name); });

// The equal-output cases alone cannot tell a seed that is used from one dropped on both sides; two
// different seeds before the command must give different rolls.
TEST(OptionsBeforeTheCommand, ASeedBeforeTheCommandIsUsed)
{
    EXPECT_NE(Invoke({"--seed", "42", "roll", "--effects", List}).out,
              Invoke({"--seed", "43", "roll", "--effects", List}).out);
}

// Arguments that must be refused with status 2 and the text expected on stderr.
struct RefusedBeforeCase {
    const char* name;
    QStringList args;
    const char* inErr;
};

void PrintTo(const RefusedBeforeCase& c, std::ostream* os)
{
    *os << c.name;
}

class OptionsBeforeTheCommandRefused : public testing::TestWithParam<RefusedBeforeCase> {};

// Shared with the OptionsAfter instantiation below: status 2, the reason on stderr and nothing on
// stdout.
TEST_P(OptionsBeforeTheCommandRefused, WithStatusTwoAndWhy)
{
    const auto& c = GetParam();
    const TResult r = Invoke(c.args);
    EXPECT_EQ(r.status, 2);
    EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.inErr))) << r.err.toStdString();
    EXPECT_TRUE(r.out.isEmpty()) << r.out.toStdString();
}

// Before the command only the program's own options are known: --seed is refused in front of
// 'check', -n is unknown there even though roll takes it after the command, -v is short for
// --version, which takes no command, and Qt's window options cannot go with a command.
INSTANTIATE_TEST_SUITE_P(
    Options, OptionsBeforeTheCommandRefused,
    testing::Values(
        RefusedBeforeCase{"a_bad_seed", {"--seed", "abc", "roll"}, "invalid seed 'abc'"},
        RefusedBeforeCase{"a_seed_for_check", {"--seed", "5", "check", "Surges.txt"}, "Unknown option 'seed'"},
        RefusedBeforeCase{"short_version_with_a_command", {"-v", "roll"}, "--version takes no command: 'roll'"},
        RefusedBeforeCase{"version_with_a_command", {"--version", "check"}, "--version takes no command"},
        RefusedBeforeCase{"a_window_option_for_roll",
                          {"-platform", "offscreen", "roll"},
                          "-platform is an option of the window, not of 'roll'"},
        RefusedBeforeCase{
            "a_window_option_for_check", {"-display", ":0", "check"}, "-display is an option of the window"},
        RefusedBeforeCase{"a_count_before_roll", {"-n", "5", "roll"}, "Unknown option 'n'"}),
    [](const auto& info) { return std::string(info.param.name); });

// A long option takes one dash or two, before the command and after it: the
// same rule on both sides.  After the command a one-letter option may still
// be joined to its value, and a value that begins with a dash stays a value.
class OneDashAfterTheCommand : public testing::TestWithParam<SameCase> {};

// The one-dash and two-dash forms must match in status, stderr and stdout. At least one of the
// outputs must be non-empty, so two runs that print nothing do not count as a match.
TEST_P(OneDashAfterTheCommand, IsTheLongOption)
{
    const auto& c = GetParam();
    const TResult oneDash = Invoke(c.before), twoDashes = Invoke(c.after);
    EXPECT_EQ(oneDash.status, twoDashes.status) << oneDash.err.toStdString();
    EXPECT_EQ(oneDash.err, twoDashes.err);
    EXPECT_EQ(oneDash.out, twoDashes.out);
    EXPECT_FALSE(oneDash.out.isEmpty() && oneDash.err.isEmpty());
}

// "-n3" joins a one-letter option to its value, which matches "--count 3". The help cases have no
// list and no seed, because they print help without rolling.
INSTANTIATE_TEST_SUITE_P(
    Options, OneDashAfterTheCommand,
    testing::Values(
        SameCase{"seed", {"roll", "-seed", "42", "--effects", List}, {"roll", "--seed", "42", "--effects", List}},
        SameCase{"seed_with_equals", {"roll", "-seed=42", "-effects", List}, {"roll", "--seed=42", "--effects", List}},
        SameCase{"as_before_the_command",
                 {"roll", "-seed", "7", "-json", "-effects", List},
                 {"-seed", "7", "roll", "--json", "--effects", List}},
        SameCase{"count_and_dweomer",
                 {"roll", "-count", "3", "-dweomer", "--seed", "1", "--effects", List},
                 {"roll", "--count", "3", "--dweomer", "--seed", "1", "--effects", List}},
        SameCase{"a_letter_joined_to_its_value",
                 {"roll", "-n3", "--seed", "5", "--effects", List},
                 {"roll", "--count", "3", "--seed", "5", "--effects", List}},
        SameCase{"replay",
                 {"roll", "-replay", "42-2s", "--effects", List},
                 {"roll", "--replay", "42-2s", "--effects", List}},
        SameCase{"help", {"check", "-help"}, {"check", "--help"}},
        SameCase{"help_all", {"roll", "-help-all"}, {"roll", "--help-all"}}),
    [](const auto& info) { return std::string(info.param.name); });

// After "--effects" a word that begins with a dash is a value, so "-seed" becomes a file that is
// not found instead of an option. After "--" it is the file that check reads. --display is
// reported by its one-dash name, as -platform is.
INSTANTIATE_TEST_SUITE_P(
    OptionsAfter, OptionsBeforeTheCommandRefused,
    testing::Values(
        RefusedBeforeCase{"a_window_option_after_roll",
                          {"roll", "-platform", "offscreen"},
                          "-platform is an option of the window, not of 'roll'"},
        RefusedBeforeCase{"a_window_option_after_check",
                          {"check", "--display", ":0"},
                          "-display is an option of the window, not of 'check'"},
        RefusedBeforeCase{"an_unknown_word", {"roll", "-fast"}, "Unknown option 'fast'."},
        RefusedBeforeCase{"a_seed_for_check", {"check", "-seed", "5"}, "Unknown option 'seed'."},
        RefusedBeforeCase{
            "a_value_that_begins_with_a_dash", {"roll", "--effects", "-seed"}, "quillovar: -seed: File not found."},
        RefusedBeforeCase{"a_file_after_a_double_dash", {"check", "--", "-seed"}, "quillovar: -seed: File"}),
    [](const auto& info) { return std::string(info.param.name); });

// Qt's options of the window are taken, so that QApplication can use them.
TEST(CommandLine, QtOptionsOpenTheWindow)
{
    // Qt's options may go together with --seed, and all of them still choose the window. The
    // launch keeps -platform's value and whether -display was given, and it accepts
    // -qwindowgeometry, -reverse and --style.
    const TResult r = Invoke({"-platform", "offscreen", "-display", ":3", "--seed", "8", "-qwindowgeometry",
                              "100x100+0+0", "-reverse", "--style", "Fusion"});
    ASSERT_TRUE(r.launch.OpenWindow()) << r.launch.Problem.toStdString();
    EXPECT_EQ(r.launch.Platform, QStringLiteral("offscreen"));
    EXPECT_TRUE(r.launch.Display);
    EXPECT_EQ(r.launch.Seed, 8u);
    const TResult plain = Invoke({});
    EXPECT_FALSE(plain.launch.Platform);
    EXPECT_FALSE(plain.launch.Display);
}

TEST(Roll, TextOutputOfASeededRoll)
{
    // The exact text depends on both the random sequence for seed 0 and the fixture list, so a
    // change to either changes this output. One empty line separates the two surges and none
    // follows the last.
    const TResult r = Invoke({"roll", "--seed", "0", "--count", "2", "--effects", Fixtures + "/Surges.txt"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out.toStdString(),
              "Target: Next rat talked to by Caster.\n"
              "Duration: 1 month.\n"
              "Special: Insight: caster knows surge effects (if not obvious).\n"
              "Effect: A portal near the caster is opened that leads to one of the targets (and from that target to "
              "the caster, ofcourse). If the target IS the caster a minor globe of anihilation will be formed.\n"
              "\n"
              "Target: See effect.\n"
              "Duration: 5 hours.\n"
              "Special: None\n"
              "Effect: The sky turns plaid.\n");
}

// roll's text splits into its surges at empty lines: exactly one between
// two surges and none inside one, though a Special line with items ends in a
// line break.  Copy's text keeps that line break.
struct SplitCase {
    // A roll to split: its arguments, how many surges it must print, and whether the sinks act as
    // a terminal.
    const char* name;
    QStringList args;
    int surges;
    bool terminal = false;
};

void PrintTo(const SplitCase& c, std::ostream* os)
{
    *os << c.name;
}

class RollText : public testing::TestWithParam<SplitCase> {};

// Splits the whole stdout into surges and checks that each has the Target, Duration, Special and
// Effect lines in that order.
TEST_P(RollText, SplitsIntoItsSurgesAtEmptyLines)
{
    // The first three cases pass no --effects, so with no list anywhere they roll the built-in
    // effects, whatever the machine holds; the missing list goes to stderr and the status is still
    // 0.
    const TNoListAnywhere nowhere;
    const auto& c = GetParam();
    const TResult r = Invoke(c.args, c.terminal);
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    // Exactly one line feed at the end. For "A\n\nB\n", chopped(1) gives "A\n\nB", and splitting
    // at "\n\n" gives the two blocks "A" and "B".
    ASSERT_TRUE(r.out.endsWith(u'\n') && !r.out.endsWith(QStringLiteral("\n\n")));
    const QStringList blocks = r.out.chopped(1).split(QStringLiteral("\n\n"));
    ASSERT_EQ(blocks.size(), c.surges);
    for (const QString& block : blocks) {
        // A block that begins or ends with a line feed means three line feeds in a row, so an
        // empty line left inside a surge or an extra one between two surges.
        ASSERT_FALSE(block.startsWith(u'\n') || block.endsWith(u'\n')) << block.toStdString();
        ASSERT_TRUE(block.startsWith(QStringLiteral("Target: "))) << block.toStdString();
        const QStringList lines = block.split(u'\n');
        // Only the first three lines and the last are checked, because a field that holds line
        // breaks adds lines between Special and Effect.
        ASSERT_GE(lines.size(), 4);
        EXPECT_TRUE(lines[1].startsWith(QStringLiteral("Duration: "))) << block.toStdString();
        EXPECT_TRUE(lines[2].startsWith(QStringLiteral("Special: "))) << block.toStdString();
        EXPECT_TRUE(lines.last().startsWith(QStringLiteral("Effect: "))) << block.toStdString();
    }
}

// The reference "1-20s3d20s" gives 20 surges, then 3 Dweomer checks, then 20 surges, so 20 + 3 +
// 20 = 43 sheets. The terminal case uses the fixture list so that escaped bytes are split too.
INSTANTIATE_TEST_SUITE_P(
    Text, RollText,
    testing::Values(SplitCase{"surges", {"roll", "--seed", "1", "--count", "1000"}, 1000},
                    SplitCase{"dweomer_checks", {"roll", "--seed", "5", "--count", "1000", "--dweomer"}, 1000},
                    SplitCase{"a_replay", {"roll", "--replay", "1-20s3d20s"}, 43},
                    SplitCase{
                        "on_a_terminal", {"roll", "--seed", "1", "--count", "300", "--effects", List}, 300, true}),
    [](const auto& info) { return std::string(info.param.name); });

// CopyText ends every line with CR LF and keeps the Special value's own CR LF, so copy's text has
// an empty line after Special that roll's text must not have.
TEST(RollText, CopyKeepsTheLineBreakOfTheSpecialLine)
{
    SurgeSheet sheet;
    sheet.Special = "Insight: caster knows surge effects (if not obvious).\r\n";
    EXPECT_EQ(CopyText(sheet), "Target: None\r\nDuration: None\r\n"
                               "Special: Insight: caster knows surge effects (if not obvious).\r\n\r\n"
                               "Effect: None\r\n");
    const TResult r = Invoke({"roll", "--seed", "0", "--json", "--effects", List});
    // The JSON of the seed 0 roll keeps the special field's CR LF, escaped, just before the effect
    // key.
    EXPECT_TRUE(r.out.contains(QStringLiteral("(if not obvious).\\r\\n\",\"effect\""))) << "--json keeps the lines";
}

// A sheet's bytes as roll writes them, each line through the table of its
// output: CR LF as LF and no empty line in the text, a lone CR kept; the
// JSON escapes; the bytes of Windows-1252 that are not Latin-1 as their
// UTF-8; and on a terminal the controls shown as \xNN, also where one ends a
// run of plain bytes in the middle of a word of eight.
struct SheetCase {
    // One sheet and the exact text and JSON that roll must write for it, with or without a
    // terminal.
    const char* name;
    SurgeSheet sheet;
    bool terminal;
    // Each field is given without the line feed that ends it in the text.
    std::string target, duration, special, effect;                 // each text line as written, less its line feed
    std::string jsonTarget, jsonDuration, jsonSpecial, jsonEffect; // each JSON string's inside
};

void PrintTo(const SheetCase& c, std::ostream* os)
{
    *os << c.name;
}

class SheetBytes : public testing::TestWithParam<SheetCase> {};

// AppendPlainText and AppendJsonLine append to their strings, so both start empty here. The JSON
// line holds only the four fields in sheet order; roll's own --json adds reference and maker, as
// JsonLinesParse shows.
TEST_P(SheetBytes, AreWrittenThroughTheTableOfTheOutput)
{
    const auto& c = GetParam();
    std::string text, json;
    AppendPlainText(text, c.sheet, c.terminal);
    AppendJsonLine(json, c.sheet, c.terminal);
    EXPECT_EQ(text, "Target: " + c.target + "\nDuration: " + c.duration + "\nSpecial: " + c.special +
                        "\nEffect: " + c.effect + "\n");
    EXPECT_EQ(json, "{\"target\":\"" + c.jsonTarget + "\",\"duration\":\"" + c.jsonDuration + "\",\"special\":\"" +
                        c.jsonSpecial + "\",\"effect\":\"" + c.jsonEffect + "\"}\n");
}

INSTANTIATE_TEST_SUITE_P(Roll, SheetBytes,
                         testing::Values(SheetCase{"special_with_items",
                                                   {.Special = "Insight: caster knows.\r\n"},
                                                   false,
                                                   "None",
                                                   "None",
                                                   "Insight: caster knows.",
                                                   "None",
                                                   "None",
                                                   "None",
                                                   "Insight: caster knows.\\r\\n",
                                                   "None"},
                                         SheetCase{"line_feeds_inside_a_line",
                                                   {.Duration = "\n\nx\r\n\r\ny", .Effect = "e\r\r\n"},
                                                   false,
                                                   "None",
                                                   "\nx\ny",
                                                   "No",
                                                   "e\r",
                                                   "None",
                                                   "\\n\\nx\\r\\n\\r\\ny",
                                                   "No",
                                                   "e\\r\\r\\n"},
                                         SheetCase{"a_lone_cr",
                                                   {.Target = "a\rb", .Effect = "x\r"},
                                                   false,
                                                   "a\rb",
                                                   "None",
                                                   "No",
                                                   "x\r",
                                                   "a\\rb",
                                                   "None",
                                                   "No",
                                                   "x\\r"},
                                         SheetCase{"a_lone_cr_on_a_terminal",
                                                   {.Target = "a\rb", .Effect = "x\r"},
                                                   true,
                                                   "a\\x0Db",
                                                   "None",
                                                   "No",
                                                   "x\\x0D",
                                                   "a\\rb",
                                                   "None",
                                                   "No",
                                                   "x\\r"},
                                         SheetCase{"windows_1252",
                                                   {.Target = "\x80\x81\xE9\x7F\x9F\xA0"},
                                                   false,
                                                   "\xE2\x82\xAC\xC2\x81\xC3\xA9\x7F\xC5\xB8\xC2\xA0",
                                                   "None",
                                                   "No",
                                                   "None",
                                                   "\xE2\x82\xAC\xC2\x81\xC3\xA9\x7F\xC5\xB8\xC2\xA0",
                                                   "None",
                                                   "No",
                                                   "None"},
                                         SheetCase{"windows_1252_on_a_terminal",
                                                   {.Target = "\x80\x81\xE9\x7F\x9F\xA0"},
                                                   true,
                                                   "\xE2\x82\xAC\\x81\xC3\xA9\\x7F\xC5\xB8\xC2\xA0",
                                                   "None",
                                                   "No",
                                                   "None",
                                                   "\xE2\x82\xAC\\x81\xC3\xA9\\x7F\xC5\xB8\xC2\xA0",
                                                   "None",
                                                   "No",
                                                   "None"},
                                         SheetCase{"escapes",
                                                   {.Effect = "q\"s\\t\tb\x07\x1F"},
                                                   false,
                                                   "None",
                                                   "None",
                                                   "No",
                                                   "q\"s\\t\tb\x07\x1F",
                                                   "None",
                                                   "None",
                                                   "No",
                                                   "q\\\"s\\\\t\\tb\\u0007\\u001f"},
                                         SheetCase{"escapes_on_a_terminal",
                                                   {.Effect = "q\"s\\t\tb\x07\x1F"},
                                                   true,
                                                   "None",
                                                   "None",
                                                   "No",
                                                   "q\"s\\t\tb\\x07\\x1F",
                                                   "None",
                                                   "None",
                                                   "No",
                                                   "q\\\"s\\\\t\\tb\\u0007\\u001f"},
                                         SheetCase{"stops_inside_a_word_of_eight",
                                                   {.Effect = "abcdefgh\"ijklmn\x7Fopqrstuvwx\\yz"},
                                                   true,
                                                   "None",
                                                   "None",
                                                   "No",
                                                   "abcdefgh\"ijklmn\\x7Fopqrstuvwx\\yz",
                                                   "None",
                                                   "None",
                                                   "No",
                                                   "abcdefgh\\\"ijklmn\\x7Fopqrstuvwx\\\\yz"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Fifty JSON lines from the fixture list must parse, hold the six keys, have "Surge" as maker, and
// end with a reference that names the seed, the count and the list's fingerprint.
TEST(Roll, JsonLinesParseAndKeepTheLinesAsHeld)
{
    const TResult r =
        Invoke({"roll", "--seed", "12345", "--count", "50", "--json", "--effects", Fixtures + "/Surges.txt"});
    ASSERT_EQ(r.status, 0);
    const QStringList lines = r.out.split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 50);
    bool sawCrLf = false;
    for (const QString& line : lines) {
        QJsonParseError error;
        const QJsonDocument doc = QJsonDocument::fromJson(line.toUtf8(), &error);
        ASSERT_EQ(error.error, QJsonParseError::NoError) << line.toStdString();
        const QJsonObject o = doc.object();
        // QJsonObject::keys returns the keys sorted, so this checks which keys there are; their
        // order is checked from the raw line below.
        EXPECT_EQ(o.keys(), (QStringList{"duration", "effect", "maker", "reference", "special", "target"}));
        EXPECT_EQ(o["maker"].toString(), "Surge");
        // The text output drops a Special line's CR LF, but JSON must keep it, and at least one of
        // the fifty rolls has to show it.
        sawCrLf |= o["special"].toString().endsWith("\r\n");
    }
    EXPECT_TRUE(sawCrLf);
    EXPECT_TRUE(lines.first().startsWith("{\"target\":")) << "keys in the order of the sheet";
    // The four sheet lines, ending with effect, must come before the reference in the raw text.
    const qsizetype effect = lines.last().indexOf("\"effect\":"), reference = lines.last().indexOf(",\"reference\":");
    EXPECT_TRUE(effect > 0 && reference > effect) << "the four lines come first";
    TEffectList list;
    TFingerprint print = 0;
    // Loads the same fixture with LoadSurgeList only to get its fingerprint through the out
    // parameter, which the expected reference "12345-50s-" + fingerprint needs.
    LoadSurgeList(list, (Fixtures + "/Surges.txt").toStdString(), print);
    EXPECT_TRUE(lines.last().endsWith(
        QString::fromStdString("\"reference\":\"12345-50s-" + FormatFingerprint(print) + "\",\"maker\":\"Surge\"}")))
        << lines.last().toStdString();
}

// The escapes fixture holds an effect with a quote, a backslash, a tab, a bell and a non-ASCII
// character. The seed is fixed and two hundred rolls are enough for that effect to come up, and
// every time it does, it must decode back to the same characters.
TEST(Roll, JsonEscapesWhatTheListHolds)
{
    const TResult r =
        Invoke({"roll", "--seed", "3", "--count", "200", "--json", "--effects", Fixtures + "/escapes.txt"});
    ASSERT_EQ(r.status, 0);
    const QString expected = QString::fromUtf8("Quote \" slash \\ tab \t bell \x07 euro \u20ac end");
    int seen = 0;
    for (const QString& line : r.out.split(u'\n', Qt::SkipEmptyParts)) {
        QJsonParseError error;
        const QJsonObject o = QJsonDocument::fromJson(line.toUtf8(), &error).object();
        ASSERT_EQ(error.error, QJsonParseError::NoError) << line.toStdString();
        seen += o["effect"].toString() == expected;
    }
    EXPECT_GT(seen, 0);
}

// The checks follow one another on one sheet, as in the window: the outcomes
// that leave a line as it was show the line of the check before (the partial
// spell keeps the Special line). The fixture is what the program printed
// before its command line moved house, less the empty line that a Special
// line with items left inside a surge; it holds surges, the partial spell
// and most of the fixed outcomes.
TEST(Roll, DweomerRunsTheCheckOnOneSheet)
{
    // Compared byte for byte with the stored output for seed 5, 40 checks and the fixture list.
    const QString list = Fixtures + "/Surges.txt";
    const TResult r = Invoke({"roll", "--seed", "5", "--count", "40", "--dweomer", "--effects", list});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    // Opened in binary mode so that no line endings are translated before the comparison.
    std::ifstream golden(QFile::encodeName(Fixtures + "/dweomer-seed5.txt").toStdString(), std::ios::binary);
    ASSERT_TRUE(golden);
    const std::string expected{std::istreambuf_iterator<char>(golden), {}};
    EXPECT_EQ(r.outBytes, expected);
}

// With no list anywhere, roll and check say where they looked: the current
// folder, the user's own list, the program's prefix and each data folder.
struct NoListCase {
    // A command that needs the default list: its arguments, its status, and the words that end the
    // second stderr line.
    const char* name;
    QStringList args;
    int status;
    const char* after; // what follows the places
};

void PrintTo(const NoListCase& c, std::ostream* os)
{
    *os << c.name;
}

class MissingDefaultList : public testing::TestWithParam<NoListCase> {};

// The current folder and both XDG data variables lead nowhere, so the message must list the
// folders in the order they are searched.
TEST_P(MissingDefaultList, IsReportedWithTheFoldersLookedIn)
{
    const auto& c = GetParam();
    const TNoListAnywhere nowhere;
    const TResult r = Invoke(c.args);
    EXPECT_EQ(r.status, c.status);
    const QString data = nowhere.DataFolder() + "/quillovar/Surges.txt";
    const QStringList lines = r.err.split(u'\n');
    // Stderr ends in a line feed, so splitting it gives the two message lines and then an empty
    // third item.
    ASSERT_EQ(lines.size(), 3) << r.err.toStdString();
    EXPECT_EQ(lines[0], "quillovar: Surges.txt: File not found.");
    EXPECT_TRUE(lines[1].startsWith("quillovar: no effect list found; looked for Surges.txt, " + data + ", "))
        << lines[1].toStdString();
    // Both variables name the same folder, so its path appears twice: once as the user's own list,
    // and again after the prefix's share folder as the one entry of the shared data folders.
    EXPECT_TRUE(lines[1].contains("/share/quillovar/Surges.txt, " + data + QString::fromUtf8(c.after)))
        << lines[1].toStdString();
    EXPECT_TRUE(lines[1].endsWith(QString::fromUtf8(c.after))) << lines[1].toStdString();
}

// Roll goes on with status 0 and says it rolls the built-in effects; check stops with status 2 and
// adds nothing after the places.
INSTANTIATE_TEST_SUITE_P(
    Lists, MissingDefaultList,
    testing::Values(NoListCase{"roll", {"roll", "--seed", "1"}, 0, "; rolling the built-in effects only"},
                    NoListCase{"check", {"check"}, 2, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// Without a list roll still rolls: the missing file is reported first on stderr, and stdout starts
// with a surge.
TEST(Roll, MissingDefaultListIsReportedAndRollsBuiltInEffects)
{
    const TNoListAnywhere nowhere;
    const TResult r = Invoke({"roll", "--seed", "1"});
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(r.err.startsWith("quillovar: Surges.txt: File not found.\n")) << r.err.toStdString();
    EXPECT_TRUE(r.out.startsWith("Target: "));
}

// A list named with --effects gets no built-in fallback: a missing file ends roll with status 2
// and nothing on stdout.
TEST(Roll, UnreadableEffectsFileEndsWithStatus2)
{
    const TResult r = Invoke({"roll", "--effects", Fixtures + "/missing.txt"});
    EXPECT_EQ(r.status, 2);
    EXPECT_TRUE(r.err.endsWith("missing.txt: File not found.\n")) << r.err.toStdString();
    EXPECT_TRUE(r.out.isEmpty());
}

// Status 1 means findings were made. Each finding is written as file:line: text, the last line is
// the summary of templates, and the exact wording is checked.
TEST(Check, ReportsOneOfEachFinding)
{
    const QString file = Fixtures + "/findings.txt";
    const TResult r = Invoke({"check", file});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(
        r.out.toStdString(),
        (file + ":2: %Target% is replaced like %target%, but only the lower-case form counts for the Target line\n" +
         file + ":3: %monster% is no placeholder and stays as written\n" + file +
         ":4: line of 3 characters gives an empty template\n" + file + ":5: line of 265 characters is cut at 260\n" +
         file +
         ":5: a word of 255 characters is wider than the window's Effect box, which cuts it at its right edge; break "
         "it with a blank\n" +
         file + ":6: line ends in LF where the lines before end in CR LF\n" + file +
         ":7: Ctrl-Z ends the file here; the lines after it are not loaded\n" +
         "7 templates, 6 of them set the Target line to \"See effect.\"; read as Windows-1252\n")
            .toStdString());
}

// A list with nothing to report gives status 0 and only the summary line. A missing file and a
// folder given as the file both give status 2.
TEST(Check, CleanListAndUnreadableFile)
{
    const TResult clean = Invoke({"check", Fixtures + "/Surges.txt"});
    EXPECT_EQ(clean.status, 0);
    EXPECT_EQ(clean.out, "3 templates, 1 of them set the Target line to \"See effect.\"; read as Windows-1252\n");
    const TResult missing = Invoke({"check", Fixtures + "/missing.txt"});
    EXPECT_EQ(missing.status, 2);
    EXPECT_TRUE(missing.err.endsWith("File not found.\n"));
    const TResult folder = Invoke({"check", Fixtures});
    EXPECT_EQ(folder.status, 2);
}

// Standard input, while it lives, read from `fd`, which it takes.
class TStandardInput {
public:
    // Saved is a copy of the real standard input, made first so the destructor can put it back.
    // `fd` is closed whether or not dup2 worked, since descriptor 0 then holds its own copy; a
    // negative `fd` is how callers report a failed open, and it ends in the throw.
    explicit TStandardInput(int fd) : Saved(::dup(STDIN_FILENO))
    {
        const bool ok = fd >= 0 && Saved >= 0 && ::dup2(fd, STDIN_FILENO) == STDIN_FILENO;
        if (fd >= 0)
            ::close(fd);
        if (!ok)
            throw std::runtime_error("cannot read standard input from a file of the test's own");
    }
    // Points descriptor 0 back at the saved copy and closes that copy.
    ~TStandardInput()
    {
        ::dup2(Saved, STDIN_FILENO);
        ::close(Saved);
    }
    TStandardInput(const TStandardInput&) = delete;
    TStandardInput& operator=(const TStandardInput&) = delete;

private:
    // The descriptor that held standard input before this object.
    int Saved;
};

// How to open the descriptor that standard input becomes, and the exact stderr that import must
// give for it.
struct InputCase {
    const char* name;
    // A plain function pointer; the capture-less lambdas of the cases convert to it.
    int (*open)(const QString& folder); // the descriptor that standard input reads
    const char* err;
};

void PrintTo(const InputCase& c, std::ostream* os)
{
    *os << c.name;
}

class ImportFromStandardInput : public testing::TestWithParam<InputCase> {};

// import - reads standard input as the loader reads a list: a table larger
// than a list may be is refused, and a read that fails is reported, each
// with status 2, for standard input, and with no list written.
TEST_P(ImportFromStandardInput, FailsAsTheLoaderDoes)
{
    // The temporary folder outlives the redirected input, because the input is declared after it
    // and destroyed first.
    const auto& c = GetParam();
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const TStandardInput input(c.open(folder.path()));
    // "-" makes import read standard input.
    const TResult r = Invoke({"import", "-"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.errBytes, c.err);
    EXPECT_TRUE(r.outBytes.empty());
}

INSTANTIATE_TEST_SUITE_P(Import, ImportFromStandardInput,
                         testing::Values(InputCase{"larger_than_a_list",
                                                   [](const QString& folder) {
                                                       // The file is created empty and only given a length
                                                       // one byte past MaxEffectListBytes, without writing
                                                       // any bytes, so that it is too large for a list.
                                                       const int fd =
                                                           ::open(QFile::encodeName(folder + "/big.txt").constData(),
                                                                  O_RDWR | O_CREAT | O_CLOEXEC, 0600);
                                                       // When the length cannot be set, the descriptor is
                                                       // closed and -1 returned, which makes TStandardInput
                                                       // throw; a failed open also returns -1.
                                                       if (fd >= 0 && ::ftruncate(fd, MaxEffectListBytes + 1) != 0) {
                                                           ::close(fd);
                                                           return -1;
                                                       }
                                                       return fd;
                                                   },
                                                   "quillovar: standard input: I/O error 27.\n"},
                                         InputCase{"a_folder",
                                                   [](const QString& folder) {
                                                       // The temporary folder itself, opened as a
                                                       // directory; reading it as a file fails.
                                                       return ::open(QFile::encodeName(folder).constData(),
                                                                     O_RDONLY | O_DIRECTORY | O_CLOEXEC);
                                                   },
                                                   "quillovar: standard input: I/O error 21.\n"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Every command checks its writes: a failure ends it at once with status 2,
// which no command gives for an outcome of its own (check's findings,
// import's lines not read, edit's editor).
enum class TFull { Out, Err };

// One command whose writes fail: its arguments, which of the two streams is full, and whether the
// user's own list must exist.
struct WriteCase {
    const char* name;
    QStringList args;
    TFull full = TFull::Out; // the stream that goes to /dev/full
    bool ownList = false;    // the user has a list of their own (edit)
};

void PrintTo(const WriteCase& c, std::ostream* os)
{
    *os << c.name;
}

class AFailedWrite : public testing::TestWithParam<WriteCase> {};

// One stream writes to /dev/full, where every write fails with ENOSPC; the other is collected, and
// the command must stop with status 2.
TEST_P(AFailedWrite, EndsTheCommandWithStatusTwo)
{
    const auto& c = GetParam();
    const TNoListAnywhere nowhere; // the rolls read no list of the machine's
    // Relative paths work because TNoListAnywhere has made the temporary folder current, and
    // "no-lists" inside it is where XDG_DATA_HOME points.
    if (c.ownList) {
        ASSERT_TRUE(QDir().mkpath(QStringLiteral("no-lists/quillovar")));
        QFile list(QStringLiteral("no-lists/quillovar/Surges.txt"));
        ASSERT_TRUE(list.open(QIODevice::WriteOnly) && list.write("0001 A list of one's own.\r\n") > 0);
    }
    // TOutput is built from this descriptor, not from a callback, so the failure comes from a real
    // write.
    const int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(full, 0);
    std::vector<std::string> bytes{"quillovar"};
    for (const QString& arg : c.args)
        bytes.push_back(arg.toStdString());
    std::string written;
    const auto collect = [&](std::string_view b) { written += b; };
    // Optional lets each stream be built in place either from the descriptor or from the callback,
    // chosen at run time.
    std::optional<TOutput> out, err;
    if (c.full == TFull::Out) {
        out.emplace(full);
        err.emplace(collect);
    } else {
        out.emplace(collect);
        err.emplace(full);
    }
    // Run is called directly because InvokeBytes only builds callback sinks.
    const int status = TCommandLine(*out, *err).Run(ParseLaunch(bytes));
    ::close(full);
    EXPECT_EQ(status, 2);
    // The message itself can only be checked when stderr is the collected stream; with stderr
    // full, only the status is checked.
    if (c.full == TFull::Out) {
        EXPECT_TRUE(written.ends_with("quillovar: write error: No space left on device\n")) << written;
    }
}

// The roll cases name no list, so they roll the built-in effects. Usage errors and import's report
// are written to stderr, so for those cases stderr is the full stream.
INSTANTIATE_TEST_SUITE_P(
    Output, AFailedWrite,
    testing::Values(WriteCase{"roll", {"roll", "--count", "5"}},
                    WriteCase{"roll_json", {"roll", "--json", "--count", "5"}},
                    WriteCase{"check_with_findings", {"check", Fixtures + "/findings.txt"}},
                    WriteCase{"check_clean", {"check", Fixtures + "/Surges.txt"}},
                    WriteCase{"edit_prints_the_path", {"edit"}, TFull::Out, true}, WriteCase{"help", {"--help"}},
                    WriteCase{"help_all", {"--help-all"}}, WriteCase{"version", {"--version"}},
                    WriteCase{"roll_help", {"roll", "--help"}}, WriteCase{"check_help_all", {"check", "--help-all"}},
                    WriteCase{"usage_error_message", {"--bogus"}, TFull::Err},
                    WriteCase{"usage_error_of_a_command", {"roll", "--count", "x"}, TFull::Err},
                    WriteCase{"import_report", {"import", Fixtures + "/tables/d100.txt"}, TFull::Err}),
    [](const auto& info) { return std::string(info.param.name); });

// The sink throws EWriteError(EPIPE) once it has taken more than 100000 bytes. Roll must then stop
// with status 2 and report the broken pipe, long before its hundred million surges are done.
TEST(Output, AClosedPipeEndsARollAtOnce)
{
    std::size_t taken = 0;
    TOutput out([&](std::string_view b) {
        taken += b.size();
        if (taken > 100000)
            throw EWriteError(EPIPE);
    });
    std::string errors;
    TOutput err([&](std::string_view b) { errors += b; });
    const int status =
        TCommandLine(out, err).Run(ParseLaunch({"quillovar", "roll", "--seed", "1", "--count", "100000000", "--effects",
                                                (Fixtures + "/Surges.txt").toStdString()}));
    EXPECT_EQ(status, 2);
    EXPECT_EQ(errors, "quillovar: write error: Broken pipe\n");
    // Taking more than twice the limit would mean writes went on after the failure.
    EXPECT_LT(taken, 200000u) << "it went on writing after the failure";
}

// A sink that throws std::bad_alloc on its first write must make Run return 2 and report the lack
// of memory on stderr, with no exception leaving Run.
TEST(Output, NoExceptionEscapesACommand)
{
    TOutput out([](std::string_view) { throw std::bad_alloc(); });
    std::string errors;
    TOutput err([&](std::string_view b) { errors += b; });
    TCommandLine line(out, err);
    EXPECT_EQ(line.Run(ParseLaunch(
                  {"quillovar", "roll", "--seed", "1", "--effects", (Fixtures + "/Surges.txt").toStdString()})),
              2);
    EXPECT_EQ(errors, "quillovar: out of memory\n");
}

// A file name goes to open() as the bytes it came as, whatever they are.
TEST(CommandLine, FileNamesAreBytes)
{
    // The folder name includes the process id, so two runs of the tests at once use different
    // folders.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("quillovar-bytes-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    // The file name holds bytes that are not valid UTF-8, so it is passed through InvokeBytes and
    // never becomes a QString.
    const std::string name = folder.string() + "/caf\xE9 \xFF\x01.txt";
    std::filesystem::copy_file((Fixtures + "/findings.txt").toStdString(), name,
                               std::filesystem::copy_options::overwrite_existing);

    const TResult check = InvokeBytes({"check", name});
    EXPECT_EQ(check.status, 1) << check.errBytes;
    EXPECT_TRUE(check.outBytes.starts_with(name + ":2: %Target%")) << check.outBytes;
    const TResult roll = InvokeBytes({"roll", "--seed", "1", "--effects", name});
    EXPECT_EQ(roll.status, 0) << roll.errBytes;
    // One more byte makes a name that does not exist, and the message must quote the name's exact
    // bytes.
    const TResult missing = InvokeBytes({"roll", "--effects", name + "\xE9"});
    EXPECT_EQ(missing.status, 2);
    EXPECT_EQ(missing.errBytes, "quillovar: " + name + "\xE9: File not found.\n");
    std::filesystem::remove_all(folder);
}

// What goes to a terminal shows its control characters as \xNN, whatever
// wrote them (a file name in a message, a line of the list); tab and line
// feed stay, and so does every other character.  Into a pipe or file the
// bytes go as they are.
struct TerminalCase {
    // Bytes written to a sink, and what a terminal sink must pass on for them.
    const char* name;
    std::string written, shown;
};

void PrintTo(const TerminalCase& c, std::ostream* os)
{
    *os << c.name;
}

class OnATerminal : public testing::TestWithParam<TerminalCase> {};

TEST_P(OnATerminal, ControlCharactersAreShownEscaped)
{
    const auto& c = GetParam();
    // The inner block ends the two sinks before the strings are compared; Flush is called first so
    // that every buffered byte has reached the callbacks.
    std::string terminal, pipe;
    {
        TOutput shown([&](std::string_view b) { terminal += b; }, true);
        TOutput raw([&](std::string_view b) { pipe += b; }, false);
        shown << c.written;
        raw << c.written;
        shown.Flush();
        raw.Flush();
    }
    EXPECT_EQ(terminal, c.shown);
    EXPECT_EQ(pipe, c.written);
}

// A C1 control written as two UTF-8 bytes is shown as one \xNN of its number. The same byte on its
// own is shown as well, while a Latin-1 letter byte and valid UTF-8 stay as they are. The NUL case
// gives its length, since the literal alone would end at the NUL.
INSTANTIATE_TEST_SUITE_P(Output, OnATerminal,
                         testing::Values(TerminalCase{"escape_sequence", "a\x1B[2Jb\x1B]0;owned\x07",
                                                      "a\\x1B[2Jb\\x1B]0;owned\\x07"},
                                         TerminalCase{"carriage_return_and_backspace", "ok\r\bno", "ok\\x0D\\x08no"},
                                         TerminalCase{"tab_and_line_feed_stay", "a\tb\n", "a\tb\n"},
                                         TerminalCase{"delete", "a\x7F", "a\\x7F"},
                                         TerminalCase{"c1_control_in_utf8",
                                                      "a\xC2\x9B"
                                                      "2J",
                                                      "a\\x9B2J"},
                                         TerminalCase{"c1_control_as_a_byte",
                                                      "caf\x9B"
                                                      "2J",
                                                      "caf\\x9B2J"},
                                         TerminalCase{"utf8_stays", "caf\xC3\xA9 \xE2\x82\xAC \xC2\xA0",
                                                      "caf\xC3\xA9 \xE2\x82\xAC \xC2\xA0"},
                                         TerminalCase{"latin1_letter_stays", "caf\xE9.txt", "caf\xE9.txt"},
                                         TerminalCase{"nul", std::string("a\0b", 3), "a\\x00b"}),
                         [](const auto& info) { return std::string(info.param.name); });

// A file name with an escape sequence, in roll's message on stderr and in
// check's findings on stdout.
// The Windows-1252 of the lists as the window shows it: the bytes that the
// code page gives other characters than Latin-1 does, and the five that it
// leaves undefined, which stand for the C1 controls of their number as the
// page's decoder and the check read them.
TEST(Text, DecodesWindows1252)
{
    // The length is given so that the trailing NUL counts as a byte here, and as a character in
    // the expected UTF-16 string.
    const std::string bytes("A\x80\x81\x8D\x8F\x90\x9D\x9F\xE9\xFF\x00", 11);
    EXPECT_EQ(text::Decode(bytes).toStdU16String(),
              std::u16string(u"A\u20AC\u0081\u008D\u008F\u0090\u009D\u0178\u00E9\u00FF\0", 11));
}

TEST(OnATerminal, AFileNameIsShownEscapedInMessages)
{
    // A temporary file name holding an escape sequence, made unique by the process id; `shown` is
    // how the end of that name must look on a terminal.
    const std::string name =
        (QDir::tempPath() + "/quillovar-").toStdString() + "\x1B]0;owned\x07" + std::to_string(::getpid()) + ".txt";
    const std::string shown = "\\x1B]0;owned\\x07" + std::to_string(::getpid()) + ".txt";
    const TResult missing = InvokeBytes({"roll", "--effects", name}, true);
    EXPECT_EQ(missing.status, 2);
    EXPECT_NE(missing.errBytes.find(shown + ": File not found."), std::string::npos) << missing.errBytes;
    // On a terminal no raw escape byte may remain anywhere on stderr.
    EXPECT_EQ(missing.errBytes.find('\x1B'), std::string::npos);
    // Into a pipe the same message holds the name's exact bytes.
    const TResult piped = InvokeBytes({"roll", "--effects", name}, false);
    EXPECT_NE(piped.errBytes.find(name), std::string::npos) << "into a pipe the name is written as it is";

    std::ofstream(name, std::ios::binary) << "0001 %Target% trips.\r\n";
    const TResult found = InvokeBytes({"check", name}, true);
    std::filesystem::remove(name);
    EXPECT_EQ(found.status, 1);
    EXPECT_NE(found.outBytes.find(shown + ":1: %Target%"), std::string::npos) << found.outBytes;
    EXPECT_EQ(found.outBytes.find('\x1B'), std::string::npos);
}

// On a terminal the text of roll shows control characters from the list as
// \xNN; into a pipe or file it is byte for byte.
TEST(Roll, ControlCharactersAreShownOnATerminal)
{
    // The same seed, count and list as JsonEscapesWhatTheListHolds, so the template with the bell
    // comes up.
    const QStringList args{"roll", "--seed", "3", "--count", "200", "--effects", Fixtures + "/escapes.txt"};
    const TResult terminal = Invoke(args, true), pipe = Invoke(args, false);
    ASSERT_EQ(terminal.status, 0);
    ASSERT_EQ(pipe.status, 0);
    const std::string raw = "Quote \" slash \\ tab \t bell \x07 euro \xE2\x82\xAC end\n";
    const std::string shown = "Quote \" slash \\ tab \t bell \\x07 euro \xE2\x82\xAC end\n";
    EXPECT_NE(pipe.outBytes.find(raw), std::string::npos);
    EXPECT_NE(terminal.outBytes.find(shown), std::string::npos);
    // Neither output may hold the other form: no raw bell on the terminal, and no written-out
    // escape in the pipe.
    EXPECT_EQ(terminal.outBytes.find('\x07'), std::string::npos);
    EXPECT_EQ(pipe.outBytes.find("\\x07"), std::string::npos);
    const TResult json = Invoke(QStringList(args) << "--json", true);
    EXPECT_NE(json.outBytes.find("bell \\u0007 euro"), std::string::npos) << "JSON escapes as before";
}

// A finding on many lines is reported on the first ten, then counted.
TEST(Check, FoldsARepeatedFinding)
{
    // The name includes the process id, so two runs at once use different files; the inner block
    // closes the stream before check reads the file.
    const std::string file =
        (QDir::tempPath() + "/quillovar-fold-" + QString::number(::getpid()) + ".txt").toStdString();
    {
        std::ofstream list(file, std::ios::binary);
        list << "01 Fine %caster%\r\n";
        for (int i = 2; i <= 40; ++i)
            list << "0000 %a%%a% \x1b[2J\r\n";
    }
    const TResult r = InvokeBytes({"check", file});
    std::string expected = file + ":1: text in characters 1 to 5, which are skipped: begin each line with its number "
                                  "and blanks, 5 characters in all, as \"0001 \"\n";
    // The first ten lines with a finding, 2 to 11, are each reported in full.
    for (int i = 2; i <= 11; ++i)
        expected += file + ":" + std::to_string(i) + ": %a% is no placeholder and stays as written\n" + file + ":" +
                    std::to_string(i) + ": control character 0x1B in the template, kept as they are\n";
    // 39 lines minus the 10 reported leaves 29, reported once as the range 12-40 for each of the
    // two findings, and then the summary.
    expected += file + ":12-40: the same on 29 more lines: %a% is no placeholder and stays as written\n" + file +
                ":12-40: the same on 29 more lines: control character 0x1B in the template, kept as they are\n" +
                "40 templates, 39 of them set the Target line to \"See effect.\"; read as Windows-1252\n";
    EXPECT_EQ(r.outBytes, expected);
    EXPECT_EQ(r.status, 1);
    std::remove(file.c_str());
}

// Without a display server the window is not tried.
struct DisplayCase {
    // The three environment variables, where null means unset, any -platform value, whether
    // -display was given, and whether a missing display must be reported.
    const char* name;
    const char *display, *wayland, *qpa; // the environment; null: unset
    std::optional<QString> platform;     // -platform
    bool displayOption, missing;
};

void PrintTo(const DisplayCase& c, std::ostream* os)
{
    *os << c.name;
}

// Saves the three variables before each case and restores them afterwards, since every case
// changes them.
class MissingDisplay : public testing::TestWithParam<DisplayCase> {
protected:
    // The order here matches the order of the display, Wayland and platform values in each case.
    static constexpr const char* Names[] = {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"};
    // WasSet tells an unset variable from one set to an empty value, so TearDown can put back
    // either one.
    void SetUp() override
    {
        for (int i = 0; i < 3; ++i) {
            WasSet[i] = qEnvironmentVariableIsSet(Names[i]);
            Saved[i] = qgetenv(Names[i]);
        }
    }
    // gtest runs TearDown even after a failed expectation, so the environment is always put back.
    void TearDown() override
    {
        for (int i = 0; i < 3; ++i)
            WasSet[i] ? ::setenv(Names[i], Saved[i].constData(), 1) : ::unsetenv(Names[i]);
    }
    QByteArray Saved[3];
    bool WasSet[3] = {};
};

TEST_P(MissingDisplay, IsFoundBeforeTheWindowIsTried)
{
    const auto& c = GetParam();
    const char* values[] = {c.display, c.wayland, c.qpa};
    for (int i = 0; i < 3; ++i)
        values[i] ? ::setenv(Names[i], values[i], 1) : ::unsetenv(Names[i]);
    // Returns a message only when the window cannot have a display. That message must name every
    // command from the command table, since these work without a display.
    const auto missing = platform::MissingDisplay(c.platform, c.displayOption);
    EXPECT_EQ(missing.has_value(), c.missing);
    if (missing) {
        // Every command, from the table of commands.
        EXPECT_NE(missing->find(" work without one."), std::string::npos) << *missing;
        for (const TCommand* command : Commands())
            EXPECT_NE(missing->find(std::string("'quillovar ") + command->Name + "'"), std::string::npos) << *missing;
    }
}

// Empty variables count as unset. Every platform in a list like "wayland;xcb" needs a display,
// -platform wins over QT_QPA_PLATFORM in either direction, a -display option is enough on its own,
// and a platform not named here, such as "vnc", is not reported.
INSTANTIATE_TEST_SUITE_P(
    Platform, MissingDisplay,
    testing::Values(
        DisplayCase{"nothing_set", nullptr, nullptr, nullptr, std::nullopt, false, true},
        DisplayCase{"all_empty", "", "", "", std::nullopt, false, true},
        DisplayCase{"x11_without_a_display", nullptr, nullptr, "xcb", std::nullopt, false, true},
        DisplayCase{"wayland_or_x11_without_either", nullptr, nullptr, "wayland;xcb", std::nullopt, false, true},
        DisplayCase{"offscreen_needs_none", nullptr, nullptr, "offscreen", std::nullopt, false, false},
        DisplayCase{"platform_option_offscreen", nullptr, nullptr, "xcb", QStringLiteral("offscreen"), false, false},
        DisplayCase{"platform_option_x11", nullptr, nullptr, "offscreen", QStringLiteral("xcb:nograb"), false, true},
        DisplayCase{"display_option", nullptr, nullptr, nullptr, std::nullopt, true, false},
        DisplayCase{"x11_display", ":0", nullptr, nullptr, std::nullopt, false, false},
        DisplayCase{"wayland_display", nullptr, "wayland-0", "wayland", std::nullopt, false, false},
        DisplayCase{"another_platform", nullptr, nullptr, "vnc", std::nullopt, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

// --replay prints a reference's sheets exactly as the roll of the same
// commands does.
struct ReplayCase {
    // A --replay and the plain roll options it must reproduce, each given after "roll".
    const char* name;
    QStringList replay;
    QStringList same;
};

void PrintTo(const ReplayCase& c, std::ostream* os)
{
    *os << c.name;
}

class ReplayPrints : public testing::TestWithParam<ReplayCase> {};

// The replay must succeed and write the same bytes as the plain roll; an empty output would match
// trivially, so it is refused.
TEST_P(ReplayPrints, WhatRollPrintsForTheSameCommands)
{
    // Cases without --effects roll the built-in effects in both runs, whatever lists the machine
    // holds.
    const TNoListAnywhere nowhere;
    const auto& c = GetParam();
    const TResult replayed = Invoke(QStringList{"roll"} + c.replay);
    const TResult rolled = Invoke(QStringList{"roll"} + c.same);
    EXPECT_EQ(replayed.status, 0) << replayed.errBytes;
    EXPECT_EQ(replayed.outBytes, rolled.outBytes);
    EXPECT_FALSE(replayed.outBytes.empty());
}

// Initialized after Fixtures, since both are defined in this translation unit and in this order;
// the fingerprint lambda below runs during that same static initialization.
const QString FixtureList = Fixtures + "/Surges.txt";
// "42-2D" matches two Dweomer checks with seed 42, and "7-4s" matches -n 4. The last case's
// reference names the fixture's own fingerprint, loaded when the cases are built, so the replay
// accepts that list.
INSTANTIATE_TEST_SUITE_P(
    References, ReplayPrints,
    testing::Values(ReplayCase{"surges", {"--replay", "42-3s"}, {"--seed", "42", "--count", "3"}},
                    ReplayCase{"dweomer_checks", {"--replay", "42-2D"}, {"--seed", "42", "--dweomer", "--count", "2"}},
                    ReplayCase{"as_json", {"--replay", "7-4s", "--json"}, {"--seed", "7", "-n", "4", "--json"}},
                    ReplayCase{"on_a_list",
                               {"--replay", "123456-5s", "--effects", FixtureList},
                               {"--seed", "123456", "--count", "5", "--effects", FixtureList}},
                    ReplayCase{"on_the_list_it_names",
                               {"--replay", "9-2s-" + QString::fromLatin1(FormatFingerprint([] {
                                                TEffectList list;
                                                TFingerprint print = 0;
                                                LoadSurgeList(list, FixtureList.toStdString(), print);
                                                return print;
                                            }())),
                                "--effects", FixtureList},
                               {"--seed", "9", "--count", "2", "--effects", FixtureList}}),
    [](const auto& info) { return std::string(info.param.name); });

// Replay arguments that roll must refuse, and words that must appear on stderr.
struct RefusedCase {
    const char* name;
    QStringList args;
    const char* says;
};

void PrintTo(const RefusedCase& c, std::ostream* os)
{
    *os << c.name;
}

class ReplayRefuses : public testing::TestWithParam<RefusedCase> {};

// Each refusal gives status 2, nothing on stdout and the reason on stderr.
TEST_P(ReplayRefuses, WithStatusTwoAndWhy)
{
    const TNoListAnywhere nowhere;
    const auto& c = GetParam();
    const TResult result = Invoke(QStringList{"roll"} + c.args);
    EXPECT_EQ(result.status, 2);
    EXPECT_TRUE(result.outBytes.empty()) << result.outBytes;
    EXPECT_NE(result.errBytes.find(c.says), std::string::npos) << result.errBytes;
}

// A reference already fixes the seed, the count and the checks, so --seed, --count (-n here) and
// --dweomer are refused beside it. A fingerprint that does not match the list in use is refused
// too, as is a seed above 4294967295.
INSTANTIATE_TEST_SUITE_P(
    References, ReplayRefuses,
    testing::Values(RefusedCase{"an_empty_reference", {"--replay", ""}, "the reference is empty"},
                    RefusedCase{"an_unknown_letter", {"--replay", "42-3x"}, "unknown command 'x'"},
                    RefusedCase{"a_seed_out_of_range", {"--replay", "4294967296-s"}, "out of range"},
                    RefusedCase{"with_a_seed", {"--replay", "42-s", "--seed", "42"}, "cannot go with --seed"},
                    RefusedCase{"with_a_count", {"--replay", "42-s", "-n", "2"}, "cannot go with --count"},
                    RefusedCase{"with_dweomer", {"--replay", "42-s", "--dweomer"}, "cannot go with --dweomer"},
                    RefusedCase{"another_list", {"--replay", "42-s-00000000"}, "a different effect list is in use"}),
    [](const auto& info) { return std::string(info.param.name); });

// A reference that is none is worded the same for the window as for roll.
TEST(ReplayRefuses, ABadReferenceReadsAsForTheWindow)
{
    // Each bad reference must give the same stderr for the window and for roll; comparing rfind
    // from position 0 with 0 checks how the window's message begins.
    for (const char* reference : {"", "42-0s", "-s", "42-3x"}) {
        SCOPED_TRACE(reference);
        const TResult window = Invoke({"--replay", reference}), roll = Invoke({"roll", "--replay", reference});
        EXPECT_EQ(window.status, 2);
        EXPECT_EQ(roll.status, 2);
        EXPECT_EQ(window.errBytes.rfind(std::string("quillovar: invalid reference '") + reference + "': ", 0), 0u)
            << window.errBytes;
        EXPECT_EQ(window.errBytes, roll.errBytes);
    }
}

// A seed written before the command conflicts with --replay just as one written after it.
TEST(ReplayRefuses, ASeedWrittenBeforeTheCommand)
{
    const TNoListAnywhere nowhere;
    const TResult result = Invoke({"--seed", "42", "roll", "--replay", "42-s"});
    EXPECT_EQ(result.status, 2);
    EXPECT_NE(result.errBytes.find("cannot go with --seed"), std::string::npos) << result.errBytes;
}

// A reference too long for one argument is read from standard input
// (--replay -) or from a file (--replay @FILE), less the blanks and line
// breaks after it, and prints what the same reference written out prints.
std::string WriteFile(const QString& path, const std::string& bytes)
{
    // The path is encoded for the file system with QFile::encodeName, and the same bytes are
    // returned for ::open and for the arguments. A relative path lands in the current folder,
    // which is the temporary one under TNoListAnywhere.
    std::ofstream file(QFile::encodeName(path).toStdString(), std::ios::binary);
    file << bytes;
    if (!file.flush())
        throw std::runtime_error("cannot write a file of the test's own");
    return QFile::encodeName(path).toStdString();
}

int OpenToRead(const std::string& path)
{
    // Returns -1 when the file cannot be opened, which TStandardInput turns into a throw.
    return ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
}

// What roll writes, as a digest and a count of lines: a million sheets are
// too many to keep.
struct TDigest {
    // A run's exit status, its stdout as a hash and a line count, and its stderr in full.
    int status = -1;
    std::uint64_t digest = 0;
    std::size_t lines = 0;
    std::string err;
};

// Runs roll with the given arguments. Stdout goes only into the hash and the count of line feeds,
// chunk by chunk, so nothing close to a million sheets is ever held.
TDigest Digest(const std::vector<std::string>& args)
{
    TDigest result;
    TXxh64 hash;
    TOutput out([&](std::string_view b) {
        hash.Add(b);
        result.lines += static_cast<std::size_t>(std::count(b.begin(), b.end(), '\n'));
    });
    TOutput err([&](std::string_view b) { result.err += b; });
    std::vector<std::string> all{"quillovar", "roll"};
    all.insert(all.end(), args.begin(), args.end());
    result.status = TCommandLine(out, err).Run(ParseLaunch(all));
    result.digest = hash.Value();
    return result;
}

// 500000 times "sd" gives 1000000 commands, so --json writes exactly 1000000 lines. The same
// reference is then read from a file, with a trailing line feed, and from standard input, and all
// three digests must match.
TEST(ReplayReads, AMillionCommandsFromStandardInputOrAFile)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    std::string commands;
    for (int i = 0; i < 500000; ++i)
        commands += "sd";
    const std::string reference = "7-" + commands;
    const std::string file = WriteFile(folder.path() + "/reference.txt", reference + "\n");
    const std::string list = FixtureList.toStdString();

    const TDigest written = Digest({"--replay", reference, "--json", "--effects", list});
    ASSERT_EQ(written.status, 0) << written.err;
    EXPECT_EQ(written.lines, 1'000'000u);
    const TDigest fromFile = Digest({"--replay", "@" + file, "--json", "--effects", list});
    EXPECT_EQ(fromFile.status, 0) << fromFile.err;
    EXPECT_EQ(fromFile.digest, written.digest);
    // The file is opened again as standard input; "--replay -" reads it to the end.
    const TStandardInput input(OpenToRead(file));
    const TDigest fromInput = Digest({"--replay", "-", "--json", "--effects", list});
    EXPECT_EQ(fromInput.status, 0) << fromInput.err;
    EXPECT_EQ(fromInput.digest, written.digest);
}

// "42-3s2ds1d" expands to sss dd s d, seven sheets. Every way of writing blanks and line breaks
// after it must print the same bytes, read both with @FILE and from standard input.
TEST(ReplayReads, WhatTheSameReferenceWrittenOutPrints)
{
    const TNoListAnywhere nowhere;
    const std::string reference = "42-3s2ds1d";
    const TResult written = Invoke({"roll", "--replay", QString::fromStdString(reference)});
    ASSERT_EQ(written.status, 0) << written.errBytes;
    // The last case pads the file with line feeds to exactly MaxReferenceBytes, the largest file
    // still read; past_the_bound below uses one byte more.
    for (const std::string& after : {std::string(), std::string("\n"), std::string("\r\n"), std::string(" \t\r\n\n  "),
                                     std::string(MaxReferenceBytes - reference.size(), '\n')}) {
        // Percent-encoded, so blanks and line breaks show in a failure message.
        SCOPED_TRACE("after it: " + QByteArray::fromStdString(after).toPercentEncoding().toStdString());
        // Rewritten on each pass in the current folder, which is the guard's temporary folder.
        const std::string file = WriteFile("reference.txt", reference + after);
        const TResult fromFile = Invoke({"roll", "--replay", "@reference.txt"});
        EXPECT_EQ(fromFile.status, 0) << fromFile.errBytes;
        EXPECT_EQ(fromFile.outBytes, written.outBytes);
        // Declared inside the loop, so standard input is put back at the end of each pass.
        const TStandardInput input(OpenToRead(file));
        const TResult fromInput = Invoke({"roll", "--replay", "-"});
        EXPECT_EQ(fromInput.status, 0) << fromInput.errBytes;
        EXPECT_EQ(fromInput.outBytes, written.outBytes);
    }
}

// What cannot be read, or holds no reference, is refused with status 2 and
// the same words by the window and by roll.
struct ReadCase {
    // What stands where the reference is read, and the message expected for it.
    const char* name;
    std::optional<std::string> contents; // of the file; none: no file there
    bool folder = false;                 // the file is a folder
    bool input = false;                  // read by --replay -, the file as standard input
    const char* says;                    // FILE stands for the file's name
};

void PrintTo(const ReadCase& c, std::ostream* os)
{
    *os << c.name;
}

class ReplayCannotRead : public testing::TestWithParam<ReadCase> {};

// Each case must fail the same way for the window and for roll: status 2, the exact message
// followed by the hint to try --help, and nothing on stdout.
TEST_P(ReplayCannotRead, IsRefusedWithStatusTwoAndWhy)
{
    const TNoListAnywhere nowhere;
    const auto& c = GetParam();
    std::string file = "reference.txt";
    // A folder case makes "a-folder" and uses it instead of the file; a case without contents
    // leaves no file, so reference.txt does not exist.
    if (c.folder)
        ASSERT_TRUE(QDir().mkdir(QString::fromStdString(file = "a-folder")));
    else if (c.contents)
        WriteFile(QString::fromStdString(file), *c.contents);
    std::string says = c.says;
    // Only the first FILE in the expected text is replaced by the name actually used.
    if (const std::size_t at = says.find("FILE"); at != std::string::npos)
        says.replace(at, 4, file);
    const std::string expected = "quillovar: " + says + "\nTry 'quillovar --help' for more information.\n";
    const QString replay = c.input ? QStringLiteral("-") : QString::fromStdString("@" + file);
    for (const QStringList& args : {QStringList{"--replay", replay}, QStringList{"roll", "--replay", replay}}) {
        SCOPED_TRACE(args.join(u' ').toStdString());
        std::optional<TStandardInput> input;
        // Opened again for each of the two runs, since the first run reads standard input to its
        // end. O_DIRECTORY lets the folder be opened at all, so that the read fails on it instead.
        if (c.input)
            input.emplace(::open(file.c_str(), O_RDONLY | O_CLOEXEC | (c.folder ? O_DIRECTORY : 0)));
        const TResult result = Invoke(args);
        EXPECT_EQ(result.status, 2);
        EXPECT_EQ(result.errBytes, expected);
        EXPECT_TRUE(result.outBytes.empty()) << result.outBytes;
    }
}

// Blanks after a reference are dropped but blanks before it are part of the seed. More than
// 1000000 commands are refused, and a file longer than the bound of 8388608 bytes is refused
// before it is parsed.
INSTANTIATE_TEST_SUITE_P(
    References, ReplayCannotRead,
    testing::Values(
        ReadCase{"no_file", std::nullopt, false, false,
                 "cannot read the reference from 'FILE': No such file or directory"},
        ReadCase{"a_folder", std::nullopt, true, false, "cannot read the reference from 'FILE': Is a directory"},
        ReadCase{"an_empty_file", "", false, false, "invalid reference in 'FILE': the reference is empty"},
        ReadCase{"blanks_only", " \r\n\n\t", false, false, "invalid reference in 'FILE': the reference is empty"},
        ReadCase{"a_bad_reference", "42-3x\n", false, false,
                 "invalid reference in 'FILE': unknown command 'x': the commands are s (surge) and d (Dweomer)"},
        ReadCase{"blanks_before_it", " 42-s\n", false, false,
                 "invalid reference in 'FILE': the seed holds ' ': give a whole number from 0 to 4294967295"},
        ReadCase{"too_many_commands", "1-1000001s", false, false,
                 "invalid reference in 'FILE': the reference holds more than 1000000 commands"},
        ReadCase{"past_the_bound", std::string(MaxReferenceBytes + 1, 's'), false, false,
                 "the reference in 'FILE' is longer than 8388608 bytes, more than any reference of up to 1000000 "
                 "commands takes"},
        ReadCase{"empty_input", "", false, true, "invalid reference on standard input: the reference is empty"},
        ReadCase{"a_bad_reference_on_input", "42-0s", false, true,
                 "invalid reference on standard input: a count of 0 repeats nothing"},
        ReadCase{"a_folder_as_input", std::nullopt, true, true,
                 "cannot read the reference from standard input: Is a directory"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace

int main(int argc, char** argv)
{
    // Made before any test runs and kept alive until RUN_ALL_TESTS returns.
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName("quillovar");
    // The version case expects "quillovar " followed by this same QUILLOVAR_VERSION.
    QCoreApplication::setApplicationVersion(QUILLOVAR_VERSION);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
