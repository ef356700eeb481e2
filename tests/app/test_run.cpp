// The window's run, offscreen: every sheet kept, stepped back and forth with
// the keys and the pointer's buttons, rolled on after a step back, shown in
// the history window, found in the right-click menu, opened from a
// reference; and the tooltip of a line that its label cuts off.
#include "Controls.h"
#include "FrmMain.h"
#include "History.h"
#include "Platform.h"
#include "RunStore.h"
#include "effectlist.h"
#include "error_boxes.h"
#include "session.h"
#include "surge.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <QTimer>
#include <QToolTip>

#include <memory>
#include <new>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

// Templates that fill the Target line and keep the Effect line long enough
// to wrap; an ampersand pair shows as one.
const QByteArray ListBytes = "0001 %target% and %caster% trade places with the nearest %objects%.\r\n"
                             "0002 Rock&&Roll: %caster% sings for one round.\r\n"
                             "0003 A rain of %objects% falls on %target%.\r\n";

// Templates with dice to roll, for the house rules.
const QByteArray DiceListBytes = "0001 %target% takes 3d6 fire damage.\r\n"
                                 "0002 A rain of %objects% falls for d4 rounds.\r\n";

constexpr std::uint32_t Seed = 42;

// An effect list in a folder of its own, named to the window by its path.
class TList {
public:
    explicit TList(const QByteArray& bytes = ListBytes) : Bytes(bytes)
    {
        QFile file(Dir.filePath("Surges.txt"));
        if (!file.open(QIODevice::WriteOnly) || file.write(Bytes) != Bytes.size())
            qFatal("cannot write the effect list");
    }
    std::string Path() const { return QFile::encodeName(Dir.filePath("Surges.txt")).toStdString(); }
    static TEffectList Templates() { return ParseEffectList(ListBytes.toStdString()); }
    static TFingerprint Print() { return ListFingerprint(ListBytes.toStdString()); }
    // The templates this one holds, and their fingerprint.
    TEffectList Held() const { return ParseEffectList(Bytes.toStdString()); }
    TFingerprint HeldPrint() const { return ListFingerprint(Bytes.toStdString()); }

private:
    QByteArray Bytes;
    QTemporaryDir Dir;
};

// A window seeded with Seed whose clicks and roars are counted, not heard.
struct TSeededWindow {
    explicit TSeededWindow(const TList& list, const std::optional<TReference>& replay = std::nullopt,
                           std::uint32_t seed = Seed, const TRules& rules = {})
        : Window(
              list.Path(),
              [this, seed](TRollContext& dice) {
                  dice.PlatformSeed = seed;
                  dice.PlayClick = [this] { ++Clicks; };
                  dice.PlayRoar = [this] { ++Roars; };
              },
              replay, rules)
    {
    }
    TSeededWindow(const TSeededWindow&) = delete;
    TSeededWindow& operator=(const TSeededWindow&) = delete;

    int Clicks = 0, Roars = 0;
    TMain Window;
};

// The sheets a reference names, as roll --replay prints them.
std::vector<SurgeSheet> Replayed(const std::string& commands, std::vector<TMaker>* makers = nullptr)
{
    std::vector<SurgeSheet> sheets;
    TRollContext dice;
    Replay(TReference{Seed, commands, std::nullopt}, dice, TList::Templates(),
           [&](const SurgeSheet& sheet, const TMaker& maker) {
               sheets.push_back(sheet);
               if (makers)
                   makers->push_back(maker);
           });
    return sheets;
}

// Types the commands' keys into the window: s for a surge, d for a Dweomer
// check.
void Type(TMain& window, const std::string& commands)
{
    for (const char c : commands)
        QTest::keyClick(&window, c == 's' ? Qt::Key_S : Qt::Key_D);
}

void Back(TMain& window)
{
    QTest::keyClick(&window, Qt::Key_Left, Qt::AltModifier);
}

void Forward(TMain& window)
{
    QTest::keyClick(&window, Qt::Key_Right, Qt::AltModifier);
}

// A press and release of one of the pointer's buttons over `widget`.
void PointerButton(QWidget* widget, Qt::MouseButton button)
{
    const QPoint at(widget->width() / 2, widget->height() / 2);
    QMouseEvent press(QEvent::MouseButtonPress, at, widget->mapToGlobal(at), button, button, Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, widget->mapToGlobal(at), button, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &release);
}

// What the next roll of the window's dice would give: equal for dice that
// stand alike.
std::pair<std::uint32_t, SurgeSheet> NextRoll(const TMain& window)
{
    TRollContext dice = window.RollContext();
    dice.PlayClick = nullptr;
    dice.PlayRoar = nullptr;
    SurgeSheet sheet;
    RollSurge(dice, sheet, window.EffectList());
    return {dice.PlatformSeed, sheet};
}

template <class T>
T* Control(const TMain& window, const char* name)
{
    T* control = window.findChild<T*>(QString::fromLatin1(name), Qt::FindDirectChildrenOnly);
    if (!control)
        qFatal("the window has no control named %s", name);
    return control;
}

// The tooltip the window shows with the pointer resting at `at`, as plain
// text; none when it shows none.
std::optional<QString> TooltipAt(TMain& window, QPoint at)
{
    QToolTip::hideText(); // after a moment
    if (!QTest::qWaitFor([] { return !QToolTip::isVisible(); }))
        qFatal("the tooltip stays on show");
    QHelpEvent help(QEvent::ToolTip, at, window.mapToGlobal(at));
    QApplication::sendEvent(&window, &help);
    if (!QToolTip::isVisible())
        return std::nullopt;
    QTextDocument shown;
    shown.setHtml(QToolTip::text());
    // The text stands in a table as wide as the window, whose cell has a
    // line of its own in plain text.
    QString text = shown.toPlainText();
    if (text.startsWith(u'\n') && text.endsWith(u'\n'))
        text = text.sliced(1).chopped(1);
    return text;
}

// The tooltip on show.
const QWidget* TooltipLabel()
{
    for (const QWidget* widget : QApplication::topLevelWidgets())
        if (widget->objectName() == QLatin1String("qtooltip_label") && widget->isVisible())
            return widget;
    return nullptr;
}

// Opens the right-click menu at the window's centre and hands it to `use`
// while it is open; `use` closes it or picks a command.
void WithMenu(TMain& window, const std::function<void(QMenu&)>& use)
{
    bool opened = false;
    QTimer::singleShot(0, &window, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        opened = true;
        use(*menu);
    });
    const QPoint at(300, 250);
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, window.mapToGlobal(at));
    QApplication::sendEvent(&window, &event);
    QVERIFY2(opened, "no menu opened");
}

// The sheets of a reference, replayed under its rules on `list`.
std::vector<SurgeSheet> ReplayedOn(const TReference& reference, const TEffectList& list)
{
    std::vector<SurgeSheet> sheets;
    TRollContext dice;
    Replay(reference, dice, list, [&](const SurgeSheet& sheet, const TMaker&) { sheets.push_back(sheet); });
    return sheets;
}

// The house rules as a reference writes them ("rnd"; "" for none).
TRules RulesOf(const QString& letters)
{
    if (letters.isEmpty())
        return {};
    const TRulesParse parse = ParseRules(letters.toStdString());
    if (!parse.Rules)
        qFatal("no rules: %s", parse.Error.c_str());
    return *parse.Rules;
}

// The right-click menu's house rules, each with whether it is checked, in
// the order shown, their access-key marks left out.
QStringList RulesInMenu(TMain& window)
{
    QStringList shown;
    WithMenu(window, [&](QMenu& menu) {
        for (const QAction* action : menu.actions())
            if (const QMenu* rules = action->menu<QMenu*>()) {
                for (const QAction* rule : rules->actions())
                    shown << rule->text().remove(u'&') + (rule->isChecked() ? " [x]" : " [ ]");
            }
        menu.close();
    });
    return shown;
}

// Picks the house rule named `rule` in the right-click menu, with the keys,
// as a user does: the submenu opened, the rule made current, Enter.
void PickRule(TMain& window, const QString& rule)
{
    WithMenu(window, [&](QMenu& menu) {
        for (QAction* action : menu.actions())
            if (action->menu<QMenu*>())
                menu.setActiveAction(action);
        QTest::keyClick(&menu, Qt::Key_Right);
        auto* rules = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!rules || rules == &menu) {
            menu.close();
            QFAIL("the house rules did not open");
        }
        for (QAction* action : rules->actions())
            if (action->text().remove(u'&') == rule)
                rules->setActiveAction(action);
        QTest::keyClick(rules, Qt::Key_Return);
    });
}
} // namespace

class TestRun : public QObject {
    Q_OBJECT

private slots:
    // A session of Surge and Dweomer, stepped back to its start and forth to
    // its end, shows the sheets of its reference, each exactly, and rolls
    // nothing and sounds nothing on the way.
    void stepsThroughTheSheetsOfItsReference()
    {
        TList list;
        TSeededWindow seeded(list);
        TMain& window = seeded.Window;
        const std::string commands = "sdsddsd"; // the start-up surge first
        Type(window, commands.substr(1));
        const std::vector<SurgeSheet> expected = Replayed(commands);
        QCOMPARE(window.Session().Size(), expected.size());
        QCOMPARE(window.Sheet(), expected.back());
        QCOMPARE(FormatReference(window.Session().Reference(expected.size() - 1)),
                 "42-sds2dsd-" + FormatFingerprint(TList::Print()));

        const int clicks = seeded.Clicks;
        const auto next = NextRoll(window);
        for (std::size_t i = expected.size() - 1; i-- > 0;) {
            Back(window);
            QCOMPARE(window.SheetShown(), std::optional(i));
            QCOMPARE(window.Sheet(), expected[i]);
        }
        Back(window); // nothing before the first
        QCOMPARE(window.SheetShown(), std::optional<std::size_t>(0));
        QCOMPARE(window.Sheet(), expected.front());
        for (std::size_t i = 1; i < expected.size(); ++i) {
            Forward(window);
            QCOMPARE(window.Sheet(), expected[i]);
        }
        Forward(window); // nothing after the last
        QCOMPARE(window.Sheet(), expected.back());
        QCOMPARE(seeded.Clicks, clicks);
        QCOMPARE(seeded.Roars, 0);
        QCOMPARE(NextRoll(window), next);
        QCOMPARE(window.Session().Size(), expected.size());
    }

    // Past the latest sheets, which the window keeps as made, an older sheet
    // is made again from the history, and comes back just as exactly.
    void stepsBackBeyondTheLatestSheets()
    {
        TList list;
        TSeededWindow seeded(list);
        TMain& window = seeded.Window;
        std::string commands = "s";
        for (int i = 0; i < 150; ++i)
            commands += i % 5 == 1 ? 's' : 'd';
        Type(window, commands.substr(1));
        const std::vector<SurgeSheet> expected = Replayed(commands);
        const int clicks = seeded.Clicks;
        for (std::size_t i = expected.size() - 1; i-- > expected.size() - 100;) {
            Back(window);
            QCOMPARE(window.Sheet(), expected[i]);
        }
        for (const std::size_t i :
             {std::size_t{0}, std::size_t{63}, std::size_t{64}, std::size_t{65}, std::size_t{129}}) {
            window.ShowRunSheet(i);
            QCOMPARE(window.Sheet(), expected[i]);
        }
        QCOMPARE(seeded.Clicks, clicks);

        // A stretch of older sheets once stepped through holds only the sheets
        // there were then: the run grows, and the sheets after it are right.
        window.ShowRunSheet(130);
        const std::string more(70, 's');
        commands += more;
        Type(window, more);
        const std::vector<SurgeSheet> grown = Replayed(commands);
        for (std::size_t i = 120; i < 160; ++i) {
            window.ShowRunSheet(i);
            QCOMPARE(window.Sheet(), grown[i]);
        }
    }

    // The pointer's back and forward buttons step as the keys do, over the
    // window, over a line and over the Surge button, which neither clicks nor
    // rolls for them.
    void pointerButtonsStepBackAndForth()
    {
        TList list;
        TSeededWindow seeded(list);
        TMain& window = seeded.Window;
        Type(window, "sss");
        const std::vector<SurgeSheet> expected = Replayed("ssss");
        const int clicks = seeded.Clicks;
        PointerButton(&window, Qt::BackButton);
        QCOMPARE(window.Sheet(), expected[2]);
        PointerButton(Control<QWidget>(window, "LblEffect"), Qt::BackButton);
        QCOMPARE(window.Sheet(), expected[1]);
        PointerButton(Control<QWidget>(window, "SpeedButton4"), Qt::BackButton);
        QCOMPARE(window.Sheet(), expected[0]);
        PointerButton(Control<QWidget>(window, "SpeedButton4"), Qt::ForwardButton);
        QCOMPARE(window.Sheet(), expected[1]);
        QCOMPARE(seeded.Clicks, clicks);
        QCOMPARE(window.Session().Size(), expected.size());
    }

    // Surge or Dweomer after a step back runs the run's next command on the
    // run's last sheet, not on the one on show, and adds its sheet at the
    // end.  A partial Dweomer outcome keeps the last sheet's Special line, so
    // the run holds some; the sheet on show then had another.
    void rollingAfterAStepBackAddsAtTheEnd()
    {
        TList list;
        TSeededWindow seeded(list);
        TMain& window = seeded.Window;
        std::string commands = "s";
        int partlyFromAnotherSpecial = 0;
        for (int i = 0; i < 60; ++i) {
            const char command = i % 4 == 3 ? 's' : 'd';
            Back(window);
            Back(window);
            const SurgeSheet onShow = window.Sheet();
            const SurgeSheet last = window.Session().Last();
            Type(window, std::string(1, command));
            commands += command;
            QCOMPARE(window.SheetShown(), std::optional(commands.size() - 1));
            const TMaker made = window.Session().LastMaker();
            if (made.Outcome == TDweomerOutcome::Partly && made.Command == TRunCommand::Dweomer) {
                QCOMPARE(window.Sheet().Special, last.Special);
                partlyFromAnotherSpecial += onShow.Special != last.Special;
            }
        }
        QVERIFY2(partlyFromAnotherSpecial > 0, "the run holds no partial outcome after a sheet of another Special");
        const std::vector<SurgeSheet> expected = Replayed(commands);
        QCOMPARE(window.Session().Size(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i)
            QCOMPARE(window.Session().Sheet(i, window.EffectList()), expected[i]);
        QCOMPARE(window.Sheet(), expected.back());
    }

    // Copy, by the clip or Ctrl+C, copies the sheet on show.
    void copyCopiesTheSheetOnShow()
    {
        TList list;
        TSeededWindow seeded(list);
        TMain& window = seeded.Window;
        Type(window, "sd");
        const std::vector<SurgeSheet> expected = Replayed("ssd");
        Back(window);
        QTest::keyClick(&window, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), QString::fromLatin1(CopyText(expected[1])));
        Back(window);
        QTest::mouseClick(Control<QWidget>(window, "SpeedButton1"), Qt::LeftButton);
        QCOMPARE(QGuiApplication::clipboard()->text(), QString::fromLatin1(CopyText(expected[0])));
    }

    // Ctrl+H opens one history window, framed, over the run; it grows with
    // the run, stands the seed at its top, and Enter shows its selected sheet
    // in the main window.
    void ctrlHOpensTheHistoryOfTheRun()
    {
        TList list;
        TSeededWindow seeded(list);
        TMain& window = seeded.Window;
        Type(window, "ds");
        QVERIFY(!window.HistoryWindow());
        QTest::keyClick(&window, Qt::Key_H, Qt::ControlModifier);
        THistoryWindow* history = window.HistoryWindow();
        QVERIFY(history);
        QVERIFY(history->isVisible());
        QCOMPARE(history->windowTitle(), QStringLiteral("Quillovar History"));
        QVERIFY(!(history->windowFlags() & Qt::FramelessWindowHint));
        QCOMPARE(QAccessible::queryAccessibleInterface(history)->role(), QAccessible::Window);
        QCOMPARE(history->Model().rowCount(), 3);
        auto* top = history->findChild<QLabel*>();
        QVERIFY(top);
        QVERIFY2(top->text().startsWith(QStringLiteral("Seed 42")), qPrintable(top->text()));
        QCOMPARE(top->textFormat(), Qt::PlainText);

        Type(window, "d");
        QCOMPARE(history->Model().rowCount(), 4);
        const std::vector<SurgeSheet> expected = Replayed("sdsd");
        QVERIFY(history->Model().data(history->Model().index(0), Qt::DisplayRole).toString().startsWith("Sheet 4:"));

        QListView& view = history->View();
        view.setCurrentIndex(history->Model().index(2)); // sheet 2
        QTest::keyClick(&view, Qt::Key_Return);
        QCOMPARE(window.SheetShown(), std::optional<std::size_t>(1));
        QCOMPARE(window.Sheet(), expected[1]);
        Forward(window);
        QCOMPARE(window.Sheet(), expected[2]);
        // The selection follows the sheet on show, back and forth, and goes
        // to the newest sheet once one is rolled.
        QCOMPARE(view.currentIndex().row(), 1);
        Back(window);
        Back(window);
        QCOMPARE(view.currentIndex().row(), 3);
        Type(window, "s");
        QCOMPARE(view.currentIndex().row(), 0);
        Back(window);
        QCOMPARE(view.currentIndex().row(), 1);

        QTest::keyClick(&window, Qt::Key_H, Qt::ControlModifier);
        QCOMPARE(window.HistoryWindow(), history);
    }

    // The history window opened while an older sheet is on show selects it.
    void theHistoryOpensOnTheSheetOnShow()
    {
        TList list;
        TSeededWindow seeded(list);
        TMain& window = seeded.Window;
        Type(window, "sds");
        Back(window);
        Back(window);
        QTest::keyClick(&window, Qt::Key_H, Qt::ControlModifier);
        QCOMPARE(window.HistoryWindow()->View().currentIndex().row(), 2);
    }

    // The right-click menu names every command with its key, and runs the
    // one picked.
    void rightClickMenuListsEveryCommandWithItsKey()
    {
        TList list;
        TSeededWindow seeded(list);
        TMain& window = seeded.Window;
        QStringList listed;
        bool backEnabled = true;
        WithMenu(window, [&](QMenu& menu) {
            for (const QAction* action : menu.actions())
                listed << action->text().remove(u'&') + u' ' + action->shortcut().toString();
            backEnabled = menu.actions().at(3)->isEnabled();
            menu.close();
        });
        QCOMPARE(listed, QStringList({"Surge S", "Dweomer D", "Copy Ctrl+C", "Back Alt+Left", "Forward Alt+Right",
                                      "History Ctrl+H", "House rules ", "Exit E"}));
        QVERIFY2(!backEnabled, "Back is offered on the first sheet");
        QCOMPARE(window.Session().Size(), std::size_t{1});
    }

    void menuRunsThePickedCommand_data()
    {
        QTest::addColumn<QString>("pick");
        QTest::addColumn<int>("sheets");
        QTest::addColumn<int>("shown"); // which sheet is on show after it
        QTest::newRow("Surge") << "Surge" << 4 << 3;
        QTest::newRow("Dweomer") << "Dweomer" << 4 << 3;
        QTest::newRow("Back") << "Back" << 3 << 1;
        QTest::newRow("Copy") << "Copy" << 3 << 2;
    }

    void menuRunsThePickedCommand()
    {
        QFETCH(QString, pick);
        QFETCH(int, sheets);
        QFETCH(int, shown);
        TList list;
        TSeededWindow seeded(list);
        TMain& window = seeded.Window;
        Type(window, "ds");
        QGuiApplication::clipboard()->setText("something else");
        WithMenu(window, [&](QMenu& menu) {
            for (QAction* action : menu.actions())
                if (action->text().remove(u'&') == pick)
                    menu.setActiveAction(action);
            QTest::keyClick(&menu, Qt::Key_Return);
        });
        QCOMPARE(window.Session().Size(), std::size_t(sheets));
        QCOMPARE(window.SheetShown(), std::optional(std::size_t(shown)));
        if (pick == "Copy")
            QCOMPARE(QGuiApplication::clipboard()->text(), QString::fromLatin1(CopyText(window.Sheet())));
    }

    // A line cut off by its label shows its whole text, as plain text, in a
    // tooltip; a line that fits shows none.
    void tooltips_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("cut");
        QTest::addColumn<QString>("whole");
        const QByteArray three = "Weaken: caster can halve the surges power.\r\n"
                                 "Delay: surge is delayed to next round.\r\n"
                                 "Insight: caster knows surge effects (if not obvious).\r\n";
        const QByteArray words = "A merchant's cart rolls out of thin air beside the caster, ";
        QTest::newRow("a short Target") << "LblTarget" << QByteArray("Caster.") << false << "";
        QTest::newRow("a Target past the box") << "LblTarget" << QByteArray(words + words + "and on.") << true
                                               << QString::fromLatin1(words + words + "and on.");
        QTest::newRow("a Target of two lines")
            << "LblTarget" << QByteArray("See effect.\r\nAnd more.") << true << "See effect.\nAnd more.";
        QTest::newRow("markup is shown as it stands")
            << "LblDuration" << QByteArray("<b>bold</b> &&amp; " + words + words) << true
            << QString::fromLatin1("<b>bold</b> &amp; " + words + words);
        QTest::newRow("three twists fit") << "LblSpecial" << three << false << "";
        QTest::newRow("four twists do not")
            << "LblSpecial" << QByteArray(three + "Weaken: caster can halve the surges power.\r\n") << true
            << QString::fromLatin1(three + "Weaken: caster can halve the surges power.").replace("\r\n", "\n");
        QTest::newRow("an Effect of two lines") << "LblEffect" << QByteArray(words + words) << false << "";
        QTest::newRow("an Effect that runs under the rule")
            << "LblEffect" << QByteArray(words + words + words + words) << true
            << QString::fromLatin1(words + words + words + words);
        QTest::newRow("a word wider than the Effect box")
            << "LblEffect" << QByteArray(80, 'W') << true << QString(80, u'W');
    }

    void tooltips()
    {
        QFETCH(QString, line);
        QFETCH(QByteArray, text);
        QFETCH(bool, cut);
        QFETCH(QString, whole);
        TList list;
        TSeededWindow seeded(list);
        TMain& window = seeded.Window;
        SurgeSheet sheet;
        std::string* field = line == "LblTarget"     ? &sheet.Target
                             : line == "LblDuration" ? &sheet.Duration
                             : line == "LblSpecial"  ? &sheet.Special
                                                     : &sheet.Effect;
        *field = text.toStdString();
        window.SetSheet(sheet);
        const QWidget* label = Control<QWidget>(window, qPrintable(line));
        const std::optional<QString> tip = TooltipAt(window, label->geometry().topLeft() + QPoint(4, 4));
        QCOMPARE(tip.has_value(), cut);
        if (cut) {
            QCOMPARE(*tip, whole);
            // As wide as the window, give or take its margins: a long line
            // wraps instead of running off the screen.  Only a word wider
            // than the window makes it wider.
            const QWidget* shown = TooltipLabel();
            QVERIFY(shown);
            QVERIFY2(shown->width() >= window.width(), qPrintable(QString::number(shown->width())));
            if (!whole.startsWith(QStringLiteral("WWW")))
                QVERIFY2(shown->width() <= window.width() + 24, qPrintable(QString::number(shown->width())));
            else
                QVERIFY(shown->width() < 1280);
        }
        // Nowhere near a line there is none.
        QVERIFY(!TooltipAt(window, QPoint(20, 200)));
    }

    // --replay: the window opens on the reference's last sheet, with every
    // sheet of it in the run, silently; it rolls on from there.
    void replayOpensOnTheLastSheet()
    {
        TList list;
        TBoxes boxes;
        const TReferenceParse reference = ParseReference("42-2sd3s");
        QVERIFY(reference.Reference);
        TSeededWindow seeded(list, reference.Reference, 7);
        TMain& window = seeded.Window;
        QVERIFY(boxes.Shown.isEmpty());
        const std::vector<SurgeSheet> expected = Replayed("ssdsssd");
        QCOMPARE(window.Session().Seed(), Seed);
        QCOMPARE(window.Session().Size(), std::size_t{6});
        QCOMPARE(window.Sheet(), expected[5]);
        QCOMPARE(window.SheetShown(), std::optional<std::size_t>(5));
        QCOMPARE(seeded.Clicks, 0);
        Back(window);
        QCOMPARE(window.Sheet(), expected[4]);
        Type(window, "d");
        QCOMPARE(window.Sheet(), expected[6]);
        QCOMPARE(seeded.Clicks, 1); // the check's own click
        QCOMPARE(FormatReference(window.Session().Reference(6)), "42-2sd3sd-" + FormatFingerprint(TList::Print()));
    }

    // A replay longer than the latest sheets the window keeps as made, with
    // checks that click and a pick that roars, sounds nothing; a step back
    // brings each of its sheets back, and the commands typed after it sound
    // their cues again.
    void replayIsSilentAndKeepsEverySheet()
    {
        std::string commands;
        for (int i = 0; i < 150; ++i)
            commands += i % 3 == 2 ? 'd' : 's';
        int roars = 0;
        TRollContext dice;
        dice.PlayRoar = [&roars] { ++roars; };
        Replay(TReference{Seed, commands, std::nullopt}, dice, TList::Templates(),
               [](const SurgeSheet&, const TMaker&) {});
        QVERIFY2(roars > 0, "the reference calls for no roar");

        TList list;
        TBoxes boxes;
        TSeededWindow seeded(list, TReference{Seed, commands, std::nullopt}, 7);
        TMain& window = seeded.Window;
        QVERIFY(boxes.Shown.isEmpty());
        QCOMPARE(seeded.Clicks, 0);
        QCOMPARE(seeded.Roars, 0);
        const std::vector<SurgeSheet> expected = Replayed(commands + 'd');
        QCOMPARE(window.Session().Size(), commands.size());
        QCOMPARE(window.SheetShown(), std::optional(commands.size() - 1));
        QCOMPARE(window.Sheet(), expected[commands.size() - 1]);
        for (std::size_t i = commands.size() - 1; i-- > 0;) {
            Back(window);
            QVERIFY2(window.Sheet() == expected[i], qPrintable(QString::number(i)));
        }
        QCOMPARE(seeded.Clicks, 0);
        QCOMPARE(seeded.Roars, 0);
        Type(window, "d");
        QCOMPARE(seeded.Clicks, 1);
        QCOMPARE(window.Sheet(), expected.back());
    }

    void replayWithItsOwnListsFingerprint()
    {
        TList list;
        TBoxes boxes;
        const TReferenceParse reference = ParseReference("42-sd-" + FormatFingerprint(TList::Print()));
        TSeededWindow seeded(list, reference.Reference, 7);
        QVERIFY(boxes.Shown.isEmpty());
        QCOMPARE(seeded.Window.Sheet(), Replayed("sd").back());
    }

    // A reference made with another list is never shown: the box says why,
    // and the window opens on the start texts, its run yet to begin.
    void replayOfAnotherListIsRefused()
    {
        TList list;
        TBoxes boxes;
        const TReferenceParse reference = ParseReference("42-3s-0000abcd");
        TSeededWindow seeded(list, reference.Reference, 7);
        TMain& window = seeded.Window;
        QCOMPARE(boxes.Shown.size(), 1);
        QVERIFY2(boxes.Shown.first().startsWith("a different effect list is in use"), qPrintable(boxes.Shown.first()));
        QVERIFY2(boxes.Shown.first().contains("0000abcd"), qPrintable(boxes.Shown.first()));
        QCOMPARE(window.Sheet(), SurgeSheet{});
        QCOMPARE(window.Session().Size(), std::size_t{0});
        QCOMPARE(window.SheetShown(), std::nullopt);
        Type(window, "s");
        QCOMPARE(window.Session().Size(), std::size_t{1});
        QCOMPARE(window.Session().Seed(), 7u);
    }

    // With no list found the box says so, as ever; then a reference made
    // with no list, or one that names none, is replayed on the built-in
    // effects alone, exactly as roll --replay prints it, and one made with a
    // list is refused as another list's is.
    void replayWithoutAList_data()
    {
        QTest::addColumn<QString>("reference");
        QTest::addColumn<bool>("replayed");
        QTest::newRow("made with no list")
            << "42-3s-" + QString::fromLatin1(FormatFingerprint(NoListFingerprint())) << true;
        QTest::newRow("naming no list") << QStringLiteral("42-2sd2s") << true;
        QTest::newRow("made with a list") << QStringLiteral("42-3s-0000abcd") << false;
    }

    void replayWithoutAList()
    {
        QFETCH(QString, reference);
        QFETCH(bool, replayed);
        const TReferenceParse parse = ParseReference(reference.toStdString());
        QVERIFY(parse.Reference);
        TBoxes boxes;
        int cues = 0;
        TMain window(
            std::nullopt,
            [&cues](TRollContext& dice) {
                dice.PlatformSeed = 7;
                dice.PlayClick = [&cues] { ++cues; };
                dice.PlayRoar = [&cues] { ++cues; };
            },
            parse.Reference);
        QVERIFY(!boxes.Shown.isEmpty());
        QCOMPARE(boxes.Shown.first(), QStringLiteral("File not found."));
        if (!replayed) {
            QCOMPARE(boxes.Shown.size(), 2);
            QVERIFY2(boxes.Shown[1].startsWith("a different effect list is in use"), qPrintable(boxes.Shown[1]));
            QCOMPARE(window.Session().Size(), std::size_t{0});
            QCOMPARE(window.Sheet(), SurgeSheet{});
            return;
        }
        QCOMPARE(boxes.Shown.size(), 1);
        std::vector<SurgeSheet> expected;
        TRollContext dice;
        Replay(*parse.Reference, dice, {}, [&](const SurgeSheet& sheet, const TMaker&) { expected.push_back(sheet); });
        const std::size_t last = parse.Reference->Commands.size() - 1;
        QCOMPARE(window.Session().Size(), last + 1);
        QCOMPARE(window.Session().List(), NoListFingerprint());
        QCOMPARE(window.SheetShown(), std::optional(last));
        QCOMPARE(window.Sheet(), expected.back());
        QCOMPARE(FormatReference(window.Session().Reference(last)),
                 FormatReference({Seed, parse.Reference->Commands, NoListFingerprint()}));
        QCOMPARE(cues, 0);
        Back(window);
        QCOMPARE(window.Sheet(), expected[last - 1]);
    }

    // A Surge with the history open adds its one row, at the top; nothing
    // else of the list is told to change.
    void aSurgeAddsOneRowToTheOpenHistory()
    {
        TList list;
        TSeededWindow seeded(list);
        TMain& window = seeded.Window;
        Type(window, "sd");
        QTest::keyClick(&window, Qt::Key_H, Qt::ControlModifier);
        THistoryModel& model = window.HistoryWindow()->Model();
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
        QSignalSpy layout(&model, &QAbstractItemModel::layoutChanged);
        Type(window, "s");
        QCOMPARE(inserted.size(), 1);
        QCOMPARE(inserted[0][1].toInt(), 0);
        QCOMPARE(inserted[0][2].toInt(), 0);
        QVERIFY(changed.isEmpty() && reset.isEmpty() && layout.isEmpty());
        QCOMPARE(model.rowCount(), 4);
        const QString top = model.data(model.index(0), Qt::DisplayRole).toString();
        QVERIFY2(top.startsWith(QStringLiteral("Sheet 4: Surge\n")), qPrintable(top));
    }

    // Without a list the run begins all the same, on no list, and its first
    // command is the first one typed.
    void aRunWithoutAList()
    {
        TBoxes boxes;
        TMain window(std::nullopt, [](TRollContext& dice) { dice.PlatformSeed = Seed; });
        QCOMPARE(boxes.Shown.size(), 1);
        QCOMPARE(window.Session().Size(), std::size_t{0});
        Back(window);
        Forward(window);
        QCOMPARE(window.Sheet(), SurgeSheet{});
        QTest::keyClick(&window, Qt::Key_D);
        QCOMPARE(window.Session().Size(), std::size_t{1});
        QCOMPARE(window.Session().List(), NoListFingerprint());
        TRollContext dice;
        SurgeSheet expected;
        Replay(window.Session().Reference(0), dice, {},
               [&](const SurgeSheet& sheet, const TMaker&) { expected = sheet; });
        QCOMPARE(window.Sheet(), expected);
    }

    // A command that fails part way (here the roar's cue throws, as running
    // out of memory in the middle of a roll would) is no part of the run:
    // every sheet of the run, before and after it, is the one its reference
    // replays, and the one the history makes again, also when it failed
    // where a keeping point is set.
    void aCommandThatFailsIsNoPartOfTheRun_data()
    {
        QTest::addColumn<std::size_t>("failing");
        QTest::newRow("early") << std::size_t{3};
        QTest::newRow("at a keeping point") << TSessionHistory::Spacing;
    }

    void aCommandThatFailsIsNoPartOfTheRun()
    {
        QFETCH(std::size_t, failing);
        const std::string surges(failing + TSessionHistory::Spacing + 10, 's');
        // A seed whose surge number `failing` (from 0) roars.
        std::optional<std::uint32_t> seed;
        for (std::uint32_t s = 1; s < 2000 && !seed; ++s) {
            std::size_t made = 0;
            bool roars = false;
            TRollContext dice;
            dice.PlayRoar = [&] { roars = roars || made == failing; };
            Replay(TReference{s, surges.substr(0, failing + 1), std::nullopt}, dice, TList::Templates(),
                   [&](const SurgeSheet&, const TMaker&) { ++made; });
            if (roars)
                seed = s;
        }
        QVERIFY(seed);

        TList list;
        TBoxes boxes;
        bool armed = false;
        TMain window(list.Path(), [&](TRollContext& dice) {
            dice.PlatformSeed = *seed;
            dice.PlayRoar = [&armed] {
                if (std::exchange(armed, false))
                    throw std::bad_alloc();
            };
        });
        QCOMPARE(window.Session().Size(), std::size_t{1});
        std::vector<SurgeSheet> made{window.Sheet()};
        while (made.size() < surges.size()) {
            armed = made.size() == failing && boxes.Shown.isEmpty();
            const std::size_t before = window.Session().Size();
            QTest::keyClick(&window, Qt::Key_S);
            if (window.Session().Size() > before)
                made.push_back(window.Session().Last());
        }
        QCOMPARE(boxes.Shown, QStringList{"Memory ran out."});
        QCOMPARE(window.Session().Reference(made.size() - 1).Commands, surges);
        std::vector<SurgeSheet> replayed;
        TRollContext dice;
        Replay(window.Session().Reference(made.size() - 1), dice, TList::Templates(),
               [&](const SurgeSheet& sheet, const TMaker&) { replayed.push_back(sheet); });
        QVERIFY(replayed == made);
        for (std::size_t i = 0; i < made.size(); ++i)
            QVERIFY2(window.Session().Sheet(i, window.EffectList()) == made[i], qPrintable(QString::number(i)));
    }

    // The house rules given at start: the start-up surge and every command
    // after it follow them, each sheet as the reference with those rules
    // replays it; Copy copies the sheet as shown, its dice rolled; the
    // history window names the rules under the seed, and nothing without.
    void houseRulesAtStart_data()
    {
        QTest::addColumn<QString>("rules"); // as a reference writes them
        QTest::newRow("none") << "";
        QTest::newRow("only my list, dice rolled") << "rld";
        QTest::newRow("no repeats") << "rn";
        QTest::newRow("all three") << "rlnd";
    }

    void houseRulesAtStart()
    {
        QFETCH(QString, rules);
        const TRules asked = RulesOf(rules);
        const TList list(DiceListBytes);
        TBoxes boxes;
        TSeededWindow seeded(list, std::nullopt, Seed, asked);
        TMain& window = seeded.Window;
        Type(window, "dss");
        QVERIFY2(boxes.Shown.isEmpty(), qPrintable(boxes.Shown.join('\n')));
        QCOMPARE(window.Session().Rules(), asked);
        const TReference reference = window.Session().Reference(3);
        const QString print = QString::fromLatin1(FormatFingerprint(list.HeldPrint()));
        QCOMPARE(QString::fromStdString(FormatReference(reference)),
                 rules.isEmpty() ? "42-sd2s-" + print : "42-" + rules + "-sd2s-" + print);
        const std::vector<SurgeSheet> expected = ReplayedOn(reference, list.Held());
        QCOMPARE(expected.size(), std::size_t{4});
        for (std::size_t i = 0; i < expected.size(); ++i)
            QVERIFY2(window.Session().Sheet(i, window.EffectList()) == expected[i], qPrintable(QString::number(i)));
        QCOMPARE(window.Sheet(), expected.back());
        Back(window);
        QCOMPARE(window.Sheet(), expected[2]);

        QGuiApplication::clipboard()->setText("something else");
        QTest::keyClick(&window, Qt::Key_C, Qt::ControlModifier);
        const QString copied = QGuiApplication::clipboard()->text();
        QCOMPARE(copied, QString::fromLatin1(CopyText(expected[2])));
        if (asked.OnlyMyList && asked.RollDice)
            QVERIFY2(copied.contains(QRegularExpression("Effect: .* [0-9]+ \\((3d6|d4)\\) ")), qPrintable(copied));

        QTest::keyClick(&window, Qt::Key_H, Qt::ControlModifier);
        auto* top = window.HistoryWindow()->findChild<QLabel*>();
        QVERIFY(top);
        const QString seed = "Seed 42 \u00b7 effect list " + print;
        QCOMPARE(top->text(), rules.isEmpty() ? seed : seed + '\n' + QString::fromStdString(DescribeRules(asked)));
    }

    // The right-click menu's house rules are the run's; picking one begins
    // a new run under the rules so changed, seeded anew, its start-up surge
    // rolled with no click, saved as a run of its own, and the run before
    // stays saved as it was.  Unchecking one does the same.
    void theMenusHouseRulesBeginANewRun()
    {
        const TList list(DiceListBytes);
        TBoxes boxes;
        QTemporaryDir runs;
        const std::string folder = QFile::encodeName(runs.path()).toStdString();
        TSeededWindow seeded(list, std::nullopt, Seed, TRules{.NoRepeats = true});
        TMain& window = seeded.Window;
        window.SaveRunWith(std::make_unique<TRunRecorder>(folder, list.Path()), folder);
        Type(window, "sd");
        const std::string before = window.SavedIn();
        const TReference left = window.Session().Reference(2);
        QCOMPARE(RulesInMenu(window), QStringList({"Only my list [ ]", "No repeats [x]", "Dice rolled [ ]"}));
        QTest::keyClick(&window, Qt::Key_H, Qt::ControlModifier);
        THistoryWindow* history = window.HistoryWindow();
        const int clicks = seeded.Clicks;

        PickRule(window, "Dice rolled");
        QVERIFY2(boxes.Shown.isEmpty(), qPrintable(boxes.Shown.join('\n')));
        QCOMPARE(window.Session().Rules(), (TRules{.NoRepeats = true, .RollDice = true}));
        QCOMPARE(window.Session().Size(), std::size_t{1});
        QCOMPARE(window.SheetShown(), std::optional(std::size_t{0}));
        QCOMPARE(window.Sheet(), ReplayedOn(window.Session().Reference(0), list.Held()).back());
        QCOMPARE(seeded.Clicks, clicks);
        QCOMPARE(RulesInMenu(window), QStringList({"Only my list [ ]", "No repeats [x]", "Dice rolled [x]"}));
        QCOMPARE(history->Model().rowCount(), 1);
        QVERIFY2(history->findChild<QLabel*>()->text().endsWith("\nHouse rules: no repeats, dice rolled"),
                 qPrintable(history->findChild<QLabel*>()->text()));
        QCOMPARE(history->EarlierRuns().model()->rowCount(), 1);
        QVERIFY(!window.SavedIn().empty() && window.SavedIn() != before);
        QVERIFY(ReadRun(before).Run->Last() == left);

        Type(window, "s");
        QCOMPARE(window.Sheet(), ReplayedOn(window.Session().Reference(1), list.Held()).back());
        QVERIFY(ReadRun(window.SavedIn()).Run->Last() == window.Session().Reference(1));

        PickRule(window, "No repeats");
        QCOMPARE(window.Session().Rules(), (TRules{.RollDice = true}));
        QCOMPARE(window.Session().Size(), std::size_t{1});
        QCOMPARE(ListRuns(folder).Runs.size(), std::size_t{3});
        QCOMPARE(history->EarlierRuns().model()->rowCount(), 2);
    }

    // Only my list with no template to take, on an empty list or none, is
    // refused in the error box, and the run goes on without it: at start
    // the run begins under the other rules; from the menu the run on show
    // goes on as it was; a reference that asks for it is not replayed.
    void onlyMyListWithoutATemplateIsRefused_data()
    {
        QTest::addColumn<bool>("emptyList"); // else none is found
        QTest::addColumn<QString>("start");  // the rules at start
        QTest::addColumn<QString>("replay"); // a reference to open on
        QTest::addColumn<bool>("fromMenu");  // only my list picked in the menu
        QTest::addColumn<QString>("rules");  // the run's rules then
        QTest::addColumn<int>("sheets");
        QTest::newRow("at start, an empty list") << true << "rln"
                                                 << "" << false << "rn" << 1;
        QTest::newRow("at start, no list") << false << "rln"
                                           << "" << false << "rn" << 0;
        QTest::newRow("from the menu, an empty list") << true << "rd"
                                                      << "" << true << "rd" << 1;
        QTest::newRow("from the menu, no list") << false << ""
                                                << "" << true << "" << 0;
        QTest::newRow("a reference, an empty list") << true << ""
                                                    << "42-rl-2s" << false << "" << 0;
        QTest::newRow("a reference, no list") << false << ""
                                              << "42-rld-s" << false << "" << 0;
    }

    void onlyMyListWithoutATemplateIsRefused()
    {
        QFETCH(bool, emptyList);
        QFETCH(QString, start);
        QFETCH(QString, replay);
        QFETCH(bool, fromMenu);
        QFETCH(QString, rules);
        QFETCH(int, sheets);
        const TList empty{QByteArray()};
        TBoxes boxes;
        std::optional<TReference> reference;
        if (!replay.isEmpty())
            reference = ParseReference(replay.toStdString()).Reference;
        TMain window(
            emptyList ? std::optional(empty.Path()) : std::nullopt, [](TRollContext& dice) { dice.PlatformSeed = 7; },
            reference, RulesOf(start));
        if (fromMenu)
            PickRule(window, "Only my list");
        const QString refused = QString::fromStdString(*RulesRefused({.OnlyMyList = true}, {})) + '.';
        QCOMPARE(boxes.Shown, emptyList ? QStringList{refused} : QStringList({"File not found.", refused}));
        QCOMPARE(window.Session().Rules(), RulesOf(rules));
        QCOMPARE(window.Session().Size(), std::size_t(sheets));
        if (sheets > 0)
            QCOMPARE(window.Session().Seed(), 7u);
        QVERIFY(RulesInMenu(window).contains("Only my list [ ]"));
        if (reference)
            QCOMPARE(window.Sheet(), SurgeSheet{});
    }

    // --replay with rules opens on the reference's last sheet under them,
    // and the run goes on under them.
    void replayKeepsTheReferencesRules()
    {
        const TList list(DiceListBytes);
        TBoxes boxes;
        const TReference reference = *ParseReference("42-rnd-sd2s").Reference;
        TSeededWindow seeded(list, reference, 7);
        TMain& window = seeded.Window;
        QVERIFY(boxes.Shown.isEmpty());
        QCOMPARE(window.Session().Rules(), reference.Rules);
        QCOMPARE(window.Sheet(), ReplayedOn(reference, list.Held()).back());
        Type(window, "ds");
        QCOMPARE(QString::fromStdString(window.Session().ReferenceText(5)),
                 "42-rnd-sd2sds-" + QString::fromLatin1(FormatFingerprint(list.HeldPrint())));
        QCOMPARE(window.Sheet(), ReplayedOn(window.Session().Reference(5), list.Held()).back());
    }

    // A saved run goes on under its own rules, each sheet as its reference
    // replays it, also in a window whose dice have rolled already: nothing
    // of the run on show reaches it.
    void aSavedRunGoesOnUnderItsRules()
    {
        const TList list(DiceListBytes);
        TBoxes boxes;
        QTemporaryDir runs;
        const std::string folder = QFile::encodeName(runs.path()).toStdString();
        const TRules rules{.OnlyMyList = true, .RollDice = true};
        std::string saved;
        {
            TSeededWindow first(list, std::nullopt, 7, rules);
            first.Window.SaveRunWith(std::make_unique<TRunRecorder>(folder, list.Path()), folder);
            Type(first.Window, "sd");
            saved = first.Window.SavedIn();
        }
        TSeededWindow second(list);
        TMain& window = second.Window;
        window.SaveRunWith(std::make_unique<TRunRecorder>(folder, list.Path()), folder);
        Type(window, "ss");
        window.ContinueSavedRun(saved);
        QVERIFY2(boxes.Shown.isEmpty(), qPrintable(boxes.Shown.join('\n')));
        QCOMPARE(window.Session().Rules(), rules);
        QCOMPARE(window.Session().Seed(), 7u);
        const TReference reference{7, "ssd", list.HeldPrint(), rules};
        QCOMPARE(window.Sheet(), ReplayedOn(reference, list.Held()).back());
        Type(window, "s");
        QCOMPARE(window.Sheet(), ReplayedOn({7, "ssds", list.HeldPrint(), rules}, list.Held()).back());
        const TReadRun read = ReadRun(window.SavedIn());
        QVERIFY2(read.Run, read.Why.c_str());
        QCOMPARE(QString::fromStdString(FormatReference(read.Run->Last())),
                 QString::fromStdString(window.Session().ReferenceText(3)));
    }
};

QTEST_MAIN(TestRun)
#include "test_run.moc"
