/*
 * Implements four drawing objects: a group whose members are stored relative to its top-left
 * corner and scaled by a percentage, a single turned character, a push button that runs a command
 * list, and text framed by a flowchart outline. Each Serialize runs the base record first, then
 * its own fields, with later schemas appending fields. Loading normalizes what was read: old point
 * sizes are mapped, scales are held to a range, and old groups' members are moved from page to
 * relative coordinates. CopyFrom copies the base, then copies a class's own fields only when the
 * source has the same class. TButton's Press and Release share pressed_: Release runs the commands
 * only after a Press set it.
 */
#include "graphics/groups.h"
#include "graphics/flowchart_figures.h"

#include "graphics/auto_command.h"
#include "graphics/shape_canvas.h"
#include "model/archive.h"
#include "model/font_size.h"
#include "model/record_schema.h"
#include "model/turned_rect.h"
#include "model/view_context.h"
#include "platform/gbk.h"
#include "platform/messages.h"
#include "platform/muldiv.h"
#include "surface/line_style_pen.h"
#include "surface/region.h"
#include "surface/surface.h"
#include "surface/system_colors.h"
#include "text/text_frame.h"
#include "text/text_row.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>
#include <optional>

// The numbers after the base class match the newest schema each Serialize below handles: 2002 for
// the group and button, 2001 for the character and CDrawObj.
MIREL_IMPLEMENT_CLASS(CGroupObj, &CBasicObj::kClass, 2002)
MIREL_IMPLEMENT_CLASS(CRotateChar, &CBasicObj::kClass, 2001)
MIREL_IMPLEMENT_CLASS(TButton, &CTextObj::kClass, 2002)
MIREL_IMPLEMENT_CLASS(CDrawObj, &CTextObj::kClass, 2001)

using mirel::Archive;
using mirel::ArchiveError;
using mirel::Box;
using mirel::Point;
using mirel::Rect;

namespace {

// Picks the stored width from the field's type. Two-byte types are stored as 16 bits, strings as
// strings, and every other type as 32 bits. On load the read value is cast back to T.
template <class T> void StoredField(Archive& ar, T& v)
{
    if constexpr (sizeof(T) == 2) {
        if (ar.IsStoring())
            ar.WriteI16(static_cast<int16_t>(v));
        else
            v = static_cast<T>(ar.ReadI16());
    } else if constexpr (std::is_same_v<T, std::string>) {
        if (ar.IsStoring())
            ar.WriteString(v);
        else
            v = ar.ReadString();
    } else {
        if (ar.IsStoring())
            ar.WriteI32(static_cast<int32_t>(v));
        else
            v = static_cast<T>(ar.ReadI32());
    }
}

// Preview counts as printing, so no-print objects are also left out of a print preview.
bool Printing(const mirel::ViewContext& view, const mirel::Surface& dc)
{
    return dc.isPrinting() || view.IsPrinting() || view.IsPreviewing();
}

// Both rectangles must already be normalized; every caller below passes Normalized() results.
Rect Union(const Rect& a, const Rect& b)
{
    return { std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
        std::max(a.bottom, b.bottom) };
}

// The direction of a point seen from a centre, as the rotation handle
// reads it: a whole number of degrees from -179 to 180, counter-clockwise
// from the right.
int PointerDirection(Point centre, Point p)
{
    const double dx = double(p.x) - centre.x;
    const double dy = double(p.y) - centre.y;
    double x;
    if (dx == 0)
        x = dy >= 0 ? 180 : 0;
    else {
        // The result is worked out from atan and shifted into 0..359 before 179 is taken off. For
        // example, a point straight to the right (dx 10, dy 0) gives 90, then 270, then 180 after
        // the 90 is taken off, and the function returns 1.
        x = 90 - std::atan(dy / dx) * 180 / std::numbers::pi;
        if (dx > 0)
            x += 180;
    }
    x -= 90;
    while (x < 0)
        x += 360;
    while (x >= 360)
        x -= 360;
    return static_cast<int>(x) - 179;
}

} // namespace

// ---------------------------------------------------------------- CGroupObj

void CGroupObj::Serialize(Archive& ar)
{
    const uint32_t schema = mirel::CheckedRecordSchema(ar, kClass, 2000);
    SerializeBase(ar);
    if (ar.IsStoring()) {
        // The count goes first so loading knows how many WriteObject records follow.
        ar.WriteCount(static_cast<size_t>(ChildCount()));
        for (int i = 0; i < ChildCount(); ++i)
            ar.WriteObject(GetChild(i));
    } else {
        // Loading replaces the members, so nothing from an earlier state survives.
        RemoveAllChildren();
        const uint32_t n = ar.ReadCount(2);
        ar.ExpectObjects(n, sizeof(CBasicObj));
        for (uint32_t i = 0; i < n; ++i)
            if (std::unique_ptr<CBasicObj> child = ar.ReadOwned<CBasicObj>()) {
                child->SetParent(this);
                AppendChild(std::move(child));
            }
    }
    if (schema >= 2001)
        SerializeWrapFields(ar);
    if (schema >= 2002) {
        if (ar.IsStoring())
            ar.WriteFloat(groupScale_);
        else {
            groupScale_ = ar.ReadFloat();
            // A non-finite, zero, negative or over-1e6 scale falls back to 100 percent.
            if (!std::isfinite(groupScale_) || groupScale_ <= 0.0f || groupScale_ > 1.0e6f)
                groupScale_ = 100.0f;
        }
    }
    // Older groups held their members in page coordinates.
    if (ar.IsLoading() && schema < 2002) {
        // A corner at the very end of the int range has no negative.
        const int dx = -std::max(rect_.left, -INT32_MAX);
        const int dy = -std::max(rect_.top, -INT32_MAX);
        // Each member moves by minus the group's corner; with the corner at (300,200), a member at
        // (350,260) becomes (50,60).
        for (int i = 0; i < ChildCount(); ++i)
            GetChild(i)->Offset(dx, dy);
    }
}

void CGroupObj::AddChildren(std::vector<std::unique_ptr<CBasicObj>> objects)
{
    // An empty list leaves the group's rectangle and members unchanged.
    if (objects.empty())
        return;
    // The union starts from the first member's bounds, so the origin is not pulled into it.
    Rect bounds = objects.front()->GetBoundRect().Normalized();
    for (auto& obj : objects) {
        bounds = Union(bounds, obj->GetBoundRect().Normalized());
        // Every member gets the lock value -2 and no page of its own; the group places it.
        obj->SetLock(-2);
        obj->SetParent(this);
        obj->SetPage(nullptr);
        AppendChild(std::move(obj));
    }
    rect_ = bounds;
    // All members shift by minus the new corner. For example, members at (100,50)-(200,150) and
    // (300,80)-(400,120) give the group (100,50)-(400,150), and the first member becomes
    // (0,0)-(100,100).
    for (int i = 0; i < ChildCount(); ++i)
        GetChild(i)->Offset(-bounds.left, -bounds.top);
}

std::vector<std::unique_ptr<CBasicObj>> CGroupObj::ReleaseChildren()
{
    std::vector<std::unique_ptr<CBasicObj>> out = TakeAllChildren();
    for (auto& obj : out) {
        // This is the reverse of the offset in AddChildren. The group scale is not applied, so
        // members come back at their unscaled size.
        obj->Offset(rect_.left, rect_.top);
        obj->SetParent(nullptr);
    }
    return out;
}

Rect CGroupObj::GetBoundRect() const
{
    // With no members the union stays empty, and the result has zero size at the group's corner.
    Rect u {};
    for (int i = 0; i < ChildCount(); ++i)
        u = i == 0 ? GetChild(i)->GetBoundRect().Normalized() : Union(u, GetChild(i)->GetBoundRect().Normalized());
    const double s = groupScale_ * 0.01;
    Rect r = rect_;
    // The size is the members' union scaled by groupScale_ percent; a union 200 wide at 150 gives
    // a width of 300.
    r.right = r.left + static_cast<int>((double(u.right) - u.left) * s);
    r.bottom = r.top + static_cast<int>((double(u.bottom) - u.top) * s);
    return r;
}

bool CGroupObj::MoveHandleTo(int handle, Point p, ViewContext* view)
{
    // A locked object or a protected document refuses the drag.
    if (GetLock() != 0 || DocumentProtected(0))
        return false;
    // Only the eight sizing handles resize a group; handle 10 and any other handle are refused.
    if (handle == 10 || handle < 1 || handle > 8)
        return false;
    const Rect old = GetRect().Normalized();
    // An empty old rectangle is refused before its height is used as a divisor.
    if (old.Width() <= 0 || old.Height() <= 0)
        return false;
    Invalidate(view);
    CBasicObj::MoveHandleTo(handle, p, view);
    Rect r = GetRect().Normalized();
    // The aspect ratio is kept in percent. An old 200x100 group gives a ratio of 200; if the width
    // changes to 300, the bottom is set to top + 300*100/200 = top + 150.
    const double ratio = double(old.Width()) * 100.0 / old.Height();
    if (r.Width() != old.Width())
        r.bottom = r.top + static_cast<int>(r.Width() * 100.0 / ratio);
    else if (r.Height() != old.Height())
        r.right = r.left + static_cast<int>(ratio * r.Height() * 0.01);
    SetRect(r.left, r.top, r.right, r.bottom);
    // The scale grows with the width. Going from 200 to 300 wide gives MulDiv = 150, so a scale of
    // 100 becomes 150.
    groupScale_ = static_cast<float>(mirel::MulDiv(r.Width(), 100, old.Width()) * groupScale_ * 0.01);
    // The rectangle was invalidated before and after the change, so both the old and new areas
    // repaint.
    Invalidate(view);
    MarkModified();
    return true;
}

void CGroupObj::Draw(ViewContext& view, Surface& dc) const
{
    if (Printing(view, dc) && GetNoPrint())
        return;
    // Members find their place on the page through the group (their parent).
    for (int i = 0; i < ChildCount(); ++i)
        GetChild(i)->Draw(view, dc);
    // Members are drawn first; the base draw comes last, over them.
    CBasicObj::Draw(view, dc);
}

// ---------------------------------------------------------------- CRotateChar

CRotateChar::CRotateChar()
{
    // The size code is converted to 0.01 mm and divided by 10 with rounding, so 564 becomes 56.
    const int side = (mirel::SizeToHundredthsMm(sizeCode_) + 5) / 10;
    rect_ = { 0, 0, side, side };
}

int CRotateChar::PointsOfOldSize(int sizeCode)
{
    static constexpr std::pair<int, int> kOld[] = { { 185, 5 }, { 221, 6 }, { 247, 7 }, { 281, 8 }, { 315, 9 },
        { 370, 10 }, { 388, 11 }, { 425, 12 }, { 493, 14 }, { 555, 16 }, { 637, 18 }, { 740, 21 }, { 842, 24 },
        { 966, 27 }, { 1110, 31 }, { 1267, 36 }, { 1693, 48 }, { 2540, 72 }, { 3386, 96 }, { 4515, 128 }, { 5926, 168 },
        { 9600, 272 }, { 14300, 405 }, { 18500, 524 }, { 22000, 624 }, { 26400, 748 } };
    // Codes below 185 are taken as points already. A code found in the table maps to its points
    // (425 becomes 12), and any other code is returned unchanged.
    if (sizeCode < 185)
        return sizeCode;
    for (const auto& [old, points] : kOld)
        if (old == sizeCode)
            return points;
    return sizeCode;
}

void CRotateChar::Serialize(Archive& ar)
{
    const uint32_t schema = mirel::CheckedRecordSchema(ar, kClass, 2000);
    SerializeBase(ar);
    // The field order here is the record layout; reading and writing must keep it the same.
    StoredField(ar, angle_);
    StoredField(ar, text_);
    StoredField(ar, faceName_);
    StoredField(ar, sizeCode_);
    StoredField(ar, color_);
    StoredField(ar, weight_);
    StoredField(ar, italic_);
    StoredField(ar, underline_);
    StoredField(ar, strikeOut_);
    StoredField(ar, scale_);
    if (schema >= 2001) {
        StoredField(ar, effect_);
        SerializeWrapFields(ar);
    }
    if (ar.IsLoading()) {
        // Loading maps old size codes to points and holds the horizontal scale to 1..1000.
        sizeCode_ = PointsOfOldSize(sizeCode_);
        scale_ = std::clamp(scale_, 1, 1000);
        // Text longer than two bytes is cut to one character: two bytes when the first byte is
        // 0x80 or above, else one. Text of two bytes or fewer is kept as read.
        if (text_.size() > 2)
            text_.resize(static_cast<unsigned char>(text_[0]) >= 0x80 ? 2 : 1);
    }
}

void CGroupObj::CopyFrom(const CBasicObj& other)
{
    CBasicObj::CopyFrom(other);
    // Another class contributes only its base fields.
    if (const auto* o = mirel::DynamicCast<CGroupObj>(&other))
        groupScale_ = o->groupScale_;
}

void TButton::CopyFrom(const CBasicObj& other)
{
    CTextObj::CopyFrom(other);
    // pressed_ is run-time state and is not copied.
    if (const auto* o = mirel::DynamicCast<TButton>(&other)) {
        attrs_ = o->attrs_;
        command_ = o->command_;
        buttonShape_ = o->buttonShape_;
        cornerWidth_ = o->cornerWidth_;
        cornerHeight_ = o->cornerHeight_;
    }
}

void CRotateChar::CopyFrom(const CBasicObj& other)
{
    CBasicObj::CopyFrom(other);
    if (const auto* o = mirel::DynamicCast<CRotateChar>(&other)) {
        angle_ = o->angle_;
        text_ = o->text_;
        faceName_ = o->faceName_;
        sizeCode_ = o->sizeCode_;
        color_ = o->color_;
        weight_ = o->weight_;
        italic_ = o->italic_;
        underline_ = o->underline_;
        strikeOut_ = o->strikeOut_;
        scale_ = o->scale_;
        effect_ = o->effect_;
    }
}

void CRotateChar::Fit(ViewContext* view)
{
    Invalidate(view);
    const int h = (mirel::SizeToHundredthsMm(sizeCode_) + 5) / 10;
    // The width is the height scaled by scale_ percent. With h 56 and scale 150, the width is 84.
    int w = scale_ == 100 ? h : mirel::MulDiv(h, scale_, 100);
    // A single-byte character is half as wide, so 'A' at those numbers is 42 wide. Empty text
    // keeps the full width.
    if (text_.size() == 1 || (!text_.empty() && static_cast<unsigned char>(text_[0]) < 0x80))
        w /= 2;
    // Each side is at least 1, so the rectangle never collapses.
    rect_.right = rect_.left + std::max(1, w);
    rect_.bottom = rect_.top + std::max(1, h);
    Invalidate(view);
}

void CRotateChar::SetFontSize(ViewContext* view, int size)
{
    sizeCode_ = size;
    Fit(view);
}

void CRotateChar::SetHorzScale(ViewContext* view, int scale)
{
    scale_ = std::clamp(scale, 1, 1000);
    Fit(view);
}

void CRotateChar::SetText(ViewContext* view, const std::string& gbk)
{
    // Empty text is ignored and the old character is kept.
    if (gbk.empty())
        return;
    // Only the first character is kept. Two bytes are kept for a lead byte of 0x80 or above when a
    // second byte exists, otherwise one.
    text_ = gbk.substr(0, static_cast<unsigned char>(gbk[0]) >= 0x80 && gbk.size() >= 2 ? 2 : 1);
    Fit(view);
}

bool CRotateChar::MoveHandleTo(int handle, Point p, ViewContext* view)
{
    if (GetLock() != 0 || DocumentProtected(0))
        return false;
    if (handle == 10) {
        Invalidate(view);
        // The direction is cut to whole tens, then times 100, which matches the % 3600 in Draw. A
        // direction of 47 gives 400; -47 gives -400, because division truncates toward zero.
        angle_ = (PointerDirection(GetCenter(), p) / 10) * 100;
        Invalidate(view);
        MarkModified();
        return true;
    }
    // Other handles do not move an edge; the rectangle is only refit, and the drag reports
    // success.
    Fit(view);
    return true;
}

Rect CRotateChar::GetBoundRect() const
{
    return mirel::TurnedBounds(GetRect(), angle_);
}

bool CRotateChar::GetHandle(int n, Point& p) const
{
    return mirel::TurnedHandle(GetRect(), angle_, n, p);
}

bool CRotateChar::IntersectsRect(const Rect& r, const ViewContext* view) const
{
    // A click must fall inside the turned character; a band takes it when
    // it meets the bounding box.
    return mirel::TurnedClick(GetRect(), angle_, r).value_or(CBasicObj::IntersectsRect(r, view));
}

void CRotateChar::DrawMoveFeedback(const ViewContext& view, Surface& dc, int dx, int dy) const
{
    mirel::DrawTurnedOutline(*this, view, dc, GetRect(), angle_, dx, dy);
}

void CRotateChar::SetWeight(ViewContext* view, int v)
{
    weight_ = v;
    Fit(view);
}

void CRotateChar::SetItalic(ViewContext* view, int v)
{
    italic_ = v;
    Fit(view);
}

void CRotateChar::SetUnderline(ViewContext* view, int v)
{
    underline_ = v;
    Fit(view);
}

void CRotateChar::SetStrikeOut(ViewContext* view, int v)
{
    strikeOut_ = v;
    Fit(view);
}

bool CRotateChar::SetFaceName(ViewContext* view, const std::string& gbk)
{
    if (gbk.empty())
        return false;
    faceName_ = gbk;
    Fit(view);
    return true;
}

void CRotateChar::SetTextColor(ViewContext* view, uint32_t color)
{
    color_ = color;
    Invalidate(view);
}

void CRotateChar::SetTextEffect(ViewContext* view, int v)
{
    effect_ = v;
    Invalidate(view);
}

void CRotateChar::Draw(ViewContext& view, Surface& dc) const
{
    if (Printing(view, dc) && GetNoPrint())
        return;
    // The angle is brought into 0..3599, so -100 becomes 3500.
    const int angle = ((angle_ % 3600) + 3600) % 3600;
    const Point origin = view.PageOrigin(GetTopPage());
    const Rect px = view.ToPixels(mirel::PageRectOfRect(*this)).Offset(origin.x, origin.y).Normalized();
    const Point centre { px.left + px.Width() / 2, px.top + px.Height() / 2 };
    // The text origin is the rectangle's top-left turned about the centre, because the escaped
    // font turns the glyphs about that origin.
    const Point topLeft = mirel::TurnPoint({ px.left, px.top }, centre, angle);
    mirel::FontSpec font;
    // The font height is the rectangle's negated pixel height, with at least 1 pixel.
    font.height = -std::max(1, px.Height());
    // A scale other than 100 sets the width to half the scaled height; a height of -40 at 150
    // gives -30. Otherwise 0 is passed.
    font.width = scale_ != 100 ? mirel::MulDiv(font.height, scale_, 200) : 0;
    font.escapement = angle;
    font.weight = weight_;
    font.italic = italic_ != 0;
    font.underline = underline_ != 0;
    font.strikeOut = strikeOut_ != 0;
    font.faceName = mirel::GbkToQString(faceName_);
    // Each surface setting is saved here and restored below in reverse order, so the surface is
    // left as it was found.
    const mirel::FontSpec oldFont = dc.setFont(font);
    // When printing, the view can ask for black text in place of the stored colour.
    const bool black = Printing(view, dc) && view.PrintsTextInBlack();
    const mirel::ColorRef oldColor = dc.setTextColor(black ? 0 : color_);
    const mirel::BkMode oldMode = dc.setBkMode(mirel::BkMode::Transparent);
    const unsigned oldAlign = dc.setTextAlign(mirel::TextAlign::Left | mirel::TextAlign::Top);
    dc.textOut({ topLeft.x, topLeft.y }, mirel::GbkToQString(text_));
    dc.setTextAlign(oldAlign);
    dc.setBkMode(oldMode);
    dc.setTextColor(oldColor);
    dc.setFont(oldFont);
    CBasicObj::Draw(view, dc);
}

// ---------------------------------------------------------------- CDrawObj

CDrawObj::CDrawObj()
{
    defaultPara_.lineSpace = 0;
    defaultPara_.alignment = 1;
}

void CDrawObj::Serialize(Archive& ar)
{
    // Storing uses this class's schema; loading uses the schema of the record being read.
    const uint32_t schema = ar.IsStoring() ? kClass.schema : ar.GetObjectSchema();
    CTextObj::Serialize(ar);
    // A record of another schema holds only the text object.
    if (schema != 2001)
        return;
    StoredField(ar, lineStyle_);
    StoredField(ar, lineColor_);
    StoredField(ar, lineWidth_);
    // The shape kind is written as 16 bits, although the field holds 32.
    if (ar.IsStoring())
        ar.WriteI16(static_cast<int16_t>(shapeType_));
    else
        shapeType_ = ar.ReadI16();
    StoredField(ar, verAlignment_);
    if (ar.IsStoring()) {
        // The point count goes first, then x and y as floats for each point.
        ar.WriteI32(static_cast<int32_t>(points_.size()));
        for (const auto& [x, y] : points_) {
            ar.WriteFloat(x);
            ar.WriteFloat(y);
        }
    } else {
        const int32_t n = ar.ReadI32();
        // A negative count, or one needing more than eight bytes per point beyond what remains, is
        // rejected before any allocation.
        if (n < 0 || static_cast<size_t>(n) > ar.Remaining() / 8)
            throw ArchiveError(ArchiveError::Kind::BadRecord, "CDrawObj point count beyond the record");
        ar.Charge(static_cast<size_t>(n) * sizeof(points_[0]));
        points_.clear();
        points_.reserve(static_cast<size_t>(n));
        for (int32_t i = 0; i < n; ++i) {
            const float x = ar.ReadFloat();
            const float y = ar.ReadFloat();
            // Non-finite coordinates are read as 0.
            points_.emplace_back(std::isfinite(x) ? x : 0.0f, std::isfinite(y) ? y : 0.0f);
        }
    }
    SerializeWrapFields(ar);
}

// A kept copy (what undo restores from) carries the outline as well.
void CDrawObj::CopyFrom(const CBasicObj& other)
{
    CTextObj::CopyFrom(other);
    if (const auto* o = mirel::DynamicCast<CDrawObj>(&other)) {
        shapeType_ = o->shapeType_;
        lineStyle_ = o->lineStyle_;
        lineColor_ = o->lineColor_;
        lineWidth_ = o->lineWidth_;
        verAlignment_ = o->verAlignment_;
        points_ = o->points_;
    }
}

void CDrawObj::SetVerAlignment(ViewContext* view, int v)
{
    // The value is held to 0..2, so 5 becomes 2.
    verAlignment_ = std::clamp(v, 0, 2);
    Invalidate(view);
}

int CDrawObj::RowsOffsetY() const
{
    return mirel::BlockOffsetY(*this, verAlignment_, 0);
}

namespace {

// A stored coordinate in units. Files and pastes may hold any float: it is
// held to the int range (NaN counts as 0), never cast beyond it.
int64_t HeldUnits(float v)
{
    if (std::isnan(v))
        return 0;
    return static_cast<int64_t>(std::clamp<double>(v, INT32_MIN, INT32_MAX));
}

// The points, from the top-left corner of `rect`, in view pixels: each
// held to the int range in units, then to the rasteriser's range.
std::vector<QPoint> PixelPoints(
    const std::vector<std::pair<float, float>>& points, const Rect& rect, const mirel::ShapeCanvas& c)
{
    std::vector<QPoint> pts;
    pts.reserve(points.size());
    for (const auto& [x, y] : points)
        pts.push_back(c.Px(int64_t(rect.left) + HeldUnits(x), int64_t(rect.top) + HeldUnits(y)));
    return pts;
}

// The kinds drawn as one figure: the rounded rectangle (2), the ellipse
// with or without its centre lines (3, 124), else the closed polygon
// through the points.
void DrawSingleFigure(const CFilledObj& obj, int shapeType, const mirel::ShapeCanvas& c, const Box& box,
    const std::vector<QPoint>& pts, const mirel::Pen& pen)
{
    mirel::Surface& dc = c.Dc();
    // One lambda traces the path, so the fill and the outline follow the same figure.
    auto figure = [&] {
        switch (shapeType) {
        case 2: {
            // The corner is 50 units, converted to pixels by the canvas.
            const int corner = c.Len(50);
            dc.roundRect(box, corner, corner);
            break;
        }
        case 3:
        case 124:
            dc.ellipse(box);
            break;
        default:
            // With fewer than two points, the rectangle is drawn in place of the polygon.
            if (pts.size() >= 2)
                dc.polygon(pts);
            else
                dc.rectangle(box);
            break;
        }
    };
    c.Fill(obj, figure);
    c.Stroke(pen, figure);
    // The centre lines of kind 124 are only stroked, never filled.
    if (shapeType == 124)
        c.Stroke(pen, [&] {
            // The centre lines (the box is held within the rasteriser's
            // range, so the halves cannot overflow).
            const int midX = box.left + box.width() / 2, midY = box.top + box.height() / 2;
            dc.moveTo({ midX, box.top });
            dc.lineTo({ midX, box.bottom });
            dc.moveTo({ box.left, midY });
            dc.lineTo({ box.right, midY });
        });
}

} // namespace

void CDrawObj::Draw(ViewContext& view, Surface& dc) const
{
    // LeavesOut can skip the whole object, text included.
    if (mirel::ShapeCanvas::LeavesOut(*this, view, dc))
        return;
    {
        // The canvas lives only in this block, so it is gone before CTextObj::Draw draws the text
        // over the figure.
        const mirel::ShapeCanvas c(*this, view, dc);
        const Rect rect = GetRect().Normalized();
        const Box box = c.PxBox(rect);
        const std::vector<QPoint> pts = PixelPoints(points_, rect, c);
        const mirel::Pen pen = c.OutlinePen({ lineStyle_, lineColor_, lineWidth_ });
        // The flowchart kinds of several parts and the symbols drawn from
        // the rectangle; the others are one figure, filled and outlined.
        if (!mirel::DrawFlowchartFigure(c, *this, shapeType_, box, pts, pen))
            DrawSingleFigure(*this, shapeType_, c, box, pts, pen);
    }
    CTextObj::Draw(view, dc);
}

// ---------------------------------------------------------------- TButton

TButton::TButton()
{
    // A button starts filled with the system button face colour.
    noFill_ = 0;
    fillColor_ = mirel::SysColor::ButtonFace;
    defaultPara_.lineSpace = 10;
}

void TButton::Serialize(Archive& ar)
{
    const uint32_t schema = mirel::CheckedRecordSchema(ar, kClass, 2000);
    CTextObj::Serialize(ar);
    // The command is always stored after the text record, whatever the schema.
    if (ar.IsStoring())
        ar.WriteString(command_);
    else
        command_ = ar.ReadString();
    if (schema >= 2001)
        SerializeWrapFields(ar);
    // A record older than 2002 keeps the default rectangle outline and 50-unit corners.
    if (schema >= 2002) {
        StoredField(ar, buttonShape_);
        StoredField(ar, cornerWidth_);
        StoredField(ar, cornerHeight_);
    }
}

mirel::Region TButton::OutlineRegion(int w, int h, const ViewContext* view) const
{
    using mirel::Region;
    const Box box { 0, 0, w, h };
    auto poly = [](std::initializer_list<QPoint> pts) {
        return Region::polygon(std::span<const QPoint>(pts.begin(), pts.size()));
    };
    // Kinds 3 to 6 are triangles with the apex up, left, down and right. Kind 2 is a diamond
    // through the side midpoints, and 7 is a rounded rectangle.
    switch (buttonShape_) {
    case 1:
        return Region::ellipse(box);
    case 2:
        return poly({ { 0, h / 2 }, { w / 2, h }, { w, h / 2 }, { w / 2, 0 } });
    case 3:
        return poly({ { w / 2, 0 }, { 0, h }, { w, h } });
    case 4:
        return poly({ { 0, h / 2 }, { w, h }, { w, 0 } });
    case 5:
        return poly({ { 0, 0 }, { w / 2, h }, { w, 0 } });
    case 6:
        return poly({ { 0, 0 }, { 0, h }, { w, h / 2 } });
    case 7: {
        // The corner sizes are units converted through the view; without a view they are used as
        // pixels.
        const int cw = view ? view->ToPixels(cornerWidth_) : cornerWidth_;
        const int ch = view ? view->ToPixels(cornerHeight_) : cornerHeight_;
        return Region::roundRect(box, cw, ch);
    }
    default:
        return Region::rect(box);
    }
}

namespace {

// The entry of the object property sheet (command 33158).
void AppendObjectProperties(std::vector<mirel::MenuEntry>& menu)
{
    // An empty entry goes before the properties entry.
    menu.push_back({});
    menu.push_back({ 33158, std::string(mirel::Message(41539)) + "(&O)...", {} });
}

} // namespace

void CGroupObj::AppendContextMenu(std::vector<mirel::MenuEntry>& menu, bool) const
{
    AppendObjectProperties(menu);
}

void CRotateChar::AppendContextMenu(std::vector<mirel::MenuEntry>& menu, bool) const
{
    AppendObjectProperties(menu);
}

void TButton::AppendContextMenu(std::vector<mirel::MenuEntry>& menu, bool) const
{
    menu.push_back({});
    menu.push_back({ 33349, "设置别名(&N)", {} });
    menu.push_back({ 33059, std::string(mirel::Message(41532)) + "(&M)...", {} });
    menu.push_back({ 33060, std::string(mirel::Message(41533)) + "(&V)", {} });
    // The properties entry is offered only while the caption is not being edited.
    if (!IsEditing()) {
        menu.push_back({});
        menu.push_back({ 33158, std::string(mirel::Message(41507)) + "(&O)...", {} });
    }
}

bool TButton::Press(ViewContext* view, Point pagePoint)
{
    // A live button is hit-tested against its outline. The press point and the page rectangle are
    // converted to pixels relative to the button's corner. An unlocked button, or a call with no
    // view, accepts any press.
    if (IsLive() && view) {
        const Rect r = GetPageRect();
        const Point at { view->ToPixels(pagePoint.x - r.left), view->ToPixels(pagePoint.y - r.top) };
        const Rect px = view->ToPixels(Rect { 0, 0, r.Width(), r.Height() });
        if (!OutlineRegion(px.Width(), px.Height(), view).contains(QPoint(at.x, at.y)))
            return false;
    }
    // The button is repainted here so it is drawn held down.
    pressed_ = 1;
    Invalidate(view);
    return true;
}

bool TButton::Release(ViewContext* view, mirel::AutoCommandHost& host)
{
    // The flag is cleared and the button repainted even when no command runs.
    const bool wasPressed = pressed_ != 0;
    pressed_ = 0;
    Invalidate(view);
    if (!wasPressed || !IsLive() || command_.empty())
        return false;
    // The command list is stored as GBK and converted to UTF-8 before it runs.
    mirel::RunCommandList(host, mirel::GbkToUtf8(command_).text);
    return true;
}

void TButton::Draw(ViewContext& view, Surface& dc) const
{
    if (Printing(view, dc) && GetNoPrint())
        return;
    const Rect px = GetClientRect(view).Normalized();
    mirel::Region outline = OutlineRegion(px.Width(), px.Height(), &view);
    // The outline is built at the origin, then moved to the client rectangle.
    outline.offset(px.left, px.top);
    if (!noFill_)
        dc.fillRegion(outline, mirel::Brush::solid(fillColor_));
    // A one-pixel 3-D edge, light on the top-left and dark on the
    // bottom-right; exchanged while the button is held down.
    const mirel::Region topLeft = outline.combined(mirel::Region(outline).offset(1, 1), mirel::Region::Combine::Diff);
    const mirel::Region bottomRight
        = outline.combined(mirel::Region(outline).offset(-1, -1), mirel::Region::Combine::Diff);
    const mirel::ColorRef light = mirel::SysColor::ButtonHighlight;
    const mirel::ColorRef dark = 0x404040;
    dc.fillRegion(topLeft, mirel::Brush::solid(pressed_ ? dark : light));
    dc.fillRegion(bottomRight, mirel::Brush::solid(pressed_ ? light : dark));
    CTextObj::Draw(view, dc);
}
