// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// 编辑框_搜索: its text is cleared each time it receives the focus (except when a popup such
// as its own context menu hands the focus back), and Enter asks for a search just as the
// search button does.

#include <QLineEdit>

namespace zevo {

class SearchEdit : public QLineEdit {
    Q_OBJECT

public:
    using QLineEdit::QLineEdit;

signals:
    void searchRequested();

protected:
    void focusInEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};

} // namespace zevo
