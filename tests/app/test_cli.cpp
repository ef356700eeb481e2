// The command line, in process.
#include "CommandLine.h"
#include "Version.h"

#include <QCoreApplication>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

const QString Fixtures = QStringLiteral(QUILLOVAR_FIXTURES);

struct TResult {
    TLaunch launch;
    QString out, err;
};

// Runs the command line in process: the program name goes first as argv[0] would, and both streams
// write into the result's strings.
TResult Invoke(QStringList args)
{
    TResult result;
    QTextStream out(&result.out), err(&result.err);
    args.prepend(QStringLiteral("quillovar"));
    result.launch = TCommandLine(out, err).Run(args);
    return result;
}

// name labels the test instance, status is the expected exit code, and inErr a piece of text that
// standard error must contain.
struct UsageCase {
    const char* name;
    QStringList args;
    int status;
    const char* inErr;
};

class Usage : public testing::TestWithParam<UsageCase> {};

// Every bad usage opens no window, ends with its status, says why on standard error and writes
// nothing on standard output.
TEST_P(Usage, BadUsageIsReportedOnStderr)
{
    const auto& c = GetParam();
    const TResult r = Invoke(c.args);
    EXPECT_FALSE(r.launch.OpenWindow);
    EXPECT_EQ(r.launch.ExitCode, c.status);
    EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.inErr))) << r.err.toStdString();
    EXPECT_TRUE(r.out.isEmpty()) << r.out.toStdString();
}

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
                    UsageCase{"effects_missing_value", {"--effects"}, 2, "Missing value after '--effects'"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CommandLine, WindowOptions)
{
    // With no arguments the window opens with no seed and no list named.
    const TResult plain = Invoke({});
    EXPECT_TRUE(plain.launch.OpenWindow);
    EXPECT_FALSE(plain.launch.Seed);
    const TResult seeded = Invoke({"--seed", "4294967295"});
    EXPECT_TRUE(seeded.launch.OpenWindow);
    EXPECT_EQ(seeded.launch.Seed, 4294967295u);
    const TResult named = Invoke({"--effects", "tonight.txt"});
    EXPECT_TRUE(named.launch.OpenWindow);
    EXPECT_EQ(named.launch.Effects, "tonight.txt");
    EXPECT_FALSE(plain.launch.Effects);
    // OpensWindow judges the arguments without running them; any command, --help or a bad value
    // keeps the window shut.
    EXPECT_TRUE(TCommandLine::OpensWindow({"quillovar", "--seed", "0"}));
    EXPECT_TRUE(TCommandLine::OpensWindow({"quillovar", "--effects", "tonight.txt"}));
    EXPECT_FALSE(TCommandLine::OpensWindow({"quillovar", "roll"}));
    EXPECT_FALSE(TCommandLine::OpensWindow({"quillovar", "--help"}));
    EXPECT_FALSE(TCommandLine::OpensWindow({"quillovar", "--seed", "x"})) << "errors are reported without a display";
}

TEST(CommandLine, HelpAndVersion)
{
    // Each case: the arguments and a piece of text that standard output must hold; roll --help and
    // check --help appear twice to check two pieces each.
    struct { QStringList args; const char* text; } cases[] = {
        {{"--help"}, "roll    roll surges"},
        {{"-h"}, "--seed <N>"},
        {{"roll", "--help"}, "--count <K>"},
        {{"check", "--help"}, "Exit status: 0 nothing to report"},
        // Both commands that read a list state where it is looked for.
        {{"roll", "--help"}, "Surges.txt in the current folder"},
        {{"check", "--help"}, "your own list, $XDG_DATA_HOME/quillovar/Surges.txt"},
        {{"edit", "--help"}, "A list that is already there is never changed."},
        {{"--version"}, "quillovar " QUILLOVAR_VERSION},
    };
    // Help and version all end with status 0, no window and nothing on standard error.
    for (const auto& c : cases) {
        const TResult r = Invoke(c.args);
        EXPECT_EQ(r.launch.ExitCode, 0) << c.args.join(' ').toStdString();
        EXPECT_FALSE(r.launch.OpenWindow);
        EXPECT_TRUE(r.out.contains(QString::fromUtf8(c.text))) << r.out.toStdString();
        EXPECT_TRUE(r.err.isEmpty());
    }
}

TEST(Roll, TextOutputOfASeededRoll)
{
    // Seed 0 and the fixture list pin the exact text of two sheets, so any change in the number or
    // order of draws shows here.
    const TResult r = Invoke({"roll", "--seed", "0", "--count", "2", "--effects", Fixtures + "/Surges.txt"});
    EXPECT_EQ(r.launch.ExitCode, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out.toStdString(),
              "Target: Next rat talked to by Caster.\n"
              "Duration: 1 month.\n"
              "Special: Insight: caster knows surge effects (if not obvious).\n"
              "\n"
              "Effect: A portal near the caster is opened that leads to one of the targets (and from that target to "
              "the caster, ofcourse). If the target IS the caster a minor globe of anihilation will be formed.\n"
              "\n"
              "Target: See effect.\n"
              "Duration: 5 hours.\n"
              "Special: None\n"
              "Effect: The sky turns plaid.\n");
}

TEST(Roll, JsonLinesParseAndKeepTheLinesAsHeld)
{
    const TResult r = Invoke({"roll", "--seed", "12345", "--count", "50", "--json", "--effects", Fixtures + "/Surges.txt"});
    ASSERT_EQ(r.launch.ExitCode, 0);
    // One JSON object per line, empty lines skipped; 50 rolls must give 50 lines.
    const QStringList lines = r.out.split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 50);
    bool sawCrLf = false;
    for (const QString& line : lines) {
        QJsonParseError error;
        const QJsonDocument doc = QJsonDocument::fromJson(line.toUtf8(), &error);
        ASSERT_EQ(error.error, QJsonParseError::NoError) << line.toStdString();
        const QJsonObject o = doc.object();
        // QJsonObject lists its keys sorted, so this checks the set of keys; the order as written
        // is checked on the raw text below.
        EXPECT_EQ(o.keys(), (QStringList{"duration", "effect", "special", "target"}));
        // At least one Special value must keep its CR LF, so the JSON holds the lines as rolled
        // rather than trimmed.
        sawCrLf |= o["special"].toString().endsWith("\r\n");
    }
    EXPECT_TRUE(sawCrLf);
    EXPECT_TRUE(lines.first().startsWith("{\"target\":")) << "keys in the order of the sheet";
}

TEST(Roll, JsonEscapesWhatTheListHolds)
{
    const TResult r = Invoke({"roll", "--seed", "3", "--count", "200", "--json", "--effects", Fixtures + "/escapes.txt"});
    ASSERT_EQ(r.launch.ExitCode, 0);
    // The fixture's template as it should read after parsing: a quote, a backslash, a tab, a BEL
    // control character and a euro sign, all carried through the JSON intact.
    const QString expected = QString::fromUtf8("Quote \" slash \\ tab \t bell \x07 euro \u20ac end");
    int seen = 0;
    for (const QString& line : r.out.split(u'\n', Qt::SkipEmptyParts)) {
        QJsonParseError error;
        const QJsonObject o = QJsonDocument::fromJson(line.toUtf8(), &error).object();
        ASSERT_EQ(error.error, QJsonParseError::NoError) << line.toStdString();
        seen += o["effect"].toString() == expected;
    }
    // 200 rolls at seed 3 must draw that template at least once.
    EXPECT_GT(seen, 0);
}

TEST(Roll, DweomerRunsTheCheckOnOneSheet)
{
    const TResult r = Invoke({"roll", "--seed", "5", "--count", "40", "--json", "--dweomer", "--effects", Fixtures + "/Surges.txt"});
    ASSERT_EQ(r.launch.ExitCode, 0);
    // 40 checked rolls must show one of the two outcomes' texts as a JSON string.
    EXPECT_TRUE(r.out.contains("\"Normal\"") || r.out.contains("\"See effect\""));
}

TEST(Roll, MissingDefaultListIsReportedAndRollsBuiltInEffects)
{
    const QString old = QDir::currentPath();
    // Rolls from the temporary folder, taken to hold no Surges.txt; the old folder comes back
    // before any check, so a failure leaves the current folder as it was.
    QDir::setCurrent(QDir::tempPath());
    const TResult r = Invoke({"roll", "--seed", "1"});
    QDir::setCurrent(old);
    // A missing default list is only reported: the roll still ends with 0 and prints sheets drawn
    // from the built-in effects.
    EXPECT_EQ(r.launch.ExitCode, 0);
    EXPECT_EQ(r.err, "quillovar: Surges.txt: File not found.\n");
    EXPECT_TRUE(r.out.startsWith("Target: "));
}

TEST(Roll, UnreadableEffectsFileEndsWithStatus2)
{
    // A list named with --effects that cannot be read stops the roll with status 2 before anything
    // is printed.
    const TResult r = Invoke({"roll", "--effects", Fixtures + "/missing.txt"});
    EXPECT_EQ(r.launch.ExitCode, 2);
    EXPECT_TRUE(r.err.endsWith("missing.txt: File not found.\n")) << r.err.toStdString();
    EXPECT_TRUE(r.out.isEmpty());
}

TEST(Check, ReportsOneOfEachFinding)
{
    const QString file = Fixtures + "/findings.txt";
    const TResult r = Invoke({"check", file});
    EXPECT_EQ(r.launch.ExitCode, 1);
    EXPECT_EQ(r.out.toStdString(),
              (file + ":2: %Target% is replaced like %target%, but only the lower-case form counts for the Target line\n" +
               file + ":3: %monster% is no placeholder and stays as written\n" +
               file + ":4: line of 3 characters gives an empty template\n" +
               file + ":5: line of 265 characters is cut at 260\n" +
               file + ":6: line ends in LF where the lines before end in CR LF\n" +
               file + ":7: Ctrl-Z ends the file here; the lines after it are not loaded\n" +
               "7 templates, 6 of them set the Target line to \"See effect.\"\n").toStdString());
}

TEST(Check, CleanListAndUnreadableFile)
{
    // A list with nothing to report gives status 0 and the summary alone; a missing file and a
    // folder both give 2.
    const TResult clean = Invoke({"check", Fixtures + "/Surges.txt"});
    EXPECT_EQ(clean.launch.ExitCode, 0);
    EXPECT_EQ(clean.out, "3 templates, 1 of them set the Target line to \"See effect.\"\n");
    const TResult missing = Invoke({"check", Fixtures + "/missing.txt"});
    EXPECT_EQ(missing.launch.ExitCode, 2);
    EXPECT_TRUE(missing.err.endsWith("File not found.\n"));
    const TResult folder = Invoke({"check", Fixtures});
    EXPECT_EQ(folder.launch.ExitCode, 2);
}

} // namespace

int main(int argc, char** argv)
{
    // The name and version are set so that --version prints "quillovar " followed by
    // QUILLOVAR_VERSION, as HelpAndVersion expects.
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName("quillovar");
    QCoreApplication::setApplicationVersion(QUILLOVAR_VERSION);
    // InitGoogleTest takes its own flags out of argc and argv before the tests run.
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
