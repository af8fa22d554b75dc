#pragma once
// Tables, their rows and columns, and cells.
//
// A table (CTableFrame) stores only cells with their rectangles, relative
// to the table's top-left corner. Rows and columns (CTableRC, one class for
// both) are derived from the cells: a row is the cells whose top edges lie
// on one y, a column the cells whose left edges lie on one x. A merged cell
// covers several grid positions; it belongs to the row of its top edge and
// the column of its left edge, and the positions it covers have no cell of
// their own. Every change of cell rectangles ends with RebuildGrid.
//
// A cell is a full text object: the general text editing and layout work on
// it as on any free text object (its own flow); laying out one cell never
// touches another. Its text is placed vertically at drawing time
// (RowsOffsetY), so the same offset serves caret and hit testing.
//
// Files are read as hostile: cells outside the table, of no size, or
// overlapping another cell refuse the file (see docs/tables.md).
#include "text/text_obj.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CCell_Attrib;
class CTableFrame;
class CTableRC;
class CTableCell;
class CWorkForm;

namespace mirel {
struct FormattedCell;

// A grid position; -1 where there is none.
struct GridIndex {
    int row = -1;
    int column = -1;
    friend bool operator==(const GridIndex&, const GridIndex&) = default;
};

// How many rows and columns a (merged) cell covers.
struct GridSpan {
    int rows = 0;
    int columns = 0;
    friend bool operator==(const GridSpan&, const GridSpan&) = default;
};

// A cell line under a point: 1 top, 2 bottom, 3 left, 4 right of `cell`.
struct TableLineHit {
    CTableCell* cell = nullptr;
    int kind = 0;
};
} // namespace mirel

// The attribute-coded fields of a cell (codes 24, 6, 20, 21, 22, 23, 25).
struct CellAttributes {
    static constexpr int kCodeVerAlignment = 6;
    static constexpr int kCodeRightLineStyle = 20;
    static constexpr int kCodeBottomLineStyle = 21;
    static constexpr int kCodeRightLineColor = 22;
    static constexpr int kCodeBottomLineColor = 23;
    static constexpr int kCodeFormula = 24;
    static constexpr int kCodePostil = 25;

    std::string formula; // GBK
    int32_t verAlignment = 1; // 0 top, 1 centre, 2 bottom
    int32_t rightLineStyle = 0; // line style codes
    int32_t bottomLineStyle = 0;
    uint32_t rightLineColor = 0;
    uint32_t bottomLineColor = 0;
    std::string postil; // the note (批注), GBK
    friend bool operator==(const CellAttributes&, const CellAttributes&) = default;
};

class CTableCell : public CTextObj {
    MIREL_DECLARE_CLASS(CTableCell)
public:
    // Margins of a cell (0.5 mm instead of a text object's 1.5 mm).
    static constexpr int kCellMargin = 5;
    // Control types.
    static constexpr int kTextCell = 0;
    static constexpr int kCheckBox = 2;
    static constexpr int kRadioButton = 3;

    CTableCell();
    ~CTableCell() override;
    void Serialize(mirel::Archive& ar) override;
    std::unique_ptr<CBasicObj> Clone() const override;
    void CopyFrom(const CBasicObj& other) override;
    bool IsTableCell() const override { return true; }
    void Draw(ViewContext& view, Surface& dc) const override;

    // --- links ---
    CTableFrame* Table() const;
    CTableRC* Row() const { return row_; }
    CTableRC* Column() const { return column_; }

    // --- attributes ---
    const CellAttributes& Attributes() const { return cellAttrs_; }
    CellAttributes& MutableAttributes() { return cellAttrs_; }
    // The cell's vertical placement of its text (code 6).
    int GetVerAlignment() const override { return cellAttrs_.verAlignment; }
    void SetVerAlignment(ViewContext* view, int v) override;
    // Code 6 names the cell's vertical placement; other codes as for text.
    int SetFormatByCode(ViewContext* view, int code, const mirel::AttrValue& value) override;
    // Lines: sides 0 and 2 name the right line, 1 and 3 the bottom line
    // (the left and top lines are the neighbours' or the border).
    int GetLineStyle(int side) const override;
    uint32_t GetLineColor(int side) const override;
    int GetLineWidth(int side) const override;
    void SetLineStyle(ViewContext* view, int style, int side) override;
    void SetLineColor(ViewContext* view, uint32_t color, int side) override;
    void SetLineWidth(ViewContext* view, int width, int side) override;

    int32_t rightLineWidth = 2; // document units; used by styles 0-6
    int32_t bottomLineWidth = 2;
    int32_t hideZero = 0; // a formula result of 0 shows as empty text
    int32_t enterJumps = 0; // Enter moves to the next cell
    int32_t controlType = kTextCell;
    int32_t checkState = 0;
    int32_t radioGroup = 0;

    // --- display format ---
    CCell_Attrib* Format() const { return format_.get(); }
    // Replaces the format: the old one puts the raw text back and goes; the
    // new one (null: general) takes the raw text and rewrites the cell.
    void SetFormat(ViewContext* view, std::unique_ptr<CCell_Attrib> format);
    // The number the cell holds: the raw text of an applied format, else the
    // text; 0 for a text that is not a number.
    double GetValue() const override;
    // The text as typed: the raw text of an applied format, else the text.
    std::string RawText() const;
    // Empties the text and formula; the format forgets its raw text.
    void ClearCell(ViewContext* view);

    // --- text ---
    // The text in GBK, paragraphs separated by "\r\n", inline objects left out.
    std::string PlainText() const;
    int ParagraphCount() const;
    // Replaces the whole text, keeping the attributes of the first run and
    // of the first paragraph; "\r\n", "\r" and "\n" start paragraphs. Lays
    // out this cell only.
    void ReplaceText(ViewContext* view, std::string_view gbk);
    // The cells ReplaceText makes of a text: "\r\n", "\r" and "\n" each one
    // paragraph mark.
    static std::string CellsOfText(std::string_view gbk);
    // What a format made of the text: the new text, colour and alignment.
    void ApplyFormatted(ViewContext* view, const mirel::FormattedCell& shown);
    // Where the laid-out rows are drawn: moved down by this many units so
    // that the text stands at the top, middle or bottom of the cell.
    int RowsOffsetY() const override;
    // After each layout of its text the cell's row follows it: it grows
    // when the text needs more room and gives back what it grew by when the
    // text needs less (row_growth.cpp).
    bool AfterLayout(ViewContext* view) override;
    // The height the row gave the cell itself (set by the user, read from
    // the file): what it returns to when its text needs less.
    int OwnHeight() const;

    // Deletes the objects placed in the cell (diagonal lines, pictures).
    void ClearInnerObjects();
    // A click at `p` (cell coordinates) on a check box or radio button cell:
    // within 18 units of the centre it switches (a radio button first
    // switches off the others of its group in the table). A locked cell
    // does not switch. Returns whether the state changed.
    bool ClickControl(ViewContext* view, Point p);

private:
    friend class CTableFrame;
    CellAttributes cellAttrs_;
    std::unique_ptr<CCell_Attrib> format_;
    CTableRC* row_ = nullptr;
    CTableRC* column_ = nullptr;
    // Row growth, run-time only and never copied (like the place in the
    // grid): the own height, and the height the last growth left; a height
    // that differs from it was set by someone else and becomes the own one.
    int32_t ownHeight_ = -1;
    int32_t fittedHeight_ = -1;
    bool fitPending_ = false; // laid out while the grid was being reshaped
};

// A row or a column: the cells whose top (row) or left (column) edge lies
// on one line, in order of their left (row) or top (column) edges. The
// table owns the cells; rows and columns only point at them.
class CTableRC : public CBasicObj {
    MIREL_DECLARE_CLASS(CTableRC)
public:
    CTableRC();
    ~CTableRC() override;
    // Only the cells, as an object array; the rectangle is derived.
    void Serialize(mirel::Archive& ar) override;
    virtual bool ContainsCell(const CTableCell* cell) const;
    const std::vector<CTableCell*>& Cells() const { return cells_; }
    int CellCount() const { return static_cast<int>(cells_.size()); }
    // Position among the table's rows (or columns).
    int Index() const { return index_; }

private:
    friend class CTableFrame;
    std::vector<CTableCell*> cells_;
    // Cells read with a row, until the table takes them.
    std::vector<std::unique_ptr<CTableCell>> read_;
    int32_t index_ = -1;
};

class CTableFrame : public CFilledObj {
    MIREL_DECLARE_CLASS(CTableFrame)
public:
    // Cells reaching this far do not count towards the table's size.
    static constexpr int kSizeLimit = 30000;
    // Farther than any table can reach; a cell beyond is damage.
    static constexpr int kCoordinateLimit = 1000000;
    // Border sides, as indices of borderVisible.
    enum Side { kLeft = 0, kTop = 1, kRight = 2, kBottom = 3 };

    CTableFrame();
    ~CTableFrame() override;
    // rows x columns equal cells filling `r` (relative to the page); the new
    // table has a thin border (style 100, width 2).
    static std::unique_ptr<CTableFrame> Create(int rows, int columns, const mirel::Rect& r);

    void Serialize(mirel::Archive& ar) override;
    std::unique_ptr<CBasicObj> Clone() const override;
    void CopyFrom(const CBasicObj& other) override;
    void Draw(ViewContext& view, Surface& dc) const override;
    int HitTest(const ViewContext& view, Point viewPoint, bool handlesOnly) const override;
    // With the border, which lies outside the table's rectangle.
    void Invalidate(ViewContext* view) const override;
    std::string GetName() const override;
    void SetName(const std::string& name) override;
    // Resizing by a handle gives the change to the last column and the last
    // row, never narrower than their text needs (NormalizeTableSize).
    bool MoveHandleTo(int handle, Point p, ViewContext* view) override;
    void ForEachInner(const std::function<void(CBasicObj&)>& fn) override;
    // Its cells and their children count as held by the table.
    bool ContainsChild(const CBasicObj* obj) const override;
    // The outer border; one style, colour and width for all sides.
    int GetLineStyle(int) const override { return borderStyle; }
    uint32_t GetLineColor(int) const override { return borderColor; }
    int GetLineWidth(int) const override { return borderWidth; }
    void SetLineStyle(ViewContext* view, int style, int side) override;
    void SetLineColor(ViewContext* view, uint32_t color, int side) override;
    void SetLineWidth(ViewContext* view, int width, int side) override;

    // --- cells (the table owns them) ---
    int CellCount() const { return static_cast<int>(cells_.size()); }
    CTableCell* GetCell(int i) const;
    // Adds a cell (its rectangle relative to the table); the caller rebuilds.
    CTableCell* AddCell(std::unique_ptr<CTableCell> cell);
    std::unique_ptr<CTableCell> TakeCell(CTableCell* cell);
    // Derives rows and columns from the cell rectangles and sizes the table
    // to the cells (those reaching kSizeLimit do not count).
    void RebuildGrid();

    // --- rows that follow their text (row_growth.cpp) ---
    // Moves the line under the cell so that the cells on it hold their
    // text: down when one needs more room, up (never below a cell's own
    // height) when they need less. Rows below, the table's height and text
    // wrapped around the table follow. False when nothing moved.
    bool FitRowOf(CTableCell& cell, ViewContext* view);
    // A command is about to change cell rectangles: layouts until the next
    // RebuildGrid only note their cells, which RebuildGrid then fits.
    void HoldRowFitting() { fitHeld_ = true; }
    // A change of the table's structure fits the rows of the cells it laid
    // out only after the references to its cells follow their cells: a
    // row fitted in between would move lines under the rewrite.
    void DeferRowFitting() { fitHeld_ = fitDeferred_ = true; }
    void EndRowFittingDeferral()
    {
        fitDeferred_ = false;
        FitNotedCells();
    }

    // --- the grid ---
    int RowCount() const { return static_cast<int>(rows_.size()); }
    int ColumnCount() const { return static_cast<int>(columns_.size()); }
    CTableRC* GetRowAt(int i) const;
    CTableRC* GetColumnAt(int i) const;
    // The cell whose top-left corner is the grid point; null outside the
    // grid and where a merged cell covers the point.
    CTableCell* CellAt(int rowIndex, int columnIndex) const;
    // The grid position of a cell: fast takes its row and column links,
    // otherwise the first row and column that contain it.
    mirel::GridIndex IndexOfCell(const CTableCell* cell, bool fast = true) const;
    // The column whose band holds x (table coordinates); -1 outside the table.
    int ColumnIndexAtX(int x) const;
    int RowIndexAtY(int y) const;
    // The cell whose rectangle holds the point (left and top inclusive).
    CTableCell* CellFromPoint(const ViewContext* view, int x, int y) const;
    // The first cell of each row between y1 and y2 that the vertical line
    // at x crosses (left < x <= right); and the same on columns.
    std::vector<CTableCell*> CellsCrossingVertical(int x, int y1, int y2) const;
    std::vector<CTableCell*> CellsCrossingHorizontal(int y, int x1, int x2) const;
    // Rows and columns a cell covers.
    mirel::GridSpan SpanOfCell(const CTableCell* cell) const;

    // --- neighbours ---
    // Reading order: the next cell of the row, else the first of the next row.
    CTableCell* NextCell(const CTableCell* cell) const;
    CTableCell* PreviousCell(const CTableCell* cell) const;
    // Column order: the next cell of the column, else the first of the next column.
    CTableCell* CellBelow(const CTableCell* cell) const;
    CTableCell* CellAbove(const CTableCell* cell) const;

    // --- hit testing (table coordinates) ---
    // A row or column line within 3 pixels: column lines first, then row
    // lines; never the outer edges, nothing under fill-form protection. With
    // `shift` the current cell is the reference when the point is near it.
    mirel::TableLineHit LineAt(const ViewContext& view, int x, int y, bool shift) const;

    // --- selection (run-time state) ---
    const std::vector<CTableCell*>& SelectedCells() const { return selected_; }
    CTableCell* CurrentCell() const { return current_; }
    bool IsCellSelected(const CTableCell* cell) const;
    // The selection becomes this cell, which becomes current.
    void SelectCell(CTableCell* cell);
    // Shift+click: adds the cell, or removes it when it is selected and
    // others are too (the first remaining cell becomes current).
    void ToggleCell(CTableCell* cell);
    // Every cell the rectangle touches (a drag from one corner to the other).
    void SelectCellsInRect(const mirel::Rect& r);
    // Whole rows or columns (indices, either order).
    void SelectRows(int first, int last);
    void SelectColumns(int first, int last);
    void ClearSelection();

    // --- stored fields ---
    uint16_t tableNumber = 0;
    std::array<int32_t, 4> borderVisible { 1, 1, 1, 1 };
    int32_t styleIndex = -1;
    int32_t borderStyle = 100;
    uint32_t borderColor = 0;
    int32_t borderWidth = 4;
    std::string tableName; // GBK; empty: "Tab" and the number

    // --- run-time fields ---
    int32_t lineTool = 0; // 0 normal, 1 draw lines, 2 erase lines
    int32_t dragKind = 0;
    int32_t currentRowIndex = 0;
    int32_t currentColumnIndex = 0;
    // What the XML reader gives new cells.
    int32_t defaultCellWidth = 200;
    int32_t defaultCellHeight = 80;
    int32_t defaultCellAlignment = 1;
    int32_t visibleAllCellLine = 1;

private:
    void ValidateCells();
    void GroupCells(const std::vector<CTableCell*>& ordered, bool columns);
    void DrawCellLines(ViewContext& view, Surface& dc, const CTableCell& cell, bool selectedTable) const;
    bool InGrid(const CTableCell& cell) const;
    std::vector<CTableCell*> CellsAcrossLine(int y) const;
    void MoveRowLine(int y, int delta, const std::vector<CTableCell*>& across);
    void FitNotedCells();

    std::vector<std::unique_ptr<CTableCell>> cells_;
    std::vector<std::unique_ptr<CTableRC>> rows_;
    std::vector<std::unique_ptr<CTableRC>> columns_;
    std::vector<CTableCell*> selected_;
    CTableCell* current_ = nullptr;
    bool fitHeld_ = false;
    bool fitDeferred_ = false;
    bool fitNoted_ = false;
};

namespace mirel {
// The number a table added to a work form gets: the largest of its tables + 1.
int NextTableNumber(const CWorkForm& wf);
} // namespace mirel
