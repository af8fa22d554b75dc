/*
 * Implements the rectangular seal, a text frame that also carries a password, a mark number and a
 * spare string. MakeNew builds one with a fixed size, red text and border, and a new mark.
 * Serialize writes the text frame's record and then the seal fields, some of them only from later
 * schemas. CopyFrom and the context menu extend those of the text frame.
 */
#include "graphics/seal_record.h"
#include "model/record_schema.h"
#include "platform/cells.h"
#include "text/text_edit.h"

MIREL_IMPLEMENT_CLASS(CRectSeal, &CTextFrame::kClass, 2002)

using mirel::Archive;
using namespace mirel::seal_record;

CRectSeal::CRectSeal() = default;

std::unique_ptr<CRectSeal> CRectSeal::MakeNew(int x, int y)
{
    auto seal = std::make_unique<CRectSeal>();
    // A new seal is 200 wide and 230 high, with its top left corner at (x, y).
    seal->SetRectDirect(x, y, x + 200, y + 230);
    seal->SetEditing(false);
    mirel::SentenceAttributes attrs = seal->TypingAttributes();
    attrs.sizeCode = 24;
    attrs.color = mirel::kSealRed;
    // The content is reset with the seal attributes before the text goes in. The same attributes
    // are set again as typing attributes afterwards, so later typing keeps the size and colour.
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
    // Layout runs after the border, margin and paragraph format are set, so the text is placed
    // with them.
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
    // The password and mark number are in every schema. The wrap fields come only from 2001, and
    // the spare string only from 2002.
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
    // The seal fields are copied only when other is a CRectSeal; otherwise only the text frame
    // part is taken.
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
