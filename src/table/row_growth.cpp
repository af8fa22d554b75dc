// A cell's row follows its text: the line under the cell moves, the cells
// below move with it. Costs the cells on the line and those below, and
// nothing at all when the text still fits as it is.
#include "table/row_growth.h"

#include "model/page.h"
#include "model/work_form.h"
#include "table/table_classes.h"
#include "table/table_structure.h"
#include "text/sentence.h"
#include "text/text_layout.h"
#include "text/text_row.h"

#include <algorithm>
#include <climits>

namespace mirel {

int CellTextHeight(const CTableCell& cell)
{
    // A cell without text shows nothing that could be hidden.
    const auto& rows = cell.Rows();
    if (rows.empty() || cell.IsTextEmpty())
        return 0;
    const int margin = std::max(0, cell.TextAttributes().topMargin);
    const CTextRow& first = *rows.front();
    const int bottom = rows.back()->GetBottom();
    if (cell.GetVerAlignment() <= 0)
        return bottom + margin;
    // The block drawn centred or at the bottom: from the space above the
    // first row to the bottom of the last (as RowsOffsetY places it).
    const int above = std::clamp(first.Paragraph().lineSpace, 0, std::max(0, first.GetRect().Height()));
    return bottom - (first.GetTop() + above) + 2 * margin;
}

} // namespace mirel

using mirel::Rect;

int CTableCell::OwnHeight() const
{
    const int height = GetRect().Height();
    return ownHeight_ > 0 && fittedHeight_ == height ? ownHeight_ : height;
}

bool CTableCell::AfterLayout(ViewContext* view)
{
    if (CTableFrame* table = Table())
        table->FitRowOf(*this, view);
    // Only the height changed: the rows of the text stand as laid out.
    return false;
}

bool CTableFrame::InGrid(const CTableCell& cell) const
{
    const CTableRC* row = cell.Row();
    if (cell.GetParent() != this || !row || GetRowAt(row->Index()) != row || row->GetTop() != cell.GetTop())
        return false;
    const auto& cells = row->Cells();
    auto it = std::lower_bound(
        cells.begin(), cells.end(), cell.GetLeft(), [](const CTableCell* c, int x) { return c->GetLeft() < x; });
    return it != cells.end() && *it == &cell;
}

std::vector<CTableCell*> CTableFrame::CellsAcrossLine(int y) const
{
    // In each column (cells by top) only the last cell starting above the
    // line can reach it; a merged cell is found in its first column.
    std::vector<CTableCell*> across;
    for (const auto& column : columns_) {
        const auto& cells = column->Cells();
        auto it = std::lower_bound(
            cells.begin(), cells.end(), y, [](const CTableCell* c, int v) { return c->GetTop() < v; });
        if (it == cells.begin())
            continue;
        CTableCell* cell = *std::prev(it);
        if (cell->GetBottom() >= y)
            across.push_back(cell);
    }
    return across;
}

void CTableFrame::MoveRowLine(int y, int delta, const std::vector<CTableCell*>& across)
{
    auto rowRect = [](CTableRC& rc) {
        Rect u = rc.cells_.front()->GetRect();
        for (const CTableCell* c : rc.cells_) {
            const Rect r = c->GetRect();
            u = { std::min(u.left, r.left), std::min(u.top, r.top), std::max(u.right, r.right),
                std::max(u.bottom, r.bottom) };
        }
        rc.SetRectDirect(u.left, u.top, u.right, u.bottom);
    };
    // The rows below the line move whole.
    auto below = std::lower_bound(
        rows_.begin(), rows_.end(), y, [](const std::unique_ptr<CTableRC>& rc, int v) { return rc->GetTop() < v; });
    for (auto it = below; it != rows_.end(); ++it) {
        CTableRC& rc = **it;
        for (CTableCell* c : rc.cells_) {
            const Rect r = c->GetRect();
            c->SetRectDirect(r.left, r.top + delta, r.right, r.bottom + delta);
        }
        const Rect r = rc.GetRect();
        rc.SetRectDirect(r.left, r.top + delta, r.right, r.bottom + delta);
    }
    // The cells on the line or across it stretch; their rows take the change.
    std::vector<CTableRC*> stretched;
    for (CTableCell* c : across) {
        const Rect r = c->GetRect();
        c->SetRectDirect(r.left, r.top, r.right, r.bottom + delta);
        if (std::find(stretched.begin(), stretched.end(), c->row_) == stretched.end())
            stretched.push_back(c->row_);
    }
    for (CTableRC* rc : stretched)
        rowRect(*rc);
    // A column reaching the line ends lower; one starting below it moves.
    for (const auto& column : columns_) {
        Rect r = column->GetRect();
        if (r.bottom >= y)
            r.bottom += delta;
        if (!column->cells_.empty())
            r.top = column->cells_.front()->GetTop();
        column->SetRectDirect(r.left, r.top, r.right, r.bottom);
    }
    const Rect t = GetRect();
    if (t.Height() >= y)
        SetRectDirect(t.left, t.top, t.right, t.bottom + delta);
}

bool CTableFrame::FitRowOf(CTableCell& cell, ViewContext* view)
{
    if (fitHeld_ || !InGrid(cell)) {
        // Rectangles are being changed: RebuildGrid fits the cell.
        cell.fitPending_ = true;
        fitNoted_ = true;
        return false;
    }
    cell.fitPending_ = false;
    const int y = cell.GetBottom();
    if (y >= kSizeLimit)
        return false;
    // Nothing to do while the text fits and the cell is at its own height.
    const int height = cell.GetRect().Height();
    const int need = mirel::CellTextHeight(cell);
    if (need <= height && cell.OwnHeight() >= height)
        return false;
    // The line moves as far as the cells on it and across it ask: each
    // ending on it keeps its own height and its text, each reaching across
    // it keeps its text; none falls under the least cell height.
    const std::vector<CTableCell*> across = CellsAcrossLine(y);
    int delta = INT_MIN;
    for (const CTableCell* c : across) {
        const int h = c->GetRect().Height();
        int want = std::max(mirel::CellTextHeight(*c), mirel::kMinCellHeight);
        if (c->GetBottom() == y)
            want = std::max(want, c->OwnHeight());
        delta = std::max(delta, want - h);
    }
    if (delta < 0 && delta != INT_MIN) {
        // Shrinking never brings the line onto or past another line of the
        // grid: rows keep their numbers, so cell names and the references
        // in formulas keep naming the same cells.
        int above = INT_MIN;
        for (int i = 0; i < RowCount(); ++i)
            if (const int top = GetRowAt(i)->GetTop(); top < y)
                above = std::max(above, top);
        if (above != INT_MIN)
            delta = std::max(delta, above + 1 - y);
    }
    if (delta == 0 || delta == INT_MIN)
        return false;
    // The cells that reach the size limit stay clear of it.
    if (delta > 0 && int64_t(GetRect().Height()) + delta >= kSizeLimit)
        return false;
    // Own heights are taken before the line moves: a cell ending on it keeps
    // its own, one reaching across it owns the move.
    std::vector<int> owns;
    owns.reserve(across.size());
    for (const CTableCell* c : across)
        owns.push_back(c->OwnHeight() + (c->GetBottom() == y ? 0 : delta));
    Invalidate(view);
    MoveRowLine(y, delta, across);
    for (size_t i = 0; i < across.size(); ++i) {
        across[i]->ownHeight_ = owns[i];
        across[i]->fittedHeight_ = across[i]->GetRect().Height();
    }
    Invalidate(view);
    MarkModified();
    // Text that flows around the table, or the text the table stands in,
    // is laid out again.
    if (auto* sentence = mirel::DynamicCast<CSentence>(GetParent())) {
        if (auto* row = mirel::DynamicCast<CTextRow>(sentence->GetParent()))
            if (auto* holder = mirel::DynamicCast<CTextObj>(row->GetParent())) {
                holder->SetNeedsLayout(true);
                mirel::LayoutText(*holder, view);
            }
    } else if (GetWrapType() != 0 && GetPage() && GetPage()->GetWorkForm()) {
        for (const auto& column : GetPage()->TextColumns())
            column->SetNeedsLayout(true);
        mirel::LayoutBodyText(*GetPage()->GetWorkForm(), view);
    }
    return true;
}

void CTableFrame::FitNotedCells()
{
    if (fitDeferred_)
        return;
    fitHeld_ = false;
    if (!fitNoted_)
        return;
    fitNoted_ = false;
    for (const auto& cell : cells_)
        if (cell->fitPending_)
            FitRowOf(*cell, nullptr);
}
