// Tables: the grid of column and row lines, merged cells as gridSpan and
// vMerge, row heights, cell lines, fills and vertical placement. The cells'
// text is written as it is shown, so a number format gives its shown text
// and a formula its result.
#include "export/docx/docx_namespaces.h"
#include "export/docx/docx_writer.h"
#include "table/table_classes.h"

#include <algorithm>

namespace mirel::docx {

namespace {

// Tables beyond these bounds are written cut down, the rest counted.
constexpr int kMaxGridCells = 2'000'000;

// How a border is written: the value for w:val and its width.
struct BorderLook {
    const char* val;
    int64_t size; // eighths of a point
};

// A line style code and width (document units) as a border.
BorderLook Border(int style, int width)
{
    // The width is converted to eighths of a point (at least 1 unit before conversion) and held
    // between 2 and 96. The numbered styles 100 to 105 below ignore it and use fixed widths.
    const int64_t sz = std::clamp<int64_t>(EighthPoints(std::max(width, 1)), 2, 96);
    switch (style) {
    case 0:
    case 6:
        return { "single", sz };
    case 1:
        return { "dashed", sz };
    case 2:
        return { "dotted", sz };
    case 3:
        return { "dotDash", sz };
    case 4:
        return { "dotDotDash", sz };
    // Style 5 means no line; its size of 0 makes WriteBorder leave out sz, space and color.
    case 5:
        return { "nil", 0 };
    case 100:
        return { "single", 8 };
    case 101:
        return { "single", 12 };
    case 102:
        return { "double", 4 };
    case 103:
        return { "double", 12 };
    case 104:
        return { "thickThinSmallGap", 12 };
    case 105:
        return { "thinThickSmallGap", 12 };
    default:
        return { "single", sz };
    }
}

// Writes one side's border as an empty element named after that side.
void WriteBorder(XmlOut& x, const char* side, int style, int width, uint32_t color)
{
    const BorderLook b = Border(style, width);
    x.writeEmptyElement(kW, side);
    x.writeAttribute(kW, QStringLiteral("val"), QString::fromLatin1(b.val));
    if (b.size > 0) {
        x.writeAttribute(kW, QStringLiteral("sz"), QString::number(b.size));
        x.writeAttribute(kW, QStringLiteral("space"), QStringLiteral("0"));
        x.writeAttribute(kW, QStringLiteral("color"), QString::fromLatin1(HexColor(color)));
    }
}

} // namespace

// Writes the table as a w:tbl with a fixed column grid built from cell positions. A merged cell
// spans columns through gridSpan and rows through vMerge. Oversized or too deeply nested tables
// are counted as dropped and not written. When pageBreakBefore is set, the page break goes on the
// first cell that carries text.
void PartWriter::WriteTable(const CTableFrame& table, int indent, bool pageBreakBefore)
{
    XmlOut& x = xml_;
    const int rows = table.RowCount();
    const int cols = table.ColumnCount();
    // Both counts must be positive, and their product is compared in 64 bits so that a huge table
    // cannot overflow before the bound is checked.
    if (rows <= 0 || cols <= 0 || int64_t(rows) * cols > kMaxGridCells) {
        ctx_.Drop("过大的表格");
        return;
    }
    if (ctx_.nesting >= DocxContext::kMaxNesting) {
        ctx_.Drop("嵌套过深的对象");
        return;
    }
    // Both early returns come before this increment, so every path that raises the nesting count
    // reaches the decrement at the end.
    ++ctx_.nesting;
    // Grid lines from the rows' and columns' first cells.
    std::vector<int> colLeft(cols + 1), rowTop(rows + 1);
    int right = 0, bottom = 0;
    for (int i = 0; i < table.CellCount(); ++i) {
        const Rect r = table.GetCell(i)->GetRect();
        // Cells whose right or bottom edge reaches kSizeLimit are left out when the outer edges
        // are found.
        if (r.right < CTableFrame::kSizeLimit)
            right = std::max(right, r.right);
        if (r.bottom < CTableFrame::kSizeLimit)
            bottom = std::max(bottom, r.bottom);
    }
    // A column's left line comes from its first cell, and a row or column without cells gets 0.
    for (int c = 0; c < cols; ++c)
        colLeft[c] = table.GetColumnAt(c)->Cells().empty() ? 0 : table.GetColumnAt(c)->Cells().front()->GetRect().left;
    for (int r = 0; r < rows; ++r)
        rowTop[r] = table.GetRowAt(r)->Cells().empty() ? 0 : table.GetRowAt(r)->Cells().front()->GetRect().top;
    // The closing lines sit at least 1 unit past the last start, so the last column and the last
    // row always have a positive size.
    colLeft[cols] = std::max(right, colLeft[cols - 1] + 1);
    rowTop[rows] = std::max(bottom, rowTop[rows - 1] + 1);

    // Which cell covers each grid position.
    std::vector<const CTableCell*> owner(size_t(rows) * cols, nullptr);
    // A cell covers span.rows by span.columns grid positions, with spans of 0 counted as 1 and
    // clipped at the table's edge. Cells with a negative index are skipped, and the positions they
    // would cover stay null.
    for (int i = 0; i < table.CellCount(); ++i) {
        const CTableCell* cell = table.GetCell(i);
        const GridIndex at = table.IndexOfCell(cell);
        const GridSpan span = table.SpanOfCell(cell);
        if (at.row < 0 || at.column < 0)
            continue;
        for (int r = at.row; r < std::min(rows, at.row + std::max(span.rows, 1)); ++r)
            for (int c = at.column; c < std::min(cols, at.column + std::max(span.columns, 1)); ++c)
                owner[size_t(r) * cols + c] = cell;
    }

    x.writeStartElement(kW, QStringLiteral("tbl"));
    x.writeStartElement(kW, QStringLiteral("tblPr"));
    x.writeEmptyElement(kW, QStringLiteral("tblW"));
    // Width in twips is the span from the first column line to the last; for example, lines at 0
    // and 5000 give Twips(5000).
    x.writeAttribute(kW, QStringLiteral("w"), QString::number(Twips(colLeft[cols] - colLeft[0])));
    x.writeAttribute(kW, QStringLiteral("type"), QStringLiteral("dxa"));
    if (indent != 0) {
        x.writeEmptyElement(kW, QStringLiteral("tblInd"));
        x.writeAttribute(kW, QStringLiteral("w"), QString::number(Twips(indent)));
        x.writeAttribute(kW, QStringLiteral("type"), QStringLiteral("dxa"));
    }
    x.writeStartElement(kW, QStringLiteral("tblBorders"));
    static const char* const kSides[] = { "left", "top", "right", "bottom" };
    // The order 1, 0, 3, 2 picks top, left, bottom, right from kSides. A side that is not visible
    // is written as style 5, which gives an explicit "nil" border.
    for (int side : { 1, 0, 3, 2 }) {
        if (table.borderVisible[side])
            WriteBorder(x, kSides[side], table.borderStyle, table.borderWidth, table.borderColor);
        else
            WriteBorder(x, kSides[side], 5, 0, 0);
    }
    x.writeEndElement();
    x.writeEmptyElement(kW, QStringLiteral("tblLayout"));
    x.writeAttribute(kW, QStringLiteral("type"), QStringLiteral("fixed"));
    x.writeStartElement(kW, QStringLiteral("tblCellMar"));
    // Only the left and right sides get the cell margin, while top and bottom are 0.
    for (const char* side : { "top", "left", "bottom", "right" }) {
        const bool across = side[0] == 'l' || side[0] == 'r';
        x.writeEmptyElement(kW, side);
        x.writeAttribute(kW, QStringLiteral("w"), QString::number(across ? Twips(CTableCell::kCellMargin) : 0));
        x.writeAttribute(kW, QStringLiteral("type"), QStringLiteral("dxa"));
    }
    x.writeEndElement();
    x.writeEndElement(); // tblPr

    x.writeStartElement(kW, QStringLiteral("tblGrid"));
    for (int c = 0; c < cols; ++c) {
        x.writeEmptyElement(kW, QStringLiteral("gridCol"));
        x.writeAttribute(kW, QStringLiteral("w"), QString::number(Twips(std::max(1, colLeft[c + 1] - colLeft[c]))));
    }
    x.writeEndElement();

    // Only one cell receives the page break: the flag is cleared after the first cell that writes
    // text.
    bool firstParagraph = pageBreakBefore;
    for (int r = 0; r < rows; ++r) {
        x.writeStartElement(kW, QStringLiteral("tr"));
        x.writeStartElement(kW, QStringLiteral("trPr"));
        // Rows are kept whole across pages, and each row is at least as tall as the distance
        // between its lines.
        x.writeEmptyElement(kW, QStringLiteral("cantSplit"));
        x.writeEmptyElement(kW, QStringLiteral("trHeight"));
        x.writeAttribute(kW, QStringLiteral("val"), QString::number(Twips(std::max(1, rowTop[r + 1] - rowTop[r]))));
        x.writeAttribute(kW, QStringLiteral("hRule"), QStringLiteral("atLeast"));
        x.writeEndElement();
        int c = 0;
        while (c < cols) {
            // Walks the grid left to right and advances by the cell's column span, so a merged
            // cell gets one w:tc per row.
            const CTableCell* cell = owner[size_t(r) * cols + c];
            const GridIndex at = cell ? table.IndexOfCell(cell) : GridIndex {};
            const GridSpan span = cell ? table.SpanOfCell(cell) : GridSpan { 1, 1 };
            // A cell spans columns only at its own starting column, clipped to the columns left; a
            // position where the cell does not start counts as a single column.
            const int across = (cell && at.column == c) ? std::clamp(span.columns, 1, cols - c) : 1;
            // A row below the cell's first row continues the vertical merge. Its vMerge has no
            // val, while the first row's vMerge is written with "restart".
            const bool continues = cell && at.row != r;
            x.writeStartElement(kW, QStringLiteral("tc"));
            x.writeStartElement(kW, QStringLiteral("tcPr"));
            x.writeEmptyElement(kW, QStringLiteral("tcW"));
            x.writeAttribute(
                kW, QStringLiteral("w"), QString::number(Twips(std::max(1, colLeft[c + across] - colLeft[c]))));
            x.writeAttribute(kW, QStringLiteral("type"), QStringLiteral("dxa"));
            if (across > 1) {
                x.writeEmptyElement(kW, QStringLiteral("gridSpan"));
                x.writeAttribute(kW, QStringLiteral("val"), QString::number(across));
            }
            if (cell && span.rows > 1) {
                x.writeEmptyElement(kW, QStringLiteral("vMerge"));
                if (!continues)
                    x.writeAttribute(kW, QStringLiteral("val"), QStringLiteral("restart"));
            }
            if (cell) {
                const CellAttributes& ca = cell->Attributes();
                x.writeStartElement(kW, QStringLiteral("tcBorders"));
                // Only the bottom and right borders are written per cell, and the table's own
                // borders stand for the last row and the last column. A cell ending at row 3 of a
                // 3-row table counts as the last row.
                const bool lastRow = at.row + std::max(span.rows, 1) >= rows;
                const bool lastCol = c + across >= cols;
                if (!lastRow)
                    WriteBorder(x, "bottom", ca.bottomLineStyle, cell->bottomLineWidth, ca.bottomLineColor);
                if (!lastCol)
                    WriteBorder(x, "right", ca.rightLineStyle, cell->rightLineWidth, ca.rightLineColor);
                x.writeEndElement();
                // The fill is written only when the cell has a colour and is not marked unfilled.
                if (cell->GetNoFill() == 0 && cell->GetFillColor() != CFilledObj::kNoColor) {
                    x.writeEmptyElement(kW, QStringLiteral("shd"));
                    x.writeAttribute(kW, QStringLiteral("val"), QStringLiteral("clear"));
                    x.writeAttribute(kW, QStringLiteral("color"), QStringLiteral("auto"));
                    x.writeAttribute(kW, QStringLiteral("fill"), QString::fromLatin1(HexColor(cell->GetFillColor())));
                }
                static const char* const kV[] = { "top", "center", "bottom" };
                x.writeEmptyElement(kW, QStringLiteral("vAlign"));
                // The cell's vertical alignment is clamped to 0 to 2, which map to top, center and
                // bottom.
                x.writeAttribute(kW, QStringLiteral("val"), QString::fromLatin1(kV[std::clamp(ca.verAlignment, 0, 2)]));
            }
            x.writeEndElement(); // tcPr
            if (cell && !continues) {
                // A page that begins with the table: the break goes into
                // the first paragraph of its first cell.
                pendingBreak_ = firstParagraph;
                firstParagraph = false;
                // The cell's text is written once, in its first row; the objects placed in the
                // cell are counted as dropped instead.
                WriteTextObject(*cell, true);
                if (cell->ChildCount() > 0)
                    ctx_.Drop("表元中的对象", cell->ChildCount());
            } else {
                // A vMerge continuation or an unowned grid position still gets an empty paragraph,
                // because every w:tc must contain at least one paragraph.
                ParagraphExtras e;
                e.tableCell = true;
                BeginParagraph({}, {}, nullptr, e);
                EndParagraph();
            }
            x.writeEndElement(); // tc
            c += across;
        }
        x.writeEndElement(); // tr
    }
    x.writeEndElement(); // tbl
    --ctx_.nesting;
}

} // namespace mirel::docx
