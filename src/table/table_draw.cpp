// Drawing tables and cells through the drawing surface. Every edge is
// converted from its absolute place on the page, so the line between two
// cells lands on one pixel column for both and the text drawn inside
// matches what layout measured.
#include "model/line_widths.h"
#include "model/picture.h"
#include "model/view_context.h"
#include "platform/gbk.h"
#include "surface/pen.h"
#include "surface/styled_lines.h"
#include "surface/surface.h"
#include "table/table_classes.h"

#include <algorithm>
#include <array>

using mirel::Box;
using mirel::Point;
using mirel::Rect;
using mirel::Surface;
using mirel::ViewContext;

namespace {

// Units relative to an object's corner -> device pixels.
class Pixels {
public:
    Pixels(const ViewContext& view, const CBasicObj& obj)
        : view_(view)
        , abs_(obj.GetPageRect())
        , origin_(view.PageOrigin(obj.GetTopPage()))
    {
    }
    int X(int u) const { return origin_.x + view_.ToPixels(abs_.left + u); }
    int Y(int u) const { return origin_.y + view_.ToPixels(abs_.top + u); }
    Box Of(const Rect& r) const { return { X(r.left), Y(r.top), X(r.right), Y(r.bottom) }; }

private:
    const ViewContext& view_;
    Rect abs_;
    Point origin_;
};

struct Output {
    bool printing = false; // printing or previewing
    bool black = false; // monochrome printing
};

Output OutputOf(const ViewContext& view, const Surface& dc)
{
    Output o;
    o.printing = dc.isPrinting() || view.IsPrinting() || view.IsPreviewing();
    o.black = o.printing && view.PrintsTextInBlack();
    return o;
}

bool Touches(const Box& a, const Box& b)
{
    return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}

// The fill of a filled object over a box: the solid colour unless there is
// none, its fill picture (placed over the object by the picture's mode),
// then the hatch.
void FillArea(ViewContext& view, const CBasicObj& obj, Surface& dc, const Box& box)
{
    if (box.isEmpty())
        return;
    if (obj.GetNoFill() == 0)
        dc.fillRect(box, mirel::Brush::solid(obj.GetFillColor()));
    if (const CImage* picture = obj.GetFillPicture())
        picture->Draw(view, dc);
    if (obj.GetHatchStyle() != mirel::Hatch::None) {
        const mirel::BkMode mode = dc.setBkMode(mirel::BkMode::Transparent);
        dc.fillRect(box, mirel::Brush::hatched(obj.GetHatchStyle(), obj.GetHatchColor()));
        dc.setBkMode(mode);
    }
}

constexpr mirel::ColorRef kHiddenLineColor = 0xC0C0C0; // RGB (192, 192, 192)
constexpr mirel::ColorRef kMarkerFrameColor = 0xC6C6C6; // RGB (198, 198, 198)
constexpr mirel::ColorRef kMarkerColor = 0xD2D2D2; // RGB (210, 210, 210)
constexpr mirel::ColorRef kRed = 0x0000FF;

} // namespace

// ---------------------------------------------------------------- the table

// The fill of selected cells on screen (light blue, 0x00BBGGRR).
constexpr uint32_t kSelectedCellFill = 0xF5DCC0;

void CTableFrame::DrawCellLines(ViewContext& view, Surface& dc, const CTableCell& cell, bool selectedTable) const
{
    const Output out = OutputOf(view, dc);
    const Pixels px(view, *this);
    const Rect r = cell.GetRect();
    const int w = GetRect().Width();
    const int h = GetRect().Height();
    auto line = [&](int x1, int y1, int x2, int y2, int style, int width, mirel::ColorRef color) {
        int pixels = mirel::LineWidthPixels(&view, style, width);
        if (style == mirel::LineStyle::Null) {
            // Hidden lines show in light grey on screen while the table is selected.
            if (out.printing || !selectedTable)
                return;
            style = mirel::LineStyle::Solid;
            pixels = 1;
            color = kHiddenLineColor;
        } else if (out.black) {
            color = 0;
        }
        mirel::DrawStyledLine(dc, { px.X(x1), px.Y(y1) }, { px.X(x2), px.Y(y2) }, style, pixels, color);
    };
    const CellAttributes& a = cell.Attributes();
    // Cells draw their right and bottom lines; the left and top lines are
    // the neighbours' or the border's.
    if (r.right != w)
        line(r.right, r.bottom, r.right, r.top, a.rightLineStyle, cell.rightLineWidth, a.rightLineColor);
    if (r.bottom != h)
        line(r.left, r.bottom, r.right, r.bottom, a.bottomLineStyle, cell.bottomLineWidth, a.bottomLineColor);
}

void CTableFrame::Draw(ViewContext& view, Surface& dc) const
{
    const Output out = OutputOf(view, dc);
    if (out.printing && noPrint_ == 1)
        return;
    // Overlay print fills a pre-printed form: the contents only.
    const bool overlay = out.printing && noPrint_ == 2;
    // A table counts as selected on screen while the view selects it or
    // while cells of it are selected (the view paints pages before it marks
    // its selection).
    const bool selectedTable = !out.printing && (view.IsSelected(this) || IsActive() || !selected_.empty());
    const Pixels px(view, *this);
    const int w = GetRect().Width();
    const int h = GetRect().Height();
    const Box table { px.X(0), px.Y(0), px.X(w), px.Y(h) };

    // The cells in view, in row order, with room for their lines.
    const Box visible = dc.clipBox();
    std::vector<const CTableCell*> shown;
    for (const auto& row : rows_)
        for (const CTableCell* cell : row->Cells()) {
            const Box b = px.Of(cell->GetRect());
            if (Touches({ b.left - 8, b.top - 8, b.right + 8, b.bottom + 8 }, visible))
                shown.push_back(cell);
        }

    if (!overlay) {
        FillArea(view, *this, dc, table);
        for (const CTableCell* cell : shown)
            FillArea(view, *cell, dc, px.Of(cell->GetRect()));
    }
    // A selection of several cells shows as a light fill under their text.
    if (!out.printing && selected_.size() > 1)
        for (const CTableCell* cell : shown)
            if (IsCellSelected(cell))
                dc.fillRect(px.Of(cell->GetRect()), mirel::Brush::solid(kSelectedCellFill));
    for (const CTableCell* cell : shown)
        cell->Draw(view, dc);
    if (!overlay)
        for (const CTableCell* cell : shown)
            DrawCellLines(view, dc, *cell, selectedTable);

    // The current cell of a one-cell selection: a 2-pixel frame inside it.
    if (selected_.size() == 1 && current_ && !out.printing) {
        const Box b = px.Of(current_->GetRect());
        mirel::DrawCompositeFrame(dc, { b.left + 1, b.top + 1, b.right, b.bottom }, mirel::LineStyle::Solid, 2, 2, 0);
    }

    if (!overlay) {
        // The border lies just outside the table, so that however thick it
        // is the cells keep their margins and text never touches it.
        const mirel::ColorRef color = out.black ? 0 : borderColor;
        if (!mirel::isCompositeLineStyle(borderStyle)) {
            const int width = mirel::LineWidthPixels(&view, borderStyle, borderWidth);
            const int in = width - width / 2; // moves a line of this width off the edge
            const int out = width / 2;
            // Each side runs over the corners, which it closes.
            const int l = table.left - in, t = table.top - in, r = table.right + out, b = table.bottom + out;
            const std::array<std::array<int, 4>, 4> sides { { { l, t, l, b }, { l, t, r, t }, { r, t, r, b },
                { l, b, r, b } } };
            for (size_t s = 0; s < 4; ++s)
                if (borderVisible[s])
                    mirel::DrawStyledLine(
                        dc, { sides[s][0], sides[s][1] }, { sides[s][2], sides[s][3] }, borderStyle, width, color);
        } else {
            unsigned which = 0;
            const unsigned bits[4]
                = { mirel::FrameSide::Left, mirel::FrameSide::Top, mirel::FrameSide::Right, mirel::FrameSide::Bottom };
            for (size_t s = 0; s < 4; ++s)
                if (borderVisible[s])
                    which |= bits[s];
            const mirel::CompositeWidths cw = mirel::CompositeLineWidths(&view);
            const int t = mirel::CompositeFrameThickness(borderStyle, cw.thin, cw.thick);
            mirel::DrawCompositeFrame(dc, { table.left - t, table.top - t, table.right + t, table.bottom + t },
                borderStyle, cw.thin, cw.thick, color, which);
        }
    }
    CBasicObj::Draw(view, dc);
}

// ---------------------------------------------------------------- a cell

void CTableCell::Draw(ViewContext& view, Surface& dc) const
{
    CTextObj::Draw(view, dc);
    const Output out = OutputOf(view, dc);
    const Pixels px(view, *this);
    const int w = GetRect().Width();
    const int h = GetRect().Height();
    const Box box { px.X(0), px.Y(0), px.X(w), px.Y(h) };

    if (!attrs_.quickInputList.empty() && !out.printing) {
        // The drop-down marker: a square at the right edge, vertically
        // centred, with a downward triangle inside.
        const int side = std::max(4, view.ToPixels(46));
        const int right = box.right - side / 4;
        const int top = (box.top + box.bottom - side) / 2;
        const Box square { right - side, top, right, top + side };
        const mirel::Pen pen = dc.setPen(mirel::Pen { mirel::LineStyle::Solid, 1, kMarkerFrameColor });
        const mirel::Brush brush = dc.setBrush(mirel::Brush::hollow());
        dc.rectangle(square);
        const int inset = side / 5;
        const QPoint triangle[3]
            = { { square.left + inset, square.top + inset * 2 }, { square.right - inset, square.top + inset * 2 },
                  { (square.left + square.right) / 2, square.bottom - inset * 2 + 1 } };
        dc.setPen(mirel::Pen::null());
        dc.setBrush(mirel::Brush::solid(kMarkerColor));
        dc.polygon(triangle);
        dc.setBrush(brush);
        dc.setPen(pen);
    }

    if (controlType == kCheckBox || controlType == kRadioButton) {
        const int side = std::max(6, view.ToPixels(35));
        const int cx = (box.left + box.right) / 2;
        const int cy = (box.top + box.bottom) / 2;
        const Box b { cx - side / 2, cy - side / 2, cx - side / 2 + side, cy - side / 2 + side };
        const mirel::Pen pen = dc.setPen(mirel::Pen { mirel::LineStyle::Solid, 1, 0 });
        const mirel::Brush brush = dc.setBrush(mirel::Brush::solid(0xFFFFFF));
        if (controlType == kCheckBox) {
            dc.rectangle(b);
            if (checkState == 1) {
                const int s = side;
                const QPoint tick[3] = { { b.left + s / 5, b.top + s / 2 }, { b.left + s * 2 / 5, b.bottom - s / 4 },
                    { b.right - s / 5, b.top + s / 4 } };
                dc.setPen(mirel::Pen { mirel::LineStyle::Solid, std::max(1, s / 8), 0 });
                dc.polyline(tick);
            }
        } else {
            dc.ellipse(b);
            if (checkState == 1) {
                const int d = std::max(2, side / 4);
                dc.setPen(mirel::Pen::null());
                dc.setBrush(mirel::Brush::solid(0));
                dc.ellipse({ cx - d, cy - d, cx + d, cy + d });
            }
        }
        dc.setBrush(brush);
        dc.setPen(pen);
    }

    if (ChildCount() > 0) {
        // Diagonal lines and pictures stay inside the cell.
        dc.saveState();
        dc.intersectClipRect(box);
        for (int i = 0; i < ChildCount(); ++i)
            GetChild(i)->Draw(view, dc);
        dc.restoreState();
    }

    if (!cellAttrs_.postil.empty() && !out.printing) {
        // A note: a red corner in the top right, inside the lines there
        // (6 pixels at 100 %, growing with the zoom).
        const int leg = std::max(6, 6 * view.ZoomPercent() / 100);
        const int line = mirel::LineWidthPixels(&view, mirel::LineStyle::Solid, rightLineWidth);
        const int right = box.right - line / 2;
        const int top = box.top + (line - line / 2);
        const QPoint corner[3] = { { right - leg, top }, { right, top }, { right, top + leg } };
        const mirel::Pen pen = dc.setPen(mirel::Pen::null());
        const mirel::Brush brush = dc.setBrush(mirel::Brush::solid(kRed));
        dc.polygon(corner);
        dc.setBrush(brush);
        dc.setPen(pen);
    }
}
