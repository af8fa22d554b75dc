#include "graphics/seals.h"

#include "graphics/shape_canvas.h"
#include "model/archive.h"
#include "model/record_schema.h"
#include "model/view_context.h"
#include "platform/cells.h"
#include "platform/muldiv.h"
#include "surface/surface.h"
#include "text/text_edit.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <numbers>
#include <random>

MIREL_IMPLEMENT_CLASS(CSeal, &CBasicObj::kClass, 2004)
MIREL_IMPLEMENT_CLASS(CRectSeal, &CTextFrame::kClass, 2002)

using mirel::Archive;
using mirel::ArchiveError;
using mirel::Point;
using mirel::Rect;

namespace mirel {

void ArrangeOnCircle(const std::vector<CRotateChar*>& chars, int cx, int cy, int radius, int step, CirclePlace place)
{
    const int n = static_cast<int>(chars.size());
    if (n == 0)
        return;
    // In 64 bits: a record read from a file may hold any radius and step.
    const int64_t half = MulDiv(step, n - 1, 2);
    int64_t angle = 0;
    int64_t next = step;
    int64_t turnBase = 0;
    switch (place) {
    case CirclePlace::Top:
        angle = 2700 - half;
        turnBase = 2700;
        break;
    case CirclePlace::Bottom:
        angle = 900 + half;
        next = -int64_t(step);
        turnBase = 900;
        break;
    case CirclePlace::Left:
        angle = 1800 + half;
        next = -int64_t(step);
        turnBase = 1800;
        break;
    case CirclePlace::Right:
        angle = -half;
        turnBase = 0;
        break;
    }
    for (CRotateChar* c : chars) {
        const double a = static_cast<double>(angle) * std::numbers::pi / 1800.0;
        const Rect r = c->GetRect();
        const int64_t w = int64_t(r.right) - r.left;
        const int64_t h = int64_t(r.bottom) - r.top;
        const int64_t x = cx + static_cast<int64_t>(radius * std::cos(a));
        const int64_t y = cy + static_cast<int64_t>(radius * std::sin(a));
        c->SetRectDirect(
            Rect::Held(x - w / 2), Rect::Held(y - h / 2), Rect::Held(x - w / 2 + w), Rect::Held(y - h / 2 + h));
        if (c->IsRotatable())
            c->SetAngle(Rect::Held(turnBase - angle));
        angle += next;
    }
}

int32_t DrawSealMark()
{
    static std::mt19937 generator(static_cast<uint32_t>(std::chrono::system_clock::now().time_since_epoch().count()));
    return std::uniform_int_distribution<int32_t>(100000000, 999999999)(generator);
}

} // namespace mirel

namespace {

template <class T> void SealField(Archive& ar, T& v)
{
    if (ar.IsStoring())
        ar.WriteI32(static_cast<int32_t>(v));
    else
        v = static_cast<T>(ar.ReadI32());
}

void BoundedString(Archive& ar, std::string& s, const char* what)
{
    if (ar.IsStoring()) {
        ar.WriteString(s);
        return;
    }
    s = ar.ReadString();
    if (s.size() > mirel::kMaxSealStringBytes)
        throw ArchiveError(ArchiveError::Kind::BadRecord, std::string("seal ") + what + " longer than a seal keeps");
}

// Sizes in 64 bits: a rectangle read from a file may span more than int.
int64_t Wide(const Rect& r)
{
    return int64_t(r.right) - r.left;
}

int64_t Tall(const Rect& r)
{
    return int64_t(r.bottom) - r.top;
}

int32_t Held(int64_t v)
{
    return Rect::Held(v);
}

// 宋体
const std::string kSongTi = "\xCB\xCE\xCC\xE5";

// One character of GBK text: a double-byte pair or a single byte.
std::vector<std::string> SplitCharacters(const std::string& gbk)
{
    std::vector<std::string> out;
    for (size_t i = 0; i < gbk.size();) {
        const auto lead = static_cast<unsigned char>(gbk[i]);
        const size_t n = lead >= 0x81 && lead != 0xFF && i + 1 < gbk.size() ? 2 : 1;
        if (lead >= 0x20 || n == 2)
            out.push_back(gbk.substr(i, n));
        i += n;
    }
    return out;
}

} // namespace

// ---------------------------------------------------------------- CSeal

CSeal::CSeal() = default;
CSeal::~CSeal() = default;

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

void CSeal::AdoptPart(CBasicObj* part)
{
    if (part)
        part->SetParent(this);
}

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

void CSeal::SetLineText(ViewContext* view, Line line, const std::string& gbk)
{
    Invalidate(view);
    // The new characters take the line's present font (or the first
    // line's for an empty second line, or the defaults of a new seal).
    const CRotateChar* model = !chars_[line].empty() ? chars_[line].front().get()
        : !chars_[1 - line].empty()                  ? chars_[1 - line].front().get()
                                                     : nullptr;
    CRotateChar defaults;
    if (!model) {
        defaults.SetFontSize(nullptr, 14);
        defaults.SetWeight(nullptr, 700);
        defaults.SetTextColor(nullptr, mirel::kSealRed);
        model = &defaults;
    }
    std::vector<std::unique_ptr<CRotateChar>> made;
    for (const std::string& ch : SplitCharacters(gbk)) {
        if (made.size() >= mirel::kMaxSealLineChars)
            break;
        auto c = std::make_unique<CRotateChar>();
        c->CopyFrom(*model);
        c->SetAngle(0);
        c->SetText(nullptr, ch);
        c->SetParent(this);
        made.push_back(std::move(c));
    }
    chars_[line] = std::move(made);
    Arrange(line);
    Touch(view);
}

std::string CSeal::LineText(Line line) const
{
    std::string out;
    for (const auto& c : chars_[line])
        out += c->GetText();
    return out;
}

namespace {

template <class Fn> void EachChar(std::vector<std::unique_ptr<CRotateChar>>& line, Fn&& fn)
{
    for (auto& c : line)
        fn(*c);
}

} // namespace

void CSeal::SetLineWeight(ViewContext* view, Line line, int weight)
{
    EachChar(chars_[line], [&](CRotateChar& c) { c.SetWeight(nullptr, weight); });
    Arrange(line);
    Touch(view);
}

void CSeal::SetLineItalic(ViewContext* view, Line line, int italic)
{
    EachChar(chars_[line], [&](CRotateChar& c) { c.SetItalic(nullptr, italic); });
    Arrange(line);
    Touch(view);
}

void CSeal::SetLineColor(ViewContext* view, Line line, uint32_t color)
{
    EachChar(chars_[line], [&](CRotateChar& c) { c.SetTextColor(nullptr, color); });
    Touch(view);
}

void CSeal::SetLineSize(ViewContext* view, Line line, int sizeCode)
{
    EachChar(chars_[line], [&](CRotateChar& c) { c.SetFontSize(nullptr, sizeCode); });
    Arrange(line);
    Touch(view);
}

void CSeal::SetLineFace(ViewContext* view, Line line, const std::string& gbk)
{
    EachChar(chars_[line], [&](CRotateChar& c) { c.SetFaceName(nullptr, gbk); });
    Arrange(line);
    Touch(view);
}

void CSeal::SetLineScale(ViewContext* view, Line line, int percent)
{
    EachChar(chars_[line], [&](CRotateChar& c) { c.SetHorzScale(nullptr, percent); });
    Arrange(line);
    Touch(view);
}

int CSeal::LineWeight(Line line) const
{
    return chars_[line].empty() ? 400 : chars_[line].front()->GetWeight();
}

int CSeal::LineItalic(Line line) const
{
    return chars_[line].empty() ? 0 : chars_[line].front()->GetItalic();
}

uint32_t CSeal::LineColor(Line line) const
{
    return chars_[line].empty() ? 0 : chars_[line].front()->GetTextColor();
}

int CSeal::LineSize(Line line) const
{
    return chars_[line].empty() ? -9 : chars_[line].front()->GetFontSize();
}

std::string CSeal::LineFace(Line line) const
{
    return chars_[line].empty() ? kSongTi : chars_[line].front()->GetFaceName();
}

int CSeal::LineScale(Line line) const
{
    return chars_[line].empty() ? 100 : chars_[line].front()->GetHorzScale();
}

void CSeal::SetBottomText(ViewContext* view, int which, const std::string& gbk)
{
    if (which != 1 && which != 2)
        return;
    auto& box = bottom_[which - 1];
    Invalidate(view);
    if (gbk.empty()) {
        box.reset();
        Touch(view);
        return;
    }
    const Rect r = GetRect();
    if (!box) {
        box = std::make_unique<CTextFrame>();
        box->SetRectDirect(0, Held(Tall(r) - 130), Held(Wide(r)), Held(Tall(r)));
        box->SetParent(this);
    }
    mirel::SentenceAttributes attrs = box->TypingAttributes();
    if (box->IsTextEmpty() && attrs.color == 0)
        attrs.color = mirel::kSealRed;
    std::string cells = mirel::ToCells(gbk, false);
    box->ResetContent(attrs);
    mirel::InsertCells(*box, {}, cells, attrs);
    mirel::SetParagraphFormat(*box, {}, box->EndPosition(), mirel::kAttrAlignment, 1);
    mirel::SetCharFormat(*box, {}, box->EndPosition(), mirel::kAttrColor, attrs.color);
    box->SetTypingAttributes(attrs);
    mirel::RelayoutAll(*box, view);
    Touch(view);
}

std::string CSeal::BottomTextOf(int which) const
{
    const CTextFrame* box = BottomText(which);
    if (!box)
        return {};
    std::string text = mirel::FromCells(mirel::GetAllCells(*box), false);
    while (!text.empty() && (text.back() == '\r' || text.back() == '\n'))
        text.pop_back();
    return text;
}

void CSeal::SetBottomTop(ViewContext* view, int which, int top)
{
    CTextFrame* box = BottomText(which);
    if (!box)
        return;
    Invalidate(view);
    const Rect r = box->GetRect();
    box->SetRectDirect(r.left, top, r.right, Held(top + Tall(r)));
    Touch(view);
}

void CSeal::SetBottomElongated(ViewContext* view, int which, bool on)
{
    CTextFrame* box = BottomText(which);
    if (!box)
        return;
    mirel::SetCharFormat(*box, {}, box->EndPosition(), mirel::kAttrScale, on ? 80 : 100);
    mirel::SentenceAttributes typing = box->TypingAttributes();
    typing.scale = on ? 80 : 100;
    box->SetTypingAttributes(typing);
    mirel::RelayoutAll(*box, view);
    Touch(view);
}

void CSeal::SetBottomFont(ViewContext* view, int which, const std::string& faceGbk, int sizeCode, int weight)
{
    CTextFrame* box = BottomText(which);
    if (!box)
        return;
    const mirel::TextPosition end = box->EndPosition();
    if (!faceGbk.empty())
        mirel::SetCharFormat(*box, {}, end, mirel::kAttrFaceName, faceGbk);
    mirel::SetCharFormat(*box, {}, end, mirel::kAttrSizeCode, sizeCode);
    mirel::SetCharFormat(*box, {}, end, mirel::kAttrWeight, weight);
    mirel::SentenceAttributes typing = box->TypingAttributes();
    if (!faceGbk.empty())
        typing.faceName = faceGbk;
    typing.sizeCode = sizeCode;
    typing.weight = weight;
    box->SetTypingAttributes(typing);
    mirel::RelayoutAll(*box, view);
    Touch(view);
}

void CSeal::SetRect(int l, int t, int r, int b)
{
    const Rect before = GetRect();
    CBasicObj::SetRect(l, t, r, b);
    const Rect after = GetRect();
    if (Wide(after) != Wide(before) || Tall(after) != Tall(before))
        FitParts(Held(Wide(before)), Held(Tall(before)));
}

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
            if (w != oldWidth)
                b->SetNeedsLayout(true);
        }
    Arrange(Upper);
    Arrange(Lower);
}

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

// ---------------------------------------------------------------- CRectSeal

CRectSeal::CRectSeal() = default;

std::unique_ptr<CRectSeal> CRectSeal::MakeNew(int x, int y)
{
    auto seal = std::make_unique<CRectSeal>();
    seal->SetRectDirect(x, y, x + 200, y + 230);
    seal->SetEditing(false);
    mirel::SentenceAttributes attrs = seal->TypingAttributes();
    attrs.sizeCode = 24;
    attrs.color = mirel::kSealRed;
    seal->ResetContent(attrs);
    // 方型印章
    mirel::InsertCells(*seal, {}, mirel::ToCells("\xB7\xBD\xD0\xCD\xD3\xA1\xD5\xC2", false), attrs);
    seal->SetTypingAttributes(attrs);
    mirel::TextObjAttributes& frame = seal->MutableTextAttributes();
    frame.topMargin = 0;
    seal->SetEdges(1, 1, 1, 1);
    seal->lineStyle_ = 104;
    seal->lineColor_ = mirel::kSealRed;
    mirel::SetParagraphFormat(*seal, {}, seal->EndPosition(), mirel::kAttrAlignment, 1);
    mirel::RelayoutAll(*seal);
    seal->markNumber_ = mirel::DrawSealMark();
    return seal;
}

void CRectSeal::Serialize(Archive& ar)
{
    const uint32_t schema = mirel::CheckedRecordSchema(ar, kClass, 2000);
    // Schema 2000 holds the older text-box form, 2001 and 2002 the present one.
    CTextObj::Serialize(ar);
    SerializeFrameFields(ar);
    if (schema > 2000)
        SerializeWrapFields(ar);
    BoundedString(ar, password_, "password");
    SealField(ar, markNumber_);
    if (schema > 2001)
        BoundedString(ar, spare_, "text");
}

void CRectSeal::CopyFrom(const CBasicObj& other)
{
    CTextFrame::CopyFrom(other);
    if (const auto* o = mirel::DynamicCast<CRectSeal>(&other)) {
        password_ = o->password_;
        markNumber_ = o->markNumber_;
        spare_ = o->spare_;
    }
}

void CRectSeal::AppendContextMenu(std::vector<mirel::MenuEntry>& menu, bool borderHit) const
{
    CTextFrame::AppendContextMenu(menu, borderHit);
    menu.push_back({ 33363, "设置印章密码...", {} });
}
