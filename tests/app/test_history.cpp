// The history window, offscreen: the run's sheets newest first, each in
// full with its reference; Enter, a double-click, Ctrl+C, Copy all and the
// zoom keys.
#include "History.h"
#include "Platform.h"

#include <QApplication>
#include <QClipboard>
#include <QListView>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

// Every template shows in the Effect line as written but for the marks:
// "&&" is one ampersand on show.
const TEffectList Templates = {"Rock&&Roll for the %caster%.", "%target% and %caster% swap %objects%."};

// Two surges to every Dweomer check, unless told surges alone.
struct TRun {
    // With checks on, each command whose index leaves 2 over 3 is a Dweomer check and the rest are
    // surges, so five commands run surge, surge, Dweomer, surge, surge; with checks off every
    // command is a surge.
    explicit TRun(std::size_t commands, bool checks = true)
    {
        // The dice take 42, the seed the history below is made with and the seed Reference writes
        // first.
        dice.PlatformSeed = 42;
        for (std::size_t i = 0; i < commands; ++i)
            Add(checks && i % 3 == 2 ? TRunCommand::Dweomer : TRunCommand::Surge);
    }
    // Runs one command through the history and keeps, in step, the sheet it made and the command
    // as a char, so sheets[i] and commands[i] always belong to the same sheet.
    void Add(TRunCommand command)
    {
        history.Run(command, dice, Templates);
        sheets.push_back(history.Last());
        commands += static_cast<char>(command);
    }
    // The reference of a sheet as the core writes it.
    QString Reference(std::size_t sheet) const
    {
        // Only the commands up to and including the sheet go in: in a run "ssd", sheet 1 is named
        // by seed 42, the commands "ss" and the list's fingerprint.
        return QString::fromLatin1(FormatReference({42, commands.substr(0, sheet + 1), history.List()}));
    }
    TRollContext dice;
    // Made with seed 42 and the fingerprint of "a list", the values the references and Copy all
    // are checked to begin and end with.
    TSessionHistory history{42, ListFingerprint("a list")};
    // Oldest first, unlike the window's rows.
    std::vector<SurgeSheet> sheets;
    // One char per command run, in the order run.
    std::string commands;
};

// Reads one role of a row straight from the window's model, as text; row 0 is the newest sheet.
QString RowText(THistoryWindow& window, int row, int role = Qt::DisplayRole)
{
    return window.Model().data(window.Model().index(row), role).toString();
}

// The event loop run until the window has drawn and laid out all it had to.
void Settle()
{
    // Several short rounds rather than one, so work that one round of events posts, such as a
    // layout after a paint, is handled in a later round.
    for (int i = 0; i < 5; ++i) {
        QApplication::processEvents();
        QTest::qWait(10);
    }
}

} // namespace

class TestHistory : public QObject {
    Q_OBJECT
private slots:
    // A framed top-level window with its own title, not a frameless popup.
    void isAnOrdinaryFramedWindow()
    {
        TRun run(3);
        THistoryWindow window(run.history, Templates);
        QCOMPARE(window.windowTitle(), QStringLiteral("Quillovar History"));
        QVERIFY(window.isWindow());
        QVERIFY(!(window.windowFlags() & Qt::FramelessWindowHint));
    }

    void listsEverySheetNewestFirstInFull()
    {
        // More than twice TSessionHistory::Spacing sheets, so rows far from both ends are checked
        // as well as the first and the last.
        TRun run(2 * TSessionHistory::Spacing + 3);
        THistoryWindow window(run.history, Templates);
        QCOMPARE(window.Model().rowCount(), static_cast<int>(run.sheets.size()));
        for (int row : {0, 1, 70, static_cast<int>(run.sheets.size()) - 1}) {
            // Rows run newest first: with N sheets, row 0 is sheet N-1 and row 70 is sheet N-71,
            // headed "Sheet N-70".
            const std::size_t sheet = run.sheets.size() - 1 - static_cast<std::size_t>(row);
            const QString text = RowText(window, row);
            QVERIFY2(text.startsWith(QStringLiteral("Sheet %1: ").arg(sheet + 1)), qPrintable(text));
            const SurgeSheet& expected = run.sheets[sheet];
            QVERIFY2(text.contains(QStringLiteral("Duration: ") + QString::fromLatin1(expected.Duration)),
                     qPrintable(text));
            // The row ends with the reference the history itself gives for that sheet, formatted.
            QVERIFY2(text.endsWith(QString::fromLatin1(FormatReference(run.history.Reference(sheet)))),
                     qPrintable(text));
        }
    }

    void showsLinesAsTheLabelsDo()
    {
        // Enough sheets that, with the dice seeded at 42, both the ampersand template and a sheet
        // with special items turn up in some row, as the two checks at the end require.
        TRun run(200);
        THistoryWindow window(run.history, Templates);
        bool sawAmpersand = false, sawItems = false;
        for (int row = 0; row < window.Model().rowCount(); ++row) {
            const QString text = RowText(window, row);
            // No row keeps the doubled mark or a carriage return.
            QVERIFY2(!text.contains(QStringLiteral("&&")) && !text.contains(u'\r'), qPrintable(text));
            sawAmpersand |= text.contains(QStringLiteral("Rock&Roll"));
            // Special items stand one to a line, with no empty line after them.
            sawItems |= text.contains(QStringLiteral(".\nEffect: ")) && !text.contains(QStringLiteral("\n\n"));
        }
        QVERIFY(sawAmpersand);
        QVERIFY(sawItems);
    }

    void enterAndDoubleClickShowTheSelectedSheet()
    {
        TRun run(5);
        THistoryWindow window(run.history, Templates);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QSignalSpy shown(&window, &THistoryWindow::ShowSheet);
        QListView& view = window.View();
        view.setFocus();
        // Return on the current row 0 shows sheet 4 of five; Down and then the keypad Enter show
        // sheet 3, on row 1.
        QTest::keyClick(&view, Qt::Key_Return);
        QTest::keyClick(&view, Qt::Key_Down);
        QTest::keyClick(&view, Qt::Key_Enter);
        const QRect third = view.visualRect(window.Model().index(2));
        // The single click only selects row 2, so three signals come in all: Return, Enter and the
        // double-click, which shows sheet 2.
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, third.center());
        QTest::mouseDClick(view.viewport(), Qt::LeftButton, {}, third.center());
        QCOMPARE(shown.count(), 3);
        QCOMPARE(shown.at(0).at(0).value<std::size_t>(), std::size_t{4});
        QCOMPARE(shown.at(1).at(0).value<std::size_t>(), std::size_t{3});
        QCOMPARE(shown.at(2).at(0).value<std::size_t>(), std::size_t{2});
    }

    void ctrlCCopiesTheSelectedSheetAsCopyDoes()
    {
        TRun run(6);
        THistoryWindow window(run.history, Templates);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Down from row 0 reaches row 1, which in a run of six is sheets[4]; Ctrl+C must put on
        // the clipboard exactly what CopyText makes of it.
        QTest::keyClick(&window.View(), Qt::Key_Down);
        QTest::keyClick(&window.View(), Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), QString::fromLatin1(CopyText(run.sheets[4])));
    }

    void copyAllCopiesTheWholeRunOldestFirst()
    {
        TRun run(4);
        THistoryWindow window(run.history, Templates);
        // The window's push button, found with findChild, is clicked without the window ever being
        // shown, and the clipboard is read at once.
        window.findChild<QPushButton*>()->click();
        const QString all = QGuiApplication::clipboard()->text();
        QVERIFY2(all.startsWith(QStringLiteral("Seed 42, effect list ") +
                                QString::fromLatin1(FormatFingerprint(ListFingerprint("a list")))),
                 qPrintable(all));
        // Each heading is searched from one past the last one found, so finding them all proves
        // the sheets come oldest first; a missing heading gives -1, which fails found >= at.
        qsizetype at = 0;
        for (std::size_t i = 0; i < run.sheets.size(); ++i) {
            const QString heading = QStringLiteral("Sheet %1: ").arg(i + 1);
            const qsizetype found = all.indexOf(heading, at);
            QVERIFY2(found >= at, qPrintable(heading));
            const QString copy = QString::fromLatin1(CopyText(run.sheets[i]));
            // The sheet's copy text must lie after its own heading.
            QVERIFY2(all.indexOf(copy, found) > found, qPrintable(copy));
            at = found + 1;
        }
    }

    // Deep in a long run a row ends with its sheet's reference, whole in the
    // tooltip; in the row too, unless it is longer than a row shows, when
    // its middle gives way to an ellipsis.  The whole one replays the sheet.
    void aSheetDeepInALongRunNamesItsReference_data()
    {
        // Without checks the run is surges alone and its references stay short enough to show
        // whole; with checks they grow past what a row shows.
        QTest::addColumn<bool>("checks");
        QTest::newRow("surges alone, a short reference") << false;
        QTest::newRow("surges and checks, a long reference") << true;
    }

    void aSheetDeepInALongRunNamesItsReference()
    {
        QFETCH(bool, checks);
        constexpr std::size_t Sheets = 3000;
        TRun run(Sheets, checks);
        THistoryWindow window(run.history, Templates);
        // Row = Sheets - 1 - sheet: the middle sheet, 1500, sits on row 1499, and the second
        // newest, 2998, on row 1.
        for (const std::size_t sheet : {Sheets / 2, Sheets - 2}) {
            const int row = static_cast<int>(Sheets - 1 - sheet);
            const QString whole = run.Reference(sheet);
            const QString tip = RowText(window, row, Qt::ToolTipRole);
            QVERIFY2(tip.startsWith(QStringLiteral("Sheet %1: ").arg(sheet + 1)), qPrintable(tip.left(80)));
            // The tooltip's last line is the reference in full, however long.
            QCOMPARE(tip.section(u'\n', -1), whole);

            const TReferenceParse parse = ParseReference(whole.toStdString());
            QVERIFY(parse.Reference);
            SurgeSheet replayed;
            TRollContext dice;
            // Replayed with a fresh TRollContext; the callback keeps only the last sheet made,
            // which must equal the one the run kept.
            Replay(*parse.Reference, dice, Templates, [&](const SurgeSheet& made, const TMaker&) { replayed = made; });
            QVERIFY(replayed == run.sheets[sheet]);

            const QString line = RowText(window, row).section(u'\n', -1);
            // The display and the accessible text end on the same line, shortened or not.
            QCOMPARE(RowText(window, row, Qt::AccessibleTextRole).section(u'\n', -1), line);
            // The branch also checks which data row lands where: only the surges-alone run fits
            // within LongestShownReference.
            if (static_cast<std::size_t>(whole.size()) <= THistoryModel::LongestShownReference) {
                QVERIFY(!checks);
                QCOMPARE(line, whole);
            } else {
                QVERIFY(checks);
                // The cut line is exactly LongestShownReference long, with one U+2026 ellipsis;
                // its head keeps the seed "42-" and its tail the list's fingerprint.
                QCOMPARE(static_cast<std::size_t>(line.size()), THistoryModel::LongestShownReference);
                const QStringList ends = line.split(QChar(0x2026));
                QCOMPARE(ends.size(), 2);
                QVERIFY2(whole.startsWith(ends[0]) && ends[0].startsWith(QStringLiteral("42-")), qPrintable(line));
                QVERIFY2(whole.endsWith(ends[1]) &&
                             ends[1].endsWith(QString::fromLatin1(FormatFingerprint(run.history.List()))),
                         qPrintable(line));
            }
        }
    }

    // A row is laid out at its own height once it comes into view, however
    // deep in the run: as tall as the same sheet's row in a window that
    // measured it as one of its newest and kept it while later sheets
    // pushed it down.
    void rowsComingIntoViewTakeTheirOwnHeight()
    {
        // The early window sees 100 sheets and lays them out before 200 more arrive one by one, so
        // its row 200 holds sheet 99, once its newest.
        TRun run(100);
        THistoryWindow early(run.history, Templates);
        early.show();
        QVERIFY(QTest::qWaitForWindowExposed(&early));
        Settle();
        for (int i = 0; i < 200; ++i) {
            run.Add(TRunCommand::Surge);
            early.Model().SheetAdded();
        }
        // The late window sees all 300 at once, so row 200 is deep in the run when it first comes
        // into view.
        THistoryWindow late(run.history, Templates);
        late.show();
        QVERIFY(QTest::qWaitForWindowExposed(&late));
        Settle();
        for (THistoryWindow* window : {&early, &late}) {
            // Both views put row 200 at their top and settle before any height is read.
            window->View().scrollTo(window->Model().index(200), QAbstractItemView::PositionAtTop);
            Settle();
        }
        std::set<int> heights;
        // Walks the late view's rows from 200 until one starts below the viewport's bottom edge.
        for (int row = 200; late.View().visualRect(late.Model().index(row)).top() < late.View().viewport()->height();
             ++row) {
            const int height = late.View().visualRect(late.Model().index(row)).height();
            QCOMPARE(height, early.View().visualRect(early.Model().index(row)).height());
            heights.insert(height);
        }
        // Rows of differing heights show the comparison had something to compare.
        QVERIFY2(heights.size() > 1, "the rows in view are all alike: the run shows nothing");
    }

    // Copy all of a run too long for every reference in full cuts the longer
    // ones in the middle, each to the same share, and never the last, which
    // names the whole run; every reference it writes whole is the sheet's.
    void copyAllOfAHugeRunKeepsTheLastReferenceWhole()
    {
        constexpr std::size_t Sheets = 12000;
        TRun run(Sheets);
        THistoryWindow window(run.history, Templates);
        // CopyAll gives an optional, which must hold the text even for a run this long.
        const std::optional<QByteArray> all = window.Model().CopyAll();
        QVERIFY(all);
        // Each cut reference gets the same share of CopiedReferences: with 12000 sheets,
        // CopiedReferences / 12000 characters.
        const std::size_t longest = THistoryModel::CopiedReferences / Sheets;
        // The whole text stays under that budget plus 1000 bytes a sheet.
        QVERIFY(static_cast<std::size_t>(all->size()) < THistoryModel::CopiedReferences + Sheets * 1000);
        qsizetype at = 0;
        std::size_t cut = 0;
        for (std::size_t sheet = 0; sheet < Sheets; ++sheet) {
            // Each heading starts a line after a CRLF and is numbered from 1.
            const QByteArray heading = "\r\nSheet " + QByteArray::number(sheet + 1) + ": ";
            at = all->indexOf(heading, at);
            QVERIFY2(at >= 0, heading.constData());
            // The reference lies between the " (" after the heading and the next ")\r\n".
            const qsizetype open = all->indexOf(" (", at) + 2, close = all->indexOf(")\r\n", open);
            const QString reference = QString::fromUtf8(all->mid(open, close - open));
            if (reference.contains(QChar(0x2026))) {
                // The last reference, which names the whole run, is never the one cut.
                QVERIFY2(sheet + 1 < Sheets, "the run's own reference is cut");
                QCOMPARE(static_cast<std::size_t>(reference.size()), longest);
                ++cut;
            } else if (sheet % 97 == 0 || sheet + 1 == Sheets) {
                // Whole references are compared on every 97th sheet and on the last, about 125 of
                // the 12000.
                QCOMPARE(reference, run.Reference(sheet));
            }
            // The next heading is searched from the end of this reference.
            at = close;
        }
        // Some references, but not all, are cut.
        QVERIFY(cut > 0 && cut < Sheets);
    }

    void aNewSheetComesFirstAndTakesTheSelection()
    {
        TRun run(3);
        THistoryWindow window(run.history, Templates);
        // The sheet is added after the window was made, and the model learns of it only through
        // SheetAdded.
        run.Add(TRunCommand::Dweomer);
        window.Model().SheetAdded();
        QCOMPARE(window.Model().rowCount(), 4);
        QVERIFY(RowText(window, 0).startsWith(QStringLiteral("Sheet 4: Dweomer")));
        // The new row also becomes the current one.
        QCOMPARE(window.View().currentIndex().row(), 0);
    }

    void zoomKeysChangeTheTextSize()
    {
        TRun run(2);
        THistoryWindow window(run.history, Templates);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const int start = window.TextSize();
        // One Ctrl+Plus must grow the text; two Ctrl+Minus must then take it below the size it
        // started at.
        QTest::keyClick(&window.View(), Qt::Key_Plus, Qt::ControlModifier);
        QVERIFY(window.TextSize() > start);
        QTest::keyClick(&window.View(), Qt::Key_Minus, Qt::ControlModifier);
        QTest::keyClick(&window.View(), Qt::Key_Minus, Qt::ControlModifier);
        QVERIFY(window.TextSize() < start);
    }
};

// QTEST_MAIN makes the application the widgets and the clipboard need.
QTEST_MAIN(TestHistory)
#include "test_history.moc"
