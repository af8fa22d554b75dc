/*
 * Keeps formula references pointing at the same cells when a table is split in two or two tables
 * are joined. The constructor snapshots each table's grid into a Grid: which cell covers each
 * position and where each cell started. For every formula naming one of the tables, it also
 * records which of those tables each written reference resolved to, in the order RewriteReferences
 * visits them. Finish, called after the change, visits the references again in that same order and
 * maps the corners through Follow to the table and position they now hold. It then writes a plain
 * or qualified reference, or the reference error, and recalculates the formulas, handing changed
 * cells of uninvolved tables to `others_`.
 */
#include "table/cells_between_tables.h"

#include "model/work_form.h"
#include "table/formula/cell_names.h"
#include "table/formula/recalc.h"
#include "table/formula/reference_rewrite.h"
#include "table/formula/table_lookup.h"
#include "table/table_classes.h"
#include "table/table_edit.h"

#include <algorithm>
#include <unordered_set>

namespace mirel {

namespace {

// The grid rows and columns a cell covers in its table.
struct Extent {
    GridIndex at;
    int rows = 0, columns = 0;
};

// Rows and columns come from the grid rows and columns holding the cell's last pixel (bottom - 1,
// right - 1), so a cell starting in row 2 whose bottom edge lies in row 4 covers 3 rows. Both
// counts are at least 1, even when the edge lookup lands above the start.
Extent ExtentOf(const CTableFrame& t, const CTableCell& c)
{
    Extent e;
    e.at = t.IndexOfCell(&c);
    const int lastRow = t.RowIndexAtY(c.GetBottom() - 1);
    const int lastColumn = t.ColumnIndexAtX(c.GetRight() - 1);
    e.rows = std::max(1, lastRow - e.at.row + 1);
    e.columns = std::max(1, lastColumn - e.at.column + 1);
    return e;
}

} // namespace

// A table's grid before the change: the cell covering each position.
struct CellsBetweenTables::Grid {
    CTableFrame* table = nullptr;
    int rows = 0, columns = 0;
    std::vector<CTableCell*> cover;
    std::unordered_map<const CTableCell*, GridIndex> origin;

    // `cover` is row-major, rows * columns entries, each holding the cell covering that position
    // or null. A cell the table cannot place (negative index) gets no `origin` entry and covers
    // nothing. Spans are clipped to the grid, and a later cell overwrites an earlier one where
    // they overlap.
    explicit Grid(CTableFrame& t)
        : table(&t)
        , rows(t.RowCount())
        , columns(t.ColumnCount())
        , cover(static_cast<std::size_t>(rows) * static_cast<std::size_t>(columns), nullptr)
    {
        for (int i = 0; i < t.CellCount(); ++i) {
            CTableCell* c = t.GetCell(i);
            const Extent e = ExtentOf(t, *c);
            if (e.at.row < 0 || e.at.column < 0)
                continue;
            origin.emplace(c, e.at);
            for (int r = e.at.row; r < std::min(rows, e.at.row + e.rows); ++r)
                for (int k = e.at.column; k < std::min(columns, e.at.column + e.columns); ++k)
                    cover[static_cast<std::size_t>(r) * static_cast<std::size_t>(columns) + static_cast<std::size_t>(k)]
                        = c;
        }
    }

    // Where the position now lies: the table and grid position of the part
    // of its covering cell it was. False when that part left the cell (a
    // merged cell cut by a split) or the position lies beyond the grid.
    bool Follow(CellName n, CTableFrame*& table, CellName& out) const
    {
        // Follow dereferences the recorded cells, so it relies on the cells surviving the change,
        // with only their table and position changing.
        if (n.row < 0 || n.column < 0 || n.row >= rows || n.column >= columns)
            return false;
        const CTableCell* c
            = cover[static_cast<std::size_t>(n.row) * static_cast<std::size_t>(columns) + static_cast<std::size_t>(n.column)];
        if (!c || !c->Table())
            return false;
        // The covering cell was recorded in the constructor, so `origin.at` finds it. `dr` and
        // `dc` are the position's offset inside that cell and are never negative.
        const GridIndex was = origin.at(c);
        const Extent now = ExtentOf(*c->Table(), *c);
        const int dr = n.row - was.row, dc = n.column - was.column;
        // A 2x2 merged cell at (1,1) covering (2,2) has offset (1,1). If a split leaves that cell
        // one row high at (0,1) in the new table, dr 1 >= rows 1, and the position is lost.
        if (now.at.row < 0 || now.at.column < 0 || dr >= now.rows || dc >= now.columns)
            return false;
        table = c->Table();
        out = { now.at.row + dr, now.at.column + dc };
        return true;
    }
};

// A formula naming one of the tables, and the grid each of its references
// pointed at before the change (-1: another table).
struct CellsBetweenTables::Formula {
    CTableCell* cell = nullptr;
    CTableFrame* own = nullptr;
    std::vector<int> targets;
};

// `seen` keeps one Formula per cell when the cell refers to several of the tables. Bracketed names
// are resolved now, while the tables still carry their old names. An unbracketed reference always
// means the formula's own table.
CellsBetweenTables::CellsBetweenTables(std::vector<CTableFrame*> tables, TableEdit& others, ViewContext* view)
    : before_(std::move(tables))
    , others_(others)
    , view_(view)
{
    for (CTableFrame* t : before_)
        grids_.push_back(std::make_unique<Grid>(*t));
    std::unordered_set<const CTableCell*> seen;
    for (CTableFrame* t : before_) {
        for (CTableCell* cell : FormulasReferringTo(*t)) {
            if (!seen.insert(cell).second)
                continue;
            Formula f;
            f.cell = cell;
            CWorkForm* wf = WorkFormOf(cell->Table());
            CMirelData* doc = wf ? wf->GetDocument() : nullptr;
            RewriteReferences(cell->Attributes().formula, [&](const WrittenReference& ref) {
                const CTableFrame* named
                    = ref.bracketed ? ResolveTableName(doc, cell->Table(), ref.name) : cell->Table();
                const auto it = std::find(before_.begin(), before_.end(), named);
                f.targets.push_back(it == before_.end() ? -1 : static_cast<int>(it - before_.begin()));
                // Returning Keep leaves the formula untouched; the callback only records targets
                // here.
                return ReferenceMove::Keep();
            });
            formulas_.push_back(std::move(f));
        }
    }
}

CellsBetweenTables::~CellsBetweenTables() = default;

bool CellsBetweenTables::Involved(const CTableFrame* t) const
{
    return std::find(after_.begin(), after_.end(), t) != after_.end()
        || std::find(before_.begin(), before_.end(), t) != before_.end();
}

int CellsBetweenTables::Finish(const std::vector<CTableFrame*>& tables)
{
    // `after_` must be set before Involved is used below, so that the split's new table counts as
    // involved.
    after_ = tables;
    TouchTableStructure();
    int rewritten = 0;
    std::vector<CTableCell*> present;
    for (Formula& f : formulas_) {
        CTableFrame* own = f.cell->Table();
        // A formula cell no longer in any table is neither rewritten nor recalculated.
        if (!own)
            continue;
        present.push_back(f.cell);
        std::size_t k = 0;
        const std::string& formula = f.cell->Attributes().formula;
        std::string text = RewriteReferences(formula, [&](const WrittenReference& ref) {
            // Reads `targets` by visit order; a reference beyond those recorded is kept as
            // written.
            const int target = k < f.targets.size() ? f.targets[k] : -1;
            ++k;
            if (target < 0)
                return ReferenceMove::Keep();
            const Grid& grid = *grids_[static_cast<std::size_t>(target)];
            const CellName lo { std::min(ref.first.row, ref.last.row), std::min(ref.first.column, ref.last.column) };
            const CellName hi { std::max(ref.first.row, ref.last.row), std::max(ref.first.column, ref.last.column) };
            CTableFrame* lands = nullptr;
            CTableFrame* landsHi = nullptr;
            CellName a, b;
            // A low corner outside the old grid already named no cell, so it is kept. A corner
            // inside the grid whose covering part has left its cell becomes the reference error.
            if (!grid.Follow(lo, lands, a))
                return lo.row >= grid.rows || lo.column >= grid.columns ? ReferenceMove::Keep() : ReferenceMove::Error();
            if (ref.range && (!grid.Follow(hi, landsHi, b) || landsHi != lands))
                return ReferenceMove::Error(); // parted between two tables
            if (!ref.range)
                b = a;
            // Unchanged when the cells and the way the table is named stay.
            const bool sameTable = ref.bracketed ? lands == grid.table && own != lands : lands == own;
            if (sameTable && a == lo && b == hi)
                return ReferenceMove::Keep();
            std::string qualifier;
            // The qualifier is the table's name, prefixed by the work form's name and "@" when the
            // table now lies in a different work form. It is upper-cased with the rest of the
            // reference.
            if (lands != own) {
                qualifier = lands->GetName();
                CWorkForm* theirs = WorkFormOf(lands);
                if (theirs && theirs != WorkFormOf(own))
                    qualifier = theirs->name + "@" + qualifier;
            }
            return ReferenceMove::In(UpperAscii(qualifier), a, b);
        });
        if (text == formula)
            continue;
        // KeepCell is called before the formula is overwritten, so undo can restore the old text.
        // Cells of involved tables are restored from the caller's copy instead.
        if (!Involved(own))
            others_.KeepCell(f.cell);
        f.cell->MutableAttributes().formula = std::move(text);
        ++rewritten;
    }
    TouchTableStructure();
    if (!present.empty()) {
        // While every present formula, rewritten or not, is recalculated, the watch hands each
        // cell of an uninvolved table whose value is evaluated to `others_` for undo.
        EvaluationWatch watch([this](CTableCell& cell) {
            if (!Involved(cell.Table()))
                others_.KeepCell(&cell);
        });
        RecalculateFormulas(present, view_);
    }
    return rewritten;
}

} // namespace mirel
