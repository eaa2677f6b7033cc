// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The report list 超级列表框1: whole-row single selection, grid lines, no sorting or
// editing. It reports its selection to the store as it changes, and raises the two click
// gestures afterwards: a left or right click anywhere in the list, on a row or on empty
// space (which leaves no row selected). Keyboard navigation raises neither; on the current
// row, Enter raises the left click's gesture and the Menu key or Shift+F10 asks for the
// menu at the row, each with that row selected first.
//
// For screen readers the list keeps a current row even without the focus, but only the
// focused list has a current cell: a cell claims the focus only while the list has it.
// Getting the focus (Tab, the return from a menu, a message box or another window) puts
// it on the current row's cell, after the list itself, so the row is what is heard; a new
// search makes its first row the current one.

#include <QAccessible>
#include <QPersistentModelIndex>
#include <QTableView>

#include "core/song_list_store.h"

namespace zevo {

class SongListModel;

class SongListView : public QTableView {
    Q_OBJECT

public:
    explicit SongListView(SongListStore& store, QWidget* parent = nullptr);

    SongListModel* SongModel() const { return m_model; }
    // The row the user is on, with or without the focus; -1 for none.
    int CurrentRow() const;
    // Tells screen readers of `type` (focus, a new name) on the cell `index`.
    void SignalCell(QAccessible::Event type, const QModelIndex& index);

signals:
    void leftClicked();
    void rightClicked();
    // The menu key on the list: the menu belongs at `at` (screen coordinates), the current
    // row's lower left corner.
    void menuKeyPressed(QPoint at);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;

private:
    void ReportSelection();
    // A new search's rows: the first becomes the current one.
    void TakeNewRows();
    void SignalCurrentCell();
    // Makes the current row the selected one, as a click on it would.
    void SelectCurrentRow();
    void RequestMenuAtCurrentRow();
    // Like a list without "show selection always": the selection shows only with the focus.
    void ShowSelection(bool visible);

    SongListStore& m_store;
    SongListModel* m_model = nullptr;
    // The button whose press started the gesture now under way.
    Qt::MouseButton m_pressed = Qt::NoButton;
    QPalette m_focusedPalette;
    // The current cell while the list is without the focus.
    QPersistentModelIndex m_resting;
};

} // namespace zevo
