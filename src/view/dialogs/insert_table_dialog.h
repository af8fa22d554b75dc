#pragma once
// The insert-table dialog ("定制表格"): rows, columns, row height and column
// width of a new table.
#include <QDialog>

class QSpinBox;
class QDoubleSpinBox;

namespace mirel {

struct NewTableSize {
    int rows = 5; // 1 … 9999
    int columns = 6; // 1 … 100
    int rowHeight = 80; // 0.1 mm (8.0 mm)
    int columnWidth = 200; // 0.1 mm (20.0 mm)
    friend bool operator==(const NewTableSize&, const NewTableSize&) = default;
};

class InsertTableDialog : public QDialog {
public:
    explicit InsertTableDialog(QWidget* parent = nullptr);
    NewTableSize Value() const;

    QSpinBox* RowsBox() const { return rows_; }
    QSpinBox* ColumnsBox() const { return columns_; }
    QDoubleSpinBox* RowHeightBox() const { return rowHeight_; }
    QDoubleSpinBox* ColumnWidthBox() const { return columnWidth_; }

private:
    QSpinBox* rows_;
    QSpinBox* columns_;
    QDoubleSpinBox* rowHeight_;
    QDoubleSpinBox* columnWidth_;
};

} // namespace mirel
