#pragma once

// Draws the cells of 超级列表框1, with a progress bar in place of the status text while a
// song downloads. The cell's text itself stays as it is.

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
