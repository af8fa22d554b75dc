/*
 * Implements CSentence, a run of two-byte text cells with interned attributes, an optional inline
 * object and a cached single-byte flag. Setting text pads it to whole cells and tells the parent
 * row when the length changed. Setting an object replaces the text with a single placeholder cell.
 * Serialization writes the rectangle, then the attributes with the object, then the text, and
 * loading rebuilds them in that order. Caret x and hit testing both use ComputeGlyphPositions, so
 * they agree with justified drawing.
 */
#include "text/sentence.h"

#include "model/archive.h"
#include "platform/cells.h"
#include "platform/messages.h"
#include "platform/muldiv.h"
#include "platform/prompt.h"
#include "text/attribute_list.h"
#include "text/glyph_positions.h"
#include "text/text_measure.h"
#include "text/text_row.h"

#include <algorithm>

MIREL_IMPLEMENT_CLASS(CSentence, &CBasicObj::kClass, 2000)

namespace {
// "□" in GBK.
constexpr std::string_view kCheckBox = "\xA1\xF5";
constexpr std::string_view kCheckBoxCommand = "CHECKBOX()";
} // namespace

CSentence::CSentence() = default;
CSentence::~CSentence() = default;

void CSentence::SetText(std::string cells)
{
    // An odd byte count gets a zero byte so the text is whole cells; "abc" becomes 4 bytes.
    if (cells.size() % 2)
        cells.push_back('\0');
    // Compared before text_ is replaced; an edit that keeps the same length does not notify the
    // row.
    const bool lengthChanged = cells.size() != text_.size();
    text_ = mirel::PooledBytes(cells);
    singleByte_ = mirel::IsSingleByteText(cells);
    if (lengthChanged)
        if (auto* row = mirel::DynamicCast<CTextRow>(GetParent()))
            row->TextChanged();
}

std::unique_ptr<CBasicObj> CSentence::SetFollowObj(std::unique_ptr<CBasicObj> obj)
{
    // Walks up the parent chain from this sentence; if obj is found there, it is handed back
    // unset, so a non-null return means refusal.
    if (obj) {
        // An object that holds this sentence somewhere inside cannot be
        // carried by it: that would make the object its own ancestor.
        for (const CBasicObj* p = this; p; p = p->GetParent())
            if (p == obj.get())
                return obj;
    }
    // Passing null drops the current object, returns null and leaves the text as it is.
    followObj_ = std::move(obj);
    if (followObj_) {
        followObj_->SetParent(this);
        SetText(std::string("\x16\0", 2));
    }
    return nullptr;
}

std::unique_ptr<CBasicObj> CSentence::TakeFollowObj()
{
    // The parent link is cleared before ownership leaves; the text keeps its placeholder cell.
    if (followObj_)
        followObj_->SetParent(nullptr);
    return std::move(followObj_);
}

void CSentence::Serialize(mirel::Archive& ar)
{
    // Only the rectangle of the base record: no lock or no-print here.
    if (ar.IsStoring()) {
        ar.WriteRect(rect_);
        mirel::WriteSentenceAttributes(ar, attrs_.get(), followObj_.get());
        ar.WriteString(text_.view());
        return;
    }
    rect_ = ar.ReadRect();
    std::unique_ptr<CBasicObj> follow;
    mirel::SentenceAttributes read;
    mirel::ReadSentenceAttributes(ar, read, follow);
    attrs_ = mirel::SharedSentenceAttributes::Interned(read);
    std::string text = ar.ReadString();
    // Charged at the padded length, the same padding SetText applies.
    ar.Charge(mirel::PooledBytes::Footprint(text.size() + text.size() % 2));
    SetText(std::move(text));
    // The object goes in after the text, because SetFollowObj overwrites the text with the
    // placeholder cell.
    if (follow)
        SetFollowObj(std::move(follow));
}

// ---------------------------------------------------------------- formatting

int CSentence::GetLineHeight() const
{
    if (followObj_)
        return mirel::InlineObjectHeight(*followObj_) * 10;
    return GetFontHeight();
}

int CSentence::GetFontHeight() const
{
    const int size = mirel::SizeToHundredthsMm(attrs_.get().sizeCode);
    // Script types 1 and 2 use three quarters of the size; 500 becomes 375.
    return (attrs_.get().senType == 1 || attrs_.get().senType == 2) ? mirel::MulDiv(size, 75, 100) : size;
}

int CSentence::GetCharAdvance() const
{
    // The size in 0.01 mm is rounded to 0.1 mm before the character margin is added: 423 gives 42
    // plus charMargin.
    return (mirel::SizeToHundredthsMm(attrs_.get().sizeCode) + 5) / 10 + attrs_.get().charMargin;
}

std::string CSentence::GetFaceName(int* singleByte) const
{
    if (singleByte)
        *singleByte = text_.empty() ? 0 : (singleByte_ ? 1 : 0);
    return attrs_.get().faceName;
}

bool CSentence::SetFaceName(ViewContext*, const std::string& name)
{
    // Only text that is not single-byte requires a printable face name.
    if (!IsSingleByte() && !mirel::IsPrintableFaceName(name))
        return false;
    attrs_.Mutable().faceName = name;
    return true;
}

bool CSentence::SetAutoCommand(ViewContext*, const std::string& command)
{
    // CHECKBOX() is accepted only when the text, after any leading paragraph mark and trimmed of
    // spaces and tabs, is exactly kCheckBox. Otherwise a message is shown and the attributes stay
    // unchanged.
    if (command == kCheckBoxCommand) {
        std::string_view cells = text_.view();
        if (StartsParagraph())
            cells.remove_prefix(2);
        // Cell by cell: a blank beside the box makes the sentence look single-byte.
        std::string text = mirel::FromCells(cells, false);
        const size_t first = text.find_first_not_of(" \t");
        const size_t last = text.find_last_not_of(" \t");
        const std::string_view trimmed
            = first == std::string::npos ? std::string_view() : std::string_view(text).substr(first, last - first + 1);
        if (trimmed != kCheckBox) {
            mirel::ShowComponentMessage("只能对单个字符“□”设置自动指令“CHECKBOX()”。", mirel::PromptIcon::Information);
            return false;
        }
    }
    attrs_.Mutable().autoCommand = command;
    // Any non-empty command sets the colour; clearing the command resets both colour and underline
    // to 0.
    if (!command.empty()) {
        attrs_.Mutable().color = 0xFF0000;
    } else {
        attrs_.Mutable().color = 0;
        attrs_.Mutable().underline = 0;
    }
    return true;
}

int CSentence::SetFormatByCode(ViewContext* view, int code, const mirel::AttrValue& v)
{
    using namespace mirel;
    // Every known code returns 1 whatever its setter reports (a refused face name still gives 1);
    // an unknown code gives 0.
    switch (code) {
    case kAttrFaceName:
        SetFaceName(view, v.text);
        return 1;
    case kAttrSizeCode:
        SetFontSize(view, v.Int());
        return 1;
    case kAttrColor:
        SetTextColor(view, v.Color());
        return 1;
    case kAttrWeight:
        SetWeight(view, v.Int());
        return 1;
    case kAttrItalic:
        SetItalic(view, v.Int());
        return 1;
    case kAttrCharMargin:
        SetCharSpacing(view, v.Int());
        return 1;
    case kAttrUnderline:
        SetUnderline(view, v.Int());
        return 1;
    case kAttrStrikeOut:
        SetStrikeOut(view, v.Int());
        return 1;
    case kAttrScale:
        SetHorzScale(view, v.Int());
        return 1;
    case kAttrSenType:
        SetScriptType(view, v.Int());
        return 1;
    case kAttrAutoCommand:
        SetAutoCommand(view, v.text);
        return 1;
    case kAttrEffect:
        SetTextEffect(view, v.Int());
        return 1;
    case kAttrBackColor:
        SetBackColor(view, v.Color());
        return 1;
    default:
        return 0;
    }
}

// ---------------------------------------------------------------- positions

int CSentence::GetCaretX(int offset) const
{
    // The buffer is reused per thread, but the positions are recomputed on every call.
    thread_local mirel::GlyphPositions g;
    mirel::ComputeGlyphPositions(*this, g);
    // A byte offset is clamped and halved into a cell, and the edge in 0.01 mm is rounded to 0.1
    // mm: 1234 gives 123.
    const int cell = std::clamp(offset, 0, GetTextLength()) / 2;
    return static_cast<int>((g.edges[static_cast<size_t>(cell)] + 5) / 10);
}

int CSentence::HitTest(int x) const
{
    // A point in the left half of the object gives 0, otherwise 2, which is after the placeholder
    // cell.
    if (followObj_)
        return x * 2 < mirel::InlineObjectWidth(*followObj_) ? 0 : 2;
    // The caret goes before the character whose drawn glyph has its centre
    // right of the point; the extra width justification put after a glyph
    // belongs to the place after it.
    thread_local mirel::GlyphPositions g;
    mirel::ComputeGlyphPositions(*this, g);
    const long long target = static_cast<long long>(x) * 10;
    const int cells = GetTextLength() / 2;
    for (int k = g.first; k < cells; ++k) {
        const size_t i = static_cast<size_t>(k);
        // For a first cell at edge 0 with advance 300, x 15 gives target 150 and returns 0, while
        // x 16 moves on to the next cell.
        if (g.edges[i] + g.natural[i] / 2 >= target)
            return 2 * k;
    }
    // A point right of every glyph centre puts the caret at the end of the text.
    return GetTextLength();
}

namespace mirel {

bool Mergeable(const CSentence& a, const CSentence& b)
{
    // Runs carrying an object never merge; if either text is empty, the single-byte check is
    // skipped.
    if (a.FollowObj() || b.FollowObj())
        return false;
    if (!a.Attributes().SameFormat(b.Attributes()))
        return false;
    if (a.GetTextLength() > 0 && b.GetTextLength() > 0 && a.IsSingleByte() != b.IsSingleByte())
        return false;
    return true;
}

} // namespace mirel
