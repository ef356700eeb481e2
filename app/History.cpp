#include "History.h"

#include "Controls.h"
#include "Platform.h"
#include "Signals.h"
#include "textencoding.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QMimeData>
#include <QPushButton>
#include <QShortcut>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdint>
#include <unordered_set>

namespace {

// Stretches between keeping points made and kept at hand before the cache
// starts afresh: a screenful of rows many times over.
constexpr std::size_t CachedStretches = 8;

// Copy all asks whether to stop after each this many sheets.
constexpr std::size_t CopiedAtOnce = 64 * TSessionHistory::Spacing;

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

// Windows-1252 text as UTF-8, at the end of `out`, which grows by half at a
// time: a text of hundreds of megabytes is written with few moves.
void AppendUtf8(QByteArray& out, const std::string& text)
{
    const qsizetype at = out.size(), most = at + 3 * static_cast<qsizetype>(text.size());
    if (most > out.capacity())
        out.reserve(std::max(most, out.capacity() + out.capacity() / 2));
    out.resize(most);
    char* put = out.data() + at;
    for (const char byte : text) {
        const char32_t c = FromWindows1252(static_cast<unsigned char>(byte));
        if (c < 0x80) {
            *put++ = static_cast<char>(c);
        } else if (c < 0x800) {
            *put++ = static_cast<char>(0xC0 | c >> 6);
            *put++ = static_cast<char>(0x80 | (c & 0x3F));
        } else {
            *put++ = static_cast<char>(0xE0 | c >> 12);
            *put++ = static_cast<char>(0x80 | (c >> 6 & 0x3F));
            *put++ = static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    out.resize(put - out.data());
}

// The text on the clipboard as UTF-8 bytes, as platform::SetClipboardText
// puts a QString there, in half the memory: Copy all of a long run comes to
// hundreds of megabytes.
void SetClipboardUtf8(const QByteArray& text)
{
    auto* data = new QMimeData;
    data->setData(QStringLiteral("text/plain"), text);
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setMimeData(data, QClipboard::Clipboard);
}

// Measures only the rows that are drawn.  The list asks every row for its
// size each time it lays them out (as it opens, with every new sheet, as it
// is resized), and to measure a row is to shape its text: so only the
// newest rows and those that have been drawn are measured, once for each
// width of the list; the others are taken to be as tall as the rows measured
// so far, on average.  A row drawn before it was measured is laid out again
// as soon as the paint is over.  Kept by sheet, a row keeps its size as new
// sheets push it down.
class TRowDelegate : public QStyledItemDelegate {
public:
    TRowDelegate(const THistoryModel& rows, QListView* view) : QStyledItemDelegate(view), Rows(rows), View(*view) {}

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        if (option.font != Font) {
            Measured.clear();
            Font = option.font;
        }
        // Measured at the width the row is drawn in, whatever width it is
        // asked at: the list asks at the width it lays rows out in, at the
        // width of its contents, and at none for its scroll bars' steps.
        const int width = std::max(0, View.viewport()->width() - 2 * View.spacing());
        const std::size_t sheet = Rows.SheetIndex(index.row());
        const std::uint64_t key = static_cast<std::uint64_t>(sheet) << 24 | static_cast<std::uint64_t>(width);
        if (const auto found = Measured.find(key); found != Measured.end())
            return found->second;
        if (index.row() >= NewestMeasured && !Measured.empty() && !Drawn.contains(sheet))
            return {width, static_cast<int>(Heights / static_cast<long long>(Measured.size()))};
        if (Measured.size() >= MostMeasured)
            Measured.clear();
        if (Measured.empty())
            Heights = 0;
        // As wide as the row: a line that cannot wrap is cut in its middle,
        // not given a scroll bar.
        QStyleOptionViewItem row = option;
        row.rect.setWidth(width);
        const QSize size(width, QStyledItemDelegate::sizeHint(row, index).height());
        Measured.emplace(key, size);
        Heights += size.height();
        return size;
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const std::size_t sheet = Rows.SheetIndex(index.row());
        if (index.row() >= NewestMeasured && Drawn.insert(sheet).second) {
            if (Drawn.size() > MostMeasured)
                Drawn = {sheet};
            if (!LayoutAsked) {
                LayoutAsked = true;
                QMetaObject::invokeMethod(
                    const_cast<TRowDelegate*>(this),
                    [this] {
                        LayoutAsked = false;
                        emit const_cast<TRowDelegate*>(this)->sizeHintChanged({});
                    },
                    Qt::QueuedConnection);
            }
        }
        QStyledItemDelegate::paint(painter, option, index);
    }

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        // The reference, the last line, has no spaces: it may wrap after
        // any of its commands, never inside a count or the fingerprint.
        QString& text = option->text;
        const qsizetype line = std::max(text.lastIndexOf(u'\n'), text.lastIndexOf(QChar::LineSeparator)) + 1;
        const qsizetype print = text.lastIndexOf(u'-');
        if (print <= line)
            return;
        QString wrapping = text.first(line);
        wrapping.reserve(text.size() + (print - line));
        for (qsizetype i = line; i < text.size(); ++i) {
            wrapping += text[i];
            if (i < print && (text[i] == u's' || text[i] == u'd'))
                wrapping += QChar(0x200B);
        }
        text = wrapping;
    }

private:
    static constexpr int NewestMeasured = 64;
    static constexpr std::size_t MostMeasured = 1 << 16;

    const THistoryModel& Rows;
    const QListView& View;
    mutable std::unordered_map<std::uint64_t, QSize> Measured; // by sheet and width
    mutable long long Heights = 0;                             // of the rows measured
    mutable std::unordered_set<std::size_t> Drawn;             // sheets drawn beyond the newest
    mutable QFont Font;
    mutable bool LayoutAsked = false;
};

} // namespace

// ---- THistoryModel --------------------------------------------------------------

THistoryModel::THistoryModel(const TSessionHistory& history, const TEffectList& list, QObject* parent)
    : QAbstractListModel(parent), History(history), List(list), Sheets(static_cast<int>(history.Size()))
{
}

int THistoryModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : Sheets;
}

std::size_t THistoryModel::SheetIndex(int row) const
{
    return static_cast<std::size_t>(Sheets) - 1 - static_cast<std::size_t>(row);
}

const THistoryModel::TRow& THistoryModel::RowAt(std::size_t sheet) const
{
    // A stretch is made in one pass; the last one again once it has grown.
    const std::size_t stretch = sheet / TSessionHistory::Spacing, first = stretch * TSessionHistory::Spacing;
    auto found = Cache.find(stretch);
    if (found == Cache.end() || sheet - first >= found->second.size()) {
        const std::size_t last = std::min(first + TSessionHistory::Spacing, static_cast<std::size_t>(Sheets)) - 1;
        std::vector<TRow> rows;
        rows.reserve(last - first + 1);
        History.Remake(first, last, List, [&rows](std::size_t, const SurgeSheet& sheet, const TMaker& maker) {
            rows.push_back({sheet, maker});
        });
        if (Cache.size() >= CachedStretches)
            Cache.clear();
        found = Cache.insert_or_assign(stretch, std::move(rows)).first;
    }
    return found->second[sheet - first];
}

std::string THistoryModel::Reference(std::size_t sheet, std::size_t longest) const
{
    const std::size_t length = History.ReferenceLength(sheet);
    if (length <= longest)
        return History.ReferenceText(sheet);
    // Its seed and first commands, an ellipsis, its last commands and the
    // list's fingerprint.
    const std::size_t head = (longest - 1) / 2, tail = longest - 1 - head;
    return History.ReferenceText(sheet, 0, head) + "\x85" + History.ReferenceText(sheet, length - tail, tail);
}

QString THistoryModel::Text(std::size_t sheet, bool wholeReference) const
{
    const TRow& row = RowAt(sheet);
    return Heading(sheet, row.Maker) + u'\n' + QStringLiteral("Target: ") + Shown(row.Sheet.Target) + u'\n' +
           QStringLiteral("Duration: ") + Shown(row.Sheet.Duration) + u'\n' + QStringLiteral("Special: ") +
           Shown(row.Sheet.Special) + u'\n' + QStringLiteral("Effect: ") + Shown(row.Sheet.Effect) + u'\n' +
           text::Decode(Reference(sheet, wholeReference ? std::string::npos : LongestShownReference));
}

QVariant THistoryModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= rowCount())
        return {};
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
        return Text(SheetIndex(index.row()), false);
    if (role == Qt::ToolTipRole)
        return Text(SheetIndex(index.row()), true);
    return {};
}

void THistoryModel::SheetAdded()
{
    beginInsertRows({}, 0, 0);
    ++Sheets;
    endInsertRows();
}

void THistoryModel::RunReplaced()
{
    beginResetModel();
    Sheets = static_cast<int>(History.Size());
    Cache.clear();
    endResetModel();
}

QString THistoryModel::CopyOf(int row) const
{
    return text::Decode(CopyText(RowAt(SheetIndex(row)).Sheet));
}

std::optional<QByteArray> THistoryModel::CopyAll(const std::function<bool()>& stop) const
{
    const std::size_t sheets = static_cast<std::size_t>(Sheets);
    QByteArray all = QByteArray("Seed ") + QByteArray::number(History.Seed()) + ", effect list " +
                     QByteArray::fromStdString(FormatFingerprint(History.List())) + "\r\n";
    if (sheets == 0)
        return all;
    // A sheet's reference is never shorter than the one before it.
    const std::size_t longest = sheets * History.ReferenceLength(sheets - 1) <= CopiedReferences
                                    ? std::string::npos
                                    : std::max<std::size_t>(64, CopiedReferences / sheets);
    std::string entry;
    for (std::size_t first = 0; first < sheets; first += CopiedAtOnce) {
        if (stop && stop())
            return std::nullopt;
        const std::size_t last = std::min(first + CopiedAtOnce, sheets) - 1;
        History.Remake(first, last, List, [&](std::size_t sheet, const SurgeSheet& made, const TMaker& maker) {
            // Written whole in Windows-1252, then as UTF-8 in one go.
            entry = "\r\nSheet ";
            entry += std::to_string(sheet + 1);
            entry += ": ";
            entry += DescribeMaker(maker);
            entry += " (";
            entry += Reference(sheet, sheet + 1 == sheets ? std::string::npos : longest);
            entry += ")\r\n";
            entry += CopyText(made);
            AppendUtf8(all, entry);
        });
    }
    all.squeeze();
    return all;
}

// ---- THistoryWindow -------------------------------------------------------------

THistoryWindow::THistoryWindow(const TSessionHistory& history, const TEffectList& list, QWidget* parent)
    : QWidget(parent, Qt::Window), History(history), Rows(new THistoryModel(history, list, this)),
      Seed(new QLabel(this)), NoteLabel(new QLabel(this)), List(new QListView(this)),
      EarlierTitle(new QLabel(QStringLiteral("Earlier runs"), this)), Earlier(new QListView(this)),
      CopyAllButton(new QPushButton(QStringLiteral("Copy all"), this))
{
    setWindowTitle(QStringLiteral("Quillovar History"));
    setObjectName(QStringLiteral("History"));
    resize(560, 640);

    ShowSeed();
    Seed->setTextFormat(Qt::PlainText); // a screen reader reads it as the label's name
    Seed->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);

    List->setModel(Rows);
    List->setItemDelegate(new TRowDelegate(*Rows, List));
    List->setWordWrap(true);
    List->setUniformItemSizes(false);
    List->setResizeMode(QListView::Adjust);
    List->setSpacing(4);
    List->setAlternatingRowColors(true);
    List->setSelectionMode(QAbstractItemView::SingleSelection);
    List->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // A line too wide for the row that cannot wrap is cut in its middle.
    List->setTextElideMode(Qt::ElideMiddle);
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

    connect(CopyAllButton, &QPushButton::clicked, this, [this] { CopyAllSheets(); });

    // What the saving went wrong with, in words and plain text.
    NoteLabel->setObjectName(QStringLiteral("Note"));
    NoteLabel->setTextFormat(Qt::PlainText);
    NoteLabel->setWordWrap(true);
    NoteLabel->hide();

    // The other saved runs, under this one's sheets.
    EarlierTitle->setObjectName(QStringLiteral("EarlierTitle"));
    Earlier->setObjectName(QStringLiteral("EarlierRuns"));
    Earlier->setModel(new QStandardItemModel(Earlier));
    Earlier->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Earlier->setSelectionMode(QAbstractItemView::SingleSelection);
    Earlier->setTextElideMode(Qt::ElideMiddle);
    Earlier->setAccessibleName(QStringLiteral("Earlier runs, newest first"));
    Earlier->setMaximumHeight(160);
    EarlierTitle->setBuddy(Earlier);
    connect(Earlier, &QListView::activated, this, [this](const QModelIndex& index) {
        if (index.isValid() && static_cast<std::size_t>(index.row()) < EarlierList.size())
            emit OpenRun(std::string(EarlierList[static_cast<std::size_t>(index.row())].Path));
    });
    EarlierTitle->hide();
    Earlier->hide();

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Seed);
    layout->addWidget(NoteLabel);
    layout->addWidget(List, 1);
    layout->addWidget(EarlierTitle);
    layout->addWidget(Earlier);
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

void THistoryWindow::ShowSeed()
{
    QString seed = QStringLiteral("Seed %1 \u00b7 effect list %2")
                       .arg(History.Seed())
                       .arg(QString::fromLatin1(FormatFingerprint(History.List())));
    // The run's house rules on a line of their own under it, when it has any.
    if (const std::string rules = DescribeRules(History.Rules()); !rules.empty())
        seed += u'\n' + QString::fromLatin1(rules);
    Seed->setText(seed);
}

void THistoryWindow::Follow(std::size_t sheet)
{
    const int rows = Rows->rowCount();
    if (sheet >= static_cast<std::size_t>(rows))
        return;
    const QModelIndex row = Rows->index(rows - 1 - static_cast<int>(sheet));
    List->setCurrentIndex(row);
    List->scrollTo(row);
}

void THistoryWindow::RunReplaced()
{
    Rows->RunReplaced();
    ShowSeed();
    if (Rows->rowCount() > 0)
        List->setCurrentIndex(Rows->index(0));
}

void THistoryWindow::SetNote(const QString& note)
{
    NoteLabel->setText(note);
    NoteLabel->setVisible(!note.isEmpty());
}

void THistoryWindow::SetEarlierRuns(std::vector<TEarlierRun> runs)
{
    EarlierList = std::move(runs);
    auto* model = static_cast<QStandardItemModel*>(Earlier->model());
    model->clear();
    for (const TEarlierRun& run : EarlierList) {
        std::tm utc{};
        ::gmtime_r(&run.Changed.tv_sec, &utc);
        char changed[32];
        std::strftime(changed, sizeof changed, "%Y-%m-%d %H:%M UTC", &utc);
        const QString list = run.List ? QString::fromUtf8(*run.List) : QStringLiteral("no list");
        auto* item = new QStandardItem(QStringLiteral("Seed %1 \u00b7 %2 %3 \u00b7 %4 \u00b7 %5")
                                           .arg(run.Seed)
                                           .arg(run.Sheets)
                                           .arg(run.Sheets == 1 ? QStringLiteral("sheet") : QStringLiteral("sheets"))
                                           .arg(QString::fromLatin1(changed), list));
        item->setToolTip(QString::fromUtf8(run.Path));
        model->appendRow(item);
    }
    EarlierTitle->setVisible(!EarlierList.empty());
    Earlier->setVisible(!EarlierList.empty());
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

void THistoryWindow::CopyAllSheets()
{
    // A signal to end the program stops it part way, the clipboard as it
    // was, so that the event loop can end the program at once.
    platform::Guarded([this] {
        if (const std::optional<QByteArray> all = Rows->CopyAll([] { return EndSignalCaught(); }))
            SetClipboardUtf8(*all);
    });
}

void THistoryWindow::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}
