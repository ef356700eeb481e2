// The window as a screen reader sees it, offscreen: names and roles, the
// value lines' text and the captions that label them.
#include "Controls.h"
#include "FrmMain.h"
#include "Version.h"
#include "sheet.h"

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A working folder with a one-template effect list.
class TFolder {
public:
    // Writes Surges.txt into the temporary folder and makes that folder current, so each test's
    // TMain opens the relative name "Surges.txt" from there.
    TFolder()
    {
        QFile file(Dir.filePath("Surges.txt"));
        if (file.open(QIODevice::WriteOnly))
            file.write("0001 A template for %caster%.\r\n");
        Old = QDir::currentPath();
        QDir::setCurrent(Dir.path());
    }
    // Restoring in the body runs before Dir is destroyed, so the temporary folder is no longer
    // current when it is removed.
    ~TFolder() { QDir::setCurrent(Old); }

private:
    QTemporaryDir Dir;
    QString Old;
};

// Null when Qt offers no interface for the object, which the button test checks before using it.
QAccessibleInterface* Iface(QObject* object)
{
    return QAccessible::queryAccessibleInterface(object);
}

QString LineText(QWidget* line)
{
    QAccessibleTextInterface* text = Iface(line)->textInterface();
    // The whole text, from 0 to the character count; "<no text>" makes a line without a text
    // interface fail its comparison with a readable value.
    return text ? text->text(0, text->characterCount()) : QStringLiteral("<no text>");
}

} // namespace

class TestAccessibility : public QObject {
    Q_OBJECT

private slots:
    // Each row: the button's object name, its accessible name and its description; only the paper
    // clip carries a description.
    void buttonsAreNamedPushButtons_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("description");
        QTest::newRow("Surge") << "SpeedButton4"
                               << "Surge"
                               << "";
        QTest::newRow("Dweomer") << "SpeedButton3"
                                 << "Dweomer"
                                 << "";
        QTest::newRow("Exit") << "SpeedButton2"
                              << "Exit"
                              << "";
        QTest::newRow("the paper clip") << "SpeedButton1"
                                        << "Copy"
                                        << "Copy";
    }

    void buttonsAreNamedPushButtons()
    {
        QFETCH(QString, button);
        QFETCH(QString, name);
        QFETCH(QString, description);
        TFolder folder;
        TMain window(std::string("Surges.txt"));
        QAccessibleInterface* iface = Iface(window.findChild<QWidget*>(button));
        QVERIFY(iface);
        QCOMPARE(iface->role(), QAccessible::Button);
        QCOMPARE(iface->text(QAccessible::Name), name);
        QCOMPARE(iface->text(QAccessible::Description), description);
        // A screen reader can press each button: the press action must be among its actions.
        QVERIFY(iface->actionInterface());
        QVERIFY(iface->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
        // The buttons' looks stay their own: no tooltip came with the names.
        QVERIFY(window.findChild<QWidget*>(button)->toolTip().isEmpty());
    }

    void valueLinesAreTextLabelledByTheirCaptions_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("caption");
        QTest::newRow("Target") << "LblTarget"
                                << "Target:";
        QTest::newRow("Duration") << "LblDuration"
                                  << "Duration:";
        QTest::newRow("Special") << "LblSpecial"
                                 << "Special:";
        QTest::newRow("Effect") << "LblEffect"
                                << "Effect:";
    }

    // Each value line reads as static text whose text and name are its shown caption, and it is
    // paired with exactly one caption label, both ways.
    void valueLinesAreTextLabelledByTheirCaptions()
    {
        QFETCH(QString, line);
        QFETCH(QString, caption);
        TFolder folder;
        TMain window(std::string("Surges.txt"));
        auto* value = window.findChild<TLabel*>(line);
        QVERIFY(value);
        QAccessibleInterface* iface = Iface(value);
        QCOMPARE(iface->role(), QAccessible::StaticText);
        QVERIFY(iface->textInterface());
        QVERIFY(!value->Caption().isEmpty());
        // Caption() is the line's raw text; ShownText resolves its ampersands and CR LF pairs, so
        // the reader gets what is drawn.
        QCOMPARE(LineText(value), TLabel::ShownText(value->Caption()));
        QCOMPARE(iface->text(QAccessible::Name), TLabel::ShownText(value->Caption()));

        // The Label relation leads to the caption ("Target:" and the like), and that caption's
        // Labelled relation must lead back to this very widget.
        const auto labels = iface->relations(QAccessible::Label);
        QCOMPARE(labels.size(), 1);
        QCOMPARE(labels.front().first->role(), QAccessible::StaticText);
        QCOMPARE(labels.front().first->text(QAccessible::Name), caption);

        const auto labelled = labels.front().first->relations(QAccessible::Labelled);
        QCOMPARE(labelled.size(), 1);
        QCOMPARE(labelled.front().first->object(), value);
    }

    // The logo is a graphic named with the major.minor version, both shapes are separators, and
    // Label10, a help line, has its own name but no caption pairing.
    void logoAndShapes()
    {
        TFolder folder;
        TMain window(std::string("Surges.txt"));
        QCOMPARE(Iface(window.findChild<QWidget*>(QStringLiteral("Image1")))->role(), QAccessible::Graphic);
        QCOMPARE(Iface(window.findChild<QWidget*>(QStringLiteral("Image1")))->text(QAccessible::Name),
                 QStringLiteral("Quillovar v" QUILLOVAR_VERSION_MAJOR_MINOR));
        QCOMPARE(Iface(window.findChild<QWidget*>(QStringLiteral("Shape1")))->role(), QAccessible::Separator);
        QCOMPARE(Iface(window.findChild<QWidget*>(QStringLiteral("Shape2")))->role(), QAccessible::Separator);
        QCOMPARE(Iface(window.findChild<QWidget*>(QStringLiteral("Label10")))->text(QAccessible::Name),
                 QStringLiteral("Exit: Exit the application as quickly as possible."));
        QVERIFY(Iface(window.findChild<QWidget*>(QStringLiteral("Label10")))->relations(QAccessible::Label).isEmpty());
    }

    // A new sheet shows in the lines' text at once.  (The announcements need
    // a platform with an accessibility bridge: the AT-SPI end-to-end test
    // hears them.)
    void newSheetIsRead()
    {
        TFolder folder;
        TMain window(std::string("Surges.txt"));
        // Starts from the window's sheet so that only Target and Effect change.
        SurgeSheet sheet = window.Sheet();
        sheet.Target = "AD&&D fans";
        sheet.Effect = "Rain\r\nof frogs.";
        window.SetSheet(sheet);
        QCOMPARE(LineText(window.findChild<QWidget*>(QStringLiteral("LblTarget"))), QStringLiteral("AD&D fans"));
        QCOMPARE(Iface(window.findChild<QWidget*>(QStringLiteral("LblTarget")))->text(QAccessible::Name),
                 QStringLiteral("AD&D fans"));
        QCOMPARE(LineText(window.findChild<QWidget*>(QStringLiteral("LblEffect"))), QStringLiteral("Rain\nof frogs."));
        QAccessibleTextInterface* text =
            Iface(window.findChild<QWidget*>(QStringLiteral("LblEffect")))->textInterface();
        // "Rain\nof frogs." is 14 characters: indices 5 and 6 hold "of", and from 10 only "ogs."
        // is left, so an end of 99 stops at the text's end.
        QCOMPARE(text->characterCount(), 14);
        QCOMPARE(text->text(5, 7), QStringLiteral("of"));
        QCOMPARE(text->text(10, 99), QStringLiteral("ogs."));
    }

    void shownText_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("shown");
        // ShownText resolves "&&" to one "&", drops any other lone "&" (as in "&Surge" or the
        // trailing "x&"), and turns CR LF into LF.
        QTest::newRow("access key") << "&Surge"
                                    << "Surge";
        QTest::newRow("doubled ampersand") << "AD&&D"
                                           << "AD&D";
        // Left to right: "&&" gives "&", then "&b" is an access key and gives "b".
        QTest::newRow("three ampersands") << "a&&&b"
                                          << "a&b";
        QTest::newRow("trailing ampersand") << "x&"
                                            << "x";
        QTest::newRow("CR LF") << "one\r\ntwo\r\n"
                               << "one\ntwo\n";
        // Only the CR LF pair is folded; a CR or an LF alone stays as it is.
        QTest::newRow("lone CR and LF kept") << "a\rb\nc"
                                             << "a\rb\nc";
        QTest::newRow("empty") << ""
                               << "";
    }

    void shownText()
    {
        QFETCH(QString, caption);
        QFETCH(QString, shown);
        QCOMPARE(TLabel::ShownText(caption), shown);
    }
};

int main(int argc, char** argv)
{
    // Widgets and their accessible interfaces need a QApplication before any window is made.
    QApplication app(argc, argv);
    TestAccessibility test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_accessibility.moc"
