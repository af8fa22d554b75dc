#pragma once
// References that follow their cells through a change of a table's
// structure (rows or columns inserted, deleted or sorted, cells merged or
// split, line pieces moved).
//
// A StructureChange is made before the change and notes the grid; Finish,
// after it, rewrites every formula that names the table (its own plain
// names, [表格1@B3] from other tables and work forms) so that each
// reference names the cells it named before, evaluates those formulas and
// everything depending on them, and keeps every cell it changes in the
// change's TableEdit, so that the change and all it caused are one undo
// step. A reference whose cells are all gone becomes "#REF!".
//
// Without a map of an axis, rows (columns) are followed through the cells
// lying on them: a range covers what its edge cells cover afterwards, so a
// split cell inside it keeps both parts in the range. With a map (insert,
// delete, sort) a range keeps the rows that survive between its first and
// last row: it grows by rows inserted inside it and shrinks by rows deleted
// from it.
#include <memory>
#include <unordered_map>
#include <vector>

class CTableFrame;
class CTableCell;

namespace mirel {
class TableEdit;
class ViewContext;
struct CellName;
struct WrittenReference;
struct ReferenceMove;

class StructureChange {
public:
    StructureChange(CTableFrame& table, TableEdit& edit, ViewContext* view);
    ~StructureChange();
    StructureChange(const StructureChange&) = delete;
    StructureChange& operator=(const StructureChange&) = delete;

    // Row (column) i of the grid before the change is row map[i] after it,
    // or -1 when it was deleted.
    void MapRows(std::vector<int> map);
    void MapColumns(std::vector<int> map);
    // Every row (column) stays where it was.
    void SameRows();
    void SameColumns();
    // Ranges keep the rows and columns they name (a sort reorders the rows
    // inside a range, the range still names them), single cells follow.
    void KeepRanges() { keepRanges_ = true; }
    // A cell the change took out whose references go to `into` (merging).
    void Swallowed(const CTableCell* gone, CTableCell* into) { swallowed_[gone] = into; }

    // Rewrites, evaluates and keeps for undo. Returns how many formulas
    // were rewritten. Nothing for a change made inside another one.
    int Finish();

private:
    struct Axis;
    ReferenceMove Move(const WrittenReference& ref) const;
    bool MapCell(int row, int column, CellName& out) const;

    CTableFrame& table_;
    TableEdit& edit_;
    ViewContext* view_;
    bool outermost_;
    bool keepRanges_ = false;
    int oldRows_ = 0, oldColumns_ = 0;
    std::vector<CTableCell*> oldAt_; // the cell at each grid position before
    std::unique_ptr<Axis> rows_, columns_;
    std::unordered_map<const CTableCell*, CTableCell*> swallowed_;
};

} // namespace mirel
