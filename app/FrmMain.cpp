#include "FrmMain.h"

#include "Accessibility.h"
#include "History.h"
#include "ListLookup.h"
#include "Placement.h"
#include "Platform.h"
#include "Version.h"
#include "effectlist.h"
#include "surge.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QFile>
#include <QImageReader>
#include <QKeyEvent>
#include <QMenu>
#include <QScreen>
#include <QTextDocument>
#include <QToolTip>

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
             const std::optional<TReference>& replay)
    : QWidget(nullptr), ListPath(listPath), ReplayOf(replay)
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
        BeginRun(print);
        throw NoListFound();
    }
    // The list may come from one of several places: say which one failed.
    // A list that fails part way is not used: the run goes on with the
    // built-in effects alone, as with no list.
    try {
        TFingerprint read = NoListFingerprint();
        TEffectList loaded = ReadList(*ListPath, read);
        SurgeList.swap(loaded);
        print = read;
    } catch (const EInOutError& e) {
        BeginRun(print);
        throw EInOutError(e.ErrorCode, ListLoadError(*ListPath, e));
    } catch (const std::bad_alloc&) {
        BeginRun(print);
        throw EInOutError(ENOMEM,
                          ListLoadError(*ListPath, std::runtime_error("Memory ran out while reading the list")));
    }
    // A reference made with another list is never shown as if it were the
    // one referenced.
    if (ReplayOf) {
        if (const std::optional<std::string> why = ListMismatch(*ReplayOf, print)) {
            BeginRun(print);
            throw std::runtime_error(*why);
        }
        Dice.PlatformSeed = ReplayOf->Seed;
    }
    BeginRun(print);
    // No control takes the focus: the window gets the key presses.
    setFocus(Qt::OtherFocusReason);
    if (ReplayOf)
        ReplayRun(*ReplayOf);
    else
        SpeedButton4Click(this);
}

void TMain::BeginRun(TFingerprint list)
{
    History = TSessionHistory(Dice.PlatformSeed, list);
    Shown.reset();
    Recent.clear();
}

void TMain::ReplayRun(const TReference& reference)
{
    // The replayed sheets were heard when they were first made.
    TCue click = std::exchange(Dice.PlayClick, nullptr);
    TCue roar = std::exchange(Dice.PlayRoar, nullptr);
    try {
        for (const char letter : reference.Commands)
            RunNext(static_cast<TRunCommand>(letter));
    } catch (...) {
        Dice.PlayClick = std::move(click);
        Dice.PlayRoar = std::move(roar);
        throw;
    }
    Dice.PlayClick = std::move(click);
    Dice.PlayRoar = std::move(roar);
}

void TMain::RunNext(TRunCommand command)
{
    // The lines already written stay on show when the command fails.
    try {
        History.Run(command, Dice, SurgeList);
    } catch (...) {
        SheetOnShow = History.Last();
        throw;
    }
    Shown = History.Size() - 1;
    SheetOnShow = History.Last();
    Recent.push_back(History.Last());
    if (Recent.size() > RecentSheets)
        Recent.pop_front();
    if (HistoryView)
        HistoryView->Model().SheetAdded();
}

void TMain::ShowRunSheet(std::size_t index)
{
    Shown = index;
    const std::size_t firstRecent = History.Size() - Recent.size();
    SheetOnShow = index >= firstRecent ? Recent[index - firstRecent] : History.Sheet(index, SurgeList);
    ShowSheet();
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

void TMain::GoBack(QObject*)
{
    if (Shown && *Shown > 0)
        ShowRunSheet(*Shown - 1);
}

void TMain::GoForward(QObject*)
{
    if (Shown && *Shown + 1 < History.Size())
        ShowRunSheet(*Shown + 1);
}

void TMain::OpenHistory(QObject*)
{
    if (!HistoryView) {
        HistoryView = std::make_unique<THistoryWindow>(History, SurgeList);
        // It stands beside the main window; the run ends with the main window.
        HistoryView->setAttribute(Qt::WA_QuitOnClose, false);
        connect(HistoryView.get(), &THistoryWindow::ShowSheet, this, [this](std::size_t index) {
            if (index < History.Size())
                platform::Guarded([&] { ShowRunSheet(index); });
        });
    }
    HistoryView->show();
    HistoryView->raise();
    HistoryView->activateWindow();
}

namespace {

// The commands of the window, as the right-click menu lists them.
enum class TMenuCommand { Surge, Dweomer, Copy, Back, Forward, History, Exit };

} // namespace

void TMain::contextMenuEvent(QContextMenuEvent* event)
{
    // Every command with its key, so that they can be found without any
    // change to the window.  The keys are shown only: the window's own key
    // handling runs them, and in the open menu the underlined letters do.
    QMenu menu(this);
    const struct {
        const char* Text;
        QKeySequence Keys;
        TMenuCommand Command;
        bool Enabled;
    } items[] = {
        {"&Surge", QKeySequence(Qt::Key_S), TMenuCommand::Surge, true},
        {"&Dweomer", QKeySequence(Qt::Key_D), TMenuCommand::Dweomer, true},
        {"&Copy", QKeySequence(Qt::CTRL | Qt::Key_C), TMenuCommand::Copy, true},
        {"&Back", QKeySequence(Qt::ALT | Qt::Key_Left), TMenuCommand::Back, Shown && *Shown > 0},
        {"&Forward", QKeySequence(Qt::ALT | Qt::Key_Right), TMenuCommand::Forward,
         Shown && *Shown + 1 < History.Size()},
        {"&History", QKeySequence(Qt::CTRL | Qt::Key_H), TMenuCommand::History, true},
        {"&Exit", QKeySequence(Qt::Key_E), TMenuCommand::Exit, true},
    };
    for (const auto& item : items) {
        QAction* action = menu.addAction(QString::fromLatin1(item.Text));
        action->setShortcut(item.Keys);
        action->setShortcutVisibleInContextMenu(true);
        action->setEnabled(item.Enabled);
        action->setData(static_cast<int>(item.Command));
    }
    const QAction* chosen = menu.exec(event->globalPos());
    if (!chosen)
        return;
    switch (static_cast<TMenuCommand>(chosen->data().toInt())) {
    case TMenuCommand::Surge: Command(&TMain::SpeedButton4Click, SpeedButton4); break;
    case TMenuCommand::Dweomer: Command(&TMain::SpeedButton3Click, SpeedButton3); break;
    case TMenuCommand::Copy: Command(&TMain::SpeedButton1Click, SpeedButton1); break;
    case TMenuCommand::Back: Command(&TMain::GoBack, this); break;
    case TMenuCommand::Forward: Command(&TMain::GoForward, this); break;
    case TMenuCommand::History: Command(&TMain::OpenHistory, this); break;
    case TMenuCommand::Exit: Command(&TMain::SpeedButton2Click, SpeedButton2); break;
    }
}

void TMain::mousePressEvent(QMouseEvent* event)
{
    switch (event->button()) {
    case Qt::BackButton: Command(&TMain::GoBack, this); return;
    case Qt::ForwardButton: Command(&TMain::GoForward, this); return;
    default: QWidget::mousePressEvent(event); return;
    }
}

std::optional<std::pair<QString, QRect>> TMain::CutOffLine(QPoint at) const
{
    for (const TLabel* line : {LblTarget, LblDuration, LblSpecial, LblEffect}) {
        QRect shown = line->geometry();
        // The orange rule is drawn over the Effect box's lower part.
        if (shown.intersects(Shape2->geometry()))
            shown.setBottom(Shape2->geometry().top() - 1);
        if (!shown.contains(at))
            continue;
        if (!line->CutOff(shown.translated(-line->pos())))
            return std::nullopt;
        QString whole = line->Shown();
        while (whole.endsWith(u'\n'))
            whole.chop(1);
        return std::pair(whole, shown);
    }
    return std::nullopt;
}

bool TMain::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(event);
        if (const auto line = CutOffLine(help->pos())) {
            // Plain text: what the list holds is never read as markup.
            QToolTip::showText(help->globalPos(), Qt::convertFromPlainText(line->first, Qt::WhiteSpacePre), this,
                               line->second);
        } else {
            QToolTip::hideText();
            event->ignore();
        }
        return true;
    }
    return QWidget::event(event);
}

void TMain::keyPressEvent(QKeyEvent* event)
{
    // The desktop's copy key does what the paper clip does.
    if (event->matches(QKeySequence::Copy)) {
        Command(&TMain::SpeedButton1Click, SpeedButton1);
        return;
    }
    const Qt::KeyboardModifiers mods = event->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier);
    // Through the run's sheets, and the history of them all.
    if (mods == Qt::AltModifier && event->key() == Qt::Key_Left) {
        Command(&TMain::GoBack, this);
        return;
    }
    if (mods == Qt::AltModifier && event->key() == Qt::Key_Right) {
        Command(&TMain::GoForward, this);
        return;
    }
    if (mods == Qt::ControlModifier && event->key() == Qt::Key_H) {
        Command(&TMain::OpenHistory, this);
        return;
    }
    // The access keys of the captions, with or without Alt, in either case.
    if (mods == Qt::NoModifier || mods == Qt::AltModifier) {
        switch (event->key()) {
        case Qt::Key_S: Command(&TMain::SpeedButton4Click, SpeedButton4); return;
        case Qt::Key_D: Command(&TMain::SpeedButton3Click, SpeedButton3); return;
        case Qt::Key_E: Command(&TMain::SpeedButton2Click, SpeedButton2); return;
        default: break;
        }
    }
    QWidget::keyPressEvent(event);
}
