#pragma once

// 超级列表框1 as a screen reader sees it: a table of the columns the window shows. The
// hidden columns (the rid and the two addresses) are left out, which Qt's own table
// interface, walking every column of the model, does not do.

#include <map>
#include <utility>
#include <vector>

#include <QAccessibleWidget>

namespace zevo {

class SongListView;

class SongListAccessible : public QAccessibleWidget, public QAccessibleTableInterface {
public:
    explicit SongListAccessible(SongListView* view);
    ~SongListAccessible() override;

    // Made by QAccessible for a SongListView.
    static QAccessibleInterface* Create(const QString& className, QObject* object);

    void* interface_cast(QAccessible::InterfaceType type) override;
    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;

    QAccessibleInterface* caption() const override { return nullptr; }
    QAccessibleInterface* summary() const override { return nullptr; }
    QAccessibleInterface* cellAt(int row, int column) const override;
    int selectedCellCount() const override;
    QList<QAccessibleInterface*> selectedCells() const override;
    QString columnDescription(int column) const override;
    QString rowDescription(int) const override { return {}; }
    int columnCount() const override;
    int rowCount() const override;
    int selectedColumnCount() const override { return 0; }
    int selectedRowCount() const override;
    QList<int> selectedColumns() const override { return {}; }
    QList<int> selectedRows() const override;
    bool isColumnSelected(int) const override { return false; }
    bool isRowSelected(int row) const override;
    bool selectRow(int row) override;
    bool selectColumn(int) override { return false; }
    bool unselectRow(int row) override;
    bool unselectColumn(int) override { return false; }
    void modelChange(QAccessibleTableModelChangeEvent* event) override;

    // The child index of a cell (row -1: the column's header cell), or -1.
    int ChildIndex(int row, int column) const;
    // The model column shown as `column`, or -1.
    int ModelColumn(int column) const;
    // The shown column of a model column, or -1 when hidden.
    int ShownColumn(int modelColumn) const;

private:
    SongListView* View() const;
    // Cells are made once and kept by QAccessible until the rows change.
    QAccessibleInterface* Cell(int row, int column) const;
    void ForgetCells();

    mutable std::map<std::pair<int, int>, QAccessible::Id> m_cells;
};

} // namespace zevo
