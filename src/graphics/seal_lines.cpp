// The character lines and the straight texts of a round seal.
#include "graphics/seal_record.h"
#include "platform/cells.h"
#include "text/text_edit.h"

using mirel::Rect;
using namespace mirel::seal_record;

namespace {

// 宋体
const std::string kSongTi = "\xCB\xCE\xCC\xE5";

// One character of GBK text: a double-byte pair or a single byte.
std::vector<std::string> SplitCharacters(const std::string& gbk)
{
    std::vector<std::string> out;
    for (size_t i = 0; i < gbk.size();) {
        const auto lead = static_cast<unsigned char>(gbk[i]);
        // A byte from 0x81 to 0xFE with another byte after it starts a pair. A lead byte in the
        // last position stands alone.
        const size_t n = lead >= 0x81 && lead != 0xFF && i + 1 < gbk.size() ? 2 : 1;
        // Single bytes below 0x20 are dropped. Example: "A\x01B" gives "A" and "B".
        if (lead >= 0x20 || n == 2)
            out.push_back(gbk.substr(i, n));
        i += n;
    }
    return out;
}

} // namespace

void CSeal::SetLineText(ViewContext* view, Line line, const std::string& gbk)
{
    // Invalidate runs while the old characters are still in place; Touch runs only after the new
    // ones are arranged.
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
        // The defaults are size 14, weight 700 and seal red.
        model = &defaults;
    }
    std::vector<std::unique_ptr<CRotateChar>> made;
    for (const std::string& ch : SplitCharacters(gbk)) {
        // A line holds at most kMaxSealLineChars characters, and the rest of the text is ignored.
        if (made.size() >= mirel::kMaxSealLineChars)
            break;
        auto c = std::make_unique<CRotateChar>();
        c->CopyFrom(*model);
        // Each copy takes the model's font but starts unturned; Arrange then lays out the whole
        // line.
        c->SetAngle(0);
        c->SetText(nullptr, ch);
        c->SetParent(this);
        made.push_back(std::move(c));
    }
    // The old characters are released only here, after every copy has been made, because the model
    // may be one of them.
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

void CSeal::SetLineWeight(ViewContext* view, Line line, int weight)
{
    ForLine(view, line, true, [&](CRotateChar& c) { c.SetWeight(nullptr, weight); });
}

void CSeal::SetLineItalic(ViewContext* view, Line line, int italic)
{
    ForLine(view, line, true, [&](CRotateChar& c) { c.SetItalic(nullptr, italic); });
}

void CSeal::SetLineColor(ViewContext* view, Line line, uint32_t color)
{
    ForLine(view, line, false, [&](CRotateChar& c) { c.SetTextColor(nullptr, color); });
}

void CSeal::SetLineSize(ViewContext* view, Line line, int sizeCode)
{
    ForLine(view, line, true, [&](CRotateChar& c) { c.SetFontSize(nullptr, sizeCode); });
}

void CSeal::SetLineFace(ViewContext* view, Line line, const std::string& gbk)
{
    ForLine(view, line, true, [&](CRotateChar& c) { c.SetFaceName(nullptr, gbk); });
}

void CSeal::SetLineScale(ViewContext* view, Line line, int percent)
{
    ForLine(view, line, true, [&](CRotateChar& c) { c.SetHorzScale(nullptr, percent); });
}

int CSeal::LineWeight(Line line) const
{
    // Each line getter reports the first character's value. For an empty line it returns a fixed
    // default: weight 400, italic 0, colour 0, size code -9, the kSongTi face, or scale 100.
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
    // Only 1 and 2 name a bottom text, and they map to bottom_[0] and bottom_[1].
    if (which != 1 && which != 2)
        return;
    auto& box = bottom_[which - 1];
    Invalidate(view);
    if (gbk.empty()) {
        // Empty text removes the frame altogether.
        box.reset();
        Touch(view);
        return;
    }
    const Rect r = GetRect();
    if (!box) {
        box = std::make_unique<CTextFrame>();
        // A new frame spans the seal's full width and its lowest 130 units, in coordinates
        // relative to the seal.
        box->SetRectDirect(0, Held(Tall(r) - 130), Held(Wide(r)), Held(Tall(r)));
        box->SetParent(this);
    }
    mirel::SentenceAttributes attrs = box->TypingAttributes();
    // Only an empty frame still in colour 0 is switched to seal red; a colour already chosen is
    // kept.
    if (box->IsTextEmpty() && attrs.color == 0)
        attrs.color = mirel::kSealRed;
    std::string cells = mirel::ToCells(gbk, false);
    // The content is cleared and refilled, and then alignment and colour are applied from the
    // start to the end so all of the text shares them.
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
    // Trailing CR and LF characters are stripped from the end of the result.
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
    // The frame keeps its left, right and height; only its top moves.
    box->SetRectDirect(r.left, top, r.right, Held(top + Tall(r)));
    Touch(view);
}

void CSeal::SetBottomElongated(ViewContext* view, int which, bool on)
{
    CTextFrame* box = BottomText(which);
    if (!box)
        return;
    // On means 80 percent width. Both the existing text and the typing attributes change, so newly
    // typed text matches.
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
    // An empty face name keeps the current face, while size and weight are always applied.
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
