// The window's saving, offscreen, with a store in a scratch folder: every
// sheet saved as it is made, the earlier runs in the history window and
// going on with one of them, and a store that cannot be written.
#include "FrmMain.h"
#include "History.h"
#include "Platform.h"
#include "RunStore.h"
#include "error_boxes.h"

#include <QFile>
#include <QLabel>
#include <QListView>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <optional>
#include <string>

namespace {

const QByteArray ListBytes = "0001 A rain of %objects% falls on %target%.\r\n"
                             "0002 %caster% sings for one round.\r\n";

// A scratch folder with an effect list and a store.
struct TFolder {
    TFolder()
    {
        QFile file(Dir.filePath("Surges.txt"));
        if (!file.open(QIODevice::WriteOnly) || file.write(ListBytes) != ListBytes.size())
            qFatal("cannot write the effect list");
    }
    std::string Path(const char* name) const { return QFile::encodeName(Dir.filePath(name)).toStdString(); }
    std::string List() const { return Path("Surges.txt"); }
    std::string Store() const { return Path("state/quillovar/runs"); }
    QTemporaryDir Dir;
};

// A window seeded with `seed` that saves into the scratch store; its cues
// are counted, not heard.
struct TSavingWindow {
    TSavingWindow(const TFolder& scratch, std::uint32_t seed, const std::optional<std::string>& list)
        : Window(list, [this, seed](TRollContext& dice) {
              dice.PlatformSeed = seed;
              dice.PlayClick = [this] { ++Cues; };
              dice.PlayRoar = [this] { ++Cues; };
          })
    {
        Window.SaveRunWith(std::make_unique<TRunRecorder>(scratch.Store(), list), scratch.Store());
    }
    int Cues = 0;
    TMain Window;
};

void Type(TMain& window, const std::string& commands)
{
    for (const char c : commands)
        QTest::keyClick(&window, c == 's' ? Qt::Key_S : Qt::Key_D);
}

} // namespace

class TestSaving : public QObject {
    Q_OBJECT

private slots:
    // Each sheet is in the store as soon as it is on show.
    void savesEverySheetAsItIsShown()
    {
        TFolder scratch;
        TSavingWindow saving(scratch, 42, scratch.List());
        TMain& window = saving.Window;
        QVERIFY(!window.SavedIn().empty());
        for (const char c : std::string("sdsds")) {
            Type(window, std::string(1, c));
            const TReadRun read = ReadRun(window.SavedIn());
            QVERIFY2(read.Run, read.Why.c_str());
            QCOMPARE(read.Run->Sheets, window.Session().Size());
            QVERIFY(read.Run->Last() == window.Session().Reference(window.Session().Size() - 1));
        }
        QCOMPARE(ReadRun(window.SavedIn()).Run->List, scratch.List());
        QCOMPARE(window.NotSaved(), std::nullopt);
    }

    // The history window lists the other runs; opening one goes on with it
    // on its last sheet, silently, and the run that was on show stays saved.
    void opensAnEarlierRunFromTheHistory()
    {
        TFolder scratch;
        std::string earlierFile;
        TReference earlier;
        SurgeSheet earlierLast;
        {
            TSavingWindow first(scratch, 7, scratch.List());
            Type(first.Window, "sds");
            earlierFile = first.Window.SavedIn();
            earlier = first.Window.Session().Reference(3);
            earlierLast = first.Window.Sheet();
        }
        TSavingWindow second(scratch, 42, scratch.List());
        TMain& window = second.Window;
        Type(window, "s");
        const std::string secondFile = window.SavedIn();
        const TReference secondRun = window.Session().Reference(1);
        QTest::keyClick(&window, Qt::Key_H, Qt::ControlModifier);
        THistoryWindow* history = window.HistoryWindow();
        QVERIFY(history);
        QListView& runs = history->EarlierRuns();
        QVERIFY(runs.isVisibleTo(history));
        QCOMPARE(runs.model()->rowCount(), 1);
        QVERIFY2(runs.model()->index(0, 0).data().toString().startsWith(QStringLiteral("Seed 7 \u00b7 4 sheets")),
                 qPrintable(runs.model()->index(0, 0).data().toString()));

        const int cues = second.Cues;
        runs.setCurrentIndex(runs.model()->index(0, 0));
        QTest::keyClick(&runs, Qt::Key_Return);
        QCOMPARE(window.Sheet(), earlierLast);
        QCOMPARE(window.Session().Size(), std::size_t{4});
        QCOMPARE(window.SavedIn(), earlierFile);
        QCOMPARE(history->Model().rowCount(), 4);
        QCOMPARE(second.Cues, cues);
        // The run it left is listed now, as saved.
        QCOMPARE(runs.model()->rowCount(), 1);
        QVERIFY(ReadRun(secondFile).Run->Last() == secondRun);

        // The next Surge is the earlier run's next sheet, saved in its file.
        Type(window, "s");
        earlier.Commands += 's';
        QVERIFY(ReadRun(earlierFile).Run->Last() == earlier);
    }

    // A run of another list is refused as a reference of another list is;
    // the run on show goes on, and is saved still.
    void anEarlierRunOfAnotherListIsRefused()
    {
        TFolder scratch;
        TBoxes boxes;
        std::string other;
        {
            QFile list(scratch.Dir.filePath("Other.txt"));
            QVERIFY(list.open(QIODevice::WriteOnly) && list.write("0001 Another list.\r\n") > 0);
            list.close();
            TSavingWindow first(scratch, 7, scratch.Path("Other.txt"));
            other = first.Window.SavedIn();
        }
        QVERIFY(!other.empty());
        boxes.Shown.clear();
        TSavingWindow second(scratch, 42, scratch.List());
        TMain& window = second.Window;
        const SurgeSheet before = window.Sheet();
        platform::Guarded([&] { window.ContinueSavedRun(other); });
        QCOMPARE(boxes.Shown.size(), 1);
        QVERIFY2(boxes.Shown[0].contains(QStringLiteral("list")), qPrintable(boxes.Shown[0]));
        QCOMPARE(window.Sheet(), before);
        Type(window, "s");
        QCOMPARE(ReadRun(window.SavedIn()).Run->Sheets, std::size_t{2});
    }

    // A store that cannot be written leaves the window rolling; the history
    // window says why the run is not being saved.
    void aStoreThatCannotBeWritten()
    {
        TFolder scratch;
        QFile blocker(scratch.Dir.filePath("state"));
        QVERIFY(blocker.open(QIODevice::WriteOnly)); // the state home is a file
        blocker.close();
        TSavingWindow saving(scratch, 42, scratch.List());
        TMain& window = saving.Window;
        QVERIFY(window.NotSaved());
        QVERIFY2(window.NotSaved()->find("Not a directory") != std::string::npos, window.NotSaved()->c_str());
        Type(window, "sd");
        QCOMPARE(window.Session().Size(), std::size_t{3});
        QTest::keyClick(&window, Qt::Key_H, Qt::ControlModifier);
        const QLabel& note = window.HistoryWindow()->Note();
        QVERIFY(note.isVisibleTo(window.HistoryWindow()));
        QCOMPARE(note.textFormat(), Qt::PlainText);
        QVERIFY2(note.text().startsWith(QStringLiteral("This run is not being saved: cannot make the folder ")),
                 qPrintable(note.text()));
    }
};

QTEST_MAIN(TestSaving)
#include "test_saving.moc"
