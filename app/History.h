// The history window: every sheet of the run, newest first, each with its
// number, what made it, its four lines in full and its reference.  An
// ordinary framed window, so that it can stand on a second screen for the
// players; its text zooms with Ctrl+Plus and Ctrl+Minus.
#pragma once

#include "session.h"

#include <QAbstractListModel>
#include <QByteArray>
#include <QWidget>

#include <cstdint>
#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

class QLabel;
class QListView;
class QPushButton;

// The run's sheets as rows, row 0 the newest.  A row's text is made when it
// is asked for, from the history's keeping points, and the stretches of the
// last few rows asked for are kept at hand; the history itself holds no
// text.  A row costs the same at the millionth sheet as at the first.
class THistoryModel : public QAbstractListModel {
    Q_OBJECT
public:
    THistoryModel(const TSessionHistory& history, const TEffectList& list, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    // The row's text; its reference whole in the tooltip, and in the text
    // shown and read out unless it is longer than LongestShownReference, when
    // its middle gives way to an ellipsis.
    QVariant data(const QModelIndex& index, int role) const override;

    // The history has grown by one sheet at its end: one row more, at the top.
    void SheetAdded();
    // The history holds another run now: every row anew.
    void RunReplaced();

    // The sheet of a row, as Copy would put it on the clipboard.
    QString CopyOf(int row) const;
    // Every sheet, oldest first, each behind its number, maker and reference,
    // as UTF-8.  The references are whole unless together they would pass
    // CopiedReferences characters; then each is cut in the middle to its
    // share of that, but the last one, which names the whole run.  Nothing
    // when `stop`, asked every few thousand sheets, says to stop.
    std::optional<QByteArray> CopyAll(const std::function<bool()>& stop = {}) const;
    // Which sheet of the run a row shows.
    std::size_t SheetIndex(int row) const;

    static constexpr std::size_t LongestShownReference = 240;
    static constexpr std::size_t CopiedReferences = std::size_t{64} << 20;

private:
    struct TRow {
        SurgeSheet Sheet;
        TMaker Maker;
    };
    const TRow& RowAt(std::size_t sheet) const;
    QString Text(std::size_t sheet, bool wholeReference) const;
    // The reference of a sheet, cut in the middle to at most `longest`
    // characters.
    std::string Reference(std::size_t sheet, std::size_t longest) const;

    const TSessionHistory& History;
    const TEffectList& List;
    int Sheets = 0; // the rows the list has been told of
    // The rows of a few stretches between keeping points, by stretch.
    mutable std::unordered_map<std::size_t, std::vector<TRow>> Cache;
};

// A saved run other than the one on show, as the history window lists it.
struct TEarlierRun {
    std::string Path;
    std::uint32_t Seed;
    std::timespec Changed;
    std::size_t Sheets;
    std::optional<std::string> List;
};

class THistoryWindow : public QWidget {
    Q_OBJECT
public:
    THistoryWindow(const TSessionHistory& history, const TEffectList& list, QWidget* parent = nullptr);

    THistoryModel& Model() { return *Rows; }
    QListView& View() { return *List; }
    // Point size of the sheets' text, changed by the zoom keys.
    int TextSize() const;

    // The row of this sheet becomes the current one: the sheet on show.
    void Follow(std::size_t sheet);
    // The history holds another run now.
    void RunReplaced();
    // A note above the sheets (that the run is not being saved); none when
    // empty.
    void SetNote(const QString& note);
    QLabel& Note() { return *NoteLabel; }
    // The saved runs listed under the sheets, newest first.
    void SetEarlierRuns(std::vector<TEarlierRun> runs);
    QListView& EarlierRuns() { return *Earlier; }

signals:
    // Enter or a double-click on a row: show that sheet in the main window.
    void ShowSheet(std::size_t sheet);
    // Enter or a double-click on an earlier run: go on with it.
    void OpenRun(const std::string& path);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Zoom(int steps);
    void CopySelected();
    void CopyAllSheets();

    void ShowSeed();

    const TSessionHistory& History;
    THistoryModel* Rows;
    QLabel* Seed;
    QLabel* NoteLabel;
    QListView* List;
    QLabel* EarlierTitle;
    QListView* Earlier;
    std::vector<TEarlierRun> EarlierList;
    QPushButton* CopyAllButton;
};
