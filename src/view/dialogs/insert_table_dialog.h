#pragma once
// The insert-table dialog ("定制表格"): rows, columns, row height and column
// width of a new table, and behind "格式套用>>" the appearance format it
// gets (none unless one is chosen).
#include <QDialog>

class QSpinBox;
class QDoubleSpinBox;
class QPushButton;

namespace mirel {
class TableFormatList;

struct NewTableSize {
    int rows = 5; // 1 … 9999
    int columns = 6; // 1 … 100
    int rowHeight = 80; // 0.1 mm (8.0 mm)
    int columnWidth = 200; // 0.1 mm (20.0 mm)
    int format = -1; // appearance format 0 … 35, -1 none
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
    // Shows or hides the format list (the button "格式套用>>" / "<<").
    QPushButton* FormatButton() const { return formatButton_; }
    TableFormatList* Formats() const { return formats_; }

private:
    QSpinBox* rows_;
    QSpinBox* columns_;
    QDoubleSpinBox* rowHeight_;
    QDoubleSpinBox* columnWidth_;
    QPushButton* formatButton_;
    TableFormatList* formats_;
};

} // namespace mirel
