// Cells: their record, their own attributes, their text as a whole and
// their display format.
#include "model/archive.h"
#include "model/view_context.h"
#include "platform/cells.h"
#include "table/cell_attributes.h"
#include "table/cell_format.h"
#include "table/formula/recalc.h"
#include "table/number_text.h"
#include "table/table_classes.h"
#include "text/attribute_objects.h"
#include "text/sentence.h"
#include "text/text_edit.h"
#include "text/text_row.h"

#include <algorithm>

// Registered with schema 2003; Serialize reads the fields added at 2001, 2002 and 2003 only from
// records at least that new.
MIREL_IMPLEMENT_CLASS(CTableCell, &CTextObj::kClass, 2003)

using mirel::Archive;

CTableCell::CTableCell()
{
    // The left, top and right margins get kCellMargin; the default paragraph's alignment 1 goes
    // onto any rows the base class already holds.
    attrs_.leftMargin = attrs_.topMargin = attrs_.rightMargin = kCellMargin;
    defaultPara_.alignment = 1;
    for (const auto& row : rows_)
        row->SetParagraph(defaultPara_);
}

CTableCell::~CTableCell()
{
    // Destroying any cell calls TouchTableStructure.
    mirel::TouchTableStructure();
}

CTableFrame* CTableCell::Table() const
{
    // Null when the parent is not a CTableFrame.
    return mirel::DynamicCast<CTableFrame>(GetParent());
}

// ---------------------------------------------------------------- the record

namespace {

// The cell's attributes that differ from a new cell's, each added at the
// head of the list: in the file they stand in the reverse of the order
// 24, 6, 20, 21, 22, 23, 25.
void WriteCellAttributes(Archive& ar, const CellAttributes& a)
{
    // Only attributes that differ from a default-constructed CellAttributes are written.
    static const CellAttributes ref;
    std::vector<std::unique_ptr<CAttribute>> list;
    // Each attribute goes to the front, so a cell with both a formula and a note writes the note
    // first and the formula last.
    auto add = [&](std::unique_ptr<CAttribute> attr) { list.insert(list.begin(), std::move(attr)); };
    if (a.formula != ref.formula)
        add(std::make_unique<CAttrib_String>(CellAttributes::kCodeFormula, a.formula));
    if (a.verAlignment != ref.verAlignment)
        add(std::make_unique<CAttrib_Int>(CellAttributes::kCodeVerAlignment, a.verAlignment));
    if (a.rightLineStyle != ref.rightLineStyle)
        add(std::make_unique<CAttrib_Int>(CellAttributes::kCodeRightLineStyle, a.rightLineStyle));
    if (a.bottomLineStyle != ref.bottomLineStyle)
        add(std::make_unique<CAttrib_Int>(CellAttributes::kCodeBottomLineStyle, a.bottomLineStyle));
    if (a.rightLineColor != ref.rightLineColor)
        add(std::make_unique<CAttrib_Int>(CellAttributes::kCodeRightLineColor, static_cast<int32_t>(a.rightLineColor)));
    if (a.bottomLineColor != ref.bottomLineColor)
        add(std::make_unique<CAttrib_Int>(
            CellAttributes::kCodeBottomLineColor, static_cast<int32_t>(a.bottomLineColor)));
    if (a.postil != ref.postil)
        add(std::make_unique<CAttrib_String>(CellAttributes::kCodePostil, a.postil));
    ar.WriteCount(list.size());
    for (const auto& attr : list)
        ar.WriteFresh(*attr);
}

void ReadCellAttributes(Archive& ar, CellAttributes& a)
{
    // Resetting first leaves every attribute missing from the record at its default.
    a = {};
    const uint32_t n = ar.ReadCount(2);
    for (uint32_t i = 0; i < n; ++i) {
        std::unique_ptr<CAttribute> attr = ar.ReadOwned<CAttribute>();
        if (!attr)
            continue;
        const auto* text = mirel::DynamicCast<CAttrib_String>(attr.get());
        // Numbers come as integers; a colour record is taken as well.
        int32_t number = 0;
        bool isNumber = true;
        // Integer and colour records both count as numbers. A number under the formula or note
        // code is ignored, and so is text under a number code.
        if (const auto* i32 = mirel::DynamicCast<CAttrib_Int>(attr.get()))
            number = i32->value;
        else if (const auto* color = mirel::DynamicCast<CAttrib_Color>(attr.get()))
            number = static_cast<int32_t>(color->value);
        else
            isNumber = false;
        switch (attr->code) {
        case CellAttributes::kCodeFormula:
            if (text)
                a.formula = text->value;
            break;
        case CellAttributes::kCodePostil:
            if (text)
                a.postil = text->value;
            break;
        case CellAttributes::kCodeVerAlignment:
            if (isNumber)
                a.verAlignment = number;
            break;
        case CellAttributes::kCodeRightLineStyle:
            if (isNumber)
                a.rightLineStyle = number;
            break;
        case CellAttributes::kCodeBottomLineStyle:
            if (isNumber)
                a.bottomLineStyle = number;
            break;
        case CellAttributes::kCodeRightLineColor:
            if (isNumber)
                a.rightLineColor = static_cast<uint32_t>(number);
            break;
        case CellAttributes::kCodeBottomLineColor:
            if (isNumber)
                a.bottomLineColor = static_cast<uint32_t>(number);
            break;
        default:
            break;
        }
        // Each attribute read is handed back to the archive through Discard once its value is
        // taken.
        ar.Discard(std::move(attr));
    }
}

} // namespace

void CTableCell::Serialize(Archive& ar)
{
    // When storing, the class's own schema; when loading, the schema recorded with the object,
    // which decides which trailing fields exist.
    const uint32_t schema = ar.IsStoring() ? kClass.schema : ar.GetObjectSchema();
    CTextObj::Serialize(ar);
    if (ar.IsStoring()) {
        // The storing order must match the loading branch below: base, child count and children,
        // attributes, format, then the three integers.
        ar.WriteCount(static_cast<size_t>(ChildCount()));
        for (int i = 0; i < ChildCount(); ++i)
            ar.WriteObject(GetChild(i));
        WriteCellAttributes(ar, cellAttrs_);
        ar.WriteObject(format_.get());
        ar.WriteI32(enterJumps);
        ar.WriteI32(controlType);
        ar.WriteI32(hideZero);
        return;
    }
    // Existing children are dropped before the stored ones are read; null children are skipped.
    RemoveAllChildren();
    const uint32_t n = ar.ReadCount(2);
    for (uint32_t i = 0; i < n; ++i)
        if (std::unique_ptr<CBasicObj> child = ar.ReadOwned<CBasicObj>())
            AppendChild(std::move(child));
    ReadCellAttributes(ar, cellAttrs_);
    format_ = ar.ReadOwned<CCell_Attrib>();
    // Older records lack the later integers, which then become 0. A 2001 record, for example,
    // supplies enterJumps only.
    enterJumps = schema >= 2001 ? ar.ReadI32() : 0;
    controlType = schema >= 2002 ? ar.ReadI32() : 0;
    hideZero = schema >= 2003 ? ar.ReadI32() : 0;
}

std::unique_ptr<CBasicObj> CTableCell::Clone() const
{
    // The archive copy lacks fields the record never holds, such as checkState, radioGroup and the
    // line widths; CopyFrom fills those in.
    std::unique_ptr<mirel::CMirelObject> copy = CloneThroughArchive();
    auto* cell = static_cast<CTableCell*>(copy.release());
    cell->CopyFrom(*this);
    return std::unique_ptr<CBasicObj>(cell);
}

void CTableCell::CopyFrom(const CBasicObj& other)
{
    // Copying onto itself would clear the rows it is about to read.
    if (&other == this)
        return;
    CFilledObj::CopyFrom(other);
    if (const auto* text = mirel::DynamicCast<CTextObj>(&other)) {
        // The text: the persistent rows, copied through the archive.
        ClearRows();
        for (const auto& row : text->Rows()) {
            std::unique_ptr<mirel::CMirelObject> copy = row->CloneThroughArchive();
            InsertRow(RowCount(), std::unique_ptr<CTextRow>(static_cast<CTextRow*>(copy.release())));
        }
        // A source without rows still leaves this cell with reset content.
        if (rows_.empty())
            ResetContent();
        attrs_ = text->TextAttributes();
        defaultPara_ = text->DefaultParagraph();
        typing_ = mirel::SharedSentenceAttributes(text->TypingAttributes());
        // Caret and selection are not copied; they go to the start and to { -1, -1, -1 }, as
        // ReplaceText also sets them.
        caret = {};
        selectionStart = { -1, -1, -1 };
    }
    const auto* cell = mirel::DynamicCast<CTableCell>(&other);
    if (!cell)
        return;
    cellAttrs_ = cell->cellAttrs_;
    // The format is cloned, so the two cells never share one object.
    format_ = cell->format_ ? cell->format_->Clone() : nullptr;
    rightLineWidth = cell->rightLineWidth;
    bottomLineWidth = cell->bottomLineWidth;
    RemoveAllChildren();
    for (int i = 0; i < cell->ChildCount(); ++i)
        AppendChild(cell->GetChild(i)->Clone());
    enterJumps = cell->enterJumps;
    controlType = cell->controlType;
    checkState = cell->checkState;
    radioGroup = cell->radioGroup;
    hideZero = cell->hideZero;
}

void CTableCell::ClearInnerObjects()
{
    RemoveAllChildren();
}

bool CTableCell::ClickControl(ViewContext* view, Point p)
{
    // Only unlocked check box and radio button cells react.
    if ((controlType != kCheckBox && controlType != kRadioButton) || GetLock() != 0)
        return false;
    const Rect r = GetRect();
    const int cx = r.Width() / 2;
    const int cy = r.Height() / 2;
    // p is taken relative to the cell. The hit area is a square reaching 18 either side of the
    // centre. For a 100×40 cell that means x 32 to 68 and y 2 to 38.
    if (p.x < cx - 18 || p.x > cx + 18 || p.y < cy - 18 || p.y > cy + 18)
        return false;
    CTableFrame* table = Table();
    // Other radio cells of the same group are unchecked first. This cell then toggles, so clicking
    // a checked radio button unchecks it.
    if (controlType == kRadioButton && table) {
        for (int i = 0; i < table->CellCount(); ++i) {
            CTableCell* other = table->GetCell(i);
            if (other != this && other->controlType == kRadioButton && other->radioGroup == radioGroup)
                other->checkState = 0;
        }
    }
    // Any state other than 1, not only 0, becomes 1.
    checkState = checkState == 1 ? 0 : 1;
    if (table)
        table->Invalidate(view);
    MarkModified();
    return true;
}

// ---------------------------------------------------------------- attributes

namespace {
bool BottomSide(int side)
{
    // Top and bottom sides map to the bottom line's attributes; any other side maps to the right
    // line.
    return side == CTableFrame::kTop || side == CTableFrame::kBottom;
}
} // namespace

void CTableCell::SetVerAlignment(ViewContext* view, int v)
{
    cellAttrs_.verAlignment = v;
    Invalidate(view);
    MarkModified();
}

int CTableCell::SetFormatByCode(ViewContext* view, int code, const mirel::AttrValue& value)
{
    // Only vertical alignment is handled here; every other code goes to the text object.
    if (code != CellAttributes::kCodeVerAlignment)
        return CTextObj::SetFormatByCode(view, code, value);
    SetVerAlignment(view, value.Int());
    return 1;
}

int CTableCell::GetLineStyle(int side) const
{
    return BottomSide(side) ? cellAttrs_.bottomLineStyle : cellAttrs_.rightLineStyle;
}

uint32_t CTableCell::GetLineColor(int side) const
{
    return BottomSide(side) ? cellAttrs_.bottomLineColor : cellAttrs_.rightLineColor;
}

int CTableCell::GetLineWidth(int side) const
{
    return BottomSide(side) ? bottomLineWidth : rightLineWidth;
}

void CTableCell::SetLineStyle(ViewContext* view, int style, int side)
{
    (BottomSide(side) ? cellAttrs_.bottomLineStyle : cellAttrs_.rightLineStyle) = style;
    if (const CTableFrame* table = Table())
        table->Invalidate(view);
    MarkModified();
}

void CTableCell::SetLineColor(ViewContext* view, uint32_t color, int side)
{
    (BottomSide(side) ? cellAttrs_.bottomLineColor : cellAttrs_.rightLineColor) = color;
    if (const CTableFrame* table = Table())
        table->Invalidate(view);
    MarkModified();
}

void CTableCell::SetLineWidth(ViewContext* view, int width, int side)
{
    (BottomSide(side) ? bottomLineWidth : rightLineWidth) = width;
    if (const CTableFrame* table = Table())
        table->Invalidate(view);
    MarkModified();
}

// ---------------------------------------------------------------- text

std::string CTableCell::PlainText() const
{
    // Written through a pointer into a buffer as long as the cells: no
    // cell gives more bytes than it has (formulas read cells this way
    // thousands of times a recalculation).
    std::size_t size = 0;
    for (const auto& row : rows_)
        for (const auto& s : row->Sentences())
            size += s->GetText().size();
    std::string out(size, '\0');
    char* w = out.data();
    bool first = true;
    for (const auto& row : rows_) {
        for (const auto& s : row->Sentences()) {
            const std::string_view cells = s->GetText();
            const char* c = cells.data();
            // Text is stored in two-byte cells; a lone trailing byte is skipped.
            for (size_t i = 0; i + 1 < cells.size(); i += 2) {
                const unsigned char a = static_cast<unsigned char>(c[i]);
                const unsigned char b = static_cast<unsigned char>(c[i + 1]);
                // A paragraph mark becomes CR LF, except when nothing has come before it, so a
                // leading mark gives nothing.
                if (a == '\r' && b == 0) {
                    if (!first) {
                        *w++ = '\r';
                        *w++ = '\n';
                    }
                } else if (a == 0x16 && b == 0) {
                    // an inline object has no text
                } else if (a < 0x80 || b == 0) {
                    *w++ = static_cast<char>(a);
                } else {
                    *w++ = static_cast<char>(a);
                    *w++ = static_cast<char>(b);
                }
                // Every cell, an inline object included, clears `first`.
                first = false;
            }
        }
    }
    // The buffer is cut to the bytes written.
    out.resize(static_cast<std::size_t>(w - out.data()));
    return out;
}

int CTableCell::ParagraphCount() const
{
    // Counting starts at one paragraph. Each sentence that opens with a paragraph mark, after
    // earlier non-empty text, adds one.
    int n = 1;
    bool first = true;
    for (const auto& row : rows_) {
        for (const auto& s : row->Sentences()) {
            const std::string_view cells = s->GetText();
            if (cells.size() >= 2 && cells[0] == '\r' && cells[1] == 0 && !first)
                ++n;
            if (!cells.empty())
                first = false;
        }
    }
    return n;
}

std::string CTableCell::CellsOfText(std::string_view gbk)
{
    std::string text;
    text.reserve(gbk.size());
    for (size_t i = 0; i < gbk.size(); ++i) {
        const char c = gbk[i];
        // A byte of 0x80 or more is copied with the byte after it as one pair. CR LF and a lone LF
        // both become CR, so "a\r\nb\nc" becomes "a\rb\rc" before ToCells.
        if (static_cast<unsigned char>(c) >= 0x80 && i + 1 < gbk.size()) {
            text.push_back(c);
            text.push_back(gbk[++i]);
        } else if (c == '\r') {
            text.push_back('\r');
            if (i + 1 < gbk.size() && gbk[i + 1] == '\n')
                ++i;
        } else if (c == '\n') {
            text.push_back('\r');
        } else {
            text.push_back(c);
        }
    }
    return mirel::ToCells(text, false);
}

void CTableCell::ReplaceText(ViewContext* view, std::string_view gbk)
{
    // The first run's attributes and the first paragraph's go on.
    mirel::SentenceAttributes attrs = typing_.get();
    // Without rows, or with an empty first row, the typing attributes and the default paragraph
    // are used.
    mirel::ParagraphAttributes para = defaultPara_;
    if (!rows_.empty()) {
        para = rows_.front()->Paragraph();
        if (rows_.front()->SentenceCount() > 0)
            attrs = rows_.front()->GetSentence(0)->Attributes();
    }
    // The first row is used right after ResetContent, which leaves the cell with at least its
    // first row.
    ResetContent(attrs);
    rows_.front()->SetParagraph(para);
    const std::string cells = CellsOfText(gbk);
    // Empty text leaves only the reset content.
    if (!cells.empty())
        mirel::InsertCells(*this, { 0, 0, 0 }, cells, attrs);
    caret = {};
    selectionStart = { -1, -1, -1 };
    mirel::Relayout(*this, view);
    Invalidate(view);
    MarkModified();
}

void CTableCell::ApplyFormatted(ViewContext* view, const mirel::FormattedCell& shown)
{
    using Color = mirel::FormattedCell::Color;
    using Align = mirel::FormattedCell::Align;
    // The text is rewritten first, so the colour and alignment below apply to the new runs.
    if (shown.rewrite)
        ReplaceText(view, shown.text);
    auto recolor = [&](mirel::SentenceAttributes& a) {
        switch (shown.color) {
        case Color::Keep:
            break;
        case Color::Black:
            a.color = 0;
            break;
        case Color::Red:
            a.color = 0x0000FF;
            break;
        case Color::RedToBlack:
            // RedToBlack changes only runs whose colour is the value Color::Red sets, leaving
            // every other colour as it is.
            if (a.color == 0x0000FF)
                a.color = 0;
            break;
        }
    };
    int alignment = -1;
    if (shown.align == Align::Fixed)
        alignment = shown.alignment;
    else if (shown.align == Align::RightIfOneParagraph)
        alignment = ParagraphCount() == 1 ? 2 : 0;
    // With no colour or alignment to apply, the layout ReplaceText may have done is the last step.
    if (shown.color == Color::Keep && alignment < 0)
        return;
    for (int r = 0; r < RowCount(); ++r) {
        CTextRow* row = rows_[static_cast<size_t>(r)].get();
        for (const auto& s : row->Sentences()) {
            mirel::SentenceAttributes a = s->Attributes();
            recolor(a);
            s->SetAttributes(a);
        }
        if (alignment >= 0)
            row->SetRowAlignment(alignment);
        row->SetNeedsLayout(true);
        MarkRowDirty(r);
    }
    // The typing attributes are recoloured too, so text typed later matches.
    recolor(typing_.Mutable());
    mirel::Relayout(*this, view);
    Invalidate(view);
    MarkModified();
}

int CTableCell::RowsOffsetY() const
{
    // A vertical alignment of 0 or less never shifts the rows. 1 centres them, and any larger
    // value puts them at the bottom.
    if (rows_.empty() || cellAttrs_.verAlignment <= 0)
        return 0;
    // The text block runs from the space above the first row to the bottom
    // of the last; it stands centred, or at the bottom with the top margin
    // below it, but never above the top margin.
    const CTextRow& first = *rows_.front();
    // lineSpace is clamped between 0 and the first row's height.
    const int above = std::clamp(first.Paragraph().lineSpace, 0, std::max(0, first.GetRect().Height()));
    const int top = first.GetTop() + above;
    const int bottom = rows_.back()->GetBottom();
    const int height = GetRect().Height();
    int offset = 0;
    if (cellAttrs_.verAlignment == 1)
        offset = (height - (bottom - top)) / 2 - top;
    else
        offset = height - attrs_.topMargin - bottom;
    // Example: height 100, top margin 5, first row top 5, lineSpace 4 and last bottom 49 give top
    // 9. Centring gives (100-40)/2-9 = 21 and bottom alignment gives 100-5-49 = 46. The floor
    // min(0, 5-9) = -4 limits how far up the block moves.
    return std::max(offset, std::min(0, attrs_.topMargin - top));
}

// ---------------------------------------------------------------- format

void CTableCell::SetFormat(ViewContext* view, std::unique_ptr<CCell_Attrib> format)
{
    std::string remembered;
    if (format_) {
        // Only an applied format that is not CAttrib_Text holds the unformatted text; it is kept
        // across the swap, and the old format is restored to the cell before it goes.
        if (format_->IsApplied() && !mirel::DynamicCast<CAttrib_Text>(format_.get()))
            remembered = format_->rawText;
        format_->Restore(view, *this);
        format_.reset();
    }
    format_ = std::move(format);
    if (format_) {
        if (!remembered.empty())
            format_->rawText = remembered;
        else if (!cellAttrs_.formula.empty() && format_->rawText.empty())
            format_->rawText = PlainText(); // a formula's result, shown as computed
        format_->Apply(view, *this);
    }
    Invalidate(view);
    MarkModified();
}

std::string CTableCell::RawText() const
{
    // The same test as SetFormat: an applied format that is not CAttrib_Text gives its stored raw
    // text.
    if (format_ && format_->IsApplied() && !mirel::DynamicCast<CAttrib_Text>(format_.get()))
        return format_->rawText;
    return PlainText();
}

double CTableCell::GetValue() const
{
    // Any applied format, CAttrib_Text included, supplies rawText here; text that is not a number
    // counts as 0.0.
    const std::string text = format_ && format_->IsApplied() ? format_->rawText : PlainText();
    const mirel::ParsedNumber n = mirel::ParseNumber(text);
    return n.kind == mirel::kNotNumber ? 0.0 : n.value;
}

void CTableCell::ClearCell(ViewContext* view)
{
    // The format object stays; only its value and applied flag are cleared before the text
    // empties.
    cellAttrs_.formula.clear();
    if (format_) {
        format_->rawText.clear();
        format_->applied = 0;
    }
    ReplaceText(view, {});
}
