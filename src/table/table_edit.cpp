/*
 * Records what one table command changes and puts it back. The Keep methods snapshot cells,
 * rectangles and looks before the command writes them, and Added and Removed log cells the command
 * put in or took out. Restore applies all of it in reverse and, before each overwrite, records the
 * current state in a new TableEdit so the command can be redone. Keep calls must come before the
 * change they record; each kind is kept once per cell or table, so later calls in the same command
 * leave the first snapshot in place.
 */
#include "table/table_edit.h"

#include "model/picture.h"
#include "table/formula/recalc.h"
#include "table/table_classes.h"

#include <algorithm>

namespace mirel {

TableEdit::TableEdit(TableEdit&&) noexcept = default;
TableEdit& TableEdit::operator=(TableEdit&&) noexcept = default;
TableEdit::~TableEdit() = default;

void TableEdit::KeepCell(CTableCell* cell)
{
    // The set makes a second call for the same cell do nothing, so the copy stays the state from
    // before the first write.
    if (!cell || !keptCells_.insert(cell).second)
        return;
    std::unique_ptr<CBasicObj> copy = cell->Clone();
    auto* typed = dynamic_cast<CTableCell*>(copy.get());
    if (!typed)
        return;
    // Ownership passes from the CBasicObj pointer to the typed unique_ptr stored below.
    copy.release();
    // A command may have moved the cell before keeping it: the copy takes
    // the rectangle kept before the command began.
    if (auto it = keptRects_.find(cell); it != keptRects_.end())
        typed->SetRectDirect(it->second.left, it->second.top, it->second.right, it->second.bottom);
    cells_.push_back({ cell, std::unique_ptr<CTableCell>(typed) });
}

void TableEdit::KeepRectangles()
{
    if (!table_)
        return;
    // Until the command rebuilds the grid, cells laid out wait to be fitted.
    table_->HoldRowFitting();
    // Rectangles are taken once; a later call only holds row fitting again.
    if (!rects_.empty())
        return;
    rects_.reserve(static_cast<std::size_t>(table_->CellCount()));
    keptRects_.reserve(static_cast<std::size_t>(table_->CellCount()));
    for (int i = 0; i < table_->CellCount(); ++i) {
        // rects_ keeps the order Restore walks, while keptRects_ lets KeepCell look up a cell's
        // rectangle from before the command.
        rects_.emplace_back(table_->GetCell(i), table_->GetCell(i)->GetRect());
        keptRects_.emplace(table_->GetCell(i), table_->GetCell(i)->GetRect());
    }
}

void TableEdit::KeepLook(CTableCell* cell)
{
    if (!cell || std::any_of(looks_.begin(), looks_.end(), [&](const auto& k) { return k.first == cell; }))
        return;
    looks_.emplace_back(cell, LookOf(*cell));
}

void TableEdit::KeepAllLooks()
{
    if (!table_)
        return;
    // On the first call no cell can be in the list yet, so the linear duplicate search in KeepLook
    // is skipped; later calls go through it.
    const bool fresh = looks_.empty();
    looks_.reserve(looks_.size() + static_cast<std::size_t>(table_->CellCount()));
    for (int i = 0; i < table_->CellCount(); ++i) {
        if (fresh)
            looks_.emplace_back(table_->GetCell(i), LookOf(*table_->GetCell(i)));
        else
            KeepLook(table_->GetCell(i));
    }
}

void TableEdit::KeepTableLook()
{
    if (table_ && !tableLook_)
        tableLook_ = TableLookOf(*table_);
}

void TableEdit::Removed(std::unique_ptr<CTableCell> cell)
{
    if (cell)
        removed_.push_back(std::move(cell));
}

bool TableEdit::Empty() const
{
    return cells_.empty() && rects_.empty() && added_.empty() && removed_.empty() && looks_.empty() && !tableLook_;
}

TableEdit::Look TableEdit::LookOf(const CTableCell& cell)
{
    const CellAttributes& a = cell.Attributes();
    return { a.rightLineStyle, a.bottomLineStyle, a.rightLineColor, a.bottomLineColor, cell.GetNoFill(),
        cell.GetFillColor(), cell.GetLock() };
}

void TableEdit::PutLook(CTableCell& cell, const Look& look)
{
    CellAttributes& a = cell.MutableAttributes();
    a.rightLineStyle = look.rightStyle;
    a.bottomLineStyle = look.bottomStyle;
    a.rightLineColor = look.rightColor;
    a.bottomLineColor = look.bottomColor;
    cell.SetNoFill(nullptr, look.noFill);
    cell.SetFillColor(nullptr, look.fillColor);
    cell.SetLock(look.lock);
}

TableEdit::TableLook TableEdit::TableLookOf(const CTableFrame& t)
{
    const CImage* picture = t.GetFillPicture();
    // The fill picture is cloned so later changes to the table's own picture leave the kept one as
    // it was.
    return { t.borderVisible, t.borderStyle, t.borderWidth, t.styleIndex, t.GetNoFill(), t.borderColor,
        t.GetFillColor(), picture ? std::shared_ptr<const CBasicObj>(picture->Clone()) : nullptr };
}

void TableEdit::PutTableLook(CTableFrame& t, const TableLook& look)
{
    t.borderVisible = look.borderVisible;
    t.borderStyle = look.borderStyle;
    t.borderWidth = look.borderWidth;
    t.styleIndex = look.styleIndex;
    t.borderColor = look.borderColor;
    t.SetFillColor(nullptr, look.fillColor);
    // The fill colour is set first, since a new fill colour drops the picture; the kept picture
    // then goes back on top of it.
    if (look.fillPicture) {
        // The table gets a fresh clone, and the kept picture stays in the look.
        std::unique_ptr<CBasicObj> copy = look.fillPicture->Clone();
        t.SetFillPicture(nullptr, std::unique_ptr<CImage>(static_cast<CImage*>(copy.release())));
    }
    t.SetNoFill(nullptr, look.noFill);
}

TableEdit TableEdit::Restore(ViewContext* view)
{
    TableEdit redo(table_);
    if (!table_)
        return redo;
    table_->Invalidate(view);
    // What redo needs is taken before anything changes: the kept cells'
    // copies carry their rectangles and laid-out rows.
    for (KeptCell& kept : cells_)
        redo.KeepCell(kept.cell);
    // Each look is read before it is overwritten, so the redo edit holds the command's result.
    for (auto& [cell, look] : looks_) {
        redo.looks_.emplace_back(cell, LookOf(*cell));
        PutLook(*cell, look);
    }
    if (tableLook_) {
        redo.tableLook_ = TableLookOf(*table_);
        PutTableLook(*table_, *tableLook_);
    }
    // Added cells go out, removed ones come back.
    for (CTableCell* cell : added_)
        if (auto taken = table_->TakeCell(cell))
            redo.removed_.push_back(std::move(taken));
    for (auto& cell : removed_)
        redo.added_.push_back(table_->AddCell(std::move(cell)));
    for (auto& [cell, rect] : rects_) {
        // The redo edit gets both the ordered list and the lookup map, as KeepRectangles would
        // fill them.
        redo.rects_.emplace_back(cell, cell->GetRect());
        redo.keptRects_.emplace(cell, cell->GetRect());
        cell->SetRect(rect);
    }
    for (KeptCell& kept : cells_) {
        kept.cell->CopyFrom(*kept.copy); // the laid-out rows come with the copy
        // A formula of another table that followed a cell of this one.
        if (CTableFrame* other = kept.cell->Table(); other && other != table_)
            other->Invalidate(view);
    }
    // The grid is rebuilt only after every cell, rectangle and copy is in place.
    table_->RebuildGrid();
    table_->Invalidate(view);
    TouchTableStructure();
    return redo;
}

} // namespace mirel
