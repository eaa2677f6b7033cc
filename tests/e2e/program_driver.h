// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Drives the assembled program through its widgets, as a user does: clicks and typing on
// MainWindow, entries picked from the popup menu "菜单" while it is open, and message boxes
// closed as they appear. It reads only what the window shows.

#include <QElapsedTimer>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>

#include "gui/program.h"

class QWidget;

namespace zevo::test {

// Waits with the event loop turning; false when `timeoutMs` passed first.
bool WaitFor(const std::function<bool()>& done, int timeoutMs);

// Closes every message box as soon as it shows, as a user clicking OK, and notes its text.
class MessageBoxCloser {
public:
    MessageBoxCloser();
    const QStringList& Texts() const { return m_texts; }

private:
    QTimer m_timer;
    QStringList m_texts;
};

class ProgramDriver {
public:
    explicit ProgramDriver(Program& program) : m_program(program) {}

    // Clicks 编辑框_搜索 (which clears it as it takes the focus), types `keyword` and presses
    // Enter. Returns the text the box held right after the click. Chinese arrives as an
    // input method commits it, ASCII as key presses.
    QString Search(const QString& keyword);

    int RowCount() const;
    // What the list shows in a cell (store column numbers); the columns it does not show
    // are read from the store.
    QString Cell(int row, int column) const;
    // The first row showing `name` in 歌曲名称, or -1.
    int RowOf(const QString& name) const;

    void ClickRow(int row, Qt::MouseButton button = Qt::LeftButton);
    // Right-clicks the row and, once "菜单" is open, clicks `entry` in it. False when the
    // menu did not open, had no such entry or the click did not run it.
    bool ChooseMenuEntry(int row, const QString& entry);
    // Object name of the popup the last ChooseMenuEntry saw.
    const QString& LastPopupName() const { return m_lastPopup; }

private:
    Program& m_program;
    QString m_lastPopup;
};

// With ZEVO_SCREENSHOT_DIR set, saves what `widget` shows as <dir>/<fileName>; returns
// false only when saving was asked for and failed.
bool SaveScreenshotIfAsked(QWidget* widget, const char* fileName);

} // namespace zevo::test
