// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "gui/song_list_view.h"

#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleOptionHeader>

#include "gui/song_list_columns.h"
#include "gui/song_list_delegate.h"
#include "gui/song_list_model.h"

namespace zevo {
namespace {

// The header titles were spaced for a list whose titles start 6 pixels into their section
// and whose font has 6-pixel spaces and 12-pixel Chinese characters: column 5's title puts
// its words next to the quality marks only with that spacing, so titles are drawn with it
// whatever the font's own space width.
constexpr int kHeaderTextMargin = 6;
constexpr int kHeaderSpaceWidth = 6;

class HeaderStyle : public QProxyStyle {
public:
    int pixelMetric(PixelMetric metric, const QStyleOption* option,
                    const QWidget* widget) const override
    {
        if (metric == PM_HeaderMargin)
            return kHeaderTextMargin;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override
    {
        const auto* header = qstyleoption_cast<const QStyleOptionHeader*>(option);
        if (element != CE_HeaderLabel || !header || !header->text.contains(QLatin1Char(' '))) {
            QProxyStyle::drawControl(element, option, painter, widget);
            return;
        }
        const QRect area = header->rect;
        const QFontMetrics metrics(painter->font());
        painter->save();
        painter->setPen(header->palette.color(QPalette::ButtonText));
        painter->setClipRect(area);
        int x = area.left();
        for (const QString& word : header->text.split(QLatin1Char(' '))) {
            if (!word.isEmpty()) {
                const int width = metrics.horizontalAdvance(word);
                painter->drawText(QRect(x, area.top(), width, area.height()),
                                  Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, word);
                x += width;
            }
            x += kHeaderSpaceWidth;
        }
        painter->restore();
    }
};

} // namespace

SongListView::SongListView(SongListStore& store, QWidget* parent)
    : QTableView(parent), m_store(store), m_model(new SongListModel(store, this))
{
    setAccessibleName(QStringLiteral("歌曲列表"));
    setModel(m_model);
    setItemDelegate(new SongListDelegate(this));
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSortingEnabled(false);
    setShowGrid(true);
    setWordWrap(false);
    setTabKeyNavigation(false);
    setMouseTracking(false);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setFrameShape(QFrame::StyledPanel);

    QPalette colours = palette();
    colours.setColor(QPalette::Base, Qt::white);
    colours.setColor(QPalette::Text, Qt::black);
    setPalette(colours);
    m_focusedPalette = colours;
    ShowSelection(false);

    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);

    QHeaderView* header = horizontalHeader();
    // The quality marks sit over the header in the gaps before "标准" and "高品".
    auto* headerStyle = new HeaderStyle;
    headerStyle->setParent(header);
    header->setStyle(headerStyle);
    header->setSectionsClickable(false);
    header->setHighlightSections(false);
    header->setSortIndicatorShown(false);
    header->setStretchLastSection(false);
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    header->setMinimumSectionSize(0);
    for (int column = 0; column < kShownColumns; ++column)
        setColumnWidth(column, ColumnWidth(column));

    // The store follows the selection as it changes, so a gesture handler already sees it.
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &SongListView::ReportSelection);
    connect(m_model, &QAbstractItemModel::modelReset, this, &SongListView::ReportSelection);
    connect(m_model, &QAbstractItemModel::rowsInserted, this, &SongListView::ReportSelection);
    connect(m_model, &QAbstractItemModel::modelReset, this, &SongListView::TakeNewRows);
    connect(m_model, &QAbstractItemModel::rowsInserted, this, &SongListView::TakeNewRows);
}

int SongListView::CurrentRow() const
{
    if (currentIndex().isValid())
        return currentIndex().row();
    return m_resting.isValid() ? m_resting.row() : -1;
}

void SongListView::TakeNewRows()
{
    if (CurrentRow() >= 0 || m_model->rowCount() == 0)
        return;
    // The cell Qt itself would make current on the way in.
    const QModelIndex first = m_model->index(0, 0);
    if (hasFocus())
        selectionModel()->setCurrentIndex(first, QItemSelectionModel::NoUpdate);
    else
        m_resting = first;
}

void SongListView::SignalCell(QAccessible::Event type, const QModelIndex& index)
{
    if (!QAccessible::isActive() || !index.isValid())
        return;
    QAccessibleInterface* table = QAccessible::queryAccessibleInterface(this);
    QAccessibleTableInterface* cells = table ? table->tableInterface() : nullptr;
    QAccessibleInterface* cell = cells ? cells->cellAt(index.row(), index.column()) : nullptr;
    if (!cell)
        return;
    QAccessibleEvent event(this, type);
    event.setChild(table->indexOfChild(cell));
    QAccessible::updateAccessibility(&event);
}

void SongListView::SignalCurrentCell()
{
    if (hasFocus())
        SignalCell(QAccessible::Focus, currentIndex());
}

void SongListView::ReportSelection()
{
    const QModelIndexList rows = selectionModel()->selectedRows();
    m_store.SetSelectedRow(rows.isEmpty() ? kNoRow : rows.first().row());
}

void SongListView::mousePressEvent(QMouseEvent* event)
{
    QTableView::mousePressEvent(event);
    const QPoint at = event->position().toPoint();
    if (!indexAt(at).isValid()) {
        // A click where there is no row leaves no row selected.
        selectionModel()->clear();
    }
    ReportSelection();
    if (event->button() == Qt::LeftButton || event->button() == Qt::RightButton)
        m_pressed = event->button();
}

void SongListView::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The second click of a double click is one more click: each starts its own action.
    mousePressEvent(event);
}

void SongListView::mouseReleaseEvent(QMouseEvent* event)
{
    QTableView::mouseReleaseEvent(event);
    const Qt::MouseButton pressed = m_pressed;
    m_pressed = Qt::NoButton;
    if (pressed != event->button())
        return;
    if (pressed == Qt::LeftButton)
        emit leftClicked();
    else if (pressed == Qt::RightButton)
        emit rightClicked();
}

void SongListView::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        event->accept();
        if (!currentIndex().isValid())
            return;
        SelectCurrentRow();
        emit leftClicked();
        return;
    }
    if (key == Qt::Key_Menu || (key == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier)) {
        event->accept();
        RequestMenuAtCurrentRow();
        return;
    }
    QTableView::keyPressEvent(event);
}

void SongListView::contextMenuEvent(QContextMenuEvent* event)
{
    // The right click has its own gesture; a platform that turns the menu key into this
    // event gets the menu at the row, as the key does.
    event->accept();
    if (event->reason() == QContextMenuEvent::Keyboard)
        RequestMenuAtCurrentRow();
}

void SongListView::SelectCurrentRow()
{
    const QModelIndex current = currentIndex();
    if (current.isValid() && !selectionModel()->isRowSelected(current.row(), QModelIndex()))
        selectionModel()->select(current,
                                 QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    ReportSelection();
}

void SongListView::RequestMenuAtCurrentRow()
{
    const QModelIndex current = currentIndex();
    QPoint corner(0, 0);
    if (current.isValid()) {
        SelectCurrentRow();
        scrollTo(current);
        const QRect cell = visualRect(model()->index(current.row(), ShownColumn(kColumnNumber)));
        corner = QPoint(cell.left(), cell.bottom() + 1);
    } else {
        // No row: the menu's actions then act on none, as after a right click on empty space.
        selectionModel()->clear();
        ReportSelection();
    }
    emit menuKeyPressed(viewport()->mapToGlobal(corner));
}

void SongListView::ShowSelection(bool visible)
{
    if (visible) {
        setPalette(m_focusedPalette);
        return;
    }
    // Selected rows drawn in the colours of the others.
    QPalette hidden = m_focusedPalette;
    for (const QPalette::ColorGroup group :
         {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        hidden.setColor(group, QPalette::Highlight, m_focusedPalette.color(group, QPalette::Base));
        hidden.setColor(group, QPalette::HighlightedText,
                        m_focusedPalette.color(group, QPalette::Text));
    }
    setPalette(hidden);
}

void SongListView::focusInEvent(QFocusEvent* event)
{
    if (!currentIndex().isValid() && m_resting.isValid())
        selectionModel()->setCurrentIndex(m_resting, QItemSelectionModel::NoUpdate);
    m_resting = QPersistentModelIndex();
    QTableView::focusInEvent(event);
    ShowSelection(true);
    // Qt names the list as focused after this handler; the row's cell comes after that.
    QMetaObject::invokeMethod(this, &SongListView::SignalCurrentCell, Qt::QueuedConnection);
}

void SongListView::focusOutEvent(QFocusEvent* event)
{
    QTableView::focusOutEvent(event);
    // A popup menu over the list does not take its focus away.
    if (event->reason() != Qt::PopupFocusReason)
        ShowSelection(false);
    // The current cell rests, so no cell of the list claims a focus it has not got.
    if (currentIndex().isValid()) {
        m_resting = currentIndex();
        selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    }
}

QModelIndex SongListView::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers)
{
    // Home and End go to the first and last row, as in a list.
    const int rows = model()->rowCount();
    if (rows > 0 && (action == MoveHome || action == MoveEnd)) {
        const int column =
            currentIndex().isValid() ? currentIndex().column() : ShownColumn(kColumnName);
        return model()->index(action == MoveHome ? 0 : rows - 1, column);
    }
    return QTableView::moveCursor(action, modifiers);
}

} // namespace zevo
