// How the window is launched, without a window: what Qt is given of the
// arguments, and what is said when its platform cannot start.
#include "Options.h"
#include "Platform.h"

#include <QTest>

#include <string>
#include <vector>

using TWords = std::vector<std::string>;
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
        QTest::newRow("--display=:N") << TWords{"--display=:7"} << TWords{"-display", ":7"} << std::string();
        QTest::newRow("-display :N") << TWords{"-display", ":7"} << TWords{"-display", ":7"} << std::string();
        QTest::newRow("--platform=offscreen")
            << TWords{"--platform=offscreen"} << TWords{"-platform", "offscreen"} << std::string();
        QTest::newRow("--platform offscreen")
            << TWords{"--platform", "offscreen"} << TWords{"-platform", "offscreen"} << std::string();
        QTest::newRow("a list named -reverse is no switch of Qt's")
            << TWords{"--effects", "-reverse"} << TWords{} << std::string("-reverse");
        QTest::newRow("a list named -platform takes no value")
            << TWords{"--effects", "-platform", "--seed", "1"} << TWords{} << std::string("-platform");
        QTest::newRow("a value like an option stays a value")
            << TWords{"-style=-reverse", "--effects=x.txt"} << TWords{"-style", "-reverse"} << std::string("x.txt");
        QTest::newRow("a switch, in the order given") << TWords{"-reverse", "--seed", "3", "-style", "Fusion"}
                                                      << TWords{"-reverse", "-style", "Fusion"} << std::string();
        QTest::newRow("repeated, each value in turn") << TWords{"-plugin", "a", "--seed", "3", "--plugin=b"}
                                                      << TWords{"-plugin", "a", "-plugin", "b"} << std::string();
        QTest::newRow("bytes as given") << TWords{"-qwindowtitle", "Wild \xC3\xA9 \xFF"}
                                        << TWords{"-qwindowtitle", "Wild \xC3\xA9 \xFF"} << std::string();
    }

    void qtArgumentsAreWhatTheParseFound()
    {
        QFETCH(TWords, args);
        QFETCH(TWords, qt);
        QFETCH(std::string, effects);
        args.insert(args.begin(), "quillovar");
        const TLaunch launch = ParseLaunch(args);
        QVERIFY2(launch.OpenWindow(), qPrintable(launch.Problem));
        QCOMPARE(launch.QtArguments(), qt);
        QCOMPARE(launch.Effects.value_or(std::string()), effects);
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
        QTest::newRow("one") << QStringList{"nonsense"}
                             << qt + "\nAvailable platform plugins are: xcb, eglfs, offscreen.\n"
                             << start + "'nonsense' (those there are: eglfs, offscreen, xcb)";
        QTest::newRow("a list of them, each tried")
            << QStringList{"foo", "bar"} << qt + "\nAvailable platform plugins are: xcb.\n"
            << start + "'foo' or 'bar' (those there are: xcb)";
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

QTEST_GUILESS_MAIN(TestLaunch)

#include "test_launch.moc"
