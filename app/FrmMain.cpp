#include "FrmMain.h"

#include "Accessibility.h"
#include "History.h"
#include "ListLookup.h"
#include "Placement.h"
#include "Platform.h"
#include "RunStore.h"
#include "Version.h"
#include "effectlist.h"
#include "surge.h"

#include <QApplication>
#include <QFile>
#include <QImageReader>
#include <QScreen>

#include <cerrno>
#include <new>
#include <stdexcept>
#include <utility>

TMain* Main = nullptr;

namespace {

TListLoader ListLoader;

} // namespace

void SetListLoader(TListLoader loader)
{
    ListLoader = std::move(loader);
}

// The artwork and sounds are compiled into this library.
static void InitResources()
{
    Q_INIT_RESOURCE(resources);
}

namespace {

const QColor White(0xFF, 0xFF, 0xFF);
const QColor Silver(0xC0, 0xC0, 0xC0);
const QColor Orange(0xFF, 0x80, 0x00);

QByteArray Resource(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// One of the compiled-in PNG pictures.  Read as PNG only: left to guess, the
// reader would load every image format plugin to ask it about the picture.
QPixmap Picture(const QString& path)
{
    QImageReader reader(path, "png");
    reader.setAutoDetectImageFormat(false);
    return QPixmap::fromImage(reader.read());
}

// The list at `path`, read into a list of its own, so that a load that fails
// part way leaves nothing behind: what it read is gone before the error is
// handled, the memory it took too.
TEffectList ReadList(const std::string& path, TFingerprint& fingerprint)
{
    TEffectList list;
    if (ListLoader)
        ListLoader(list, path, fingerprint);
    else
        LoadSurgeList(list, path, fingerprint);
    return list;
}

// A line's caption, fitted to its text and right-aligned against the value.
TLabel::TLook Caption()
{
    return {.Colour = White, .PixelSize = 16, .Align = Qt::AlignRight, .FixedSize = false};
}
// A one-line value, cut off at the box's edge.
TLabel::TLook Value()
{
    return {.Colour = White, .PixelSize = 16};
}

} // namespace

TMain::TMain(const std::optional<std::string>& listPath, const std::function<void(TRollContext&)>& prepareDice,
             const std::optional<TReference>& replay, const TRules& rules)
    : QWidget(nullptr), ListPath(listPath), ReplayOf(replay), StartRules(rules)
{
    SetUpForm();
    CreateControls();
    CreatePlayers();
    ConnectHandlers();

    // Main and the cues are in place before FormCreate, so the word tables
    // sound the roar of a dreadful being even during the first surge.
    Main = this;
    Dice.PlayRoar = [this] { WavePlayer2->Play(); };
    Dice.PlayClick = [this] { WavePlayer1->Play(); };
    if (prepareDice)
        prepareDice(Dice);

    accessibility::Install();
    DescribeForScreenReaders();

    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(WindowPlace(size(), screen->geometry(), screen->availableGeometry()));

    platform::Guarded([this] { FormCreate(this); });
    ShowSheet();
}

void TMain::SetUpForm()
{
    InitResources();
    setObjectName(QStringLiteral("Main"));
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setFixedSize(690, 335);
    setWindowTitle(QStringLiteral("Quillovar v" QUILLOVAR_VERSION_MAJOR_MINOR " - wild surge roller"));
    setWindowIcon(QIcon(Picture(QStringLiteral(":/images/icon.png"))));
    QFont font(QStringLiteral("Verdana"));
    font.setPixelSize(11);
    setFont(font);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::black);
    setPalette(p);
    setAutoFillBackground(true);
    setFocusPolicy(Qt::StrongFocus);
}

// In the order they are declared, created and drawn.
void TMain::CreateControls()
{
    const QColor windowText = QApplication::palette().color(QPalette::WindowText);
    Label1 = new TLabel("Label1", {82, 120, 60, 18}, "Target:", Caption(), this);
    Shape1 = new TShape("Shape1", {0, 64, 689, 33}, Orange, this);
    Image1 = new TImage("Image1", {8, 8}, Picture(QStringLiteral(":/images/logo.png")), this);
    LblTarget = new TLabel("LblTarget", {152, 120, 529, 18}, "None", Value(), this);
    Label5 = new TLabel("Label5", {16, 74, 144, 13}, "Ambermote Surge Roller",
                        {.Colour = windowText, .PixelSize = 11, .Bold = true, .FixedSize = false}, this);
    Label3 = new TLabel("Label3", {88, 216, 54, 18}, "Effect:", Caption(), this);
    Label4 = new TLabel("Label4", {65, 144, 77, 18}, "Duration:", Caption(), this);
    LblEffect = new TLabel("LblEffect", {152, 216, 473, 81}, "None",
                           {.Colour = White, .PixelSize = 16, .WordWrap = true}, this);
    LblDuration = new TLabel("LblDuration", {152, 144, 529, 18}, "None", Value(), this);
    Shape2 = new TShape("Shape2", {0, 288, 689, 4}, Orange, this);
    SpeedButton2 = new TSpeedButton("SpeedButton2", {568, 295, 113, 33}, "&Exit", this);
    SpeedButton4 = new TSpeedButton("SpeedButton4", {8, 295, 113, 33}, "&Surge", this);
    Label10 = new TLabel(
        "Label10", {408, 296, 153, 33}, "Exit: Exit the application as quickly as possible.",
        {.Colour = Silver, .PixelSize = 11, .WordWrap = true, .Align = Qt::AlignRight, .Transparent = false}, this);
    Label2 = new TLabel("Label2", {77, 168, 65, 18}, "Special:", Caption(), this);
    LblSpecial =
        new TLabel("LblSpecial", {152, 168, 529, 49}, "No", {.Colour = White, .PixelSize = 11, .WordWrap = true}, this);
    SpeedButton1 =
        new TSpeedButton("SpeedButton1", {656, 67, 25, 26}, Picture(QStringLiteral(":/images/clip.png")), this);
    SpeedButton3 = new TSpeedButton("SpeedButton3", {128, 295, 113, 33}, "&Dweomer", this);
}

void TMain::CreatePlayers()
{
    WavePlayer1 = new TWavePlayer(this);
    WavePlayer1->setObjectName("WavePlayer1");
    WavePlayer1->LoadData(Resource(":/sounds/click.wav"));
    WavePlayer2 = new TWavePlayer(this);
    WavePlayer2->setObjectName("WavePlayer2");
    WavePlayer2->SetWaitToStop(true);
    WavePlayer2->LoadData(Resource(":/sounds/roar.wav"));
}

void TMain::ConnectHandlers()
{
    connect(SpeedButton4, &QAbstractButton::clicked, this,
            [this] { Command(&TMain::SpeedButton4Click, SpeedButton4); });
    connect(SpeedButton2, &QAbstractButton::clicked, this,
            [this] { Command(&TMain::SpeedButton2Click, SpeedButton2); });
    connect(SpeedButton3, &QAbstractButton::clicked, this,
            [this] { Command(&TMain::SpeedButton3Click, SpeedButton3); });
    connect(SpeedButton1, &QAbstractButton::clicked, this,
            [this] { Command(&TMain::SpeedButton1Click, SpeedButton1); });
    connect(SpeedButton4, &TSpeedButton::MouseDown, this,
            [this](Qt::MouseButton b, Qt::KeyboardModifiers s, QPoint at) {
                SpeedButton4MouseDown(SpeedButton4, b, s, at);
            });
    connect(SpeedButton4, &TSpeedButton::MouseMove, this,
            [this](Qt::KeyboardModifiers s, QPoint at) { SpeedButton4MouseMove(SpeedButton4, s, at); });
}

TMain::~TMain()
{
    if (Main == this)
        Main = nullptr;
    // The players, children of the window, stop any sound as they go.
}

void TMain::DescribeForScreenReaders()
{
    // The buttons without their access-key marks; the clip by what it does.
    SpeedButton4->setAccessibleName(QStringLiteral("Surge"));
    SpeedButton3->setAccessibleName(QStringLiteral("Dweomer"));
    SpeedButton2->setAccessibleName(QStringLiteral("Exit"));
    SpeedButton1->setAccessibleName(QStringLiteral("Copy"));
    SpeedButton1->setAccessibleDescription(QStringLiteral("Copy"));
    Image1->setAccessibleName(QStringLiteral("Quillovar v" QUILLOVAR_VERSION_MAJOR_MINOR));
    accessibility::LabelledBy(LblTarget, Label1);
    accessibility::LabelledBy(LblDuration, Label4);
    accessibility::LabelledBy(LblSpecial, Label2);
    accessibility::LabelledBy(LblEffect, Label3);
}

void TMain::FormCreate(QObject*)
{
    SurgeList.clear();
    // The run begins on the list as loaded, also when the load fails.
    TFingerprint print = NoListFingerprint();
    if (!ListPath) {
        if (!ReplayOf) {
            platform::Guarded([] { throw NoListFound(); });
            BeginRun(print, Followable(StartRules));
            return;
        }
        // The box says that no list was found; then the reference is
        // replayed on none, as roll --replay replays it, or refused below
        // when it names a list.
        platform::Guarded([] { throw NoListFound(); });
    } else {
        // The list may come from one of several places: say which one
        // failed.  A list that fails part way is not used: the run goes on
        // with the built-in effects alone, as with no list.
        try {
            TFingerprint read = NoListFingerprint();
            TEffectList loaded = ReadList(*ListPath, read);
            SurgeList.swap(loaded);
            print = read;
        } catch (const EInOutError& e) {
            const EInOutError error(e.ErrorCode, ListLoadError(*ListPath, e));
            platform::Guarded([&] { throw error; });
            BeginRun(print, Followable(StartRules));
            return;
        } catch (const std::bad_alloc&) {
            const EInOutError error(
                ENOMEM, ListLoadError(*ListPath, std::runtime_error("Memory ran out while reading the list")));
            platform::Guarded([&] { throw error; });
            BeginRun(print, Followable(StartRules));
            return;
        }
    }
    // A reference made with another list is never shown as if it were the
    // one referenced.
    if (ReplayOf) {
        if (const std::optional<std::string> why = ListMismatch(*ReplayOf, print)) {
            BeginRun(print);
            throw std::runtime_error(*why);
        }
        // Nor one under rules the list cannot follow.
        if (const std::optional<std::string> why = RulesRefused(ReplayOf->Rules, SurgeList)) {
            BeginRun(print);
            throw std::runtime_error(*why);
        }
        Dice.PlatformSeed = ReplayOf->Seed;
    }
    BeginRun(print, ReplayOf ? ReplayOf->Rules : Followable(StartRules));
    // No control takes the focus: the window gets the key presses.
    setFocus(Qt::OtherFocusReason);
    if (ReplayOf)
        ReplayRun(*ReplayOf);
    else
        SpeedButton4Click(this);
}

void TMain::SetSheet(const SurgeSheet& sheet)
{
    SheetOnShow = sheet;
    ShowSheet();
}

void TMain::ShowSheet()
{
    LblTarget->SetCaption(text::Decode(SheetOnShow.Target));
    LblDuration->SetCaption(text::Decode(SheetOnShow.Duration));
    LblSpecial->SetCaption(text::Decode(SheetOnShow.Special));
    LblEffect->SetCaption(text::Decode(SheetOnShow.Effect));
}

void TMain::Command(void (TMain::*handler)(QObject*), QObject* sender)
{
    platform::Guarded([&] { (this->*handler)(sender); });
    ShowSheet();
}

void TMain::SpeedButton4Click(QObject*)
{
    RunNext(TRunCommand::Surge);
}

void TMain::SpeedButton2Click(QObject*)
{
    QCoreApplication::quit();
}

void TMain::SpeedButton3Click(QObject*)
{
    RunNext(TRunCommand::Dweomer);
}

void TMain::SpeedButton1Click(QObject*)
{
    platform::SetClipboardText(text::Decode(CopyText(SheetOnShow)));
}

void TMain::SpeedButton4MouseDown(QObject*, Qt::MouseButton, Qt::KeyboardModifiers, QPoint)
{
    if (!ClickSounded) {
        Dice.PlayClick();
        ClickSounded = true;
    }
}

void TMain::SpeedButton4MouseMove(QObject*, Qt::KeyboardModifiers, QPoint)
{
    ClickSounded = false;
}
