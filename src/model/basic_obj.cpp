/*
 * Implements the shared behaviour of every page object: its geometry, its selection handles,
 * dragging and resizing, repainting, copying and ownership of children. The rectangle is held in
 * container units. GetPageRect, ToViewPixels, GetClientRect and InvalidateRect convert it by
 * adding each ancestor's left/top, then the view's zoom and page origin. Handles 1 to 8 run from
 * the left-top corner down the left edge, along the bottom, up the right edge and back along the
 * top, and 10 is the rotation knob. GetHandle, DrawTracker, HitTest, MoveHandleTo and
 * GetHandleCursor all share that numbering. Edits refuse locked objects or protected documents,
 * repaint the old and new areas, and mark the document modified.
 */
#include "model/basic_obj.h"

#include "model/archive.h"
#include "model/font_size.h"
#include "model/mirel_data.h"
#include "model/page.h"
#include "model/view_context.h"
#include "model/work_form.h"
#include "platform/messages.h"
#include "surface/surface.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdint>
#include <cstdio>

MIREL_IMPLEMENT_CLASS(CBasicObj, nullptr, 2000)

using mirel::Point;
using mirel::Rect;

CBasicObj::~CBasicObj() = default;

const CBasicObj::Placement CBasicObj::kNoPlacement {};

size_t CBasicObj::PlacementFootprint()
{
    // Asks the slot pool what one Placement record occupies, rather than reporting its bare
    // sizeof.
    return mirel::SlotFootprint(sizeof(Placement));
}

void CBasicObj::SerializeWrapFields(mirel::Archive& ar)
{
    // The load branch must read in the order the store branch writes. It loads through the
    // setters, so a default type and default margins create no Placement record.
    if (ar.IsStoring()) {
        ar.WriteI16(static_cast<int16_t>(GetWrapType()));
        ar.WriteRect(GetWrapMargins());
        return;
    }
    const int16_t type = ar.ReadI16();
    const Rect margins = ar.ReadRect();
    SetWrapType(type);
    SetWrapMargins(margins);
}

void CBasicObj::SerializeBase(mirel::Archive& ar)
{
    // Rectangle, lock, no-print in this order on both sides; a loaded rectangle is kept as read,
    // without normalising.
    if (ar.IsStoring()) {
        ar.WriteRect(rect_);
        ar.WriteI32(lock_);
        ar.WriteI32(noPrint_);
    } else {
        rect_ = ar.ReadRect();
        lock_ = ar.ReadI32();
        noPrint_ = ar.ReadI32();
    }
}

void CBasicObj::Serialize(mirel::Archive& ar)
{
    SerializeBase(ar);
}

// ---------------------------------------------------------------- geometry

void CBasicObj::SetRect(int l, int t, int r, int b)
{
    // Normalised, so an edge set past its opposite swaps with it: SetRect(100, 0, 20, 50) stores
    // {20, 0, 100, 50}.
    rect_ = Rect { l, t, r, b }.Normalized();
}

void CBasicObj::SetLeft(int x)
{
    // Reads through the virtual GetRect and writes through the virtual SetRect, so subclass
    // geometry rules apply to single-edge edits too.
    Rect r = GetRect();
    SetRect(x, r.top, r.right, r.bottom);
}
void CBasicObj::SetTop(int y)
{
    Rect r = GetRect();
    SetRect(r.left, y, r.right, r.bottom);
}
void CBasicObj::SetRight(int x)
{
    Rect r = GetRect();
    SetRect(r.left, r.top, x, r.bottom);
}
void CBasicObj::SetBottom(int y)
{
    Rect r = GetRect();
    SetRect(r.left, r.top, r.right, y);
}
void CBasicObj::MoveLeft(int d)
{
    // Relative edits reuse the absolute setters and so are normalised as well.
    SetLeft(GetRect().left + d);
}
void CBasicObj::MoveTop(int d)
{
    SetTop(GetRect().top + d);
}
void CBasicObj::MoveRight(int d)
{
    SetRight(GetRect().right + d);
}
void CBasicObj::MoveBottom(int d)
{
    SetBottom(GetRect().bottom + d);
}

void CBasicObj::OffsetBy(int dx, int dy)
{
    // Unlike Offset, this goes through the virtual SetRect.
    SetRect(GetRect().Offset(dx, dy));
}

Point CBasicObj::GetCenter() const
{
    // The centre of the bound rectangle, halved in 64 bits so that edges near the int limits
    // cannot overflow.
    const Rect b = GetBoundRect();
    return { static_cast<int>(b.left + (int64_t(b.right) - b.left) / 2),
        static_cast<int>(b.top + (int64_t(b.bottom) - b.top) / 2) };
}

void CBasicObj::Offset(int dx, int dy)
{
    rect_ = rect_.Offset(dx, dy);
}

void CBasicObj::Normalize()
{
    rect_ = rect_.Normalized();
}

Rect CBasicObj::GetPageRect() const
{
    Rect r = GetBoundRect();
    // Adds the rectangle origin of each ancestor. A child at (10, 20) inside a parent at (100,
    // 200) inside a group at (1000, 0) lands at (1110, 220).
    for (const CBasicObj* p = parent_; p; p = p->GetParent())
        r = r.Offset(p->GetRect().left, p->GetRect().top);
    return r;
}

CTablePage* CBasicObj::GetTopPage() const
{
    // Links are not owned and never const: the page is the caller's to use.
    CBasicObj* top = const_cast<CBasicObj*>(this);
    // Climbs to the outermost container. If that is a page it is the answer; otherwise it is the
    // page stored on that container, which may be null.
    while (top->GetParent())
        top = top->GetParent();
    if (CTablePage* page = mirel::DynamicCast<CTablePage>(top))
        return page;
    return top->GetPage();
}

Point CBasicObj::ToViewPixels(const mirel::ViewContext& view, Point p) const
{
    // Sums the parent offsets in 64 bits and clamps to int before zooming. The result is clamped
    // to ±2^30 so the ±3 and +4 pixel handle boxes built from it stay in range.
    int64_t x = p.x, y = p.y;
    for (const CBasicObj* o = parent_; o; o = o->GetParent()) {
        x += o->GetRect().left;
        y += o->GetRect().top;
    }
    auto clamp = [](int64_t v) { return static_cast<int>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
    // Pixels stay far enough inside the int range that handle squares and
    // outlines around them can be computed.
    auto pixels = [](int64_t v) { return static_cast<int>(std::clamp<int64_t>(v, -(1 << 30), 1 << 30)); };
    const Point origin = view.PageOrigin(GetTopPage());
    return { pixels(int64_t(origin.x) + view.ToPixels(clamp(x))), pixels(int64_t(origin.y) + view.ToPixels(clamp(y))) };
}

Rect CBasicObj::GetClientRect(const mirel::ViewContext& view) const
{
    const Rect r = view.ToPixels(GetPageRect());
    const Point origin = view.PageOrigin(GetTopPage());
    return r.Offset(origin.x, origin.y);
}

// ---------------------------------------------------------------- handles

bool CBasicObj::GetHandle(int n, Point& p) const
{
    // Handle 10 sits 50 units above the top middle and exists only for rotatable objects. Numbers
    // 9 and 11 yield false even though the count is 11.
    const Rect r = GetRect();
    // Midpoints in 64 bits: a damaged file can hold any edges.
    const int cx = static_cast<int>(r.left + (int64_t(r.right) - r.left) / 2);
    const int cy = static_cast<int>(r.top + (int64_t(r.bottom) - r.top) / 2);
    switch (n) {
    case 1:
        p = { r.left, r.top };
        return true;
    case 2:
        p = { r.left, cy };
        return true;
    case 3:
        p = { r.left, r.bottom };
        return true;
    case 4:
        p = { cx, r.bottom };
        return true;
    case 5:
        p = { r.right, r.bottom };
        return true;
    case 6:
        p = { r.right, cy };
        return true;
    case 7:
        p = { r.right, r.top };
        return true;
    case 8:
        p = { cx, r.top };
        return true;
    case 10:
        if (!IsRotatable())
            return false;
        p = { cx, static_cast<int>(std::max<int64_t>(int64_t(r.top) - 50, INT32_MIN)) };
        return true;
    default:
        return false;
    }
}

namespace {
// A handle's point in view pixels.
Point HandlePixel(const CBasicObj& obj, const mirel::ViewContext& view, Point handle)
{
    return obj.ToViewPixels(view, handle);
}
} // namespace

int mirel::HitTolerance(const ViewContext* view)
{
    // Three view pixels expressed in document units, never below 1; 8 units when there is no view.
    return view ? std::max(1, view->ToUnits(3)) : 8;
}

void CBasicObj::DrawTracker(mirel::ViewContext& view, mirel::Surface& dc, int) const
{
    // A locked button shows no handles.
    if (IsButton() && lock_ != 0)
        return;
    for (int n = 1; n <= GetHandleCount(); ++n) {
        Point h;
        if (!GetHandle(n, h))
            continue;
        const Point px = HandlePixel(*this, view, h);
        // A 7 x 7 pixel square centred on the handle, matching the ±3 test in HitTest.
        const mirel::Box box { px.x - 3, px.y - 3, px.x + 4, px.y + 4 };
        // The rotation knob is drawn as a filled black circle with no outline. The previous pen
        // and brush are put back afterwards.
        if (n == 10 && IsRotatable()) {
            const mirel::Pen pen = dc.setPen(mirel::Pen::null());
            const mirel::Brush brush = dc.setBrush(mirel::Brush::solid(0x000000));
            dc.ellipse(box);
            dc.setBrush(brush);
            dc.setPen(pen);
        } else {
            dc.fillRect(box, mirel::Brush::solid(0x000000));
        }
    }
}

int CBasicObj::HitTest(const mirel::ViewContext& view, Point viewPoint, bool handlesOnly) const
{
    if (handlesOnly) {
        // Handles are tried in number order, so on a tiny object whose handles overlap the lowest
        // number wins. Bounds are inclusive.
        for (int n = 1; n <= GetHandleCount(); ++n) {
            Point h;
            if (!GetHandle(n, h))
                continue;
            const Point px = HandlePixel(*this, view, h);
            if (viewPoint.x >= px.x - 3 && viewPoint.x <= px.x + 3 && viewPoint.y >= px.y - 3
                && viewPoint.y <= px.y + 3)
                return n;
        }
        return 0;
    }
    // Containment for a class without a test of its own: inside the bound
    // rectangle in view pixels.
    return GetClientRect(view).Contains(viewPoint) ? 1 : 0;
}

bool CBasicObj::IntersectsRect(const Rect& r, const mirel::ViewContext*) const
{
    // The query rectangle is normalised, so a drag from any corner works. Comparisons are
    // inclusive, so touching edges count as meeting.
    const Rect n = r.Normalized();
    const Rect b = GetBoundRect();
    return b.left <= n.right && n.left <= b.right && b.top <= n.bottom && n.top <= b.bottom;
}

bool CBasicObj::DocumentProtected(int anyOf) const
{
    const CTablePage* page = GetTopPage();
    const CWorkForm* wf = page ? page->GetWorkForm() : nullptr;
    const CMirelData* doc = wf ? wf->GetDocument() : nullptr;
    if (!doc)
        return false;
    // 0 asks whether any protection is on; another value asks for exactly that protection type. An
    // object with no reachable document is never protected.
    return anyOf == 0 ? doc->GetProtectType() != 0 : doc->GetProtectType() == anyOf;
}

void CBasicObj::MarkModified() const
{
    // Does nothing when the chain page, work form, document breaks anywhere.
    const CTablePage* page = GetTopPage();
    const CWorkForm* wf = page ? page->GetWorkForm() : nullptr;
    if (CMirelData* doc = wf ? wf->GetDocument() : nullptr)
        doc->SetModified(true);
}

bool CBasicObj::MoveBy(mirel::ViewContext* view, int dx, int dy)
{
    // MoveBy yields only to protection type 1, while MoveHandleTo yields to any protection.
    if (lock_ != 0 || DocumentProtected(1))
        return false;
    // For a rotatable object inside a container, the container's area is repainted instead of the
    // object's. Painting both before and after the offset clears the old place and draws the new
    // one.
    const CBasicObj* shown = (IsRotatable() && parent_) ? parent_ : this;
    shown->Invalidate(view);
    // Offset skips normalising and the virtual SetRect.
    Offset(dx, dy);
    shown->Invalidate(view);
    MarkModified();
    return true;
}

bool CBasicObj::MoveHandleTo(int handle, Point p, mirel::ViewContext* view)
{
    if (lock_ != 0 || DocumentProtected(0))
        return false;
    switch (handle) {
    case 1:
    case 2:
    case 3:
    case 4:
    case 5:
    case 6:
    case 7:
    case 8:
        break;
    case 10: {
        if (!IsRotatable())
            return false;
        const Point c = GetCenter();
        // The angle is in tenths of a degree, counter-clockwise from the right, with y flipped.
        // For centre (0, 0): point (0, -100) gives 900, point (-100, 0) gives 1800, and point (0,
        // 100) gives -900, which becomes 2700.
        const double deg = std::atan2(double(c.y - p.y), double(p.x - c.x)) * 1800.0 / 3.14159265358979323846;
        SetAngle(static_cast<int>(std::lround(deg < 0 ? deg + 3600 : deg)));
        Invalidate(view);
        MarkModified();
        return true;
    }
    default:
        return false;
    }
    // Invalidates the old rectangle, resizes (SetRect normalises), then invalidates the new one.
    Invalidate(view);
    SetRect(RectWithHandleAt(handle, p));
    Invalidate(view);
    MarkModified();
    return true;
}

Rect CBasicObj::RectWithHandleAt(int handle, Point p) const
{
    // Only the edges the handle moves are replaced; unknown numbers leave the rectangle unchanged.
    // A flipped result is kept so feedback follows the mouse.
    Rect r = GetRect();
    switch (handle) {
    case 1:
        r.left = p.x;
        r.top = p.y;
        break;
    case 2:
        r.left = p.x;
        break;
    case 3:
        r.left = p.x;
        r.bottom = p.y;
        break;
    case 4:
        r.bottom = p.y;
        break;
    case 5:
        r.right = p.x;
        r.bottom = p.y;
        break;
    case 6:
        r.right = p.x;
        break;
    case 7:
        r.right = p.x;
        r.top = p.y;
        break;
    case 8:
        r.top = p.y;
        break;
    default:
        break;
    }
    return r;
}

mirel::HandleCursor CBasicObj::GetHandleCursor(int handle) const
{
    using mirel::HandleCursor;
    switch (handle) {
    case 1:
    case 5:
        return HandleCursor::SizeNWSE;
    case 3:
    case 7:
        return HandleCursor::SizeNESW;
    case 2:
    case 6:
        return HandleCursor::SizeWE;
    case 4:
    case 8:
        return HandleCursor::SizeNS;
    case 10:
        return HandleCursor::Rotate;
    default:
        // Covers the body (0) and any number that is not a handle.
        return HandleCursor::Move;
    }
}

namespace {
// A dotted one-pixel outline that inverts what lies under it.
void InvertedDottedBox(mirel::Surface& dc, const mirel::Box& box)
{
    // With an inverting raster op, drawing the same box a second time erases it. The previous
    // raster op, pen and brush are restored after drawing.
    const mirel::RasterOp rop = dc.setRasterOp(mirel::RasterOp::Invert);
    const mirel::Pen pen = dc.setPen(mirel::Pen { mirel::LineStyle::Dot, 1, 0 });
    const mirel::Brush brush = dc.setBrush(mirel::Brush::hollow());
    // Normalised here because resize feedback can pass a flipped rectangle.
    dc.rectangle(box.normalized());
    dc.setBrush(brush);
    dc.setPen(pen);
    dc.setRasterOp(rop);
}
} // namespace

void CBasicObj::DrawMoveFeedback(const mirel::ViewContext& view, mirel::Surface& dc, int dx, int dy) const
{
    const Rect o = GetBoundRect();
    auto clamp = [](int64_t v) { return static_cast<int>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
    // The shifted edges are computed in 64 bits and clamped to int before conversion to pixels.
    const Rect r { clamp(int64_t(o.left) + dx), clamp(int64_t(o.top) + dy), clamp(int64_t(o.right) + dx),
        clamp(int64_t(o.bottom) + dy) };
    const Point a = ToViewPixels(view, { r.left, r.top });
    const Point b = ToViewPixels(view, { r.right, r.bottom });
    InvertedDottedBox(dc, { a.x, a.y, b.x, b.y });
}

void CBasicObj::DrawResizeFeedback(const mirel::ViewContext& view, mirel::Surface& dc, int handle, Point p) const
{
    const Rect r = RectWithHandleAt(handle, p);
    const Point a = ToViewPixels(view, { r.left, r.top });
    const Point b = ToViewPixels(view, { r.right, r.bottom });
    InvertedDottedBox(dc, { a.x, a.y, b.x, b.y });
}

// ---------------------------------------------------------------- copy

std::unique_ptr<CBasicObj> CBasicObj::Clone() const
{
    // CloneThroughArchive makes the new object. CopyFrom then carries over the base fields that
    // the archive copy does not bring.
    std::unique_ptr<mirel::CMirelObject> copy = CloneThroughArchive();
    std::unique_ptr<CBasicObj> obj(static_cast<CBasicObj*>(copy.release()));
    obj->CopyFrom(*this);
    return obj;
}

void CBasicObj::CopyFrom(const CBasicObj& o)
{
    // The parent, children, active state, page and host flag are not copied.
    rect_ = o.rect_;
    lock_ = o.lock_;
    noPrint_ = o.noPrint_;
    // Wrap and stacking side are the object's own; its page, place and the
    // host's flag stay those of this object.
    SetWrapType(o.GetWrapType());
    SetWrapMargins(o.GetWrapMargins());
    // SetAboveText only touches an existing record, and a missing record already reads as above
    // text. Only SetBelowText may need to create one.
    if (o.IsAboveText())
        SetAboveText();
    else
        SetBelowText();
}

// ---------------------------------------------------------------- visibility

bool CBasicObj::IsVisible(const mirel::ViewContext& view, const Rect& clipPixels) const
{
    Rect r = GetClientRect(view);
    // A zero-width or zero-height object, such as a straight line, is widened by one pixel so it
    // can still intersect.
    if (r.right == r.left)
        ++r.right;
    if (r.bottom == r.top)
        ++r.bottom;
    // The 4-pixel margin covers the handle squares drawn 3 to 4 pixels beyond the edges.
    return r.Inflated(4).Intersects(clipPixels);
}

void CBasicObj::InvalidateRect(mirel::ViewContext* view, const Rect& docRect) const
{
    if (!view)
        return;
    Rect abs = docRect;
    for (const CBasicObj* p = parent_; p; p = p->GetParent())
        abs = abs.Offset(p->GetRect().left, p->GetRect().top);
    const Point origin = view->PageOrigin(GetTopPage());
    Rect px = view->ToPixels(abs).Offset(origin.x, origin.y);
    if (view->IsSelected(this))
        px = px.Inflated(std::max(10, view->ToPixels(50)));
    view->InvalidatePixels(px);
}

void CBasicObj::Invalidate(mirel::ViewContext* view) const
{
    InvalidateRect(view, GetBoundRect());
}

// ---------------------------------------------------------------- info, draw

std::string CBasicObj::GetInfoText() const
{
    const Rect r = GetRect();
    // Position and size shown as a tenth of their unit values; width and height are taken in 64
    // bits.
    return mirel::FormatMessage(
        41579, r.left * 0.1, r.top * 0.1, (int64_t(r.right) - r.left) * 0.1, (int64_t(r.bottom) - r.top) * 0.1);
}

std::string CBasicObj::GetFaceName() const
{
    return "\xCB\xCE\xCC\xE5"; // 宋体 in GBK
}

int CBasicObj::GetFontHeight() const
{
    return mirel::SizeToHundredthsMm(GetFontSize());
}

void CBasicObj::Draw(mirel::ViewContext& view, mirel::Surface& dc) const
{
    // The base class paints only the tracker, and only on screen: never when printing or
    // previewing.
    if (view.IsSelected(this) && !view.IsPrinting() && !view.IsPreviewing())
        DrawTracker(view, dc, 0);
}

void CBasicObj::SetFillPicture(mirel::ViewContext*, std::unique_ptr<CImage>)
{
    // An object that cannot be filled drops the picture.
}

void CBasicObj::SetLock(int v)
{
    // -2 clears any lock. Otherwise a lock of 2 sticks: once lock_ is 2, every other value is
    // ignored until -2 is passed.
    if (v == -2)
        lock_ = 0;
    else if (lock_ != 2)
        lock_ = v;
}

// ---------------------------------------------------------------- children

bool CBasicObj::ContainsChild(const CBasicObj* obj) const
{
    // Direct children only, searched from the last appended.
    if (!children_)
        return false;
    for (auto it = children_->rbegin(); it != children_->rend(); ++it)
        if (it->get() == obj)
            return true;
    return false;
}

void CBasicObj::ForEachInner(const std::function<void(CBasicObj&)>& fn)
{
    if (!children_)
        return;
    for (const auto& child : *children_)
        fn(*child);
}

CBasicObj* CBasicObj::GetChild(int i) const
{
    // An index out of range, or an object without a list, gives null.
    if (i < 0 || i >= ChildCount())
        return nullptr;
    return (*children_)[i].get();
}

void CBasicObj::AppendChild(std::unique_ptr<CBasicObj> child)
{
    // The child must not be null; it is linked to this container before being stored.
    child->SetParent(this);
    if (!children_)
        children_ = std::make_unique<std::vector<std::unique_ptr<CBasicObj>>>();
    children_->push_back(std::move(child));
}

int CBasicObj::RemoveChild(mirel::ViewContext* view, CBasicObj* obj, bool del, std::unique_ptr<CBasicObj>* released)
{
    const size_t count = static_cast<size_t>(ChildCount());
    for (size_t i = 0; i < count; ++i) {
        std::vector<std::unique_ptr<CBasicObj>>& children = *children_;
        if (children[i].get() != obj)
            continue;
        // Repaints this container's area, not only the child's, before removing it. The index is
        // returned right after the erase, so no stale position is used.
        Invalidate(view);
        std::unique_ptr<CBasicObj> taken = std::move(children[i]);
        children.erase(children.begin() + i);
        if (!del) {
            // With del false, the caller must supply released to receive the child.
            assert(released && "a child kept alive needs an owner");
            if (released)
                *released = std::move(taken);
        }
        return static_cast<int>(i);
    }
    return -1;
}

void CBasicObj::RemoveAllChildren()
{
    if (!children_)
        return;
    while (!children_->empty())
        children_->pop_back(); // deleted from the last to the first
}

std::vector<std::unique_ptr<CBasicObj>> CBasicObj::TakeAllChildren()
{
    if (!children_)
        return {};
    // Clears each child's parent link before handing the children over. Dropping the list brings
    // ChildCount back to 0 without keeping an empty vector.
    for (auto& c : *children_)
        c->SetParent(nullptr);
    std::vector<std::unique_ptr<CBasicObj>> taken = std::move(*children_);
    children_.reset();
    return taken;
}
