/*
 * Writes aggregate formulas over a table's selected cells, copies a formula into other selected
 * cells with its references moved, and appends a column or row. Compute serves both directions
 * through Axis, which reads the grid as lines (rows across, columns down) holding positions. It
 * rebuilds the grid, takes the selection's bounding box, checks the block, appends a band when the
 * result would fall past the edge, and then writes each formula through WriteFormula.
 * MoveReferences first capitalises the text outside quotes and then rewrites whole cell-name
 * tokens. Append sizes and places the new band from Bands.
 */
#include "table/table_compute.h"

#include "platform/messages.h"
#include "platform/prompt.h"
#include "table/formula/cell_names.h"
#include "table/formula/recalc.h"
#include "table/table_append_row.h"
#include "table/table_classes.h"
#include "table/table_edit.h"

#include <algorithm>

namespace mirel {

// The box uses each cell's top-left grid position, so a merged cell's span does not widen it. For
// example, cells at (1,2) and (3,0) give rows 1–3 and columns 0–2. An empty selection leaves every
// corner at -1.
SelectionBox SelectedBox(const CTableFrame& table)
{
    SelectionBox box;
    bool first = true;
    for (const CTableCell* cell : table.SelectedCells()) {
        const GridIndex at = table.IndexOfCell(cell);
        if (first) {
            box = { at.row, at.column, at.row, at.column };
            first = false;
            continue;
        }
        box.row1 = std::min(box.row1, at.row);
        box.column1 = std::min(box.column1, at.column);
        box.row2 = std::max(box.row2, at.row);
        box.column2 = std::max(box.column2, at.column);
    }
    return box;
}

namespace {

// Returns the message number so that a caller can return it directly as its own result.
int Refuse(int message)
{
    ShowComponentMessage(Message(message), PromptIcon::Information);
    return message;
}

// An empty copy of `like` covering `r`.
CTableCell* AddEmptyCell(CTableFrame& table, const CTableCell& like, const Rect& r, ViewContext* view, TableEdit& edit)
{
    // Clone yields a CBasicObj. Ownership is released only after the cast succeeds, so a copy that
    // is not a cell is still freed.
    std::unique_ptr<CBasicObj> copy = like.Clone();
    auto* cell = dynamic_cast<CTableCell*>(copy.get());
    if (!cell)
        return nullptr;
    copy.release();
    std::unique_ptr<CTableCell> owned(cell);
    owned->SetRect(r);
    owned->MutableAttributes().postil.clear();
    owned->ClearInnerObjects();
    owned->ClearCell(nullptr); // text, formula and the format's number go; the format stays
    CTableCell* added = table.AddCell(std::move(owned));
    added->Invalidate(view);
    edit.Added(added);
    return added;
}

void WriteFormula(CTableFrame&, CTableCell& cell, const std::string& formula, ViewContext* view, TableEdit& edit)
{
    edit.KeepCell(&cell);
    RecalcAction action; // each result starts its own count
    SetCellFormula(cell, formula, view);
}

// The grid seen along rows (across) or along columns (down).
struct Axis {
    // Across, At(line, pos) is CellAt(line, pos); down, it is CellAt(pos, line). Edge is the top
    // edge across and the left edge down: the edge that cells of one line share.
    CTableFrame& t;
    bool across;
    CTableCell* At(int line, int pos) const { return across ? t.CellAt(line, pos) : t.CellAt(pos, line); }
    int Lines() const { return across ? t.RowCount() : t.ColumnCount(); }
    int Positions() const { return across ? t.ColumnCount() : t.RowCount(); }
    int LineOf(const CTableCell* c) const
    {
        const GridIndex g = t.IndexOfCell(c);
        return across ? g.row : g.column;
    }
    int PosOf(const CTableCell* c) const
    {
        const GridIndex g = t.IndexOfCell(c);
        return across ? g.column : g.row;
    }
    int Span(const CTableCell* c) const
    {
        const GridSpan s = t.SpanOfCell(c);
        return across ? s.columns : s.rows;
    }
    int Edge(const CTableCell* c) const { return across ? c->GetTop() : c->GetLeft(); }
    std::string Name(int line, int pos) const { return across ? CellNameOf(line, pos) : CellNameOf(pos, line); }
};

int Compute(CTableFrame& table, ViewContext* view, std::string_view function, TableEdit& edit, bool across)
{
    // Rebuilt first so that IndexOfCell, CellAt and SpanOfCell reflect the current rectangles.
    table.RebuildGrid();
    const auto& selected = table.SelectedCells();
    if (selected.size() < 2)
        return 0;
    Axis axis { table, across };
    const SelectionBox b = SelectedBox(table);
    const int line1 = across ? b.row1 : b.column1, line2 = across ? b.row2 : b.column2;
    const int pos1 = across ? b.column1 : b.row1, pos2 = across ? b.column2 : b.row2;
    // A block that is one position wide has nothing to combine along the line. The message differs
    // by direction.
    if (pos1 == pos2)
        return Refuse(across ? 41477 : 41476);
    const std::string f(function);
    // This branch handles a block over several lines: each line gets its own formula in the
    // position after pos2. For example, across rows 1–3 and columns 0–2, column 3 of each row
    // receives the function over that row's columns 0 to 2.
    if (line1 != line2) {
        if (pos2 + 1 >= axis.Positions())
            across ? AppendColumn(table, view, edit) : AppendRow(table, view, edit);
        for (int line = line1; line <= line2; ++line)
            for (int pos = pos1; pos <= pos2; ++pos) {
                const CTableCell* c = axis.At(line, pos);
                // Every position of the block must hold an unmerged cell of its own; a null cell
                // means that a merged cell covers the position.
                if (!c || axis.Span(c) != 1 || (across ? table.SpanOfCell(c).rows : table.SpanOfCell(c).columns) != 1)
                    return Refuse(41473);
            }
        for (int line = line1; line <= line2; ++line) {
            CTableCell* result = axis.At(line, pos2 + 1);
            // Writing stops at the first line whose result position has no cell of its own.
            if (!result)
                break;
            WriteFormula(
                table, *result, "=" + f + "(" + axis.Name(line, pos1) + ":" + axis.Name(line, pos2) + ")", view, edit);
        }
        return 0;
    }
    // This branch handles a single line: all selected cells must share its edge.
    if (axis.Edge(selected[0]) != axis.Edge(selected[1]))
        return Refuse(41472);
    const CTableCell* last = selected[0];
    for (const CTableCell* c : selected) {
        if (axis.Edge(c) != axis.Edge(selected[0]))
            return Refuse(41473);
        // last is the selected cell farthest along the line. The result goes just past its span,
        // so a last cell at position 4 that spans 2 puts the result at 6.
        if (axis.PosOf(c) > axis.PosOf(last))
            last = c;
    }
    const int after = axis.PosOf(last) + axis.Span(last);
    if (after >= axis.Positions())
        across ? AppendColumn(table, view, edit) : AppendRow(table, view, edit);
    CTableCell* result = axis.At(line1, after);
    if (!result)
        return Refuse(41473);
    WriteFormula(table, *result,
        "=" + f + "(" + axis.Name(line1, pos1) + ":" + axis.Name(line1, axis.PosOf(last)) + ")", view, edit);
    return 0;
}

bool IsLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Calls `move` for every whole reference outside quotes; it returns the
// replacement name or "" to keep the reference.
template <class Fn> std::string MoveReferences(std::string_view formula, Fn&& move)
{
    std::string text(formula);
    // A byte of 0x81 or above is taken with the byte after it as one GBK character. The trail byte
    // is then never capitalised or read as a quote.
    for (std::size_t i = 0, quoted = 0; i < text.size(); ++i) { // capitals outside quotes
        if (static_cast<unsigned char>(text[i]) >= 0x81 && i + 1 < text.size())
            ++i;
        else if (text[i] == '"')
            quoted = !quoted;
        else if (!quoted && text[i] >= 'a' && text[i] <= 'z')
            text[i] = static_cast<char>(text[i] - 'a' + 'A');
    }
    std::string out;
    out.reserve(text.size());
    bool quoted = false;
    for (std::size_t i = 0; i < text.size();) {
        const char c = text[i];
        if (static_cast<unsigned char>(c) >= 0x81 && i + 1 < text.size()) {
            out.append(text, i, 2);
            i += 2;
            continue;
        }
        if (c == '"')
            quoted = !quoted;
        // A reference starts at a letter that follows no letter, digit or '@'. The token is that
        // run of letters plus the digits after it.
        const bool starts = !quoted && IsLetter(c)
            && (i == 0 || (!IsLetter(text[i - 1]) && !IsDigit(text[i - 1]) && text[i - 1] != '@'));
        if (!starts) {
            out += c;
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < text.size() && IsLetter(text[end]))
            ++end;
        while (end < text.size() && IsDigit(text[end]))
            ++end;
        const std::string_view token = std::string_view(text).substr(i, end - i);
        // A token followed by a letter, such as "A1B", is not whole and is kept. A whole token is
        // replaced only when ParseCellName reads it and `move` returns a name.
        const bool whole = end >= text.size() || !IsLetter(text[end]);
        std::string replacement;
        if (whole)
            if (auto name = ParseCellName(token))
                replacement = move(*name);
        out += replacement.empty() ? std::string(token) : replacement;
        i = end;
    }
    return out;
}

} // namespace

std::string MoveReferencesAcross(std::string_view formula, int column, int beforeRow, int columns)
{
    return MoveReferences(formula, [&](CellName n) {
        // Only references into `column` above beforeRow move. For example, a first cell at row 5,
        // column 2 that sums rows 0–4 of column 2, copied two columns right, ends up summing rows
        // 0–4 of column 4.
        return n.column == column && n.row < beforeRow ? CellNameOf(n.row, n.column + columns) : std::string();
    });
}

std::string MoveReferencesDown(std::string_view formula, int row, int beforeColumn, int rows)
{
    return MoveReferences(formula, [&](CellName n) {
        return n.row == row && n.column < beforeColumn ? CellNameOf(n.row + rows, n.column) : std::string();
    });
}

int ComputeAcross(CTableFrame& table, ViewContext* view, std::string_view function, TableEdit& edit)
{
    return Compute(table, view, function, edit, true);
}

int ComputeDown(CTableFrame& table, ViewContext* view, std::string_view function, TableEdit& edit)
{
    return Compute(table, view, function, edit, false);
}

int QuickCompute(CTableFrame& table, ViewContext* view, int index, TableEdit& edit)
{
    static constexpr const char* kNames[] = { "sum", "product", "average", "max", "min" };
    // Indices run from 0 to 9: even ones compute across and odd ones down, and index / 2 picks the
    // function. For example, 5 computes "average" down.
    if (index < 0 || index > 9)
        return 0;
    return index % 2 == 0 ? ComputeAcross(table, view, kNames[index / 2], edit)
                          : ComputeDown(table, view, kNames[index / 2], edit);
}

int CopySelectedFormula(CTableFrame& table, ViewContext* view, TableEdit& edit)
{
    const std::vector<CTableCell*> selected = table.SelectedCells();
    if (selected.size() < 2)
        return 0;
    CTableCell* first = selected[0];
    const std::string formula = first->Attributes().formula;
    if (formula.empty())
        return Refuse(41480);
    bool across;
    // The direction comes from the first two selected cells: a shared top edge means across, a
    // shared left edge means down, and anything else is refused. Every other selected cell must
    // then share the first cell's edge.
    if (first->GetTop() == selected[1]->GetTop())
        across = true;
    else if (first->GetLeft() == selected[1]->GetLeft())
        across = false;
    else
        return Refuse(41549);
    for (const CTableCell* c : selected)
        if (across ? c->GetTop() != first->GetTop() : c->GetLeft() != first->GetLeft())
            return Refuse(41475);
    // All target cells are kept in `edit` before any formula is written.
    for (CTableCell* c : selected)
        if (c != first)
            edit.KeepCell(c);
    const GridIndex g0 = table.IndexOfCell(first);
    for (CTableCell* c : selected) {
        if (c == first)
            continue;
        const GridIndex g = table.IndexOfCell(c);
        // The shift is the target's distance from the first cell along the direction.
        const std::string moved = across ? MoveReferencesAcross(formula, g0.column, g0.row, g.column - g0.column)
                                         : MoveReferencesDown(formula, g0.row, g0.column, g.row - g0.row);
        RecalcAction action;
        SetCellFormula(*c, moved, view);
    }
    return 0;
}

namespace {
// The bands of the grid: where each row (or column) starts, and the end.
std::vector<int> Bands(const CTableFrame& table, bool rows)
{
    // Each row starts at the edge of its first cell, because rows group cells by that edge; the
    // end is the farthest bottom (or right) of any cell. For example, rows at 0, 80 and 160 with
    // cells reaching 240 give {0, 80, 160, 240}. Every row and column must hold a cell.
    std::vector<int> edges;
    const int n = rows ? table.RowCount() : table.ColumnCount();
    int end = 0;
    for (int i = 0; i < n; ++i) {
        const CTableRC* rc = rows ? table.GetRowAt(i) : table.GetColumnAt(i);
        const CTableCell* c = rc->Cells().front();
        edges.push_back(rows ? c->GetTop() : c->GetLeft());
    }
    for (int i = 0; i < table.CellCount(); ++i)
        end = std::max(end, rows ? table.GetCell(i)->GetBottom() : table.GetCell(i)->GetRight());
    edges.push_back(end);
    return edges;
}

void Append(CTableFrame& table, ViewContext* view, TableEdit& edit, bool column)
{
    table.RebuildGrid();
    if (table.RowCount() == 0 || table.ColumnCount() == 0)
        return;
    // The new band repeats the last one; each of its cells copies the cell
    // beside it (the one covering the last column of its row, or the last
    // row of its column).
    const std::vector<int> across = Bands(table, column); // the bands the new cells follow
    const std::vector<int> along = Bands(table, !column);
    const int start = along.back();
    // The new band repeats the last band's size, at least 1 unit.
    const int size = std::max(1, along.back() - along[along.size() - 2]);
    table.Invalidate(view);
    for (std::size_t i = 0; i + 1 < across.size(); ++i) {
        // Each band is probed at its middle, one unit inside the last band. A point that no cell's
        // rectangle holds skips the position.
        const int mid = (across[i] + across[i + 1]) / 2;
        const CTableCell* like
            = column ? table.CellFromPoint(nullptr, start - 1, mid) : table.CellFromPoint(nullptr, mid, start - 1);
        if (!like)
            continue;
        // Rect takes left, top, right, bottom: a column band spans the x range start to start +
        // size, and a row band spans the y range.
        const Rect r = column ? Rect { start, across[i], start + size, across[i + 1] }
                              : Rect { across[i], start, across[i + 1], start + size };
        AddEmptyCell(table, *like, r, view, edit);
    }
    // AddCell leaves rebuilding to the caller, so the grid is derived again before the table is
    // redrawn.
    table.RebuildGrid();
    table.Invalidate(view);
}
} // namespace

void AppendColumn(CTableFrame& table, ViewContext* view, TableEdit& edit)
{
    Append(table, view, edit, true);
}
void AppendRow(CTableFrame& table, ViewContext* view, TableEdit& edit)
{
    // The row Tab appends, its cells recorded as added.
    if (!AppendRow(table, view))
        return;
    // The appended row is taken to be the grid's last row, so the grid is rebuilt before its cells
    // are recorded as added.
    table.RebuildGrid();
    for (CTableCell* cell : table.GetRowAt(table.RowCount() - 1)->Cells())
        edit.Added(cell);
}

} // namespace mirel
