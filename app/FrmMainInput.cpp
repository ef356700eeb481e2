// The window's input beyond its buttons: the keys, the mouse's back and
// forward buttons, the right-click menu, and the tooltips of cut-off lines.
#include "FrmMain.h"

#include "Platform.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QTextDocument>
#include <QToolTip>

#include <utility>
#include <vector>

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
    QAction* exit = nullptr; // the last item
    for (const auto& item : items) {
        QAction* action = menu.addAction(QString::fromLatin1(item.Text));
        action->setShortcut(item.Keys);
        action->setShortcutVisibleInContextMenu(true);
        action->setEnabled(item.Enabled);
        action->setData(static_cast<int>(item.Command));
        exit = action;
    }
    // The run's house rules, before Exit: a change begins a new run.
    const struct {
        const char* Text;
        bool TRules::*Rule;
    } rules[] = {
        {"&Only my list", &TRules::OnlyMyList},
        {"&No repeats", &TRules::NoRepeats},
        {"&Dice rolled", &TRules::RollDice},
    };
    auto* houseRules = new QMenu(QStringLiteral("House &rules"), &menu);
    menu.insertMenu(exit, houseRules);
    std::vector<std::pair<const QAction*, bool TRules::*>> ruleItems;
    for (const auto& rule : rules) {
        QAction* action = houseRules->addAction(QString::fromLatin1(rule.Text));
        action->setCheckable(true);
        action->setChecked(History.Rules().*rule.Rule);
        ruleItems.emplace_back(action, rule.Rule);
    }
    const QAction* chosen = menu.exec(event->globalPos());
    if (!chosen)
        return;
    for (const auto& [action, rule] : ruleItems) {
        if (action != chosen)
            continue;
        TRules changed = History.Rules();
        changed.*rule = !(changed.*rule);
        platform::Guarded([&] { StartRun(changed); });
        ShowSheet();
        return;
    }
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
            // Plain text: what the list holds is never read as markup.  As
            // wide as the window, and wrapped to it: a long line stays on
            // the screen.
            QString escaped = line->first.toHtmlEscaped();
            escaped.replace(u'\n', QStringLiteral("<br>"));
            const QString tip = QStringLiteral("<table width=\"%1\" cellspacing=\"0\" cellpadding=\"0\"><tr><td><p "
                                               "style=\"white-space:pre-wrap\">%2</p></td></tr></table>")
                                    .arg(width())
                                    .arg(escaped);
            QToolTip::showText(help->globalPos(), tip, this, line->second);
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
