#include "table/structure_change.h"

#include "model/work_form.h"
#include "table/formula/cell_names.h"
#include "table/formula/recalc.h"
#include "table/formula/reference_rewrite.h"
#include "table/formula/table_lookup.h"
#include "table/table_classes.h"
#include "table/table_edit.h"

#include <algorithm>
#include <numeric>
#include <optional>

namespace mirel {

namespace {
int g_depth = 0; // changes in progress: only the outermost one rewrites
} // namespace

// One axis of the grid (rows or columns) before and after the change.
struct StructureChange::Axis {
    bool rows = true;
    int oldCount = 0;
    int newCount = 0;
    std::optional<std::vector<int>> map;
    // Before: the lines' coordinates (the far edge last) and the cells
    // whose near edge lies on line i.
    std::vector<int> lines;
    std::vector<std::vector<CTableCell*>> starting;
    // After, when there is no map: the first and last new row each old row
    // now covers.
    std::vector<int> startOf, endOf;

    int IndexIn(const CTableFrame& t, const CTableCell* c) const
    {
        const GridIndex at = t.IndexOfCell(c);
        return rows ? at.row : at.column;
    }

    void Note(const CTableFrame& t)
    {
        oldCount = rows ? t.RowCount() : t.ColumnCount();
        lines.resize(static_cast<std::size_t>(oldCount) + 1);
        starting.assign(static_cast<std::size_t>(oldCount), {});
        for (int i = 0; i < oldCount; ++i) {
            const CTableRC* rc = rows ? t.GetRowAt(i) : t.GetColumnAt(i);
            lines[static_cast<std::size_t>(i)] = rows ? rc->GetTop() : rc->GetLeft();
            starting[static_cast<std::size_t>(i)] = rc->Cells();
        }
        lines[static_cast<std::size_t>(oldCount)] = rows ? t.GetRect().Height() : t.GetRect().Width();
    }

    void Settle(const CTableFrame& t)
    {
        newCount = rows ? t.RowCount() : t.ColumnCount();
        if (map)
            return;
        startOf.assign(static_cast<std::size_t>(oldCount), -1);
        endOf.assign(static_cast<std::size_t>(oldCount), -1);
        for (int i = 0; i < oldCount; ++i) {
            int first = -1;
            for (const CTableCell* c : starting[static_cast<std::size_t>(i)])
                if (c->Table() == &t) {
                    const int at = IndexIn(t, c);
                    first = first < 0 ? at : std::min(first, at);
                }
            if (first < 0 && newCount > 0) {
                // No cell starts on the line any more (merged away): the
                // row (column) now covering the place.
                const int place = lines[static_cast<std::size_t>(i)];
                first = rows ? t.RowIndexAtY(place) : t.ColumnIndexAtX(place);
                first = std::clamp(first, 0, newCount - 1);
            }
            startOf[static_cast<std::size_t>(i)] = first;
        }
        // A row ends where the next old row now starts: cells moved into
        // the range's band from beyond it stay outside, new rows (a split)
        // inside it come in.
        for (int i = 0; i < oldCount; ++i) {
            const int last = i + 1 < oldCount ? startOf[static_cast<std::size_t>(i) + 1] - 1 : newCount - 1;
            endOf[static_cast<std::size_t>(i)] = std::max(last, startOf[static_cast<std::size_t>(i)]);
        }
    }

    // The new index of old row i, -1 when it was deleted. Beyond the grid
    // an index keeps its distance from the grid's end.
    int Single(int i) const
    {
        if (i >= oldCount)
            return i + newCount - oldCount;
        return map ? (*map)[static_cast<std::size_t>(i)] : startOf[static_cast<std::size_t>(i)];
    }

    // The new first and last row of the rows lo … hi; false when none of
    // them is left.
    bool Range(int lo, int hi, int& newLo, int& newHi) const
    {
        const int delta = newCount - oldCount;
        if (!map) {
            newLo = lo < oldCount ? startOf[static_cast<std::size_t>(lo)] : lo + delta;
            newHi = hi < oldCount ? endOf[static_cast<std::size_t>(hi)] : hi + delta;
            return newLo >= 0 && newHi >= newLo;
        }
        newLo = newHi = -1;
        for (int k = lo; k <= hi && k < oldCount; ++k)
            if (const int m = (*map)[static_cast<std::size_t>(k)]; m >= 0) {
                if (newLo < 0)
                    newLo = m;
                newHi = m;
            }
        if (hi >= oldCount) {
            newHi = hi + delta;
            if (newLo < 0)
                newLo = std::max(lo, oldCount) + delta;
        }
        return newLo >= 0 && newHi >= newLo;
    }
};

StructureChange::StructureChange(CTableFrame& table, TableEdit& edit, ViewContext* view)
    : table_(table)
    , edit_(edit)
    , view_(view)
    , outermost_(g_depth++ == 0)
{
    if (!outermost_)
        return;
    table_.DeferRowFitting();
    rows_ = std::make_unique<Axis>();
    columns_ = std::make_unique<Axis>();
    columns_->rows = false;
    rows_->Note(table);
    columns_->Note(table);
    oldRows_ = rows_->oldCount;
    oldColumns_ = columns_->oldCount;
    oldAt_.assign(static_cast<std::size_t>(oldRows_) * static_cast<std::size_t>(oldColumns_), nullptr);
    for (int r = 0; r < oldRows_; ++r)
        for (CTableCell* c : table.GetRowAt(r)->Cells()) {
            const GridIndex at = table.IndexOfCell(c);
            if (at.row >= 0 && at.column >= 0)
                oldAt_[static_cast<std::size_t>(at.row) * static_cast<std::size_t>(oldColumns_)
                    + static_cast<std::size_t>(at.column)]
                    = c;
        }
}

StructureChange::~StructureChange()
{
    if (outermost_)
        table_.EndRowFittingDeferral(); // a refused change, or after Finish
    --g_depth;
}

void StructureChange::MapRows(std::vector<int> map)
{
    if (rows_ && map.size() == static_cast<std::size_t>(oldRows_))
        rows_->map = std::move(map);
}
void StructureChange::MapColumns(std::vector<int> map)
{
    if (columns_ && map.size() == static_cast<std::size_t>(oldColumns_))
        columns_->map = std::move(map);
}
void StructureChange::SameRows()
{
    std::vector<int> same(static_cast<std::size_t>(oldRows_));
    std::iota(same.begin(), same.end(), 0);
    MapRows(std::move(same));
}
void StructureChange::SameColumns()
{
    std::vector<int> same(static_cast<std::size_t>(oldColumns_));
    std::iota(same.begin(), same.end(), 0);
    MapColumns(std::move(same));
}

bool StructureChange::MapCell(int row, int column, CellName& out) const
{
    if (row < oldRows_ && column < oldColumns_) {
        const CTableCell* was = oldAt_[static_cast<std::size_t>(row) * static_cast<std::size_t>(oldColumns_)
            + static_cast<std::size_t>(column)];
        if (was) {
            // The cell named is followed wherever it went.
            const CTableCell* now = was;
            if (was->Table() != &table_) {
                auto it = swallowed_.find(was);
                if (it == swallowed_.end() || it->second->Table() != &table_)
                    return false;
                now = it->second;
            }
            const GridIndex at = table_.IndexOfCell(now);
            out = { at.row, at.column };
            return at.row >= 0 && at.column >= 0;
        }
    }
    // A position without a cell of its own (covered by a merged cell, or
    // beyond the grid) follows its row and column.
    out = { rows_->Single(row), columns_->Single(column) };
    return out.row >= 0 && out.column >= 0;
}

ReferenceMove StructureChange::Move(const WrittenReference& ref) const
{
    if (!ref.range) {
        CellName to;
        if (!MapCell(ref.first.row, ref.first.column, to))
            return ReferenceMove::Error();
        return to == ref.first ? ReferenceMove::Keep() : ReferenceMove::To(to, to);
    }
    const CellName lo { std::min(ref.first.row, ref.last.row), std::min(ref.first.column, ref.last.column) };
    const CellName hi { std::max(ref.first.row, ref.last.row), std::max(ref.first.column, ref.last.column) };
    CellName a, b;
    if (keepRanges_) {
        // Sorting: a range across several rows keeps naming those rows; a
        // range within one row (B2:D2) follows that row.
        auto follow = [](const Axis& axis, int l, int h, int& nl, int& nh) {
            nl = l == h ? axis.Single(l) : l;
            nh = l == h ? nl : h;
            return nl >= 0;
        };
        if (!follow(*rows_, lo.row, hi.row, a.row, b.row) || !follow(*columns_, lo.column, hi.column, a.column, b.column))
            return ReferenceMove::Error();
    } else {
        // A merged cell that loses the part it had in the range keeps the
        // rest outside it.
        const bool found = rows_->Range(lo.row, hi.row, a.row, b.row)
            && columns_->Range(lo.column, hi.column, a.column, b.column);
        if (!found)
            return ReferenceMove::Error();
    }
    return a == lo && b == hi ? ReferenceMove::Keep() : ReferenceMove::To(a, b);
}

int StructureChange::Finish()
{
    if (!outermost_ || !rows_)
        return 0;
    rows_->Settle(table_);
    columns_->Settle(table_);
    CWorkForm* wf = WorkFormOf(&table_);
    CMirelData* doc = wf ? wf->GetDocument() : nullptr;
    const std::vector<CTableCell*> formulas = FormulasReferringTo(table_);
    int rewritten = 0;
    for (CTableCell* cell : formulas) {
        CTableFrame* own = cell->Table();
        if (!own)
            continue;
        const std::string& formula = cell->Attributes().formula;
        std::string text = RewriteReferences(formula, [&](const WrittenReference& ref) {
            const CTableFrame* named = ref.bracketed ? ResolveTableName(doc, own, ref.name) : own;
            return named == &table_ ? Move(ref) : ReferenceMove::Keep();
        });
        if (text == formula)
            continue;
        edit_.KeepCell(cell);
        cell->MutableAttributes().formula = std::move(text);
        ++rewritten;
    }
    if (rewritten > 0)
        TouchTableStructure();
    // Every formula naming the table and all that depends on them, each
    // cell kept for undo before its value changes.
    std::vector<CTableCell*> present;
    present.reserve(formulas.size());
    for (CTableCell* cell : formulas)
        if (cell->Table())
            present.push_back(cell);
    EvaluationWatch watch([this](CTableCell& cell) { edit_.KeepCell(&cell); });
    RecalculateFormulas(present, view_);
    table_.EndRowFittingDeferral();
    return rewritten;
}

} // namespace mirel
