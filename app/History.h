// The history window: every sheet of the run, newest first, each with its
// number, what made it, its four lines in full and its reference.  An
// ordinary framed window, so that it can stand on a second screen for the
// players; its text zooms with Ctrl+Plus and Ctrl+Minus.
#pragma once

#include "session.h"

#include <QAbstractListModel>
#include <QWidget>

#include <unordered_map>

class QLabel;
class QListView;
class QPushButton;

// The run's sheets as rows, row 0 the newest.  A row's text is made when it
// is asked for, from the history's keeping points, and a few hundred are
// kept at hand; the history itself holds no text.
class THistoryModel : public QAbstractListModel {
    Q_OBJECT
public:
    THistoryModel(const TSessionHistory& history, const TEffectList& list, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    // The history has grown by one sheet at its end.
    void SheetAdded();

    // The sheet of a row, as Copy would put it on the clipboard.
    QString CopyOf(int row) const;
    // Every sheet, oldest first, each behind its number, maker and reference.
    QString CopyAll() const;
    // Which sheet of the run a row shows.
    std::size_t SheetIndex(int row) const;

private:
    struct TRow {
        SurgeSheet Sheet;
        TMaker Maker;
    };
    const TRow& RowAt(std::size_t sheet) const;
    QString Text(std::size_t sheet) const;

    const TSessionHistory& History;
    const TEffectList& List;
    mutable std::unordered_map<std::size_t, TRow> Cache;
};

class THistoryWindow : public QWidget {
    Q_OBJECT
public:
    THistoryWindow(const TSessionHistory& history, const TEffectList& list, QWidget* parent = nullptr);

    THistoryModel& Model() { return *Rows; }
    QListView& View() { return *List; }
    // Point size of the sheets' text, changed by the zoom keys.
    int TextSize() const;

signals:
    // Enter or a double-click on a row: show that sheet in the main window.
    void ShowSheet(std::size_t sheet);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Zoom(int steps);
    void CopySelected();

    THistoryModel* Rows;
    QLabel* Seed;
    QListView* List;
    QPushButton* CopyAllButton;
};
