#pragma once
// TableEdit: what one table command changed, to be put back as one undo
// step. It holds copies of the cells it wrote, the rectangles of the cells
// it moved and the cells it added (or, on the way back, took out).
// Restoring hands back the edit that redoes the command.
#include "model/geometry.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class CBasicObj;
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
    // The cell may belong to another table (a formula that followed a
    // cell of this one): undo puts it back all the same.
    void KeepCell(CTableCell* cell);
    // Keeps the current rectangles of all the table's cells (once).
    void KeepRectangles();
    // Keeps the cell's lines, fill and lock (cheap: no text copied), once.
    void KeepLook(CTableCell* cell);
    // KeepLook for every cell of the table.
    void KeepAllLooks();
    // Keeps the table's border, fill and appearance format number (once).
    void KeepTableLook();
    // A cell the command added to the table.
    void Added(CTableCell* cell) { added_.push_back(cell); }
    // A cell the command took out of the table; undo puts it back.
    void Removed(std::unique_ptr<CTableCell> cell);
    bool Empty() const;

    // Puts the kept state back; returns the edit that does it again.
    TableEdit Restore(ViewContext* view);

private:
    struct KeptCell {
        CTableCell* cell;
        std::unique_ptr<CTableCell> copy;
    };
    struct Look {
        int32_t rightStyle, bottomStyle;
        uint32_t rightColor, bottomColor;
        int32_t noFill;
        uint32_t fillColor;
        int lock;
    };
    struct TableLook {
        std::array<int32_t, 4> borderVisible;
        int32_t borderStyle, borderWidth, styleIndex, noFill;
        uint32_t borderColor, fillColor;
        // A copy of the fill picture (a new fill colour drops it).
        std::shared_ptr<const CBasicObj> fillPicture;
    };
    static Look LookOf(const CTableCell& cell);
    static void PutLook(CTableCell& cell, const Look& look);
    static TableLook TableLookOf(const CTableFrame& table);
    static void PutTableLook(CTableFrame& table, const TableLook& look);

    CTableFrame* table_ = nullptr;
    std::vector<KeptCell> cells_;
    std::unordered_set<const CTableCell*> keptCells_;
    std::unordered_map<const CTableCell*, Rect> keptRects_;
    std::vector<std::pair<CTableCell*, Look>> looks_;
    std::optional<TableLook> tableLook_;
    std::vector<std::pair<CTableCell*, Rect>> rects_;
    std::vector<CTableCell*> added_;
    std::vector<std::unique_ptr<CTableCell>> removed_;
};

} // namespace mirel
