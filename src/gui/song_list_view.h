// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The report list 超级列表框1: whole-row single selection, grid lines, no sorting or
// editing. It reports its selection to the store as it changes, and raises the two click
// gestures afterwards: a left or right click anywhere in the list, on a row or on empty
// space (which leaves no row selected). Keyboard navigation raises neither; on the current
// row, Enter raises the left click's gesture and the Menu key or Shift+F10 asks for the
// menu at the row, each with that row selected first.

#include <QTableView>

#include "core/song_list_store.h"

namespace zevo {

class SongListModel;

class SongListView : public QTableView {
    Q_OBJECT

public:
    explicit SongListView(SongListStore& store, QWidget* parent = nullptr);

    SongListModel* SongModel() const { return m_model; }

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
};

} // namespace zevo
