/*
 * Implements the round seal as a parent that owns its ring, its star, two lines of turned
 * characters and up to two straight text boxes. Each part is parented to the seal and placed
 * relative to the seal's top-left corner. Geometry setters change the seal or a part, place the
 * characters again with Arrange, then call Touch to repaint and mark the document modified.
 * SetRect passes a size change to FitParts, which refits every part. Serialize, CopyFrom,
 * ForEachInner and Draw all walk the same set of parts.
 */
#include "graphics/seals.h"

#include "graphics/seal_record.h"
#include "graphics/shape_canvas.h"
#include "model/archive.h"
#include "model/record_schema.h"
#include "model/view_context.h"
#include "surface/surface.h"
#include "text/text_edit.h"

#include <algorithm>

MIREL_IMPLEMENT_CLASS(CSeal, &CBasicObj::kClass, 2004)

using mirel::Archive;
using mirel::ArchiveError;
using mirel::Point;
using mirel::Rect;
using namespace mirel::seal_record;

// ---------------------------------------------------------------- CSeal

CSeal::CSeal() = default;
CSeal::~CSeal() = default;

// The ring fills (0, 0, 390, 390) in seal-relative units. The star takes the middle half, 97 to
// 292 on each axis, from 390 / 4 and 3 * 390 / 4 in integer division.
std::unique_ptr<CSeal> CSeal::MakeNew(int x, int y)
{
    auto seal = std::make_unique<CSeal>();
    constexpr int side = 390;
    seal->SetRectDirect(x, y, x + side, y + side);
    seal->ring_ = std::make_unique<CDrawRect>(CDrawRect::Ellipse);
    seal->ring_->SetRectDirect(0, 0, side, side);
    seal->ring_->SetOutline({ 101, mirel::kSealRed, mirel::DefaultWidthForStyle(101) });
    seal->AdoptPart(seal->ring_.get());
    seal->star_ = std::make_unique<CDrawRect>(CDrawRect::Star5);
    seal->star_->SetRectDirect(side / 4, side / 4, 3 * side / 4, 3 * side / 4);
    seal->star_->SetOutline({ 5, mirel::kSealRed, 2 });
    seal->star_->SetNoFill(nullptr, 0);
    seal->star_->SetFillColor(nullptr, mirel::kSealRed);
    seal->AdoptPart(seal->star_.get());
    // 你的公司名称
    seal->SetLineText(nullptr, Upper, "\xC4\xE3\xB5\xC4\xB9\xAB\xCB\xBE\xC3\xFB\xB3\xC6");
    seal->markNumber_ = mirel::DrawSealMark();
    return seal;
}

// ShapeCanvas adds each parent's corner to a part's coordinates, so a part that is not adopted
// would draw without the seal's offset. A null part is ignored, so a part that a load leaves
// absent passes through harmlessly.
void CSeal::AdoptPart(CBasicObj* part)
{
    if (part)
        part->SetParent(this);
}

// Loading reads in the order that storing writes, so the two branches must stay in step. A count
// above kMaxSealLineChars throws before any character is read. A character that reads back as null
// is skipped, so a line may hold fewer characters than its count. Each trailing field is read only
// when the record's schema is above the tested value; a schema-2000 record ends after the mark
// number and leaves the later fields untouched.
void CSeal::Serialize(Archive& ar)
{
    const uint32_t schema = mirel::CheckedRecordSchema(ar, kClass, 2000);
    SerializeBase(ar);
    for (auto& line : chars_) {
        if (ar.IsStoring()) {
            ar.WriteCount(line.size());
            for (const auto& c : line)
                ar.WriteObject(c.get());
            continue;
        }
        line.clear();
        const uint32_t n = ar.ReadCount(2);
        if (n > mirel::kMaxSealLineChars)
            throw ArchiveError(ArchiveError::Kind::BadRecord, "seal line with more characters than a seal keeps");
        ar.ExpectObjects(n, sizeof(CRotateChar));
        for (uint32_t i = 0; i < n; ++i)
            if (std::unique_ptr<CRotateChar> c = ar.ReadOwned<CRotateChar>()) {
                c->SetParent(this);
                line.push_back(std::move(c));
            }
    }
    // The element type comes from the slot, so one lambda serves ring_, star_ and both straight
    // texts. A loaded part is adopted at once.
    auto part = [&](auto& slot) {
        using T = typename std::remove_reference_t<decltype(slot)>::element_type;
        if (ar.IsStoring()) {
            ar.WriteObject(slot.get());
            return;
        }
        slot = ar.ReadOwned<T>();
        AdoptPart(slot.get());
    };
    part(ring_);
    part(star_);
    SealField(ar, radius_[Upper]);
    SealField(ar, step_[Upper]);
    SealField(ar, radius_[Lower]);
    SealField(ar, step_[Lower]);
    part(bottom_[0]);
    BoundedString(ar, editPassword_, "password");
    SealField(ar, markNumber_);
    if (schema > 2000)
        SerializeWrapFields(ar);
    if (schema > 2001)
        part(bottom_[1]);
    if (schema > 2002)
        BoundedString(ar, name_, "name");
    if (schema > 2003)
        BoundedString(ar, copyPassword_, "password");
}

void CSeal::CopyFrom(const CBasicObj& other)
{
    CBasicObj::CopyFrom(other);
    const auto* o = mirel::DynamicCast<CSeal>(&other);
    // Copying from itself must stop here, because clearing chars_ below would empty the very lines
    // being copied. Every part is cloned and adopted by this seal, so the two seals share no part.
    if (!o || o == this)
        return;
    auto copy = [this](const auto& from) {
        using T = typename std::remove_reference_t<decltype(from)>::element_type;
        std::unique_ptr<T> to;
        if (from) {
            to.reset(static_cast<T*>(from->Clone().release()));
            AdoptPart(to.get());
        }
        return to;
    };
    ring_ = copy(o->ring_);
    star_ = copy(o->star_);
    for (int line = 0; line < 2; ++line) {
        chars_[line].clear();
        for (const auto& c : o->chars_[line])
            chars_[line].push_back(copy(c));
    }
    for (int i = 0; i < 2; ++i)
        bottom_[i] = copy(o->bottom_[i]);
    radius_ = o->radius_;
    step_ = o->step_;
    editPassword_ = o->editPassword_;
    markNumber_ = o->markNumber_;
    copyPassword_ = o->copyPassword_;
    name_ = o->name_;
}

void CSeal::ForEachInner(const std::function<void(CBasicObj&)>& fn)
{
    CBasicObj::ForEachInner(fn);
    if (ring_)
        fn(*ring_);
    if (star_)
        fn(*star_);
    for (auto& b : bottom_)
        if (b)
            fn(*b);
    for (auto& line : chars_)
        for (auto& c : line)
            fn(*c);
}

void CSeal::Draw(ViewContext& view, Surface& dc) const
{
    if (mirel::ShapeCanvas::LeavesOut(*this, view, dc))
        return;
    // Every part finds its place through the seal (its parent); the
    // background stays transparent, so the text under the seal shows
    // between its strokes.
    const mirel::BkMode oldMode = dc.setBkMode(mirel::BkMode::Transparent);
    const mirel::Brush oldBrush = dc.setBrush(mirel::Brush::hollow());
    if (ring_)
        ring_->Draw(view, dc);
    if (star_)
        star_->Draw(view, dc);
    for (const auto& b : bottom_)
        if (b)
            b->Draw(view, dc);
    for (const auto& line : chars_)
        for (const auto& c : line)
            c->Draw(view, dc);
    dc.setBrush(oldBrush);
    dc.setBkMode(oldMode);
    CBasicObj::Draw(view, dc);
}

// Each part's bounds are seal-relative, so they are shifted by the seal's normalised top-left
// before the join. The star and the characters can only widen the rectangle that the ring's
// outline has already grown.
Rect CSeal::GetBoundRect() const
{
    const Rect r = GetRect().Normalized();
    Rect out = ring_ ? mirel::InflatedWithin(r, mirel::OutlineReach(ring_->Outline())) : r;
    auto join = [&](const CBasicObj& part) {
        const Rect p = part.GetBoundRect().Normalized().Offset(r.left, r.top);
        out = { std::min(out.left, p.left), std::min(out.top, p.top), std::max(out.right, p.right),
            std::max(out.bottom, p.bottom) };
    };
    if (star_)
        join(*star_);
    for (const auto& line : chars_)
        for (const auto& c : line)
            join(*c);
    return out;
}

std::vector<CRotateChar*> CSeal::Chars(Line line) const
{
    std::vector<CRotateChar*> out;
    for (const auto& c : chars_[line])
        out.push_back(c.get());
    return out;
}

CTextFrame* CSeal::BottomText(int which) const
{
    return which == 1 || which == 2 ? bottom_[which - 1].get() : nullptr;
}

void CSeal::Touch(ViewContext* view)
{
    Invalidate(view);
    MarkModified();
}

// The centre is the seal's middle in seal-relative units, so a 390 x 390 seal arranges its lines
// around (195, 195) wherever it stands.
void CSeal::Arrange(Line line)
{
    const Rect r = GetRect();
    const int cx = Held(Wide(r) / 2);
    const int cy = Held(Tall(r) / 2);
    mirel::ArrangeOnCircle(Chars(line), cx, cy, radius_[line], step_[line],
        line == Upper ? mirel::CirclePlace::Top : mirel::CirclePlace::Bottom);
}

void CSeal::SetRadius(ViewContext* view, Line line, int radius)
{
    radius_[line] = radius;
    Arrange(line);
    Touch(view);
}

void CSeal::SetStep(ViewContext* view, Line line, int step)
{
    step_[line] = step;
    Arrange(line);
    Touch(view);
}

// A move keeps the width and height, and the parts need nothing because they count from the
// corner. Only a size change refits them, working from the old size.
void CSeal::SetRect(int l, int t, int r, int b)
{
    const Rect before = GetRect();
    CBasicObj::SetRect(l, t, r, b);
    const Rect after = GetRect();
    if (Wide(after) != Wide(before) || Tall(after) != Tall(before))
        FitParts(Held(Wide(before)), Held(Tall(before)));
}

// The star keeps its size and is recentred: a 195-wide star in a 500 x 500 seal goes to 153
// through 348. A straight text keeps its distance from the bottom edge: a top of 300 in a 390-high
// seal sits 90 up, and becomes 410 at height 500.
void CSeal::FitParts(int oldWidth, int oldHeight)
{
    const Rect r = GetRect();
    const int64_t w = Wide(r);
    const int64_t h = Tall(r);
    if (ring_)
        ring_->SetRectDirect(0, 0, Held(w), Held(h));
    if (star_) {
        const Rect s = star_->GetRect();
        const int64_t sw = Wide(s);
        const int64_t sh = Tall(s);
        star_->SetRectDirect(
            Held(w / 2 - sw / 2), Held(h / 2 - sh / 2), Held(w / 2 - sw / 2 + sw), Held(h / 2 - sh / 2 + sh));
    }
    for (auto& b : bottom_)
        if (b) {
            const Rect br = b->GetRect();
            const int64_t fromBottom = int64_t(oldHeight) - br.top;
            b->SetRectDirect(0, Held(h - fromBottom), Held(w), Held(h - fromBottom + Tall(br)));
            // Only a width change alters the box's width, so only then is a new layout of its text
            // requested.
            if (w != oldWidth)
                b->SetNeedsLayout(true);
        }
    Arrange(Upper);
    Arrange(Lower);
}

// The centre stays where it is on the page. A seal at (100, 100, 490, 490) has centre (295, 295),
// and radius 150 gives (145, 145, 445, 445). SetRect then refits the parts, and the straight texts
// are laid out again. A radius of zero or less is ignored.
void CSeal::SetRingRadius(ViewContext* view, int radius)
{
    if (radius <= 0)
        return;
    Invalidate(view);
    const Rect r = GetRect();
    const int64_t cx = r.left + Wide(r) / 2;
    const int64_t cy = r.top + Tall(r) / 2;
    SetRect(Held(cx - radius), Held(cy - radius), Held(cx + radius), Held(cy + radius));
    for (auto& b : bottom_)
        if (b)
            mirel::RelayoutAll(*b, view);
    Touch(view);
}

int CSeal::RingRadius() const
{
    return Held(Wide(GetRect()) / 2);
}

int CSeal::RingLineStyle() const
{
    return ring_ ? ring_->GetLineStyle(0) : 5;
}

void CSeal::SetRingLineStyle(ViewContext* view, int style)
{
    if (!ring_)
        return;
    ring_->SetLineStyle(nullptr, style, 0);
    Touch(view);
}

int CSeal::StarRadius() const
{
    return star_ ? Held(Wide(star_->GetRect()) / 2) : 150;
}

void CSeal::SetStarRadius(ViewContext* view, int radius)
{
    if (!star_ || radius <= 0)
        return;
    Invalidate(view);
    const Rect r = GetRect();
    // Radius 100 in a 390 x 390 seal gives 95 through 295 on each axis, centred in seal-relative
    // units.
    star_->SetRectDirect(
        Held(Wide(r) / 2 - radius), Held(Tall(r) / 2 - radius), Held(Wide(r) / 2 + radius), Held(Tall(r) / 2 + radius));
    Touch(view);
}

void CSeal::ShowStar(ViewContext* view, bool on)
{
    if (on == HasStar())
        return;
    Invalidate(view);
    if (!on) {
        star_.reset();
    } else {
        const Rect r = GetRect();
        star_ = std::make_unique<CDrawRect>(CDrawRect::Star5);
        star_->SetRectDirect(Held(Wide(r) / 4), Held(Tall(r) / 4), Held(3 * Wide(r) / 4), Held(3 * Tall(r) / 4));
        // The star takes SealColor rather than kSealRed, so a new star matches a recoloured seal.
        star_->SetOutline({ 5, SealColor(), 2 });
        star_->SetNoFill(nullptr, 0);
        star_->SetFillColor(nullptr, SealColor());
        AdoptPart(star_.get());
    }
    Touch(view);
}

uint32_t CSeal::SealColor() const
{
    if (ring_)
        return ring_->GetLineColor(0);
    if (!chars_[Upper].empty())
        return chars_[Upper].front()->GetTextColor();
    return mirel::kSealRed;
}

void CSeal::SetSealColor(ViewContext* view, uint32_t color)
{
    if (ring_)
        ring_->SetLineColor(nullptr, color, 0);
    if (star_)
        star_->SetFillColor(nullptr, color);
    for (auto& line : chars_)
        EachChar(line, [&](CRotateChar& c) { c.SetTextColor(nullptr, color); });
    for (auto& b : bottom_)
        if (b) {
            // The colour covers both the box's existing text and its typing attributes, so text
            // typed later matches.
            mirel::SetCharFormat(*b, {}, b->EndPosition(), mirel::kAttrColor, color);
            mirel::SentenceAttributes typing = b->TypingAttributes();
            typing.color = color;
            b->SetTypingAttributes(typing);
        }
    Touch(view);
}

void CSeal::AppendContextMenu(std::vector<mirel::MenuEntry>& menu, bool) const
{
    menu.push_back({ 33225, "&E.编辑印章...", {} });
    menu.push_back({ 33363, "设置印章密码...", {} });
}
