#pragma once
// TableEdit: what one table command changed, to be put back as one undo
// step. It holds copies of the cells it wrote, the rectangles of the cells
// it moved and the cells it added (or, on the way back, took out).
// Restoring hands back the edit that redoes the command.
#include "model/geometry.h"

#include <memory>
#include <vector>

class CTableFrame;
class CTableCell;

namespace mirel {
class ViewContext;

class TableEdit {
public:
    explicit TableEdit(CTableFrame* table = nullptr)
        : table_(table)
    {
    }
    TableEdit(TableEdit&&) noexcept;
    TableEdit& operator=(TableEdit&&) noexcept;
    ~TableEdit();

    CTableFrame* Table() const { return table_; }
    // Keeps the cell's current text, formula and format (once per cell).
    void KeepCell(CTableCell* cell);
    // Keeps the current rectangles of all the table's cells (once).
    void KeepRectangles();
    // A cell the command added to the table.
    void Added(CTableCell* cell) { added_.push_back(cell); }
    bool Empty() const;

    // Puts the kept state back; returns the edit that does it again.
    TableEdit Restore(ViewContext* view);

private:
    struct KeptCell {
        CTableCell* cell;
        std::unique_ptr<CTableCell> copy;
    };
    CTableFrame* table_ = nullptr;
    std::vector<KeptCell> cells_;
    std::vector<std::pair<CTableCell*, Rect>> rects_;
    std::vector<CTableCell*> added_;
    std::vector<std::unique_ptr<CTableCell>> removed_;
};

} // namespace mirel
