#pragma once
// References that follow cells moved from one table to another: a table
// split in two, or two tables joined into one.
//
// Made before the change, it notes where every cell of the tables lies and
// which table each reference of every formula naming them points at (names
// are resolved then, while the tables still have them). Finish, after the
// change, writes each such reference so that it names the same cells: a
// plain name when they now lie in the formula's own table, [表名@B3] when
// they lie in another. A range whose cells the change parted between two
// tables names no one range any more and becomes "#REF!", so that a total
// never silently leaves out half of what it added. The formulas rewritten
// and everything depending on them are evaluated again.
//
// Cells of the changed tables are put back by the caller's copy of the
// tables; cells of other tables whose formulas or values change are kept
// in `others` for undo.
#include <memory>
#include <unordered_map>
#include <vector>

class CTableFrame;
class CTableCell;

namespace mirel {
class TableEdit;
class ViewContext;

class CellsBetweenTables {
public:
    CellsBetweenTables(std::vector<CTableFrame*> tables, TableEdit& others, ViewContext* view);
    ~CellsBetweenTables();
    CellsBetweenTables(const CellsBetweenTables&) = delete;
    CellsBetweenTables& operator=(const CellsBetweenTables&) = delete;

    // Call after the change, once the tables have their names. Returns how
    // many formulas were rewritten. `tables` are the tables now holding the
    // cells (the split's new table among them).
    int Finish(const std::vector<CTableFrame*>& tables);

private:
    struct Grid;
    struct Formula;
    bool Involved(const CTableFrame* t) const;

    std::vector<CTableFrame*> before_;
    std::vector<CTableFrame*> after_;
    TableEdit& others_;
    ViewContext* view_;
    std::vector<std::unique_ptr<Grid>> grids_;
    std::vector<Formula> formulas_;
};

} // namespace mirel
