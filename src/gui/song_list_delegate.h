// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Draws the cells of 超级列表框1, with a progress bar over the status while the row's
// progress is shown (a download runs); the bar shows the status text and the percentage
// ("歌曲下载中... 42%"). The cell's text itself stays as it is.

#include <QStyledItemDelegate>

namespace zevo {

class SongListDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

    // Whether the cell shows a progress bar instead of its text.
    static bool ShowsProgress(const QModelIndex& index);
};

} // namespace zevo
