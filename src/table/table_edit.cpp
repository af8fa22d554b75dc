#include "table/table_edit.h"

#include "table/formula/recalc.h"
#include "table/table_classes.h"

#include <algorithm>

namespace mirel {

TableEdit::TableEdit(TableEdit&&) noexcept = default;
TableEdit& TableEdit::operator=(TableEdit&&) noexcept = default;
TableEdit::~TableEdit() = default;

void TableEdit::KeepCell(CTableCell* cell)
{
    if (!cell || std::any_of(cells_.begin(), cells_.end(), [&](const KeptCell& k) { return k.cell == cell; }))
        return;
    std::unique_ptr<CBasicObj> copy = cell->Clone();
    auto* typed = dynamic_cast<CTableCell*>(copy.get());
    if (!typed)
        return;
    copy.release();
    cells_.push_back({ cell, std::unique_ptr<CTableCell>(typed) });
}

void TableEdit::KeepRectangles()
{
    if (!table_ || !rects_.empty())
        return;
    rects_.reserve(static_cast<std::size_t>(table_->CellCount()));
    for (int i = 0; i < table_->CellCount(); ++i)
        rects_.emplace_back(table_->GetCell(i), table_->GetCell(i)->GetRect());
}

bool TableEdit::Empty() const
{
    return cells_.empty() && rects_.empty() && added_.empty() && removed_.empty();
}

TableEdit TableEdit::Restore(ViewContext* view)
{
    TableEdit redo(table_);
    if (!table_)
        return redo;
    table_->Invalidate(view);
    // Added cells go out, removed ones come back.
    for (CTableCell* cell : added_)
        if (auto taken = table_->TakeCell(cell))
            redo.removed_.push_back(std::move(taken));
    for (auto& cell : removed_)
        redo.added_.push_back(table_->AddCell(std::move(cell)));
    for (auto& [cell, rect] : rects_) {
        redo.rects_.emplace_back(cell, cell->GetRect());
        cell->SetRect(rect);
    }
    for (KeptCell& kept : cells_) {
        redo.KeepCell(kept.cell);
        kept.cell->CopyFrom(*kept.copy); // the laid-out rows come with the copy
    }
    table_->RebuildGrid();
    table_->Invalidate(view);
    TouchTableStructure();
    return redo;
}

} // namespace mirel
