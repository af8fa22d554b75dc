// The table object: creation, its record, copies, names and border.
#include "model/archive.h"
#include "model/page.h"
#include "model/view_context.h"
#include "model/work_form.h"
#include "table/formula/recalc.h"
#include "table/table_classes.h"
#include "table/table_edit.h"
#include "table/table_structure.h"

#include <algorithm>
#include <string>

// Schema 2003 is the newest table record that Serialize reads in full. Schemas 2000 to 2002 still
// load, without the fields added later. Rows and columns are stored with schema 2000.
MIREL_IMPLEMENT_CLASS(CTableFrame, &CFilledObj::kClass, 2003)
MIREL_IMPLEMENT_CLASS(CTableRC, &CBasicObj::kClass, 2000)

using mirel::Archive;
using mirel::Rect;

// ---------------------------------------------------------------- rows and columns

CTableRC::CTableRC() = default;
CTableRC::~CTableRC() = default;

// On store, writes this row's or column's own cell list. On load, it fills read_ instead, because
// the table takes those cells over and derives its lists again.
void CTableRC::Serialize(Archive& ar)
{
    if (ar.IsStoring()) {
        ar.WriteCount(cells_.size());
        for (size_t i = 0; i < cells_.size(); ++i) {
            // Prefetches the next cell while the current one is written.
            if (i + 1 < cells_.size())
                mirel::PrefetchObject(cells_[i + 1]);
            ar.WriteObject(cells_[i]);
        }
        return;
    }
    read_.clear();
    const uint32_t n = ar.ReadCount(2);
    // The count comes from the stream, so the reservation is capped at 4096; the vector still
    // grows past that if n is larger.
    read_.reserve(std::min<uint32_t>(n, 4096));
    // A cell that reads back as null is skipped, so read_ may hold fewer than n cells.
    for (uint32_t i = 0; i < n; ++i)
        if (std::unique_ptr<CTableCell> cell = ar.ReadOwned<CTableCell>())
            read_.push_back(std::move(cell));
}

bool CTableRC::ContainsCell(const CTableCell* cell) const
{
    return std::find(cells_.begin(), cells_.end(), cell) != cells_.end();
}

// ---------------------------------------------------------------- the table

CTableFrame::CTableFrame() = default;

// Structure is touched first because cells leave with the table. The row and column lists hold
// plain pointers into cells_.
CTableFrame::~CTableFrame()
{
    mirel::TouchTableStructure();
    // Rows and columns point at the cells: they go first.
    rows_.clear();
    columns_.clear();
}

// Cells are placed from the table's own origin, column by column. For r 100 wide with 3 columns, w
// is 33, so the cells end at x 99 and RebuildGrid shrinks the table to that width. Row or column
// counts below 1 give a table with a border but no cells.
std::unique_ptr<CTableFrame> CTableFrame::Create(int rows, int columns, const Rect& r)
{
    auto table = std::make_unique<CTableFrame>();
    table->SetRect(r);
    table->borderStyle = 100;
    table->borderWidth = 2;
    if (rows < 1 || columns < 1)
        return table;
    const Rect n = r.Normalized();
    const int w = std::max(1, n.Width() / columns);
    const int h = std::max(1, n.Height() / rows);
    table->cells_.reserve(static_cast<size_t>(rows) * static_cast<size_t>(columns));
    for (int i = 0; i < columns; ++i) {
        for (int j = 0; j < rows; ++j) {
            auto cell = std::make_unique<CTableCell>();
            cell->SetRect(i * w, j * h, (i + 1) * w, (j + 1) * h);
            cell->SetNeedsLayout(true);
            table->AddCell(std::move(cell));
        }
    }
    table->RebuildGrid();
    return table;
}

// Handles 1 to 8 resize the table, so its rectangle is normalized and the cells are refitted from
// the old rectangle. Other handles only take the base class move.
bool CTableFrame::MoveHandleTo(int handle, Point p, ViewContext* view)
{
    const Rect old = GetRect();
    if (!CFilledObj::MoveHandleTo(handle, p, view))
        return false;
    if (handle < 1 || handle > 8)
        return true;
    const Rect now = GetRect().Normalized();
    SetRectDirect(now.left, now.top, now.right, now.bottom);
    mirel::TableEdit scratch(this); // the caller records the whole table
    mirel::NormalizeTableSize(*this, scratch, view, old);
    Invalidate(view);
    return true;
}

// Also true for an object held inside any cell, not just for the cells themselves.
bool CTableFrame::ContainsChild(const CBasicObj* obj) const
{
    if (CBasicObj::ContainsChild(obj))
        return true;
    for (const auto& cell : cells_)
        if (cell.get() == obj || cell->ContainsChild(obj))
            return true;
    return false;
}

CTableCell* CTableFrame::GetCell(int i) const
{
    if (i < 0 || i >= CellCount())
        return nullptr;
    return cells_[static_cast<size_t>(i)].get();
}

// Sets the parent and touches structure, but does not place the cell in a row or column;
// RebuildGrid must run before the grid lookups see it.
CTableCell* CTableFrame::AddCell(std::unique_ptr<CTableCell> cell)
{
    CTableCell* raw = cell.get();
    raw->SetParent(this);
    mirel::TouchTableStructure();
    cells_.push_back(std::move(cell));
    return raw;
}

// Returns null when the cell is not this table's. Otherwise the caller owns the cell, with its
// row, column and parent cleared.
std::unique_ptr<CTableCell> CTableFrame::TakeCell(CTableCell* cell)
{
    auto it = std::find_if(cells_.begin(), cells_.end(), [&](const auto& c) { return c.get() == cell; });
    if (it == cells_.end())
        return nullptr;
    std::unique_ptr<CTableCell> taken = std::move(*it);
    cells_.erase(it);
    mirel::TouchTableStructure();
    // Nothing may point at it any more.
    for (auto& list : { &rows_, &columns_ })
        for (auto& rc : *list)
            rc->cells_.erase(std::remove(rc->cells_.begin(), rc->cells_.end(), cell), rc->cells_.end());
    selected_.erase(std::remove(selected_.begin(), selected_.end(), cell), selected_.end());
    // If the taken cell was current, the first cell still selected becomes current.
    if (current_ == cell)
        current_ = selected_.empty() ? nullptr : selected_.front();
    taken->row_ = taken->column_ = nullptr;
    taken->SetParent(nullptr);
    return taken;
}

// Visits the base class's inner objects first, then each cell in cells_ order.
void CTableFrame::ForEachInner(const std::function<void(CBasicObj&)>& fn)
{
    CBasicObj::ForEachInner(fn);
    for (const auto& cell : cells_)
        fn(*cell);
}

// ---------------------------------------------------------------- the record

void CTableFrame::Serialize(Archive& ar)
{
    if (ar.IsStoring()) {
        // Cells are stored only through the rows; each cell sits in exactly one row, so each is
        // written once. Columns are not stored. The order of the writes below is the order Load
        // reads back.
        SerializeBase(ar);
        SerializeFill(ar);
        ar.WriteCount(rows_.size());
        for (const auto& row : rows_)
            ar.WriteObject(row.get());
        for (int32_t v : borderVisible)
            ar.WriteI32(v);
        ar.WriteI32(borderStyle);
        ar.WriteI32(static_cast<int32_t>(borderColor));
        ar.WriteI32(borderWidth);
        ar.WriteU16(tableNumber);
        ar.WriteI32(styleIndex);
        SerializeWrapFields(ar);
        ar.WriteString(tableName);
        return;
    }

    // Read before the body so the fields added per schema can be tested below.
    const uint32_t schema = ar.GetObjectSchema();
    SerializeBase(ar);
    SerializeFill(ar);
    rows_.clear();
    columns_.clear();
    cells_.clear();
    selected_.clear();
    current_ = nullptr;
    // A schema this program does not know: an empty table.
    if (schema < 2000 || schema > 2003)
        return;
    // Each stored row hands over the cells it read; the grid is rebuilt from their rectangles at
    // the end.
    const uint32_t n = ar.ReadCount(2);
    for (uint32_t i = 0; i < n; ++i) {
        std::unique_ptr<CTableRC> row = ar.ReadOwned<CTableRC>();
        if (!row)
            continue;
        for (auto& cell : row->read_)
            AddCell(std::move(cell));
        row->read_.clear();
        // The stored row is done with (rows are derived again below); the
        // stream may still name it, so its end is the stream's to decide.
        ar.Discard(std::move(row));
    }
    for (int32_t& v : borderVisible)
        v = ar.ReadI32();
    borderStyle = ar.ReadI32();
    borderColor = static_cast<uint32_t>(ar.ReadI32());
    borderWidth = ar.ReadI32();
    tableNumber = ar.ReadU16();
    // Older records have no style index and load as -1, and no name, so GetName falls back to the
    // number.
    styleIndex = schema >= 2001 ? ar.ReadI32() : -1;
    if (schema >= 2002)
        SerializeWrapFields(ar);
    tableName = schema >= 2003 ? ar.ReadString() : std::string();
    // Throws on cells out of range, of no size or overlapping, so a damaged record fails the load
    // instead of giving an unusable grid.
    ValidateCells();
    RebuildGrid();
}

std::unique_ptr<CBasicObj> CTableFrame::Clone() const
{
    auto copy = std::make_unique<CTableFrame>();
    copy->CopyFrom(*this);
    return copy;
}

// For a source that is not a table, only the base part is copied and this table's own state stays
// as it was. The selection is not copied, and the cells are fresh clones, so the copy shares no
// cell with the source.
void CTableFrame::CopyFrom(const CBasicObj& other)
{
    if (&other == this)
        return;
    CFilledObj::CopyFrom(other);
    const auto* t = mirel::DynamicCast<CTableFrame>(&other);
    if (!t)
        return;
    rows_.clear();
    columns_.clear();
    selected_.clear();
    current_ = nullptr;
    cells_.clear();
    for (const auto& cell : t->cells_) {
        std::unique_ptr<CBasicObj> copy = cell->Clone();
        AddCell(std::unique_ptr<CTableCell>(static_cast<CTableCell*>(copy.release())));
    }
    tableNumber = t->tableNumber;
    borderVisible = t->borderVisible;
    styleIndex = t->styleIndex;
    borderStyle = t->borderStyle;
    borderColor = t->borderColor;
    borderWidth = t->borderWidth;
    tableName = t->tableName;
    RebuildGrid();
}

// ---------------------------------------------------------------- name and border

std::string CTableFrame::GetName() const
{
    // With no name set, tableNumber 3 gives "Tab3".
    return tableName.empty() ? "Tab" + std::to_string(tableNumber) : tableName;
}

// The trailing int is ignored; the setting applies to the table's border.
void CTableFrame::SetLineStyle(ViewContext* view, int style, int)
{
    borderStyle = style;
    Invalidate(view);
    MarkModified();
}

void CTableFrame::SetLineColor(ViewContext* view, uint32_t color, int)
{
    borderColor = color;
    Invalidate(view);
    MarkModified();
}

void CTableFrame::SetLineWidth(ViewContext* view, int width, int)
{
    borderWidth = width;
    Invalidate(view);
    MarkModified();
}

void CTableFrame::Invalidate(ViewContext* view) const
{
    // A composite border reaches 12 units out, a simple one its width.
    const int reach = std::clamp(borderWidth, 16, kCoordinateLimit);
    InvalidateRect(view, GetRect().Inflated(reach));
}

// Outside handle-only tests, any point in the client rectangle, edges included, returns 1.
int CTableFrame::HitTest(const ViewContext& view, Point viewPoint, bool handlesOnly) const
{
    if (handlesOnly)
        return CBasicObj::HitTest(view, viewPoint, true);
    // A table is picked by a click anywhere inside it.
    const Rect r = GetClientRect(view);
    return viewPoint.x >= r.left && viewPoint.x <= r.right && viewPoint.y >= r.top && viewPoint.y <= r.bottom ? 1 : 0;
}

// ---------------------------------------------------------------- numbering

namespace mirel {

// Returns one above the largest number on any page of the form, so 1 when there is no table. Freed
// numbers below the largest are not reused.
int NextTableNumber(const CWorkForm& wf)
{
    int largest = 0;
    for (int p = 0; p < wf.PageCount(); ++p)
        for (const auto& obj : wf.GetPage(p)->Objects())
            if (const auto* table = DynamicCast<CTableFrame>(obj.get()))
                largest = std::max<int>(largest, table->tableNumber);
    return largest + 1;
}

} // namespace mirel

// Touches structure on each rename, as for changes to the cells.
void CTableFrame::SetName(const std::string& name)
{
    tableName = name;
    mirel::TouchTableStructure(); // formulas name tables
}
