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

namespace {

// Every template shows in the Effect line as written but for the marks:
// "&&" is one ampersand on show.
const TEffectList Templates = {"Rock&&Roll for the %caster%.", "%target% and %caster% swap %objects%."};

struct TRun {
    explicit TRun(std::size_t commands)
    {
        dice.PlatformSeed = 42;
        for (std::size_t i = 0; i < commands; ++i)
            Add(i % 3 == 2 ? TRunCommand::Dweomer : TRunCommand::Surge);
    }
    void Add(TRunCommand command)
    {
        history.Run(command, dice, Templates);
        sheets.push_back(history.Last());
    }
    TRollContext dice;
    TSessionHistory history{42, ListFingerprint("a list")};
    std::vector<SurgeSheet> sheets;
};

QString RowText(THistoryWindow& window, int row)
{
    return window.Model().data(window.Model().index(row), Qt::DisplayRole).toString();
}

} // namespace

class TestHistory : public QObject {
    Q_OBJECT
private slots:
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
        TRun run(2 * TSessionHistory::Spacing + 3);
        THistoryWindow window(run.history, Templates);
        QCOMPARE(window.Model().rowCount(), static_cast<int>(run.sheets.size()));
        for (int row : {0, 1, 70, static_cast<int>(run.sheets.size()) - 1}) {
            const std::size_t sheet = run.sheets.size() - 1 - static_cast<std::size_t>(row);
            const QString text = RowText(window, row);
            QVERIFY2(text.startsWith(QStringLiteral("Sheet %1: ").arg(sheet + 1)), qPrintable(text));
            const SurgeSheet& expected = run.sheets[sheet];
            QVERIFY2(text.contains(QStringLiteral("Duration: ") + QString::fromLatin1(expected.Duration)),
                     qPrintable(text));
            QVERIFY2(text.endsWith(QString::fromLatin1(FormatReference(run.history.Reference(sheet)))),
                     qPrintable(text));
        }
    }

    void showsLinesAsTheLabelsDo()
    {
        TRun run(200);
        THistoryWindow window(run.history, Templates);
        bool sawAmpersand = false, sawItems = false;
        for (int row = 0; row < window.Model().rowCount(); ++row) {
            const QString text = RowText(window, row);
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
        QTest::keyClick(&view, Qt::Key_Return);
        QTest::keyClick(&view, Qt::Key_Down);
        QTest::keyClick(&view, Qt::Key_Enter);
        const QRect third = view.visualRect(window.Model().index(2));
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
        QTest::keyClick(&window.View(), Qt::Key_Down);
        QTest::keyClick(&window.View(), Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), QString::fromLatin1(CopyText(run.sheets[4])));
    }

    void copyAllCopiesTheWholeRunOldestFirst()
    {
        TRun run(4);
        THistoryWindow window(run.history, Templates);
        window.findChild<QPushButton*>()->click();
        const QString all = QGuiApplication::clipboard()->text();
        QVERIFY2(all.startsWith(QStringLiteral("Seed 42, effect list ") +
                                QString::fromLatin1(FormatFingerprint(ListFingerprint("a list")))),
                 qPrintable(all));
        qsizetype at = 0;
        for (std::size_t i = 0; i < run.sheets.size(); ++i) {
            const QString heading = QStringLiteral("Sheet %1: ").arg(i + 1);
            const qsizetype found = all.indexOf(heading, at);
            QVERIFY2(found >= at, qPrintable(heading));
            const QString copy = QString::fromLatin1(CopyText(run.sheets[i]));
            QVERIFY2(all.indexOf(copy, found) > found, qPrintable(copy));
            at = found + 1;
        }
    }

    void aNewSheetComesFirstAndTakesTheSelection()
    {
        TRun run(3);
        THistoryWindow window(run.history, Templates);
        run.Add(TRunCommand::Dweomer);
        window.Model().SheetAdded();
        QCOMPARE(window.Model().rowCount(), 4);
        QVERIFY(RowText(window, 0).startsWith(QStringLiteral("Sheet 4: Dweomer")));
        QCOMPARE(window.View().currentIndex().row(), 0);
    }

    void zoomKeysChangeTheTextSize()
    {
        TRun run(2);
        THistoryWindow window(run.history, Templates);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const int start = window.TextSize();
        QTest::keyClick(&window.View(), Qt::Key_Plus, Qt::ControlModifier);
        QVERIFY(window.TextSize() > start);
        QTest::keyClick(&window.View(), Qt::Key_Minus, Qt::ControlModifier);
        QTest::keyClick(&window.View(), Qt::Key_Minus, Qt::ControlModifier);
        QVERIFY(window.TextSize() < start);
    }
};

QTEST_MAIN(TestHistory)
#include "test_history.moc"
