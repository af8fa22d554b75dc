/*
 * Implements a framed text object and three kinds derived from it: a page header or footer, a
 * one-row text that widens to fit its text, and a one-row text that can be drawn turned by an
 * angle. All four write the shared frame fields through SerializeFrameFields after the CTextObj
 * record, and each appends its own trailing fields. Layout hands control back through AfterLayout,
 * where a frame grows to its rows, or one-row text widens and asks for another pass. RowsOffsetY
 * then places the laid-out rows vertically. Drawing puts the frame (fill, hatch, picture, border,
 * quick-input button) under the text, except for a turned row, which is drawn cell by cell around
 * its centre.
 */
#include "text/text_frame.h"

#include "model/archive.h"
#include "model/picture.h"
#include "model/record_schema.h"
#include "model/view_context.h"
#include "platform/messages.h"
#include "surface/line_style_pen.h"
#include "surface/surface.h"
#include "text/sentence.h"
#include "text/text_layout.h"
#include "text/text_measure.h"
#include "text/text_row.h"

#include <algorithm>
#include <optional>

// CTextFrame's current schema is 2001 and the others' is 2000; CTextFrame::Serialize writes
// kClass.schema, so its stored records carry the wrap fields.
MIREL_IMPLEMENT_CLASS(CTextFrame, &CTextObj::kClass, 2001)
MIREL_IMPLEMENT_CLASS(CPageHeadFoot, &CTextFrame::kClass, 2000)
MIREL_IMPLEMENT_CLASS(CSingleRowText, &CTextFrame::kClass, 2000)
MIREL_IMPLEMENT_CLASS(CRotateRow, &CSingleRowText::kClass, 2000)

using mirel::Archive;
using mirel::ArchiveError;
using mirel::Box;

namespace {

// One function serves both directions, so reading and writing follow the same field order by
// construction.
void Field(Archive& ar, int32_t& v)
{
    if (ar.IsStoring())
        ar.WriteI32(v);
    else
        v = ar.ReadI32();
}

void Field(Archive& ar, uint32_t& v)
{
    if (ar.IsStoring())
        ar.WriteU32(v);
    else
        v = ar.ReadU32();
}

} // namespace

// ---------------------------------------------------------------- CTextFrame

CTextFrame::CTextFrame() = default;

void CTextFrame::SerializeFrameFields(Archive& ar)
{
    // The order (four edges, line style, colour, width, shape, vertical alignment) is the stored
    // layout shared by all four classes; reordering it would misread existing records.
    for (int32_t& e : edges_)
        Field(ar, e);
    Field(ar, lineStyle_);
    Field(ar, lineColor_);
    Field(ar, lineWidth_);
    Field(ar, frameShape_);
    Field(ar, frameVerAlign_);
}

void CTextFrame::Serialize(Archive& ar)
{
    // When storing, the class's own schema is written; when loading, the record's schema decides
    // which fields follow.
    const uint32_t schema = ar.IsStoring() ? kClass.schema : ar.GetObjectSchema();
    // A record of a schema this program does not know is not read at all:
    // the frame keeps its defaults and the rest of the file is read on.
    if (schema != 2000 && schema != 2001)
        return;
    CTextObj::Serialize(ar);
    SerializeFrameFields(ar);
    // A 2000 record ends after the frame fields; only 2001 records carry the wrap fields.
    if (schema < 2001)
        return;
    SerializeWrapFields(ar);
}

void CTextFrame::CopyFrom(const CBasicObj& other)
{
    // The rectangle and attributes are saved first so the copy can tell whether layout must run
    // again.
    const Rect before = GetRect();
    const mirel::TextObjAttributes attrsBefore = attrs_;
    CTextObj::CopyFrom(other);
    if (const auto* o = mirel::DynamicCast<CTextFrame>(&other)) {
        frameVerAlign_ = o->frameVerAlign_;
        frameShape_ = o->frameShape_;
        edges_ = o->edges_;
        lineStyle_ = o->lineStyle_;
        lineColor_ = o->lineColor_;
        lineWidth_ = o->lineWidth_;
        attrs_ = o->attrs_;
    }
    const Rect after = GetRect();
    // Widths in 64 bits: a rectangle read from outside may span more than int.
    auto width = [](const Rect& r) { return int64_t(r.right) - r.left; };
    // Only a change of width, or of the left, right or top margin, marks the layout stale: a frame
    // copied with only a taller rectangle keeps its rows.
    if (width(after) != width(before) || attrs_.leftMargin != attrsBefore.leftMargin
        || attrs_.rightMargin != attrsBefore.rightMargin || attrs_.topMargin != attrsBefore.topMargin)
        SetNeedsLayout(true);
}

void CTextFrame::Touch(ViewContext* view)
{
    // Repaints and records the change, the two steps the setters below share.
    Invalidate(view);
    MarkModified();
}

void CTextFrame::SetLineStyle(ViewContext* view, int v, int)
{
    lineStyle_ = v;
    Touch(view);
}

void CTextFrame::SetLineColor(ViewContext* view, uint32_t c, int)
{
    lineColor_ = c;
    Touch(view);
}

void CTextFrame::SetLineWidth(ViewContext* view, int w, int)
{
    // The width is held to [0, 1000].
    lineWidth_ = std::clamp(w, 0, 1000);
    Invalidate(view);
}

void CTextFrame::SetFrameShape(ViewContext* view, int shape)
{
    // The shape is held to [0, 3]. A circle drops its left, top and right margins and its line
    // style, and gives the default paragraph and every row line spacing 0 and alignment 1. Layout
    // is then marked stale and, when a view is given, reflowed at once.
    frameShape_ = std::clamp(shape, 0, 3);
    if (frameShape_ == kCircle) {
        attrs_.leftMargin = attrs_.topMargin = attrs_.rightMargin = 0;
        lineStyle_ = 0;
        defaultPara_.lineSpace = 0;
        defaultPara_.alignment = 1;
        for (const auto& row : rows_) {
            mirel::ParagraphAttributes p = row->Paragraph();
            p.lineSpace = 0;
            p.alignment = 1;
            row->SetParagraph(p);
        }
        SetNeedsLayout(true);
        if (view)
            Reflow(view, 0);
    }
    Touch(view);
}

int CTextFrame::GetVerAlignment() const
{
    // A rectangle uses the vertical alignment of CTextObj; other shapes keep their own in
    // frameVerAlign_, which the setter holds to [0, 2].
    return frameShape_ != kRectangle ? frameVerAlign_ : CTextObj::GetVerAlignment();
}

void CTextFrame::SetVerAlignment(ViewContext* view, int v)
{
    if (frameShape_ == kRectangle) {
        CTextObj::SetVerAlignment(view, v);
        return;
    }
    frameVerAlign_ = std::clamp(v, 0, 2);
    Touch(view);
}

int CTextFrame::RowsOffsetY() const
{
    // The top margin is passed as the inset kept below bottom-aligned rows.
    return mirel::BlockOffsetY(*this, frameVerAlign_, attrs_.topMargin);
}

void CTextFrame::GrowToText(ViewContext* view, bool fit)
{
    if (rows_.empty())
        return;
    int64_t sum = 0;
    for (const auto& row : rows_)
        sum += row->GetRect().Height();
    const int64_t spacing = rows_.back()->Paragraph().lineSpace;
    const int64_t height = int64_t(rect_.bottom) - rect_.top;
    // Without fit the frame only grows. With rows of 300 and 300, spacing 20 and a height of 500,
    // the sum 600 exceeds 500 and the bottom moves to top + 620; a height of 700 is left as it is.
    if (!fit && height >= sum)
        return;
    // The bottom is capped at INT32_MAX / 2, and an unchanged bottom skips the repaint.
    const int64_t bottom = std::min<int64_t>(rect_.top + sum + spacing, INT32_MAX / 2);
    if (bottom == rect_.bottom)
        return;
    // Invalidating before and after the change repaints both the old and the new area.
    Invalidate(view);
    rect_.bottom = static_cast<int32_t>(bottom);
    Invalidate(view);
}

bool CTextFrame::AfterLayout(ViewContext* view)
{
    GrowToText(view);
    // Returning false asks for no second layout pass.
    return false;
}

bool CTextFrame::MoveHandleTo(int handle, Point p, ViewContext* view)
{
    // If the base class refuses the move, nothing else happens.
    if (!CTextObj::MoveHandleTo(handle, p, view))
        return false;
    // A circle dragged by handle 1 or 5 is made square on its longer side: 400 wide by 300 high
    // becomes 400 by 400.
    if (frameShape_ == kCircle && (handle == 1 || handle == 5)) {
        Rect r = GetRect().Normalized();
        if (r.Height() < r.Width())
            r.bottom = r.top + r.Width();
        else
            r.right = r.left + r.Height();
        SetRect(r.left, r.top, r.right, r.bottom);
    }
    // Every accepted move marks layout stale and, when there is a view, reflows at once.
    SetNeedsLayout(true);
    if (view)
        Reflow(view, 0);
    Invalidate(view);
    return true;
}

void CTextFrame::AppendContextMenu(std::vector<mirel::MenuEntry>& menu, bool borderHit) const
{
    // While editing, a click away from the border adds nothing; otherwise a default-constructed
    // entry comes first, then the two frame commands.
    if (IsEditing() && !borderHit)
        return;
    menu.push_back({});
    menu.push_back({ 33349, "设置别名(&N)", {} });
    menu.push_back({ 33063, std::string(mirel::Message(41493)) + "(&O)...", {} });
}

std::string CTextFrame::GetInfoText() const
{
    // For a circle the info gives its centre and radius, each scaled by 0.1: left 0, top 0 and a
    // size of 1000 give centre (50, 50) and radius 50.
    if (frameShape_ != kCircle)
        return CTextObj::GetInfoText();
    const Rect r = GetRect().Normalized();
    return mirel::FormatMessage(
        41580, (r.left + r.Width() / 2.0) * 0.1, (r.top + r.Height() / 2.0) * 0.1, r.Width() / 2.0 * 0.1);
}

void CTextFrame::DrawFrame(ViewContext& view, Surface& dc) const
{
    // Preview counts as printing: it hides the quick-input button and, when the view asks for it,
    // draws the border in black.
    const bool printing = dc.isPrinting() || view.IsPrinting() || view.IsPreviewing();
    const Rect px = GetClientRect(view).Normalized();
    const Box box { px.left, px.top, px.right, px.bottom };
    const mirel::UnitScale scale = view.Scale();
    const uint32_t color = printing && view.PrintsTextInBlack() ? 0 : lineColor_;
    // Pen, brush and background mode are saved here and put back at the end, so the caller's
    // surface state is restored.
    const mirel::Pen oldPen = dc.setPen(mirel::Pen::null());
    const mirel::Brush oldBrush = dc.brush();
    const mirel::BkMode oldMode = dc.setBkMode(mirel::BkMode::Transparent);

    // A quick-input list shows its drop-down button on screen.
    if (!printing && !attrs_.quickInputList.empty()) {
        dc.setPen(mirel::Pen { mirel::LineStyle::Solid, 1, 0xD2D2D2 });
        // With line style 5 the box also gets a light outline here.
        if (lineStyle_ == 5) {
            dc.setBrush(mirel::Brush::hollow());
            dc.rectangle(box);
        }
        // The button is a square of at least 4 pixels, set c / 4 in from the right edge and
        // centred vertically. With c = 20 it ends 5 pixels from the right, and its downward
        // triangle is inset by 4.
        const int c = std::max(4, view.ToPixels(46));
        const int right = box.right - c / 4;
        const int top = box.top + (box.height() - c) / 2;
        const Box button { right - c, top, right, top + c };
        dc.setBrush(mirel::Brush::hollow());
        dc.rectangle(button);
        const int inset = c / 5;
        const QPoint tri[3] = { { button.left + inset, button.top + inset },
            { button.right - inset, button.top + inset }, { button.left + c / 2, button.bottom - inset } };
        dc.setBrush(mirel::Brush::solid(0xD2D2D2));
        dc.polygon(tri);
        // The null pen is restored so the fills below draw without an outline.
        dc.setPen(mirel::Pen::null());
    }

    // Draws a solid fill unless noFill_ is set, then the hatch on top of it, and leaves the brush
    // hollow so later shapes draw only outlines.
    auto fill = [&](auto&& shape) {
        if (noFill_ == 0) {
            dc.setBrush(mirel::Brush::solid(fillColor_));
            shape();
        }
        if (hatchStyle_ != kNoHatch) {
            dc.setBrush(mirel::Brush::hatched(hatchStyle_, hatchColor_));
            shape();
        }
        dc.setBrush(mirel::Brush::hollow());
    };

    if (frameShape_ == kRectangle) {
        // A fill picture takes the place of the colour and hatch fill.
        if (fillPicture_)
            fillPicture_->Draw(view, dc); // placed over the frame by its own display mode
        else
            fill([&] { dc.fillRect(box, dc.brush()); });
        // Composite styles draw, in one call, the sides whose edges_ flag is set (0 left, 1 top, 2
        // right, 3 bottom); other styles except 5 draw one line per set edge.
        if (mirel::isCompositeLineStyle(lineStyle_)) {
            unsigned sides = 0;
            sides |= edges_[0] ? mirel::FrameSide::Left : 0;
            sides |= edges_[1] ? mirel::FrameSide::Top : 0;
            sides |= edges_[2] ? mirel::FrameSide::Right : 0;
            sides |= edges_[3] ? mirel::FrameSide::Bottom : 0;
            mirel::drawCompositeFrame(dc, box, lineStyle_, color, &scale, sides);
        } else if (lineStyle_ != 5) {
            dc.setPen(mirel::lineStylePen(lineStyle_, lineWidth_, color, &scale));
            auto line = [&](QPoint a, QPoint b) {
                dc.moveTo(a);
                dc.lineTo(b);
            };
            if (edges_[0])
                line({ box.left, box.top }, { box.left, box.bottom });
            if (edges_[1])
                line({ box.left, box.top }, { box.right, box.top });
            if (edges_[2])
                line({ box.right, box.top }, { box.right, box.bottom });
            if (edges_[3])
                line({ box.left, box.bottom }, { box.right, box.bottom });
        }
    } else if (frameShape_ == kCircle || frameShape_ == kEllipse) {
        // Circle and ellipse fill the ellipse and outline it with a hollow brush; any other shape
        // draws neither fill nor border.
        fill([&] { dc.ellipse(box); });
        if (lineStyle_ != 5) {
            dc.setPen(mirel::lineStylePen(lineStyle_, lineWidth_, color, &scale));
            dc.setBrush(mirel::Brush::hollow());
            dc.ellipse(box);
        }
    }
    dc.setBkMode(oldMode);
    dc.setBrush(oldBrush);
    dc.setPen(oldPen);
}

void CTextFrame::Draw(ViewContext& view, Surface& dc) const
{
    const bool printing = dc.isPrinting() || view.IsPrinting() || view.IsPreviewing();
    // A frame marked not to print is skipped entirely when printing or previewing.
    if (printing && noPrint_)
        return;
    // The frame is drawn first so the text lies over it.
    DrawFrame(view, dc);
    CTextObj::Draw(view, dc);
}

// ---------------------------------------------------------------- CPageHeadFoot

CPageHeadFoot::CPageHeadFoot()
{
    // A new header or footer has a left margin of 5 and a top border only, as a footer has, until
    // SetHeader chooses; the line is 2 wide and black.
    attrs_.leftMargin = 5;
    attrs_.topMargin = 0;
    attrs_.rightMargin = 0;
    lineStyle_ = 0;
    lineWidth_ = 2;
    lineColor_ = 0;
    edges_ = { 0, 1, 0, 0 };
}

void CPageHeadFoot::SetHeader(bool header)
{
    isHeader_ = header ? 1 : 0;
    // A header is ruled along its bottom and a footer along its top.
    edges_ = header ? std::array<int32_t, 4> { 0, 0, 0, 1 } : std::array<int32_t, 4> { 0, 1, 0, 0 };
}

void CPageHeadFoot::Serialize(Archive& ar)
{
    // After the frame fields come a child count, the children and then isHeader_; loading reads
    // them back in the same order.
    mirel::CheckedRecordSchema(ar, kClass, 2000);
    CTextObj::Serialize(ar);
    SerializeFrameFields(ar);
    if (ar.IsStoring()) {
        ar.WriteCount(static_cast<size_t>(ChildCount()));
        for (int i = 0; i < ChildCount(); ++i)
            ar.WriteObject(GetChild(i));
        ar.WriteI32(isHeader_);
        return;
    }
    // Existing children are dropped first, so loading into an object in use does not keep its old
    // children.
    RemoveAllChildren();
    const uint32_t n = ar.ReadCount(2);
    ar.ExpectObjects(n, sizeof(CBasicObj));
    for (uint32_t i = 0; i < n; ++i)
        if (std::unique_ptr<CBasicObj> child = ar.ReadOwned<CBasicObj>()) {
            child->SetParent(this);
            AppendChild(std::move(child));
        }
    // childMode_ is 1 exactly when children were read.
    childMode_ = ChildCount() > 0 ? 1 : 0;
    isHeader_ = ar.ReadI32();
}

void CPageHeadFoot::PlaceHeadFoot(int contentLeft, int contentRight, int pageHeight, int headMargin, int footMargin)
{
    // The text height is the bottom of the last row, or 60 when there are no rows.
    const int text = rows_.empty() ? 60 : std::max(0, rows_.back()->GetRect().bottom);
    Rect r;
    r.left = contentLeft;
    r.right = contentRight;
    // A header ends 10 below the header margin and reaches up by the text height: headMargin 200
    // and text 120 give 80 to 210. A footer starts at pageHeight - footMargin.
    if (isHeader_) {
        r.bottom = headMargin + 10;
        r.top = headMargin - text;
    } else {
        r.top = pageHeight - footMargin;
        r.bottom = r.top + text;
    }
    const Rect old = GetRect();
    // An unchanged rectangle returns early; a new height alone keeps the rows, and only a new
    // width marks layout stale.
    if (old == r)
        return;
    const bool widthChanged = old.Width() != r.Width();
    SetRect(r.left, r.top, r.right, r.bottom);
    if (widthChanged)
        SetNeedsLayout(true);
}

void CPageHeadFoot::Draw(ViewContext& view, Surface& dc) const
{
    const bool printing = dc.isPrinting() || view.IsPrinting() || view.IsPreviewing();
    if (printing && noPrint_)
        return;
    CTextFrame::Draw(view, dc);
    // Children stand relative to the header's top-left corner; the last one
    // is at the bottom.
    for (int i = ChildCount() - 1; i >= 0; --i)
        GetChild(i)->Draw(view, dc);
}

// ---------------------------------------------------------------- CSingleRowText

CSingleRowText::CSingleRowText()
{
    attrs_.leftMargin = attrs_.topMargin = attrs_.rightMargin = 0;
}

void CSingleRowText::Serialize(Archive& ar)
{
    mirel::CheckedRecordSchema(ar, kClass, 2000);
    CTextObj::Serialize(ar);
    // No further fields follow the frame fields.
    SerializeFrameFields(ar);
}

bool CSingleRowText::AfterLayout(ViewContext* view)
{
    if (rows_.empty())
        return false;
    // The row breaks only where the frame is too narrow: widen the frame to
    // all the text and lay it out again.
    int64_t width = 0;
    int height = 0;
    for (const auto& row : rows_) {
        int64_t w = 0;
        for (const auto& s : row->Sentences())
            w += s->GetRect().Width();
        width += w;
        height = std::max(height, row->GetRect().Height());
    }
    // need adds both margins and 2 to the summed sentence widths: rows whose sentences sum to 500
    // and 300 need 802 with zero margins.
    const int64_t need = width + attrs_.leftMargin + attrs_.rightMargin + 2;
    bool again = false;
    Invalidate(view);
    // A frame of several rows is always widened, capped at INT32_MAX / 2, and another pass is
    // requested; a single row that is too narrow is widened without one. The height then grows to
    // the tallest row.
    if (RowCount() > 1 || int64_t(rect_.right) - rect_.left < need) {
        rect_.right = static_cast<int32_t>(std::min<int64_t>(rect_.left + need, INT32_MAX / 2));
        again = RowCount() > 1;
    }
    if (rect_.bottom - rect_.top < height)
        rect_.bottom = rect_.top + height;
    Invalidate(view);
    return again;
}

int CSingleRowText::RowsOffsetY() const
{
    if (rows_.empty())
        return 0;
    const Rect row = rows_.front()->GetRect();
    // Centres the first row vertically, measured from the row's own top: frame height 400, row
    // height 100 and row top 20 give 130.
    return (rect_.bottom - rect_.top - row.Height()) / 2 - row.top;
}

// ---------------------------------------------------------------- CRotateRow

void CRotateRow::Serialize(Archive& ar)
{
    mirel::CheckedRecordSchema(ar, kClass, 2000);
    CTextObj::Serialize(ar);
    SerializeFrameFields(ar);
    // angle_ follows the frame fields.
    Field(ar, angle_);
}

void CRotateRow::Redraw(ViewContext* view)
{
    // Laid out again (runs of equal attributes are one run: every character
    // is drawn on its own from its run's attributes, see Draw).
    Invalidate(view);
    SetNeedsLayout(true);
    // Laid out at once rather than left pending, because the new rectangle is taken from the row's
    // size.
    mirel::LayoutText(*this, view);
    if (!rows_.empty()) {
        // The frame keeps its centre and takes the row's size.
        const Rect row = rows_.front()->GetRect();
        const Rect r = GetRect().Normalized();
        const int cx = r.left + r.Width() / 2;
        const int cy = r.top + r.Height() / 2;
        // Width and height are at least 1: a centre x of 500 and w of 201 give left 400 and right
        // 601.
        const int w = std::max(1, row.Width() + attrs_.leftMargin + attrs_.rightMargin);
        const int h = std::max(1, row.Height());
        SetRect(cx - w / 2, cy - h / 2, cx - w / 2 + w, cy - h / 2 + h);
    }
    Invalidate(view);
}

mirel::Rect CRotateRow::GetBoundRect() const
{
    // An unturned row behaves as single-row text here and in the methods below.
    return Turned() ? mirel::TurnedBounds(GetRect(), angle_) : CSingleRowText::GetBoundRect();
}

bool CRotateRow::GetHandle(int n, mirel::Point& p) const
{
    if (!Turned())
        return CSingleRowText::GetHandle(n, p);
    return mirel::TurnedHandle(GetRect(), angle_, n, p);
}

bool CRotateRow::IntersectsRect(const mirel::Rect& r, const ViewContext* view) const
{
    // When TurnedClick gives no answer, the unturned test decides.
    const std::optional<bool> click = Turned() ? mirel::TurnedClick(GetRect(), angle_, r) : std::nullopt;
    return click.value_or(CSingleRowText::IntersectsRect(r, view));
}

void CRotateRow::DrawMoveFeedback(const ViewContext& view, Surface& dc, int dx, int dy) const
{
    if (!Turned()) {
        CSingleRowText::DrawMoveFeedback(view, dc, dx, dy);
        return;
    }
    mirel::DrawTurnedOutline(*this, view, dc, GetRect(), angle_, dx, dy);
}

void CRotateRow::Draw(ViewContext& view, Surface& dc) const
{
    if (!Turned()) {
        CTextFrame::Draw(view, dc);
        return;
    }
    // A turned row draws no frame, only its cells, and nothing at all when printing with noPrint_
    // set.
    const bool printing = dc.isPrinting() || view.IsPrinting() || view.IsPreviewing();
    if (printing && noPrint_)
        return;
    // Negative angles get 3600 added before turning.
    const int angle = angle_ < 0 ? angle_ + 3600 : angle_;
    const Rect abs = mirel::PageRectOfRect(*this);
    const Point centre { abs.left + abs.Width() / 2, abs.top + abs.Height() / 2 };
    const int dy = RowsOffsetY();
    // Every character stands on its own, at its place along the row.
    CSentence one;
    for (const auto& row : rows_) {
        const Rect rr = row->GetRect();
        for (const auto& s : row->Sentences()) {
            const Rect sr = s->GetRect();
            const std::string_view text = s->GetText();
            const mirel::TextMeasure measure(s->Attributes());
            one.SetAttributes(s->Attributes());
            int64_t advance = 0; // 0.01 mm
            // A paragraph's opening mark cell is skipped; each two-byte cell is drawn as a
            // sentence of its own, so that it turns alone about the frame's centre.
            for (size_t i = s->StartsParagraph() ? 2 : 0; i + 1 < text.size(); i += 2) {
                const auto first = static_cast<unsigned char>(text[i]);
                const auto second = static_cast<unsigned char>(text[i + 1]);
                const int cell = measure.CellAdvance(first, second);
                // advance is divided by 10 with rounding: 123 gives 13.
                const Point corner { static_cast<int>(abs.left + rr.left + sr.left + (advance + 5) / 10),
                    abs.top + dy + rr.top + sr.top };
                one.SetText(std::string(text.substr(i, 2)));
                // The one-cell sentence is as wide as that cell's advance, rounded the same way.
                one.SetRect(0, 0, (cell + 5) / 10, sr.Height());
                mirel::DrawSentenceOnPage(*this, one, view, dc, mirel::TurnPoint(corner, centre, angle));
                advance += cell;
            }
        }
    }
    // Ends with CBasicObj::Draw, bypassing the drawing of CTextFrame and CTextObj.
    CBasicObj::Draw(view, dc);
}

namespace mirel {

int BlockOffsetY(const CTextObj& obj, int align, int bottomInset)
{
    const auto& rows = obj.Rows();
    // Only align 1 (centred) and 2 (bottom) move rows; any other value gives 0.
    if (rows.empty() || (align != 1 && align != 2))
        return 0;
    const int first = rows.front()->GetRect().top;
    const int64_t block = int64_t(rows.back()->GetRect().bottom) - first;
    const Rect r = obj.GetRect();
    const int64_t h = int64_t(r.bottom) - r.top;
    // With h 1000, a block of 400 and a first row top of 0, align 1 gives 298, and align 2 with an
    // inset of 50 gives 550. The result is taken relative to the first row and clamped to
    // ±INT32_MAX / 4.
    const int64_t y0 = align == 1 ? (h - block) / 2 - 2 : h - bottomInset - block;
    return static_cast<int>(std::clamp<int64_t>(y0 - first, -(INT32_MAX / 4), INT32_MAX / 4));
}

} // namespace mirel
