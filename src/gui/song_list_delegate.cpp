// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "gui/song_list_delegate.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionProgressBar>
#include <QWidget>

#include "core/song_list.h"
#include "gui/song_list_columns.h"
#include "gui/song_list_model.h"

namespace zevo {

bool SongListDelegate::ShowsProgress(const QModelIndex& index)
{
    return index.column() == ShownColumn(kColumnMp3OrStatus)
           && index.data(SongListModel::ProgressShownRole).toBool();
}

void SongListDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const
{
    if (!ShowsProgress(index)) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }

    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    // The cell's background (and selection) first, without its text.
    QStyleOptionViewItem background(option);
    initStyleOption(&background, index);
    background.text.clear();
    style->drawControl(QStyle::CE_ItemViewItem, &background, painter, widget);

    const int percent = index.data(SongListModel::ProgressRole).toInt();
    QStyleOptionProgressBar bar;
    if (widget)
        bar.initFrom(widget);
    // The list hides its selection colours while unfocused; the bar keeps its own.
    bar.palette = QApplication::palette();
    bar.state = QStyle::State_Enabled | QStyle::State_Horizontal;
    bar.rect = option.rect.adjusted(2, 2, -2, -2);
    bar.minimum = 0;
    // A range of 0..0 draws the busy bar for a download of unknown length.
    bar.maximum = percent < 0 ? 0 : 100;
    bar.progress = percent < 0 ? 0 : qBound(0, percent, 100);
    // The bar carries the status text ("歌曲下载中..."), so it stays readable.
    bar.textVisible = true;
    bar.text = index.data(Qt::DisplayRole).toString();
    if (percent >= 0)
        bar.text += QLatin1Char(' ') + QString::number(bar.progress) + QLatin1Char('%');
    bar.textAlignment = Qt::AlignCenter;
    style->drawControl(QStyle::CE_ProgressBar, &bar, painter, widget);
}

} // namespace zevo
