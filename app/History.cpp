#include "History.h"

#include "Controls.h"
#include "Platform.h"

#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

namespace {

// Rows made and kept at hand before the cache starts afresh: a screenful many
// times over, and a few hundred kilobytes at most.
constexpr std::size_t CachedRows = 512;

constexpr int SmallestText = 6, LargestText = 72;

// A line as its label shows it: the access-key marks resolved, the items of
// the Special line one to a line, no line break at the end.
QString Shown(const std::string& line)
{
    QString shown = TLabel::ShownText(text::Decode(line));
    while (shown.endsWith(u'\n'))
        shown.chop(1);
    return shown;
}

QString Heading(std::size_t sheet, const TMaker& maker)
{
    return QStringLiteral("Sheet %1: %2").arg(sheet + 1).arg(QString::fromLatin1(DescribeMaker(maker)));
}

} // namespace

// ---- THistoryModel --------------------------------------------------------------

THistoryModel::THistoryModel(const TSessionHistory& history, const TEffectList& list, QObject* parent)
    : QAbstractListModel(parent), History(history), List(list)
{
}

int THistoryModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(History.Size());
}

std::size_t THistoryModel::SheetIndex(int row) const
{
    return History.Size() - 1 - static_cast<std::size_t>(row);
}

const THistoryModel::TRow& THistoryModel::RowAt(std::size_t sheet) const
{
    if (const auto found = Cache.find(sheet); found != Cache.end())
        return found->second;
    if (Cache.size() >= CachedRows)
        Cache.clear();
    TRow row;
    if (sheet + 1 == History.Size()) {
        row = {History.Last(), History.LastMaker()};
    } else {
        row.Sheet = History.Sheet(sheet, List, &row.Maker);
    }
    return Cache.emplace(sheet, std::move(row)).first->second;
}

QString THistoryModel::Text(std::size_t sheet) const
{
    const TRow& row = RowAt(sheet);
    return Heading(sheet, row.Maker) + u'\n' + QStringLiteral("Target: ") + Shown(row.Sheet.Target) + u'\n' +
           QStringLiteral("Duration: ") + Shown(row.Sheet.Duration) + u'\n' + QStringLiteral("Special: ") +
           Shown(row.Sheet.Special) + u'\n' + QStringLiteral("Effect: ") + Shown(row.Sheet.Effect) + u'\n' +
           QString::fromLatin1(FormatReference(History.Reference(sheet)));
}

QVariant THistoryModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= rowCount())
        return {};
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole || role == Qt::ToolTipRole)
        return Text(SheetIndex(index.row()));
    return {};
}

void THistoryModel::SheetAdded()
{
    beginInsertRows({}, 0, 0);
    endInsertRows();
}

QString THistoryModel::CopyOf(int row) const
{
    return text::Decode(CopyText(RowAt(SheetIndex(row)).Sheet));
}

QString THistoryModel::CopyAll() const
{
    QString all = QStringLiteral("Seed %1, effect list %2\r\n")
                      .arg(History.Seed())
                      .arg(QString::fromLatin1(FormatFingerprint(History.List())));
    for (std::size_t sheet = 0; sheet < History.Size(); ++sheet) {
        const TRow& row = RowAt(sheet);
        all += QStringLiteral("\r\n") + Heading(sheet, row.Maker) + QStringLiteral(" (") +
               QString::fromLatin1(FormatReference(History.Reference(sheet))) + QStringLiteral(")\r\n") +
               text::Decode(CopyText(row.Sheet));
    }
    return all;
}

// ---- THistoryWindow -------------------------------------------------------------

THistoryWindow::THistoryWindow(const TSessionHistory& history, const TEffectList& list, QWidget* parent)
    : QWidget(parent, Qt::Window), Rows(new THistoryModel(history, list, this)), Seed(new QLabel(this)),
      List(new QListView(this)), CopyAllButton(new QPushButton(QStringLiteral("Copy all"), this))
{
    setWindowTitle(QStringLiteral("Quillovar History"));
    setObjectName(QStringLiteral("History"));
    resize(560, 640);

    Seed->setText(QStringLiteral("Seed %1 \u00b7 effect list %2")
                      .arg(history.Seed())
                      .arg(QString::fromLatin1(FormatFingerprint(history.List()))));
    Seed->setTextFormat(Qt::PlainText); // a screen reader reads it as the label's name
    Seed->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);

    List->setModel(Rows);
    List->setWordWrap(true);
    List->setUniformItemSizes(false);
    List->setResizeMode(QListView::Adjust);
    List->setLayoutMode(QListView::Batched);
    List->setSpacing(4);
    List->setAlternatingRowColors(true);
    List->setSelectionMode(QAbstractItemView::SingleSelection);
    List->setEditTriggers(QAbstractItemView::NoEditTriggers);
    List->setTextElideMode(Qt::ElideNone);
    List->setAccessibleName(QStringLiteral("Sheets, newest first"));
    connect(List, &QListView::activated, this, [this](const QModelIndex& index) {
        if (index.isValid())
            emit ShowSheet(Rows->SheetIndex(index.row()));
    });
    connect(Rows, &QAbstractItemModel::rowsInserted, this, [this] {
        if (!List->currentIndex().isValid() || List->currentIndex().row() == 1)
            List->setCurrentIndex(Rows->index(0));
    });
    if (Rows->rowCount() > 0)
        List->setCurrentIndex(Rows->index(0));

    connect(CopyAllButton, &QPushButton::clicked, this,
            [this] { platform::Guarded([this] { platform::SetClipboardText(Rows->CopyAll()); }); });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Seed);
    layout->addWidget(List, 1);
    layout->addWidget(CopyAllButton, 0, Qt::AlignRight);

    auto shortcut = [this](const QKeySequence& keys, auto slot) {
        auto* s = new QShortcut(keys, this);
        s->setContext(Qt::WindowShortcut);
        connect(s, &QShortcut::activated, this, slot);
    };
    shortcut(QKeySequence::Copy, [this] { CopySelected(); });
    shortcut(QKeySequence::ZoomIn, [this] { Zoom(1); });
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_Equal), [this] { Zoom(1); });
    shortcut(QKeySequence::ZoomOut, [this] { Zoom(-1); });
    List->setFocus();
}

int THistoryWindow::TextSize() const
{
    return List->font().pointSize();
}

void THistoryWindow::Zoom(int steps)
{
    QFont font = List->font();
    const int size =
        std::clamp(font.pointSize() + steps * std::max(1, font.pointSize() / 8), SmallestText, LargestText);
    font.setPointSize(size);
    List->setFont(font);
    Seed->setFont(font);
}

void THistoryWindow::CopySelected()
{
    const QModelIndex current = List->currentIndex();
    if (!current.isValid())
        return;
    platform::Guarded([&] { platform::SetClipboardText(Rows->CopyOf(current.row())); });
}

void THistoryWindow::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}
