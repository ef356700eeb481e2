// The main window, offscreen: its controls, keys, mouse cue, commands, the
// error box and the drawing of label texts.
#include "FrmMain.h"
#include "Placement.h"
#include "Platform.h"
#include "Version.h"
#include "effectlist.h"
#include "reference.h"
#include "rollcontext.h"
#include "scripted_dice.h"
#include "surge.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cerrno>
#include <memory>
#include <new>
#include <optional>
#include <string>

namespace {

// A working folder for the window, with or without an effect list.
class TFolder {
public:
    // Writes `surges` to Surges.txt in a fresh temporary folder and then makes that folder the
    // current one, so the relative name that List() hands out resolves there. The default holds a
    // single template line for tests that only need some list.
    explicit TFolder(const QByteArray& surges = "0001 A template for %caster%.\r\n")
    {
        // Only a null array, as None() gives, means no list at all; an empty but non-null array
        // still sets HasList and writes an empty Surges.txt.
        if (!surges.isNull()) {
            HasList = true;
            QFile file(Dir.filePath("Surges.txt"));
            file.open(QIODevice::WriteOnly);
            file.write(surges);
        }
        // The old current folder is read before it is changed, so the destructor can put it back.
        Old = QDir::currentPath();
        QDir::setCurrent(Dir.path());
    }
    // The body runs before the member Dir is destroyed, so the process leaves the temporary folder
    // before that folder is removed.
    ~TFolder() { QDir::setCurrent(Old); }
    // A null array, which tells the constructor to write no file, so List() gives nullopt and the
    // window starts with no list.
    static QByteArray None() { return QByteArray(); }

    // The list as the lookup hands it to the window: found here, or none.
    std::optional<std::string> List() const
    {
        // A relative name, so it only finds the file while this TFolder is alive and its folder is
        // still the current one.
        return HasList ? std::optional<std::string>("Surges.txt") : std::nullopt;
    }

private:
    // Created before the constructor body runs, so its path is ready for the file and for
    // setCurrent.
    QTemporaryDir Dir;
    // The current folder from before this TFolder, restored on destruction.
    QString Old;
    // Set only when a list file was written; List() reports it.
    bool HasList = false;
};

// Records the boxes the window would show.
struct TBoxes {
    // Each box is stored as "title|text", so tests can check the words with endsWith("|...")
    // whatever the title is.
    TBoxes()
    {
        // The hook captures `this`, so the destructor removes it before Shown goes away; a TBoxes
        // must therefore outlive every box it is meant to catch.
        platform::SetErrorBoxHook([this](const QString& title, const QString& text) { Shown << title + "|" + text; });
    }
    // Clears the hook on the way out so that no later test writes into a destroyed list.
    ~TBoxes() { platform::SetErrorBoxHook(nullptr); }
    // The boxes in the order they would have appeared.
    QStringList Shown;
};

// Installs a script in a window's dice before the window rolls its first surge.
auto Scripted(TDiceScript& script)
{
    // The script is captured by reference and the window keeps a pointer to it, so it must outlive
    // the window built with this callable.
    return [&script](TRollContext& dice) { dice.SetDiceScript(&script); };
}

// A window whose dice are watched from its creation on: every draw is
// recorded (and answered with 0), and every click is noted, with the number
// of draws made before it, in place of sounding.  What the start-up surge
// drew is forgotten once the window stands.
struct TWatchedWindow {
    // Members are built in declaration order, Dice and Clicks before Window, so the setup lambda
    // that runs inside the window's constructor can already point at them. The start-up surge's
    // draws are then cleared, so each test sees only the draws its own actions cause.
    explicit TWatchedWindow(const TFolder& folder)
        : Window(folder.List(), [this](TRollContext& dice) {
              dice.SetDiceScript(&Dice);
              // Stores how many draws had been made when the click came: a Clicks of {0} means the
              // click came before the first draw.
              dice.PlayClick = [this] { Clicks.push_back(Dice.Draws.size()); };
          })
    {
        Dice.Draws.clear();
    }
    // The window's callbacks capture `this`, so a copy would leave them pointing at the original;
    // copying and assignment are therefore deleted.
    TWatchedWindow(const TWatchedWindow&) = delete;
    TWatchedWindow& operator=(const TWatchedWindow&) = delete;

    // Must stay above Window: the window's set-up uses it while Window is being built.
    TRecordingDice Dice;
    // Must stay above Window for the same reason.
    std::vector<std::size_t> Clicks;
    TMain Window;
};

// A control of the window, found by the name it bears.
template <class T>
T* Control(const TMain& window, const char* name)
{
    // Looks only at the window's own children. A missing name aborts the whole run with qFatal
    // instead of failing one check, so a renamed control is hard to miss; T needs a static
    // meta-object, as QObject types have.
    T* control = window.findChild<T*>(QString::fromLatin1(name), Qt::FindDirectChildrenOnly);
    if (!control)
        qFatal("the window has no %s named %s", T::staticMetaObject.className(), name);
    return control;
}

// The sheet on show with one line changed.
SurgeSheet WithTarget(const TMain& window, const std::string& target)
{
    // Starts from a copy of the sheet on show, so every line but the target keeps what the window
    // had.
    SurgeSheet sheet = window.Sheet();
    sheet.Target = target;
    return sheet;
}

// Fills in the buttons held after the event. A release leaves none held; a press, double-click or
// move reports `button` as held, and NoButton gives an empty set. Example: Send(press, Left) holds
// Left, and Send(release, Left) holds nothing.
void Send(QWidget* widget, QEvent::Type type, Qt::MouseButton button, QPoint at)
{
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    QMouseEvent event(type, at, widget->mapToGlobal(at), button, held, Qt::NoModifier);
    // sendEvent delivers the event at once, so its effects can be checked as soon as this returns.
    QApplication::sendEvent(widget, &event);
}

// A move with the buttons in `held` down.
void Move(QWidget* widget, QPoint at, Qt::MouseButtons held)
{
    // A move changes no button, so the event's own button is NoButton and `held` alone tells the
    // widget that a drag is going on.
    QMouseEvent event(QEvent::MouseMove, at, widget->mapToGlobal(at), Qt::NoButton, held, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

// Fills the image with black and paints the widget with DrawChildren alone, leaving out
// DrawWindowBackground. Anything the widget does not draw stays black, and the checks read black
// as "nothing drawn here".
QImage Render(QWidget* widget)
{
    QImage image(widget->size(), QImage::Format_ARGB32);
    image.fill(Qt::black);
    widget->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

} // namespace

// Each slot builds its own folder, box catcher and window; the global hooks (box hook, list
// loader) are put back before the slot ends.
class TestWindow : public QObject {
    Q_OBJECT

private slots:
    void windowIsBorderlessBlackAndCentred()
    {
        TFolder folder;
        TMain window(folder.List());
        QVERIFY(window.windowFlags() & Qt::FramelessWindowHint);
        // The same 690 by 335 size is used by windowPlace and scalesWithTheScreen.
        QCOMPARE(window.size(), QSize(690, 335));
        QCOMPARE(window.windowTitle(),
                 QStringLiteral("Quillovar v" QUILLOVAR_VERSION_MAJOR_MINOR " - wild surge roller"));
        QCOMPARE(window.palette().color(QPalette::Window), QColor(Qt::black));
        QVERIFY(!window.windowIcon().isNull());
        // Centred on the primary screen, as WindowPlace would place it when the window fits.
        QCOMPARE(window.geometry().center(), QGuiApplication::primaryScreen()->geometry().center());
        // The window is reachable through the global Main while it exists.
        QCOMPARE(Main, &window);
    }

    void controlsInTheirOrder()
    {
        TFolder folder;
        TMain window(folder.List());
        QStringList names;
        // children() lists them in creation order, and unnamed children are left out of the
        // comparison.
        for (QObject* child : window.children())
            if (!child->objectName().isEmpty())
                names << child->objectName();
        QCOMPARE(names,
                 QStringList({"Label1", "Shape1", "Image1", "LblTarget", "Label5", "Label3", "Label4", "LblEffect",
                              "LblDuration", "Shape2", "SpeedButton2", "SpeedButton4", "Label10", "Label2",
                              "LblSpecial", "SpeedButton1", "SpeedButton3", "WavePlayer1", "WavePlayer2"}));
    }

    // The window's look as a whole, a sheet with wrapped lines on show, held
    // against a picture taken once (fixtures/window.png): the layout, the
    // colours, the faces and the captions.  On a difference the picture of
    // now is left in the temporary folder to be looked at.
    void looksAsItsPicture()
    {
        // No list, so the sheet depends only on SetSheet; TBoxes catches the missing-list box so
        // nothing pops up.
        TFolder folder(TFolder::None());
        TBoxes boxes;
        TMain window(folder.List());
        // Lines long enough to wrap in the labels that wrap, with a two-line special ending in
        // CRLF.
        window.SetSheet({"Spell target and targets allies within 75 feet radius.",
                         "Happens everytime the target eats in the next 5 days.",
                         "cascade: roll additional surge.\r\nInsight: caster knows surge effects (if not obvious).\r\n",
                         "A merchant's cart rolls out of thin air beside the caster, with a grumpy mule and a merchant "
                         "who insists the party owes him 40 gold pieces."});
        // Both sides become RGB32 so alpha does not count; the match is exact to the pixel, so any
        // change in fonts or drawing needs the fixture taken again.
        const QImage now = Render(&window).convertToFormat(QImage::Format_RGB32);
        const QString path = QStringLiteral(QUILLOVAR_FIXTURES "/window.png");
        const QImage picture = QImage(path).convertToFormat(QImage::Format_RGB32);
        if (now != picture) {
            // A fixed name in the temporary folder, overwritten on each failing run.
            const QString saved = QDir::temp().filePath(QStringLiteral("quillovar-window-now.png"));
            now.save(saved);
            QFAIL(qPrintable(QStringLiteral("the window differs from %1; as it is now: %2").arg(path, saved)));
        }
    }

    // One row per named control. A 0 in pixels marks a control with no font to check, an invalid
    // colour (none) a control with none, and an empty text a caption that is not compared because
    // it follows the sheet.
    void controls_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QColor>("colour");
        QTest::addColumn<int>("pixels");
        QTest::addColumn<bool>("bold");
        QTest::addColumn<bool>("wrap");
        const QColor white(0xFFFFFF), silver(0xC0C0C0), orange(0xFF8000), none;
        // Label5 takes the application palette's text colour instead of a fixed one, so it is read
        // at run time.
        const QColor windowText = QApplication::palette().color(QPalette::WindowText);
        // Where each control sits is held by the window's picture above.
        QTest::newRow("Label1") << "Label1"
                                << "Target:" << white << 16 << false << false;
        QTest::newRow("Shape1") << "Shape1"
                                << "" << orange << 0 << false << false;
        QTest::newRow("Image1") << "Image1"
                                << "" << none << 0 << false << false;
        QTest::newRow("LblTarget") << "LblTarget"
                                   << "" << white << 16 << false << false;
        QTest::newRow("Label5") << "Label5"
                                << "Ambermote Surge Roller" << windowText << 11 << true << false;
        QTest::newRow("Label3") << "Label3"
                                << "Effect:" << white << 16 << false << false;
        QTest::newRow("Label4") << "Label4"
                                << "Duration:" << white << 16 << false << false;
        QTest::newRow("LblEffect") << "LblEffect"
                                   << "" << white << 16 << false << true;
        QTest::newRow("LblDuration") << "LblDuration"
                                     << "" << white << 16 << false << false;
        QTest::newRow("Shape2") << "Shape2"
                                << "" << orange << 0 << false << false;
        QTest::newRow("SpeedButton2") << "SpeedButton2"
                                      << "&Exit" << white << 13 << true << false;
        QTest::newRow("SpeedButton4") << "SpeedButton4"
                                      << "&Surge" << white << 13 << true << false;
        QTest::newRow("Label10") << "Label10"
                                 << "Exit: Exit the application as quickly as possible." << silver << 11 << false
                                 << true;
        QTest::newRow("Label2") << "Label2"
                                << "Special:" << white << 16 << false << false;
        QTest::newRow("LblSpecial") << "LblSpecial"
                                    << "" << white << 11 << false << true;
        // No text and 0 pixels: controls() checks this button's 16 by 16 glyph instead of its
        // font.
        QTest::newRow("SpeedButton1") << "SpeedButton1"
                                      << "" << none << 0 << false << false;
        QTest::newRow("SpeedButton3") << "SpeedButton3"
                                      << "&Dweomer" << white << 13 << true << false;
    }

    // Sorts each widget by its real class with qobject_cast; a control that is none of the three,
    // such as Image1, is only checked to exist.
    void controls()
    {
        QFETCH(QString, name);
        QFETCH(QString, text);
        QFETCH(QColor, colour);
        QFETCH(int, pixels);
        QFETCH(bool, bold);
        QFETCH(bool, wrap);
        TFolder folder(TFolder::None());
        TBoxes boxes;
        TMain window(folder.List());
        auto* widget = window.findChild<QWidget*>(name);
        QVERIFY(widget);
        if (auto* label = qobject_cast<TLabel*>(widget)) {
            // Labels of fixed size may cut their text, so only fitted ones must be wide enough for
            // it.
            if (!label->Look().FixedSize) // a fitted label holds its text
                QVERIFY(label->width() >= label->fontMetrics().horizontalAdvance(text));
            // An empty text in the table means the caption is not compared.
            if (!text.isEmpty())
                QCOMPARE(label->Caption(), text);
            QCOMPARE(label->Look().Colour, colour);
            QCOMPARE(label->font().pixelSize(), pixels);
            QCOMPARE(label->font().bold(), bold);
            QCOMPARE(label->Look().WordWrap, wrap);
            // Every label, whatever its other values, uses Verdana.
            QCOMPARE(label->font().family(), QStringLiteral("Verdana"));
        } else if (auto* button = qobject_cast<TSpeedButton*>(widget)) {
            QCOMPARE(button->text(), text);
            QCOMPARE(button->focusPolicy(), Qt::NoFocus);
            // Buttons with a caption are checked by font; the one with pixels 0 is checked by its
            // glyph.
            if (pixels) {
                QCOMPARE(button->font().pixelSize(), pixels);
                QCOMPARE(button->font().bold(), bold);
            } else {
                QCOMPARE(button->Glyph().size(), QSize(16, 16));
            }
        } else if (auto* shape = qobject_cast<TShape*>(widget)) {
            // Besides its fill, the shape must leave its outermost ring of pixels black: the
            // corners are black, and one pixel in from them is the fill.
            QCOMPARE(shape->Fill(), colour);
            const QImage image = Render(shape);
            QCOMPARE(QColor(image.pixel(0, 0)), QColor(Qt::black));
            QCOMPARE(QColor(image.pixel(1, 1)), colour);
            QCOMPARE(QColor(image.pixel(image.width() - 2, image.height() - 2)), colour);
            QCOMPARE(QColor(image.pixel(image.width() - 1, image.height() - 1)), QColor(Qt::black));
        }
    }

    // Each row gives the screen, its free area and where the window's top-left corner must land.
    void windowPlace_data()
    {
        QTest::addColumn<QRect>("screen");
        QTest::addColumn<QRect>("available");
        QTest::addColumn<QPoint>("at");
        const QRect big(0, 0, 1280, 1024);
        // The window is centred on the screen by QRect centres, then kept inside the free area.
        // Worked: the screen's centre is (639, 511) and the window's is (344, 167), giving (295,
        // 344).
        QTest::newRow("fits: centred") << big << big << QPoint(295, 344);
        // The centres round down: (640, 512) minus (344, 167) gives (296, 345).
        QTest::newRow("fits, odd sizes: centred as the rectangles' centres round")
            << QRect(0, 0, 1281, 1025) << QRect(0, 0, 1281, 1025) << QPoint(296, 345);
        QTest::newRow("fits exactly") << QRect(0, 0, 690, 335) << QRect(0, 0, 690, 335) << QPoint(0, 0);
        // Too narrow for 690, so the left edge goes on the screen's; the height fits, and 239
        // minus 167 gives 72.
        QTest::newRow("too narrow: left edge on the screen's")
            << QRect(0, 0, 640, 480) << QRect(0, 0, 640, 480) << QPoint(0, 72);
        QTest::newRow("too low: top edge on the screen's")
            << QRect(0, 0, 1280, 300) << QRect(0, 0, 1280, 300) << QPoint(295, 0);
        QTest::newRow("too small both ways") << QRect(0, 0, 320, 200) << QRect(0, 0, 320, 200) << QPoint(0, 0);
        // Centred on the whole screen it would sit at y 32, which lies under the panel, so it
        // moves down to the area's top, 40; x is 399 minus 344, which is 55.
        QTest::newRow("a panel at the top pushes it down")
            << QRect(0, 0, 800, 400) << QRect(0, 40, 800, 360) << QPoint(55, 40);
        // Centred at y 32, its bottom would be 366, past the area's last row 349, so it moves up
        // to 349 minus 334, which is 15.
        QTest::newRow("a panel at the bottom pushes it up")
            << QRect(0, 0, 1024, 400) << QRect(0, 0, 1024, 350) << QPoint(167, 15);
        // Its bottom at 366 is within the area's last row 369, so it stays centred at 32.
        QTest::newRow("a panel it clears leaves it centred")
            << QRect(0, 0, 1024, 400) << QRect(0, 0, 1024, 370) << QPoint(167, 32);
        QTest::newRow("too narrow beside a panel on the left")
            << QRect(0, 0, 640, 480) << QRect(48, 0, 592, 480) << QPoint(48, 72);
        // The area's 296 rows cannot hold 335, so the top goes on the area's top, 24, not the
        // screen's.
        QTest::newRow("too low above a panel: top edge on the area's")
            << QRect(0, 0, 1280, 320) << QRect(0, 24, 1280, 296) << QPoint(295, 24);
        // Centres work on any screen: (1280 + 2303) / 2 = 1791 and 1791 minus 344 is 1447.
        QTest::newRow("a second screen: centred on it")
            << QRect(1280, 0, 1024, 768) << QRect(1280, 0, 1024, 768) << QPoint(1447, 216);
        QTest::newRow("a narrow second screen: its left edge")
            << QRect(1280, 100, 640, 480) << QRect(1280, 100, 640, 480) << QPoint(1280, 172);
        QTest::newRow("a screen left of the first")
            << QRect(-640, 0, 640, 480) << QRect(-640, 0, 640, 480) << QPoint(-640, 72);
    }

    // Besides the expected point, checks on each axis where the window fits that it lies wholly
    // inside the free area.
    void windowPlace()
    {
        QFETCH(QRect, screen);
        QFETCH(QRect, available);
        QFETCH(QPoint, at);
        const QSize size(690, 335);
        QCOMPARE(WindowPlace(size, screen, available), at);
        // Wherever it can be, the window lies wholly inside the free area.
        const QRect placed(at, size);
        if (size.width() <= available.width())
            QVERIFY(placed.left() >= available.left() && placed.right() <= available.right());
        if (size.height() <= available.height())
            QVERIFY(placed.top() >= available.top() && placed.bottom() <= available.bottom());
    }

    // Each row is a string of event letters, then the edge expected once all of them have been
    // sent.
    void speedButtonEdges_data()
    {
        // e: the pointer enters, l: it leaves, p: left press, r: release,
        // o: a move off the button and i: one back on, with the button held,
        // u: release off the button.
        QTest::addColumn<QString>("events");
        QTest::addColumn<QString>("edge");
        QTest::newRow("at rest") << ""
                                 << "none";
        QTest::newRow("pointer over it") << "e"
                                         << "raised";
        QTest::newRow("pointer gone") << "el"
                                      << "none";
        QTest::newRow("held down") << "ep"
                                   << "sunken";
        QTest::newRow("released over it") << "epr"
                                          << "raised";
        QTest::newRow("pressed, then dragged off") << "epo"
                                                   << "none";
        QTest::newRow("dragged off and back on") << "epoi"
                                                 << "sunken";
        QTest::newRow("dragged off and released") << "epou"
                                                  << "none";
    }

    // A button with no parent, built and driven alone; the outside point lies 30 pixels beyond its
    // right edge, at mid-height.
    void speedButtonEdges()
    {
        QFETCH(QString, events);
        QFETCH(QString, edge);
        TSpeedButton button("Button", QRect(0, 0, 113, 33), "&Exit", nullptr);
        const int w = button.width(), h = button.height();
        const QPoint inside(20, 10), outside(w + 30, h / 2);
        for (const QChar e : events) {
            switch (e.toLatin1()) {
            case 'e': {
                QEnterEvent enter(inside, inside, button.mapToGlobal(inside));
                QApplication::sendEvent(&button, &enter);
                break;
            }
            case 'l': {
                QEvent leave(QEvent::Leave);
                QApplication::sendEvent(&button, &leave);
                break;
            }
            case 'p': Send(&button, QEvent::MouseButtonPress, Qt::LeftButton, inside); break;
            case 'r': Send(&button, QEvent::MouseButtonRelease, Qt::LeftButton, inside); break;
            case 'u': Send(&button, QEvent::MouseButtonRelease, Qt::LeftButton, outside); break;
            case 'o': Move(&button, outside, Qt::LeftButton); break;
            case 'i': Move(&button, inside, Qt::LeftButton); break;
            }
        }
        // Raised is light at top-left and dark at bottom-right; sunken swaps the two; no edge
        // leaves every pixel black.
        const QColor black(Qt::black), light(255, 255, 255), dark(128, 128, 128);
        const QColor topLeft = edge == "raised" ? light : edge == "sunken" ? dark : black;
        const QColor bottomRight = edge == "raised" ? dark : edge == "sunken" ? light : black;
        const QImage image = Render(&button);
        // The edge runs along the outermost pixels, the last column and row too,
        // and nothing is drawn one pixel inside them.
        const struct {
            const char* where;
            QPoint at;
            QColor colour;
        } pixels[] = {
            {"top row", {w / 2, 0}, topLeft},
            {"left column", {0, h / 2}, topLeft},
            {"bottom row", {w / 2, h - 1}, bottomRight},
            {"right column", {w - 1, h / 2}, bottomRight},
            {"bottom right corner", {w - 1, h - 1}, bottomRight},
            {"inside the bottom row", {w / 2, h - 2}, black},
            {"inside the right column", {w - 2, h / 2}, black},
        };
        // Each failure names the place, the pixel and both colours.
        for (const auto& p : pixels)
            QVERIFY2(QColor(image.pixel(p.at)) == p.colour,
                     qPrintable(QStringLiteral("%1 at %2,%3 is %4, not %5")
                                    .arg(p.where)
                                    .arg(p.at.x())
                                    .arg(p.at.y())
                                    .arg(QColor(image.pixel(p.at)).name(), p.colour.name())));
    }

    // With no list, the box's title is the program's base name and its text has a full stop added.
    // No surge is rolled, so there are no draws, yet the target and special labels show start
    // texts.
    void startTextsWhenTheListIsMissing()
    {
        TFolder folder(TFolder::None());
        TBoxes boxes;
        TRecordingDice dice;
        TMain window(folder.List(), Scripted(dice));
        QCOMPARE(boxes.Shown, QStringList{QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName() +
                                          "|File not found."});
        QCOMPARE(window.Sheet(), SurgeSheet{});
        QCOMPARE(Control<TLabel>(window, "LblTarget")->Caption(), QStringLiteral("None"));
        QCOMPARE(Control<TLabel>(window, "LblSpecial")->Caption(), QStringLiteral("No"));
        QVERIFY(window.EffectList().empty());
        QVERIFY(dice.Draws.empty());
    }

    // A list found elsewhere (the user's own, --effects) is named in the box
    // when it cannot be read, and the window opens as with no list.
    void aNamedListThatCannotBeReadIsNamedInTheBox()
    {
        // TFolder still holds a list, but the window is given the path of a folder, which cannot
        // be read as a list; the box must end with that path and the error number.
        TFolder folder;
        TBoxes boxes;
        QTemporaryDir dir;
        const std::string path = QFile::encodeName(dir.path()).toStdString();
        TMain window(path);
        QCOMPARE(boxes.Shown.size(), 1);
        QVERIFY2(boxes.Shown.first().endsWith("|" + dir.path() + ": I/O error 21."), qPrintable(boxes.Shown.first()));
        QVERIFY(window.EffectList().empty());
        QCOMPARE(window.Sheet(), SurgeSheet{});
    }

    // A list that fails part way, the memory run out or the file unreadable,
    // is never used: the box says what happened in words, and the window
    // goes on with the built-in effects alone, its run on no list.
    void aListThatFailsPartWayIsNotUsed_data()
    {
        QTest::addColumn<bool>("memory");
        QTest::addColumn<QString>("said");
        QTest::newRow("memory ran out") << true << "|Surges.txt: Memory ran out while reading the list.";
        QTest::newRow("read error") << false << "|Surges.txt: I/O error 5.";
    }

    // Swaps in a loader that reads the whole list and then throws. The real loader is put back
    // right after the window is built and before any check, so a failing check cannot leave it in
    // place for later tests.
    void aListThatFailsPartWayIsNotUsed()
    {
        QFETCH(bool, memory);
        QFETCH(QString, said);
        TFolder folder("0001 One.\r\n0002 Two.\r\n");
        TBoxes boxes;
        // Reads the whole list, then fails as the memory or the disk would.
        SetListLoader([memory](TEffectList& list, const std::string& path, TFingerprint& print) {
            LoadSurgeList(list, path, print);
            if (memory)
                throw std::bad_alloc();
            throw EInOutError(EIO);
        });
        TRecordingDice dice;
        TMain window(folder.List(), [&](TRollContext& d) {
            d.SetDiceScript(&dice);
            // The seed is checked below, so that the session keeps it even when the list is thrown
            // away.
            d.PlatformSeed = 77;
        });
        SetListLoader(nullptr);
        QCOMPARE(boxes.Shown.size(), 1);
        QVERIFY2(boxes.Shown.first().endsWith(said), qPrintable(boxes.Shown.first()));
        QVERIFY(window.EffectList().empty());
        // The session records no list, not the list that was partly read.
        QCOMPARE(window.Session().List(), NoListFingerprint());
        QCOMPARE(window.Session().Seed(), 77u);
        QCOMPARE(window.Sheet(), SurgeSheet{});
        // The window goes on: Surge rolls on the built-in effects.
        QTest::keyClick(&window, Qt::Key_S);
        QCOMPARE(boxes.Shown.size(), 1);
        QCOMPARE(window.Session().Size(), std::size_t(1));
        QVERIFY(window.Sheet() != SurgeSheet{});
    }

    // Out of memory anywhere in a handler is said in words.
    void memoryRunOutIsSaidInWords()
    {
        // No window is needed: Guarded catches what its callable throws and reports it in a box.
        TBoxes boxes;
        platform::Guarded([] { throw std::bad_alloc(); });
        QCOMPARE(boxes.Shown.size(), 1);
        QVERIFY2(boxes.Shown.first().endsWith("|Memory ran out."), qPrintable(boxes.Shown.first()));
    }

    void aNamedListIsRead()
    {
        TFolder folder(TFolder::None());
        TBoxes boxes;
        QTemporaryDir dir;
        QFile file(dir.filePath("mine.txt"));
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write("0001 Mine.\r\n0002 Also mine.\r\n") > 0);
        file.close();
        // A full path outside the current folder, in the file system's own encoding.
        TMain window(QFile::encodeName(file.fileName()).toStdString());
        QVERIFY(boxes.Shown.isEmpty());
        // The leading numbers and the CRLF endings are dropped from each entry.
        QCOMPARE(window.EffectList(), (TEffectList{"Mine.", "Also mine."}));
    }

    void startUpRollsOneSurgeFromTheList()
    {
        // A list of two effects; start-up must roll just one surge (one target) and show no box.
        TFolder folder("0001 One.\r\n0002 Two.\r\n");
        TBoxes boxes;
        TRecordingDice dice;
        TMain window(folder.List(), Scripted(dice));
        QVERIFY(boxes.Shown.isEmpty());
        QCOMPARE(window.EffectList(), (TEffectList{"One.", "Two."}));
        QCOMPARE(dice.Targets(), 1);
        QCOMPARE(dice.Draws.front(), R(47, 0));
        // The first and third draws are compared; since every draw is answered with 0, the target
        // comes out as "Caster.".
        QCOMPARE(dice.Draws.at(2), R(61, 0)); // the effect roll covers the templates
        QCOMPARE(Control<TLabel>(window, "LblTarget")->Caption(), QStringLiteral("Caster."));
    }

    // A surge rolled directly with the same seed and the same list must give the window's first
    // sheet; equal seeds afterwards show that both took the same number of draws.
    void firstSurgeEqualsTheCommandLinesFirstRoll()
    {
        TFolder folder("0001 %target% meets %caster%.\r\n0002 Rain.\r\n");
        TRollContext dice;
        dice.PlatformSeed = 987654321u;
        TEffectList list{"%target% meets %caster%.", "Rain."};
        SurgeSheet expected;
        RollSurge(dice, expected, list);
        TMain window(folder.List(), [](TRollContext& windowDice) { windowDice.PlatformSeed = 987654321u; });
        QCOMPARE(window.Sheet(), expected);
        QCOMPARE(window.RollContext().PlatformSeed, dice.PlatformSeed);
    }

    // Keys and modifiers go in as ints; Shift and Alt leave the commands working, while Control
    // turns s into nothing.
    void accessKeys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("surge");
        QTest::addColumn<bool>("dweomer");
        QTest::newRow("s") << int(Qt::Key_S) << int(Qt::NoModifier) << true << false;
        QTest::newRow("S") << int(Qt::Key_S) << int(Qt::ShiftModifier) << true << false;
        QTest::newRow("Alt+S") << int(Qt::Key_S) << int(Qt::AltModifier) << true << false;
        QTest::newRow("d") << int(Qt::Key_D) << int(Qt::NoModifier) << false << true;
        QTest::newRow("Alt+D") << int(Qt::Key_D) << int(Qt::AltModifier) << false << true;
        QTest::newRow("Ctrl+S does nothing") << int(Qt::Key_S) << int(Qt::ControlModifier) << false << false;
        QTest::newRow("Ctrl+C rolls nothing") << int(Qt::Key_C) << int(Qt::ControlModifier) << false << false;
        QTest::newRow("c does nothing") << int(Qt::Key_C) << int(Qt::NoModifier) << false << false;
        QTest::newRow("x does nothing") << int(Qt::Key_X) << int(Qt::NoModifier) << false << false;
    }

    // Each command is told apart by its first draw; no draw at all means the key ran nothing.
    void accessKeys()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(bool, surge);
        QFETCH(bool, dweomer);
        TFolder folder;
        TWatchedWindow watched(folder);
        const std::vector<TDraw>& draws = watched.Dice.Draws;
        QTest::keyClick(&watched.Window, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(!draws.empty() && draws.front() == R(47, 0), surge);
        QCOMPARE(!draws.empty() && draws.front() == P(100, 0), dweomer);
        // Surge by key draws but does not click.
        QCOMPARE(watched.Clicks.size(), dweomer ? 1u : 0u); // only Dweomer clicks from the keyboard
    }

    void exitKeyAndButtonEndTheEventLoop_data()
    {
        QTest::addColumn<bool>("byKey");
        QTest::newRow("key e") << true;
        QTest::newRow("Exit clicked") << false;
    }

    void exitKeyAndButtonEndTheEventLoop()
    {
        QFETCH(bool, byKey);
        TFolder folder;
        TMain window(folder.List());
        // Queued with a zero delay so the key or click comes only once exec below has started its
        // loop, and Exit ends a running loop.
        QTimer::singleShot(0, &window, [&] {
            if (byKey)
                QTest::keyClick(&window, Qt::Key_E, Qt::NoModifier);
            else
                QTest::mouseClick(Control<TSpeedButton>(window, "SpeedButton2"), Qt::LeftButton);
        });
        // Only a loop that Exit failed to end meets this; it stays well clear of
        // a loaded machine's slowest run.
        QTimer::singleShot(30000, [] { QCoreApplication::exit(1); });
        // 0 means Exit ended the loop; the guard timer would end it with 1.
        QCOMPARE(QCoreApplication::exec(), 0);
    }

    // Each row gives the events, then the clicks heard and surges rolled.
    void pressCue_data()
    {
        // m: move, p/r: left press/release, R/U: right press/release, d: second
        // press of a double-click, 1: a one-pixel move.
        QTest::addColumn<QString>("events");
        QTest::addColumn<int>("clicks");
        QTest::addColumn<int>("surges");
        QTest::newRow("move then press sounds before the release") << "mp" << 1 << 0;
        QTest::newRow("the release runs the command") << "mpr" << 1 << 1;
        QTest::newRow("press again without a move is silent") << "mprpr" << 1 << 2;
        QTest::newRow("a one-pixel move re-arms") << "mpr1pr" << 2 << 2;
        QTest::newRow("right button clicks but runs nothing") << "mRU" << 1 << 0;
        QTest::newRow("double-click held still") << "mprdr" << 1 << 2;
        QTest::newRow("press without a move after creation") << "pr" << 1 << 1;
    }

    // The pointer starts at (20, 10) and moves right with each m (5 pixels) or 1 (1 pixel), so
    // each move lands on a new point; surges are counted by the targets rolled.
    void pressCue()
    {
        QFETCH(QString, events);
        QFETCH(int, clicks);
        QFETCH(int, surges);
        TFolder folder;
        TWatchedWindow watched(folder);
        QWidget* surge = Control<TSpeedButton>(watched.Window, "SpeedButton4");
        QPoint at(20, 10);
        for (const QChar e : events) {
            switch (e.toLatin1()) {
            case 'm': Send(surge, QEvent::MouseMove, Qt::NoButton, at += QPoint(5, 0)); break;
            case '1': Send(surge, QEvent::MouseMove, Qt::NoButton, at += QPoint(1, 0)); break;
            case 'p': Send(surge, QEvent::MouseButtonPress, Qt::LeftButton, at); break;
            case 'r': Send(surge, QEvent::MouseButtonRelease, Qt::LeftButton, at); break;
            case 'd': Send(surge, QEvent::MouseButtonDblClick, Qt::LeftButton, at); break;
            case 'R': Send(surge, QEvent::MouseButtonPress, Qt::RightButton, at); break;
            case 'U': Send(surge, QEvent::MouseButtonRelease, Qt::RightButton, at); break;
            }
        }
        QCOMPARE(int(watched.Clicks.size()), clicks);
        QCOMPARE(watched.Dice.Targets(), surges);
    }

    // The click comes at a draw count of 0, before Dweomer's first draw.
    void dweomerClickSoundsBeforeAnyDraw()
    {
        TFolder folder;
        TWatchedWindow watched(folder);
        QTest::mouseClick(Control<TSpeedButton>(watched.Window, "SpeedButton3"), Qt::LeftButton);
        QCOMPARE(watched.Clicks, std::vector<std::size_t>{0});
        QCOMPARE(watched.Dice.Draws.front(), P(100, 0));
        QCOMPARE(watched.Dice.Targets(), 1); // PlatformRandom 0 is a full surge
    }

    // The copy is the four lines joined by CRLF. Target and duration are left empty in the sheet
    // and come out as None; a special that ends in CRLF gains one empty line before Effect.
    void copy_data()
    {
        QTest::addColumn<QByteArray>("special");
        QTest::addColumn<QByteArray>("effect");
        QTest::addColumn<QString>("expected");
        QTest::newRow("start texts") << QByteArray("No") << QByteArray("None")
                                     << "Target: None\r\nDuration: None\r\nSpecial: No\r\nEffect: None\r\n";
        QTest::newRow("twists leave one empty line")
            << QByteArray("Weaken: caster can halve the surges power.\r\nDelay: surge is delayed to next round.\r\n")
            << QByteArray("None")
            << "Target: None\r\nDuration: None\r\nSpecial: Weaken: caster can halve the surges power.\r\nDelay: surge "
               "is delayed to next round.\r\n\r\nEffect: None\r\n";
        QTest::newRow("ampersands as held") << QByteArray("No") << QByteArray("AD&&D")
                                            << "Target: None\r\nDuration: None\r\nSpecial: No\r\nEffect: AD&&D\r\n";
        QTest::newRow("Windows-1252 decoded") << QByteArray("No") << QByteArray("caf\xe9 \x80 \x93q\x94")
                                              << QString::fromUtf8("Target: None\r\nDuration: None\r\nSpecial: "
                                                                   "No\r\nEffect: café € “q”\r\n");
    }

    void copy()
    {
        QFETCH(QByteArray, special);
        QFETCH(QByteArray, effect);
        QFETCH(QString, expected);
        TFolder folder(TFolder::None());
        TBoxes boxes;
        TMain window(folder.List());
        // Clears the missing-list box from start-up, so only boxes caused by copying count.
        boxes.Shown.clear();
        SurgeSheet sheet;
        sheet.Special = special.toStdString();
        sheet.Effect = effect.toStdString();
        window.SetSheet(sheet);
        // Other text is placed first, so a copy that did nothing would be caught.
        QGuiApplication::clipboard()->setText("something else");
        auto* copy = Control<TSpeedButton>(window, "SpeedButton1");
        QTest::mouseClick(copy, Qt::LeftButton);
        QCOMPARE(QGuiApplication::clipboard()->text(), expected);
        // A second click gives the same text again.
        QTest::mouseClick(copy, Qt::LeftButton);
        QCOMPARE(QGuiApplication::clipboard()->text(), expected);
        QVERIFY(boxes.Shown.isEmpty());
    }

    // Ctrl+C must copy what the clip button copies, with no click, no draw and no change to the
    // sheet.
    void copyKeyCopiesWhatTheClipCopies()
    {
        TFolder folder;
        TBoxes boxes;
        TWatchedWindow watched(folder);
        TMain& window = watched.Window;
        QGuiApplication::clipboard()->clear();
        QTest::mouseClick(Control<TSpeedButton>(window, "SpeedButton1"), Qt::LeftButton);
        const QString byClip = QGuiApplication::clipboard()->text();
        QVERIFY(byClip.startsWith("Target: "));

        QGuiApplication::clipboard()->setText("something else");
        // Cleared after the clip button's click, so only what Ctrl+C does is left to check.
        watched.Dice.Draws.clear();
        watched.Clicks.clear();
        const SurgeSheet before = window.Sheet();
        QTest::keyClick(&window, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), byClip);
        QVERIFY(watched.Clicks.empty()); // silently
        QVERIFY(watched.Dice.Draws.empty());
        QCOMPARE(window.Sheet(), before);
        QVERIFY(boxes.Shown.isEmpty());
    }

    // The rows put the cut at '.': a full stop is added after a letter, a digit, a '/' or a
    // non-ASCII letter, not after '.', '!', ')' or '-', and an empty message stays empty.
    void fullStopRule_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shown");
        QTest::newRow("letter") << "File not found"
                                << "File not found.";
        QTest::newRow("digit") << "I/O error 5"
                               << "I/O error 5.";
        QTest::newRow("full stop") << "Done."
                                   << "Done.";
        QTest::newRow("exclamation") << "Stop!"
                                     << "Stop!";
        QTest::newRow("parenthesis") << "(none)"
                                     << "(none)";
        QTest::newRow("hyphen is below") << "a-"
                                         << "a-";
        QTest::newRow("slash is above") << "a/"
                                        << "a/.";
        QTest::newRow("non-ASCII letter") << QString::fromUtf8("caf\u00e9") << QString::fromUtf8("caf\u00e9.");
        QTest::newRow("empty") << ""
                               << "";
    }

    void fullStopRule()
    {
        QFETCH(QString, message);
        QFETCH(QString, shown);
        QCOMPARE(text::BoxMessage(message), shown);
    }

    // Each label text is compared with plain text drawn the same way.
    void labelTexts_data()
    {
        // A label text, and the plain text that must look the same.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("looksLike");
        QTest::addColumn<bool>("underlined");
        QTest::newRow("double ampersand shows one") << "AD&&D"
                                                    << "AD&D" << false;
        QTest::newRow("markup is plain text") << "<b>x</b> <i>y</i>"
                                              << "<b>x</b> <i>y</i>" << false;
        QTest::newRow("single ampersand underlines") << "&Surge"
                                                     << "Surge" << true;
    }

    // The expected image is the plain text drawn white on black, in the label's font, at top-left.
    void labelTexts()
    {
        QFETCH(QString, text);
        QFETCH(QString, looksLike);
        QFETCH(bool, underlined);
        TFolder folder(TFolder::None());
        TBoxes boxes;
        TMain window(folder.List());
        window.SetSheet(WithTarget(window, text.toStdString()));
        TLabel* label = Control<TLabel>(window, "LblTarget");
        QCOMPARE(label->Caption(), text);
        const QImage shown = Render(label);

        QImage expected(label->size(), QImage::Format_ARGB32);
        expected.fill(Qt::black);
        {
            QPainter painter(&expected);
            painter.setFont(label->font());
            painter.setPen(Qt::white);
            painter.drawText(expected.rect(), Qt::AlignLeft | Qt::AlignTop, looksLike);
        }
        // With an underline the images must differ; without one they must match exactly.
        if (underlined)
            QVERIFY2(shown != expected, "the access key is underlined");
        else
            QCOMPARE(shown, expected);
        // Nothing is drawn that the plain text lacks: the glyphs themselves match
        // above the underline.
        const int base = label->fontMetrics().ascent();
        // Rows above the ascent hold only glyphs, and the underline lies below them, so these rows
        // must match even when an underline is drawn.
        QCOMPARE(shown.copy(0, 0, shown.width(), base), expected.copy(0, 0, expected.width(), base));
    }

    // Run with QT_SCALE_FACTOR set (the window_scaled test does): the layout,
    // fonts included, is drawn in proportion on a denser screen.
    void scalesWithTheScreen()
    {
        // An unset variable reads as 0, so the test is skipped unless a factor above 1 is given.
        const double scale = qEnvironmentVariable("QT_SCALE_FACTOR").toDouble();
        if (scale <= 1.0)
            QSKIP("needs QT_SCALE_FACTOR above 1");
        TFolder folder(TFolder::None());
        TBoxes boxes;
        TMain window(folder.List());
        QCOMPARE(window.size(), QSize(690, 335)); // in logical pixels
        // grab renders at the device pixel ratio, so the image has scaled pixels while the
        // window's size stays logical.
        const QImage image = window.grab().toImage();
        QCOMPARE(image.size(), QSize(qRound(690 * scale), qRound(335 * scale)));
        // Points that lie on the two orange shapes at this scale.
        QCOMPARE(QColor(image.pixel(qRound(300 * scale), qRound(80 * scale))), QColor(0xFF8000));
        QCOMPARE(QColor(image.pixel(qRound(300 * scale), qRound(290 * scale))), QColor(0xFF8000));
        // The text grows too: the caption "Target:" covers rows in proportion.
        int top = image.height(), bottom = -1;
        // Scans a box around the "Target:" caption and finds the first and last rows with light
        // pixels.
        for (int y = qRound(115 * scale); y < qRound(142 * scale); ++y)
            for (int x = qRound(82 * scale); x < qRound(142 * scale); ++x)
                if (QColor(image.pixel(x, y)).lightness() > 128) {
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
        // The lit rows must span at least 10 logical pixels scaled, so the text has grown with the
        // layout.
        QVERIFY2(bottom - top + 1 >= qRound(10 * scale), "the caption's letters are scaled");
    }

    void longTargetIsCutNotWrapped()
    {
        TFolder folder(TFolder::None());
        TBoxes boxes;
        TMain window(folder.List());
        window.SetSheet(WithTarget(window, std::string(200, 'W')));
        TLabel* label = Control<TLabel>(window, "LblTarget");
        // A fixed geometry, so 200 W's cannot fit in 529 pixels.
        QCOMPARE(label->geometry(), QRect(152, 120, 529, 18));
        QVERIFY(!(label->DrawFlags() & Qt::TextWordWrap));
        // Ink in the second-last column shows the text drawn right up to the edge and cut there,
        // on one line.
        const QImage image = Render(label);
        bool inkAtRightEdge = false;
        for (int y = 0; y < image.height(); ++y)
            inkAtRightEdge |= QColor(image.pixel(image.width() - 2, y)).lightness() > 0;
        QVERIFY(inkAtRightEdge);
    }
};

int main(int argc, char** argv)
{
    // Widgets need a QApplication to exist before any of the slots run.
    QApplication app(argc, argv);
    TestWindow test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_window.moc"
