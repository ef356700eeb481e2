// How the window is launched, without a window: what Qt is given of the
// arguments, the reference it opens on, where an asked-for geometry puts the
// window, and what is said when its platform cannot start.
#include "Launch.h"
#include "Placement.h"
#include "Platform.h"

#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

using TWords = std::vector<std::string>;
// Lets TWords and std::string serve as QTest data columns and QFETCH types.
Q_DECLARE_METATYPE(TWords)
Q_DECLARE_METATYPE(std::string)

class TestLaunch : public QObject {
    Q_OBJECT

private slots:
    // Qt sees each of its options as our parse found it, "-name" and then
    // the value, and nothing else: an option's value is never read as an
    // option, and no other argument is taken for one of Qt's.
    void qtArgumentsAreWhatTheParseFound_data()
    {
        QTest::addColumn<TWords>("args");
        QTest::addColumn<TWords>("qt");
        QTest::addColumn<std::string>("effects");
        // Our "--name=value" spelling reaches Qt as Qt's own "-name" followed by the value.
        QTest::newRow("--display=:N") << TWords{"--display=:7"} << TWords{"-display", ":7"} << std::string();
        QTest::newRow("-display :N") << TWords{"-display", ":7"} << TWords{"-display", ":7"} << std::string();
        QTest::newRow("--platform=offscreen")
            << TWords{"--platform=offscreen"} << TWords{"-platform", "offscreen"} << std::string();
        QTest::newRow("--platform offscreen")
            << TWords{"--platform", "offscreen"} << TWords{"-platform", "offscreen"} << std::string();
        // After --effects, "-reverse" is the list's name, so Qt gets no arguments at all.
        QTest::newRow("a list named -reverse is no switch of Qt's")
            << TWords{"--effects", "-reverse"} << TWords{} << std::string("-reverse");
        // "-platform" as the list's name does not take "--seed" as its value; --seed 1 is ours and
        // is not passed on.
        QTest::newRow("a list named -platform takes no value")
            << TWords{"--effects", "-platform", "--seed", "1"} << TWords{} << std::string("-platform");
        // Split at the "=", "-reverse" stays the value of -style, and --effects=x.txt is ours.
        QTest::newRow("a value like an option stays a value")
            << TWords{"-style=-reverse", "--effects=x.txt"} << TWords{"-style", "-reverse"} << std::string("x.txt");
        // --seed 3 is dropped from between Qt's switch and option, which keep their order.
        QTest::newRow("a switch, in the order given") << TWords{"-reverse", "--seed", "3", "-style", "Fusion"}
                                                      << TWords{"-reverse", "-style", "Fusion"} << std::string();
        // A repeated option reaches Qt once for each time it is given, in either spelling.
        QTest::newRow("repeated, each value in turn") << TWords{"-plugin", "a", "--seed", "3", "--plugin=b"}
                                                      << TWords{"-plugin", "a", "-plugin", "b"} << std::string();
        // Geometry options never reach Qt; the parse keeps the last one for the window, as
        // lastGeometryCounts shows.
        QTest::newRow("the geometry is the window's own")
            << TWords{"-qwindowgeometry", "+1+2", "-reverse", "--geometry=-3-4"} << TWords{"-reverse"} << std::string();
        // Bytes that are not valid UTF-8 pass to Qt unchanged.
        QTest::newRow("bytes as given") << TWords{"-qwindowtitle", "Wild \xC3\xA9 \xFF"}
                                        << TWords{"-qwindowtitle", "Wild \xC3\xA9 \xFF"} << std::string();
    }

    void qtArgumentsAreWhatTheParseFound()
    {
        QFETCH(TWords, args);
        QFETCH(TWords, qt);
        QFETCH(std::string, effects);
        // The program's name comes first, as in argv.
        args.insert(args.begin(), "quillovar");
        const TLaunch launch = ParseLaunch(args);
        // Each row must open the window; Problem says what went wrong if not.
        QVERIFY2(launch.OpenWindow(), qPrintable(launch.Problem));
        QCOMPARE(launch.QtArguments(), qt);
        QCOMPARE(launch.Effects.value_or(std::string()), effects);
    }

    // --replay - and --replay @FILE read a reference longer than one
    // argument may be, less the line break after it; what cannot be read,
    // or is no reference, is refused as a bad --replay is.
    void replayIsReadFromAFileOrStandardInput_data()
    {
        QTest::addColumn<QByteArray>("contents"); // of the file
        QTest::addColumn<QString>("replay");      // FILE stands for the file's name
        QTest::addColumn<QString>("problem");     // none: the window opens
        // "4294967295-" is 11 bytes, the largest 32-bit seed and its dash; 500000 "ds" pairs then
        // give 1,000,000 commands.
        QByteArray million = "4294967295-";
        for (int i = 0; i < 500000; ++i)
            million += "ds";
        // The fingerprint reads the same in lower and upper case, and both "\n" and "\r\n" are
        // dropped.
        QTest::newRow("a million commands from a file") << million + "-1f0c33aa\n"
                                                        << "@FILE" << QString();
        QTest::newRow("a million commands from standard input") << million + "-1F0C33AA\r\n"
                                                                << "-" << QString();
        // The name becomes the written file's path with ".missing" after it, a file never made.
        QTest::newRow("no file") << QByteArray() << "@FILE.missing"
                                 << "cannot read the reference from 'FILE.missing': No such file or directory";
        QTest::newRow("an empty file") << QByteArray("\n") << "@FILE"
                                       << "invalid reference in 'FILE': the reference is empty";
        // The space between the two references is read as a command.
        QTest::newRow("no reference on standard input")
            << QByteArray("42-s 43-s") << "-"
            << "invalid reference on standard input: unknown command ' ': the "
               "commands are s (surge) and d (Dweomer)";
    }

    void replayIsReadFromAFileOrStandardInput()
    {
        QFETCH(QByteArray, contents);
        QFETCH(QString, replay);
        QFETCH(QString, problem);
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString file = folder.path() + "/reference.txt";
        // Empty contents still leave a file, so standard input can be pointed at it in every row.
        std::ofstream(file.toStdString(), std::ios::binary) << contents.toStdString();
        replay.replace(QStringLiteral("FILE"), file);
        problem.replace(QStringLiteral("FILE"), file);

        // Standard input is saved, then pointed at the file, so "-" reads the same contents
        // "@FILE" would.
        const int saved = ::dup(STDIN_FILENO), input = ::open(file.toLocal8Bit().constData(), O_RDONLY | O_CLOEXEC);
        QVERIFY(saved >= 0 && input >= 0 && ::dup2(input, STDIN_FILENO) == STDIN_FILENO);
        ::close(input);
        // Only this parse runs with standard input on the file; it is put back right after, before
        // any check can return early.
        const TLaunch launch = ParseLaunch({"quillovar", "--replay", replay.toStdString(), "--effects", "x.txt"});
        ::dup2(saved, STDIN_FILENO);
        ::close(saved);

        if (!problem.isEmpty()) {
            QCOMPARE(launch.Action, TLaunch::TAction::BadUsage);
            QCOMPARE(launch.Problem, problem);
            return;
        }
        QVERIFY2(launch.OpenWindow(), qPrintable(launch.Problem));
        QVERIFY(launch.Replay);
        QCOMPARE(launch.Replay->Seed, 4294967295u);
        QCOMPARE(launch.Replay->Commands.size(), std::size_t{1'000'000});
        // The commands are the 1,000,000 bytes after "4294967295-", with the fingerprint and line
        // break left out.
        QCOMPARE(launch.Replay->Commands, contents.sliced(11, 1'000'000).toStdString());
        QCOMPARE(launch.Replay->Fingerprint, std::optional<TFingerprint>(0x1f0c33aau));
        QCOMPARE(launch.Effects, std::optional<std::string>("x.txt"));
    }

    // The house rules of the window's new run; a reference and a saved run
    // bring their own, so the options are refused with either, and before a
    // command, as the window's options are; so is a reference with a rule
    // this version does not know, named.
    void houseRuleOptions_data()
    {
        QTest::addColumn<TWords>("args");
        QTest::addColumn<QString>("rules");   // as a reference writes them, when the window opens
        QTest::addColumn<QString>("problem"); // bad usage: what it says
        QTest::newRow("none") << TWords{} << "" << QString();
        QTest::newRow("two, with a seed") << TWords{"--roll-dice", "--seed", "7", "--no-repeats"} << "rnd" << QString();
        QTest::newRow("only my list") << TWords{"--only-my-list", "--effects", "x.txt"} << "rl" << QString();
        // The rules read from the reference "42-RDN-2s" come out as the same "rnd" the two options
        // give.
        QTest::newRow("from a reference") << TWords{"--replay", "42-RDN-2s"} << "rnd" << QString();
        QTest::newRow("with --replay") << TWords{"--replay", "42-s", "--no-repeats"} << ""
                                       << "--replay takes the rules from the reference: it cannot go with --no-repeats";
        // Refused even when the rule comes before --replay.
        QTest::newRow("before --replay of a reference with rules")
            << TWords{"--roll-dice", "--replay", "42-rd-s"} << ""
            << "--replay takes the rules from the reference: it cannot go with --roll-dice";
        QTest::newRow("with --continue")
            << TWords{"--continue", "--only-my-list", "--roll-dice"} << ""
            << "--continue goes on with a saved run under its own rules: it cannot go with --only-my-list";
        // A rule option ahead of a command is refused as the window's options are.
        QTest::newRow("before a command") << TWords{"--no-repeats", "roll"} << ""
                                          << "--no-repeats before 'roll' is an option of the window";
        QTest::newRow("an unknown rule in --replay")
            << TWords{"--replay", "42-rnx-s"} << ""
            << "invalid reference '42-rnx-s': unknown rule 'x': this version knows l (only my list), n (no "
               "repeats) and d (dice rolled); a run is never replayed without a rule it was made with";
    }

    void houseRuleOptions()
    {
        QFETCH(TWords, args);
        QFETCH(QString, rules);
        QFETCH(QString, problem);
        args.insert(args.begin(), "quillovar");
        const TLaunch launch = ParseLaunch(args);
        if (!problem.isEmpty()) {
            QCOMPARE(launch.Action, TLaunch::TAction::BadUsage);
            QCOMPARE(launch.Problem, problem);
            return;
        }
        QVERIFY2(launch.OpenWindow(), qPrintable(launch.Problem));
        // With a reference its rules are the ones that count, and the option rules stay empty.
        const TRules& found = launch.Replay ? launch.Replay->Rules : launch.Rules;
        QCOMPARE(QString::fromStdString(FormatRules(found)), rules);
        if (launch.Replay)
            QVERIFY(!launch.Rules.Any());
    }

    // The last geometry given is the one the window takes.
    void lastGeometryCounts()
    {
        // The -qwindowgeometry and --geometry spellings count as one option, and the later value
        // wins.
        const TLaunch launch = ParseLaunch({"quillovar", "-qwindowgeometry", "+1+2", "--geometry=-3-4"});
        QCOMPARE(launch.Geometry, std::optional<QString>(QStringLiteral("-3-4")));
        // With no geometry given, none is asked for.
        QCOMPARE(ParseLaunch({"quillovar", "--seed", "1"}).Geometry, std::nullopt);
    }

    void geometryForms_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QPoint>("offset");
        QTest::addColumn<bool>("fromRight");
        QTest::addColumn<bool>("fromBottom");
        // An invalid QSize and the point (-1, -1) are what geometryForms compares when the parse
        // gives no size or no offset.
        const QSize noSize;
        const QPoint noOffset(-1, -1);
        QTest::newRow("size and place") << "100x50+10+20" << true << QSize(100, 50) << QPoint(10, 20) << false << false;
        QTest::newRow("place only") << "+99999+99999" << true << noSize << QPoint(99999, 99999) << false << false;
        // A minus measures from the right or the bottom, even with 0.
        QTest::newRow("from the right and the bottom") << "-0-0" << true << noSize << QPoint(0, 0) << true << true;
        // A leading "=" is allowed, and the two signs may differ.
        QTest::newRow("mixed, with =") << "=+5-7" << true << noSize << QPoint(5, 7) << false << true;
        QTest::newRow("size only, X") << "640X480" << true << QSize(640, 480) << noOffset << false << false;
        // An offset past int is held at 1,000,000.
        QTest::newRow("far beyond int") << "+99999999999999999999+1" << true << noSize << QPoint(1'000'000, 1) << false
                                        << false;
        // Empty text, a lone "=", a single offset, half a size, three offsets, stray letters or
        // spaces, and a size after the offsets are all refused.
        for (const char* bad : {"", "=", "+10", "10x", "x10", "+1+2+3", "a+1+2", "+1 +2", "-1-2x3"})
            QTest::newRow(qPrintable(QStringLiteral("invalid '%1'").arg(QLatin1String(bad))))
                << QString::fromLatin1(bad) << false << noSize << noOffset << false << false;
    }

    void geometryForms()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(QSize, size);
        QFETCH(QPoint, offset);
        QFETCH(bool, fromRight);
        QFETCH(bool, fromBottom);
        const std::optional<TGeometry> geometry = ParseGeometry(text);
        QCOMPARE(geometry.has_value(), valid);
        if (!geometry)
            return;
        // Absent parts are compared through the same values the data rows give.
        QCOMPARE(geometry->Size.value_or(QSize()), size);
        QCOMPARE(geometry->Offset.value_or(QPoint(-1, -1)), offset);
        QCOMPARE(geometry->FromRight, fromRight);
        QCOMPARE(geometry->FromBottom, fromBottom);
    }

    // Wherever the geometry asks for, the window stays inside the screen's
    // free area, as the centred placement keeps it; where the area is too
    // small, its left or top edge lies on the area's.
    void askedPlaceIsKeptInside_data()
    {
        QTest::addColumn<QString>("asked");
        QTest::addColumn<QRect>("desktop");
        QTest::addColumn<QRect>("screen");
        QTest::addColumn<QRect>("available");
        QTest::addColumn<QPoint>("at");
        const QRect big(0, 0, 1280, 1024);
        const QRect panel(0, 30, 1280, 994); // a panel along the top
        QTest::newRow("inside: as asked") << "+10+20" << big << big << big << QPoint(10, 20);
        // With a 690x335 window on 1280x1024, the furthest it can go is 1280-690 = 590 across and
        // 1024-335 = 689 down.
        QTest::newRow("from the bottom right corner") << "-0-0" << big << big << big << QPoint(590, 689);
        QTest::newRow("far right and down") << "+99999+99999" << big << big << big << QPoint(590, 689);
        // From the right, 99999 puts the left edge far off the screen; it is held at 0, 0.
        QTest::newRow("far left and up") << "-99999-99999" << big << big << big << QPoint(0, 0);
        // The panel's 30 pixels push the top edge down to 30.
        QTest::newRow("under a panel") << "+10+0" << big << big << panel << QPoint(10, 30);
        // With only a size, the window is centred by the 690x335 given to AskedPlace: (1280-690)/2
        // = 295 and (1024-335)/2 = 344, the half dropped.
        QTest::newRow("size only: centred") << "100x100" << big << big << big << QPoint(295, 344);
        // 640x300 is smaller than 690x335 both ways, so the left and top edges lie on the area's,
        // at 0, 0.
        QTest::newRow("too small a screen") << "+99999+99999" << QRect(0, 0, 640, 300) << QRect(0, 0, 640, 300)
                                            << QRect(0, 0, 640, 300) << QPoint(0, 0);
        QTest::newRow("on a second screen") << "+1300+10" << QRect(0, 0, 2304, 1024) << QRect(1280, 0, 1024, 768)
                                            << QRect(1280, 0, 1024, 768) << QPoint(1300, 10);
        QTest::newRow("far right of a second screen")
            << "+99999+10" << QRect(0, 0, 2304, 1024) << QRect(1280, 0, 1024, 768) << QRect(1280, 0, 1024, 768)
            << QPoint(1614, 10);
    }

    void askedPlaceIsKeptInside()
    {
        QFETCH(QString, asked);
        QFETCH(QRect, desktop);
        QFETCH(QRect, screen);
        QFETCH(QRect, available);
        QFETCH(QPoint, at);
        const std::optional<TGeometry> geometry = ParseGeometry(asked);
        QVERIFY(geometry);
        // The window is 690x335 in every row, whatever size the geometry asks for.
        QCOMPARE(AskedPlace(*geometry, QSize(690, 335), desktop, screen, available), at);
    }

    // A platform that is not there is named, with those that are (in order),
    // from Qt's own fatal message.
    void missingPlatformIsNamed_data()
    {
        QTest::addColumn<QStringList>("missing");
        QTest::addColumn<QString>("fatal");
        QTest::addColumn<QString>("said");
        const QString qt = QStringLiteral("This application failed to start because no Qt platform plugin could be "
                                          "initialized. Reinstalling the application may fix this problem.\n");
        const QString start =
            QStringLiteral("quillovar: the window cannot open: there is no Qt platform plugin named ");
        // The plugins there are listed sorted, not in Qt's order.
        QTest::newRow("one") << QStringList{"nonsense"}
                             << qt + "\nAvailable platform plugins are: xcb, eglfs, offscreen.\n"
                             << start + "'nonsense' (those there are: eglfs, offscreen, xcb)";
        QTest::newRow("a list of them, each tried")
            << QStringList{"foo", "bar"} << qt + "\nAvailable platform plugins are: xcb.\n"
            << start + "'foo' or 'bar' (those there are: xcb)";
        // With no "Available platform plugins" line in Qt's message, none is said to be installed.
        QTest::newRow("none there") << QStringList{"xcb"} << qt << start + "'xcb' (none is installed)";
    }

    void missingPlatformIsNamed()
    {
        QFETCH(QStringList, missing);
        QFETCH(QString, fatal);
        QFETCH(QString, said);
        QCOMPARE(QString::fromStdString(platform::MissingPlatform(missing, fatal)), said);
    }
};

// QTEST_GUILESS_MAIN makes only a core application, so no window system is needed.
QTEST_GUILESS_MAIN(TestLaunch)

#include "test_launch.moc"
