/*
 * Presents a SongListView to screen readers as a table whose children are cell interfaces made on
 * demand. Child indices run row by row, the header row first: index = (row + 1) * columns +
 * column, where columns counts only the view's non-hidden model columns, and ModelColumn and
 * ShownColumn translate between the two numberings. Each cell made is registered with QAccessible
 * and its id kept in m_cells under (row, shown column), so later requests get the same interface
 * until modelChange or the destructor deletes them all. Cells keep no text; they read the model
 * each time they are asked.
 */
#include "gui/song_list_accessible.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPointer>

#include "gui/song_list_view.h"

namespace zevo {
namespace {

// A cell of the list, or (row -1) the header cell of a column.
class SongCellAccessible : public QAccessibleInterface, public QAccessibleTableCellInterface {
public:
    // The shown column is what the reader counts with; the model column is where data and geometry
    // come from.
    SongCellAccessible(SongListView* view, int row, int column, int modelColumn)
        : m_view(view)
        , m_row(row)
        , m_column(column)
        , m_modelColumn(modelColumn)
    {
    }

    // Header cells (row -1) stay valid while the view lives; a row cell becomes invalid once the
    // model has fewer rows, e.g. row 9 after a search leaves 5.
    bool isValid() const override { return m_view && m_row < m_view->model()->rowCount(); }
    QObject* object() const override { return nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(m_view); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    void setText(QAccessible::Text, const QString&) override {}

    QString text(QAccessible::Text type) const override
    {
        // Only Name and Value carry text; other text types give an empty string.
        if (!isValid() || (type != QAccessible::Name && type != QAccessible::Value))
            return {};
        if (m_row < 0)
            return m_view->model()->headerData(m_modelColumn, Qt::Horizontal).toString();
        return m_view->model()->index(m_row, m_modelColumn).data().toString();
    }

    QRect rect() const override
    {
        if (!isValid())
            return {};
        if (m_row < 0) {
            const QHeaderView* header = m_view->horizontalHeader();
            // The section's place inside the header's viewport, moved to screen coordinates from
            // the header's origin.
            const QRect section(header->sectionViewportPosition(m_modelColumn), 0,
                                header->sectionSize(m_modelColumn), header->height());
            return section.translated(header->mapToGlobal(QPoint(0, 0)));
        }
        // visualRect is in viewport coordinates, hence the viewport's origin for the move to the
        // screen.
        const QRect cell = m_view->visualRect(m_view->model()->index(m_row, m_modelColumn));
        return cell.translated(m_view->viewport()->mapToGlobal(QPoint(0, 0)));
    }

    QAccessible::Role role() const override
    {
        return m_row < 0 ? QAccessible::ColumnHeader : QAccessible::Cell;
    }

    QAccessible::State state() const override
    {
        QAccessible::State state;
        // Header cells report an empty state: not selectable, not focusable.
        if (!isValid() || m_row < 0)
            return state;
        state.selectable = true;
        state.selected = isSelected();
        state.focusable = true;
        // Focused only while the view has the focus and its current index is this very cell.
        state.focused = m_view->hasFocus() && m_view->currentIndex().row() == m_row &&
                        m_view->currentIndex().column() == m_modelColumn;
        return state;
    }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::TableCellInterface
                   ? static_cast<QAccessibleTableCellInterface*>(this)
                   : nullptr;
    }

    bool isSelected() const override
    {
        return isValid() && m_row >= 0 && m_view->selectionModel()->isRowSelected(m_row, QModelIndex());
    }
    QList<QAccessibleInterface*> columnHeaderCells() const override
    {
        // The cell's parent is the view's table interface; a header cell lists no header of its
        // own.
        auto* table = static_cast<SongListAccessible*>(parent());
        if (m_row < 0 || !table)
            return {};
        return {table->child(table->ChildIndex(-1, m_column))};
    }
    QList<QAccessibleInterface*> rowHeaderCells() const override { return {}; }
    int columnIndex() const override { return m_column; }
    // A header cell reports row 0, since the interface takes no negative row.
    int rowIndex() const override { return std::max(m_row, 0); }
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface* table() const override { return parent(); }

    int Row() const { return m_row; }
    int Column() const { return m_column; }

private:
    QPointer<SongListView> m_view;
    int m_row;
    int m_column;
    int m_modelColumn;
};

} // namespace

SongListAccessible::SongListAccessible(SongListView* view)
    : QAccessibleWidget(view, QAccessible::Table)
{
}

SongListAccessible::~SongListAccessible()
{
    // Deletes every registered cell so none outlives the table.
    ForgetCells();
}

QAccessibleInterface* SongListAccessible::Create(const QString&, QObject* object)
{
    // Other objects get nullptr, so QAccessible goes on to other factories.
    if (auto* view = qobject_cast<SongListView*>(object))
        return new SongListAccessible(view);
    return nullptr;
}

SongListView* SongListAccessible::View() const
{
    return static_cast<SongListView*>(widget());
}

void* SongListAccessible::interface_cast(QAccessible::InterfaceType type)
{
    if (type == QAccessible::TableInterface)
        return static_cast<QAccessibleTableInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
}

int SongListAccessible::ModelColumn(int column) const
{
    // Example: model columns 0, 1, 2 with 1 hidden; shown column 1 passes 0 (shown 0), skips 1 and
    // returns 2 (shown 1).
    int shown = -1;
    for (int modelColumn = 0; modelColumn < View()->model()->columnCount(); ++modelColumn) {
        if (!View()->isColumnHidden(modelColumn) && ++shown == column)
            return modelColumn;
    }
    return -1;
}

int SongListAccessible::ShownColumn(int modelColumn) const
{
    // Counts the non-hidden columns before it: with column 1 hidden, model column 2 is shown
    // column 1.
    if (modelColumn < 0 || View()->isColumnHidden(modelColumn))
        return -1;
    int shown = 0;
    for (int before = 0; before < modelColumn; ++before)
        shown += View()->isColumnHidden(before) ? 0 : 1;
    return shown;
}

int SongListAccessible::columnCount() const
{
    int count = 0;
    for (int modelColumn = 0; modelColumn < View()->model()->columnCount(); ++modelColumn)
        count += View()->isColumnHidden(modelColumn) ? 0 : 1;
    return count;
}

int SongListAccessible::rowCount() const
{
    return View()->model()->rowCount();
}

int SongListAccessible::childCount() const
{
    // One header row plus the rows: 3 rows over 5 shown columns give 20 children.
    return (rowCount() + 1) * columnCount();
}

int SongListAccessible::ChildIndex(int row, int column) const
{
    const int columns = columnCount();
    if (column < 0 || column >= columns || row < -1 || row >= rowCount())
        return -1;
    // Example with 5 columns: header of column 2 is 2, row 0 column 2 is 7.
    return (row + 1) * columns + column;
}

QAccessibleInterface* SongListAccessible::Cell(int row, int column) const
{
    const int modelColumn = ModelColumn(column);
    // Row -1 is allowed here for the header cells; cellAt keeps it out.
    if (modelColumn < 0 || row < -1 || row >= rowCount())
        return nullptr;
    const auto key = std::make_pair(row, column);
    const auto found = m_cells.find(key);
    if (found != m_cells.end())
        return QAccessible::accessibleInterface(found->second);
    auto* cell = new SongCellAccessible(View(), row, column, modelColumn);
    // QAccessible keeps the cell from here on; only its id is stored, for ForgetCells to delete.
    m_cells[key] = QAccessible::registerAccessibleInterface(cell);
    return cell;
}

void SongListAccessible::ForgetCells()
{
    for (const auto& [key, id] : m_cells)
        QAccessible::deleteAccessibleInterface(id);
    m_cells.clear();
}

QAccessibleInterface* SongListAccessible::child(int index) const
{
    const int columns = columnCount();
    if (index < 0 || columns == 0 || index >= childCount())
        return nullptr;
    // The inverse of ChildIndex: index 7 over 5 columns gives row 7 / 5 - 1 = 0 and column 2.
    return Cell(index / columns - 1, index % columns);
}

int SongListAccessible::indexOfChild(const QAccessibleInterface* child) const
{
    const auto* cell = dynamic_cast<const SongCellAccessible*>(child);
    // Only cells whose parent is this table's interface count as its children.
    if (!cell || cell->parent() != this)
        return -1;
    return ChildIndex(cell->Row(), cell->Column());
}

QAccessibleInterface* SongListAccessible::childAt(int x, int y) const
{
    const QPoint inViewport = View()->viewport()->mapFromGlobal(QPoint(x, y));
    const QModelIndex index = View()->indexAt(inViewport);
    if (!index.isValid())
        return nullptr;
    // A hidden model column maps to -1, for which Cell returns nullptr.
    return Cell(index.row(), ShownColumn(index.column()));
}

QAccessibleInterface* SongListAccessible::cellAt(int row, int column) const
{
    // The table interface numbers body rows only, so the header row is not reachable here.
    if (row < 0)
        return nullptr;
    return Cell(row, column);
}

QString SongListAccessible::columnDescription(int column) const
{
    const int modelColumn = ModelColumn(column);
    return modelColumn < 0 ? QString() : View()->model()->headerData(modelColumn, Qt::Horizontal).toString();
}

QList<int> SongListAccessible::selectedRows() const
{
    QList<int> rows;
    for (const QModelIndex& index : View()->selectionModel()->selectedRows())
        rows << index.row();
    return rows;
}

int SongListAccessible::selectedRowCount() const
{
    return static_cast<int>(selectedRows().size());
}

int SongListAccessible::selectedCellCount() const
{
    // Selection goes by whole rows: 2 selected rows over 5 shown columns give 10 cells.
    return selectedRowCount() * columnCount();
}

QList<QAccessibleInterface*> SongListAccessible::selectedCells() const
{
    QList<QAccessibleInterface*> cells;
    // Cells not yet made are created and registered along the way.
    for (int row : selectedRows())
        for (int column = 0; column < columnCount(); ++column)
            cells << Cell(row, column);
    return cells;
}

bool SongListAccessible::isRowSelected(int row) const
{
    return View()->selectionModel()->isRowSelected(row, QModelIndex());
}

bool SongListAccessible::selectRow(int row)
{
    if (row < 0 || row >= rowCount())
        return false;
    // Goes through the view, so its selection mode and current index follow as for a click.
    View()->selectRow(row);
    return true;
}

bool SongListAccessible::unselectRow(int row)
{
    if (!isRowSelected(row))
        return false;
    // The whole selection is cleared, other selected rows included.
    View()->selectionModel()->clearSelection();
    return true;
}

void SongListAccessible::modelChange(QAccessibleTableModelChangeEvent*)
{
    // Rows come and go only as a whole list (a search) or at its end; cells read the
    // model when asked, so only the set of cells is renewed.
    ForgetCells();
}

} // namespace zevo
