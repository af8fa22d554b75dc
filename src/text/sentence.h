#pragma once
// CSentence: one run of uniformly formatted characters inside a row. Text
// is held in two-byte cells (see platform/cells.h).
#include "model/basic_obj.h"
#include "model/pooled_bytes.h"
#include "text/attributes.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

class CSentence : public CBasicObj {
    MIREL_DECLARE_CLASS(CSentence)
public:
    CSentence();
    ~CSentence() override;
    void Serialize(mirel::Archive& ar) override;

    std::string_view GetText() const { return text_.view(); }
    // Sets the cell text (odd-length text is padded) and refreshes the class.
    void SetText(std::string cells);
    int GetTextLength() const { return static_cast<int>(text_.size()); }
    bool IsSingleByte() const { return singleByte_; }
    bool StartsParagraph() const { return GetText().starts_with(std::string_view("\r\0", 2)); }
    // Only the paragraph mark.
    bool IsBareMark() const { return text_.size() == 2 && StartsParagraph(); }
    // No characters and no inline object.
    bool IsEmpty() const { return text_.empty() && !followObj_; }
    // Offset of the first character after a leading paragraph mark.
    int TextStart() const { return StartsParagraph() ? 2 : 0; }

    const mirel::SentenceAttributes& Attributes() const { return attrs_.get(); }
    // Copies the run's record first when other runs share it.
    mirel::SentenceAttributes& MutableAttributes() { return attrs_.Mutable(); }
    void SetAttributes(const mirel::SentenceAttributes& a) { attrs_ = mirel::SharedSentenceAttributes::Interned(a); }

    // The inline object, when the sentence carries one (then its text is the
    // single placeholder cell 0x16, 0). An object that already contains this
    // sentence is refused (it would contain itself); the refused object is
    // handed back.
    CBasicObj* FollowObj() const { return followObj_.get(); }
    std::unique_ptr<CBasicObj> SetFollowObj(std::unique_ptr<CBasicObj> obj);
    std::unique_ptr<CBasicObj> TakeFollowObj();

    // --- formatting (the sentence's own attributes; no layout here) ---
    int GetLineHeight() const override; // 0.01 mm
    int GetFontHeight() const override; // 0.01 mm, inline objects ignored
    // Advance of a double-byte character in 0.1 mm, without the 75 % rule.
    int GetCharAdvance() const;
    int GetWeight() const override { return attrs_.get().weight; }
    void SetWeight(ViewContext*, int v) override { attrs_.Mutable().weight = v; }
    int GetCharSpacing() const override { return attrs_.get().charMargin; }
    void SetCharSpacing(ViewContext*, int v) override { attrs_.Mutable().charMargin = v; }
    int GetHorzScale() const override { return attrs_.get().scale; }
    void SetHorzScale(ViewContext*, int v) override { attrs_.Mutable().scale = v; }
    std::string GetFaceName() const override { return attrs_.get().faceName; }
    // The face name and the sentence's class (1 single-byte; an empty text
    // reports 0).
    std::string GetFaceName(int* singleByte) const;
    // A double-byte sentence keeps its face when the new one is not printable.
    bool SetFaceName(ViewContext*, const std::string& name) override;
    std::string GetAutoCommand() const override { return attrs_.get().autoCommand; }
    // "CHECKBOX()" only on a single "□" (blanks around it allowed), else a
    // message and nothing changes. A command turns the text blue; removing
    // it turns the text black and drops the underline.
    bool SetAutoCommand(ViewContext*, const std::string& command) override;
    int GetItalic() const override { return attrs_.get().italic; }
    void SetItalic(ViewContext*, int v) override { attrs_.Mutable().italic = v; }
    uint32_t GetTextColor() const override { return attrs_.get().color; }
    void SetTextColor(ViewContext*, uint32_t c) override { attrs_.Mutable().color = c; }
    int GetUnderline() const override { return attrs_.get().underline; }
    void SetUnderline(ViewContext*, int v) override { attrs_.Mutable().underline = v; }
    int GetStrikeOut() const override { return attrs_.get().strikeOut; }
    void SetStrikeOut(ViewContext*, int v) override { attrs_.Mutable().strikeOut = v; }
    int GetScriptType() const override { return attrs_.get().senType; }
    void SetScriptType(ViewContext*, int v) override { attrs_.Mutable().senType = v; }
    int SetFormatByCode(ViewContext* view, int code, const mirel::AttrValue& value) override;
    int GetTextEffect() const override { return attrs_.get().effect; }
    void SetTextEffect(ViewContext*, int v) override { attrs_.Mutable().effect = v; }
    uint32_t GetBackColor() const override { return attrs_.get().backColor; }
    void SetBackColor(ViewContext*, uint32_t c) override { attrs_.Mutable().backColor = c; }
    int GetFontSize() const override { return attrs_.get().sizeCode; }
    void SetFontSize(ViewContext*, int v) override { attrs_.Mutable().sizeCode = v; }

    // --- positions inside the sentence (0.1 mm from its left edge) ---
    // x of the caret standing before the cell at byte offset `offset`.
    int GetCaretX(int offset) const;
    // Byte offset for a point: before the first cell whose running advance
    // plus half its own reaches x; never before a leading paragraph mark;
    // an inline object answers 0 or 2 by the half that was hit.
    int HitTest(int x) const;
    using CBasicObj::HitTest; // the handle hit test of every object

    // --- drawing ---
    void Draw(ViewContext& view, Surface& dc) const override;

private:
    // Ordered to pack without holes (the class first, into the padding at
    // the end of the base object): a large document holds millions of runs.
    bool singleByte_ = true;
    mirel::PooledBytes text_;
    mirel::SharedSentenceAttributes attrs_;
    std::unique_ptr<CBasicObj> followObj_;
};

namespace mirel {
// Can two neighbouring runs become one? Neither carries an inline object,
// their attributes are equal and, when both have text, their classes agree.
bool Mergeable(const CSentence& a, const CSentence& b);
} // namespace mirel
