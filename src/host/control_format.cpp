// MirelControl: the text format of the current object (the host's font and
// size boxes and format buttons), fonts and named objects.
#include "host/mirel_control.h"
#include "model/basic_obj.h"
#include "model/mirel_data.h"
#include "model/page.h"
#include "model/work_form.h"
#include "platform/cells.h"
#include "platform/gbk.h"
#include "platform/prompt.h"
#include "surface/font_mapper.h"
#include "text/attributes.h"
#include "text/text_flow.h"
#include "table/table_classes.h"
#include "text/text_obj.h"
#include "view/frame/o_frame.h"
#include "view/page/view_hooks.h"
#include "view/page/work_form_view.h"
#include "view/table/table_property_commands.h"
#include "view/text/text_tool.h"
#include "view/tools/picture_commands.h"

namespace mirel {

// Accepts two separate ranges: 5 to 747, or a non-positive value from -14 to 0. For example 12, 5
// and -14 pass, while 4, 748 and -15 are refused.
bool IsValidFontSize(int size)
{
    return (size >= 5 && size <= 747) || (size <= 0 && size >= -14);
}

} // namespace mirel

namespace {

constexpr char kBadFontSize[] = "设置的字号不合法！";
constexpr uint32_t kShadingColor = 0xC0C0C0; // RGB(192,192,192)
// The back color written when shading is switched off. GetShading tests only for an exact
// kShadingColor, so this or any other back color reads as unshaded.
constexpr uint32_t kNoShading = 0xFFFFFF;
constexpr char kColorCaption[] = "文字颜色";

// The text tool when the caret stands in body text and no object is
// selected: formatting then goes to the text at the caret or the selection.
CTextTool* CaretTool(CTableView* view)
{
    // A selection wins over the caret. While objects are selected, callers take the object path
    // even though the text tool is active.
    if (!view || !view->TextToolActive() || !view->Selection().empty())
        return nullptr;
    return mirel::TextToolOf(*view);
}

// The same for applying a format: with nothing selected and no tool chosen
// the text tool starts, as it does for typing, so that a face or size
// picked before typing is what the next characters get.
CTextTool* FormatTool(CTableView* view)
{
    // The text tool is started only when no other tool is chosen, so a chosen drawing tool is
    // never replaced. If TextToolOf gives no tool, CaretTool returns null and callers fall back to
    // the selection.
    if (view && !view->TextToolActive() && view->NoToolChosen() && view->Selection().empty())
        if (CTextTool* tool = mirel::TextToolOf(*view))
            view->SetCurrentTool(tool);
    return CaretTool(view);
}

} // namespace

mirel::TextFormat MirelControl::GetTextFormat() const
{
    // Returned as default-built when there is no view or no current object.
    mirel::TextFormat f;
    CTableView* view = View();
    if (!view)
        return f;
    if (const CTextTool* tool = CaretTool(view)) {
        const mirel::SentenceAttributes& a = tool->TypingAttributes();
        // Any weight other than 400 reads as bold, so 700 and 300 both give 1.
        f.bold = a.weight != 400 ? 1 : 0;
        f.italic = a.italic != 0 ? 1 : 0;
        f.color = a.color;
        f.underline = a.underline != 0 ? 1 : 0;
        // Typing attributes hold a size code, which is turned into points for the host's size box.
        f.size = mirel::SizeCodeToPoints(a.sizeCode);
        f.faceName = mirel::GbkToUtf8(a.faceName).text;
        return f;
    }
    // Object path: taken when objects are selected or the text tool is not active. The fields keep
    // their defaults when there is no current object.
    const CBasicObj* obj = view->CurrentObject();
    if (obj) {
        f.bold = obj->GetWeight() != 400 ? 1 : 0;
        f.italic = obj->GetItalic() != 0 ? 1 : 0;
        f.color = obj->GetTextColor();
        f.underline = obj->GetUnderline() != 0 ? 1 : 0;
        f.size = mirel::SizeCodeToPoints(obj->GetFontSize());
        f.faceName = mirel::GbkToUtf8(obj->GetFaceName()).text;
    }
    // At a caret the text tool knows the face and size of the typing
    // position.
    std::string face;
    // Stays at this value when CaretFormat fails, and is then never used. The block runs only with
    // the text tool active and objects selected, since the plain caret case returned above. In
    // that case the caret's face and size replace the object's.
    int sizeCode = -9;
    if (view->TextToolActive() && view->TextTool()->CaretFormat(face, sizeCode)) {
        f.faceName = mirel::GbkToUtf8(face).text;
        f.size = mirel::SizeCodeToPoints(sizeCode);
    }
    return f;
}

bool MirelControl::SetTextFormat(const mirel::TextFormat& f)
{
    CTableView* view = View();
    // An invalid size is reported even when there is no view. The other attributes are still
    // applied, and the call returns false.
    const bool sizeOk = mirel::IsValidFontSize(f.size);
    if (!sizeOk)
        mirel::ShowComponentMessage(kBadFontSize, mirel::PromptIcon::Error);
    if (!view)
        return false;
    if (CTextTool* tool = FormatTool(view)) {
        // Only what differs from the caret's format is applied, so that a
        // click on one button is one undo step.
        const mirel::SentenceAttributes now = tool->TypingAttributes();
        const std::string faceGbk = mirel::Utf8ToGbk(f.faceName).text;
        const int weight = f.bold ? 700 : 400;
        // Compares bold as a yes/no flag. A caret weight of 600 with f.bold set counts as
        // unchanged, so no 700 is written.
        if ((now.weight != 400) != (f.bold != 0))
            tool->SetFormatByCode(*view, mirel::kAttrWeight, weight);
        if ((now.italic != 0) != (f.italic != 0))
            tool->SetFormatByCode(*view, mirel::kAttrItalic, f.italic ? 1 : 0);
        if ((now.underline != 0) != (f.underline != 0))
            tool->SetFormatByCode(*view, mirel::kAttrUnderline, f.underline ? 1 : 0);
        if (now.color != f.color)
            tool->SetFormatByCode(*view, mirel::kAttrColor, f.color);
        // Both sides go through SizeCodeToPoints, so two codes that give the same points count as
        // no change. An invalid size is never written.
        if (sizeOk && mirel::SizeCodeToPoints(now.sizeCode) != mirel::SizeCodeToPoints(f.size))
            tool->SetFormatByCode(*view, mirel::kAttrSizeCode, f.size);
        // An empty face name leaves the face untouched rather than clearing it.
        if (!faceGbk.empty() && faceGbk != now.faceName)
            tool->SetFormatByCode(*view, mirel::kAttrFaceName, faceGbk);
        view->ReportFormatState();
        return sizeOk;
    }
    // Taken by value so the loop works on a fixed list. With nothing selected there is nothing to
    // format, and the call returns false.
    const std::vector<CBasicObj*> sel = view->Selection();
    if (sel.empty())
        return false;
    const std::string face = mirel::Utf8ToGbk(f.faceName).text;
    // Unlike the caret path, every attribute is written to each object, changed or not.
    for (CBasicObj* obj : sel) {
        obj->SetWeight(view, f.bold ? 700 : 400);
        obj->SetItalic(view, f.italic ? 1 : 0);
        obj->SetUnderline(view, f.underline ? 1 : 0);
        obj->SetTextColor(view, f.color);
        if (sizeOk)
            obj->SetFontSize(view, f.size);
        if (!face.empty())
            obj->SetFaceName(view, face);
        view->Invalidate(CTableView::kInvalidateObject, obj);
    }
    // Marked modified once, after all objects are written.
    frame_->GetDocumentData()->SetModified(true);
    view->ReportFormatState();
    return sizeOk;
}

bool MirelControl::ChooseTextColor(int64_t mode)
{
    uint32_t color = static_cast<uint32_t>(mode);
    // Mode 1 asks the user for a color, starting from the current text color. Cancelling returns
    // false with nothing changed. Any other mode is taken as the color itself, for example
    // 0xFF0000.
    if (mode == 1) {
        const std::optional<uint32_t> chosen = mirel::CurrentPrompt().AskColor(kColorCaption, GetTextFormat().color);
        if (!chosen)
            return false;
        color = *chosen;
    }
    CTableView* view = View();
    if (CTextTool* tool = FormatTool(view))
        return tool->SetFormatByCode(*view, mirel::kAttrColor, color & 0xFFFFFF);
    if (!view || view->Selection().empty())
        return false;
    // Each selected object is given the color and redrawn.
    for (CBasicObj* obj : view->Selection()) {
        obj->SetTextColor(view, color);
        view->Invalidate(CTableView::kInvalidateObject, obj);
    }
    frame_->GetDocumentData()->SetModified(true);
    return true;
}

namespace {

// Applies `apply` to every selected object; false when there is none.
template <class F> bool ForSelection(CTableView* view, CMirelData* doc, F apply)
{
    // A null view and an empty selection both give false before doc is touched.
    if (!view || view->Selection().empty())
        return false;
    for (CBasicObj* obj : view->Selection()) {
        apply(obj);
        view->Invalidate(CTableView::kInvalidateObject, obj);
    }
    doc->SetModified(true);
    return true;
}

} // namespace

bool MirelControl::GetShading() const
{
    CTableView* view = View();
    // Only the exact shading color counts as on.
    if (const CTextTool* tool = CaretTool(view))
        return tool->TypingAttributes().backColor == kShadingColor;
    const CBasicObj* obj = view ? view->CurrentObject() : nullptr;
    return obj && obj->GetBackColor() == kShadingColor;
}

bool MirelControl::SetShading(bool on)
{
    CTableView* view = View();
    if (CTextTool* tool = FormatTool(view))
        return tool->SetFormatByCode(*view, mirel::kAttrBackColor, on ? kShadingColor : kNoShading);
    return ForSelection(view, frame_->GetDocumentData(),
        [&](CBasicObj* obj) { obj->SetBackColor(view, on ? kShadingColor : kNoShading); });
}

bool MirelControl::SetAlignment(int alignment)
{
    // Values 0 to 5 are accepted. Others return false before the view is consulted.
    if (alignment < 0 || alignment > 5)
        return false;
    CTableView* view = View();
    if (CTextTool* tool = FormatTool(view))
        return tool->SetFormatByCode(*view, mirel::kAttrAlignment, alignment);
    return ForSelection(view, frame_->GetDocumentData(), [&](CBasicObj* obj) { obj->SetAlignment(view, alignment); });
}

int MirelControl::GetAlignment() const
{
    CTableView* view = View();
    // At a caret the alignment comes from the caret's paragraph, not from the typing attributes.
    if (CTextTool* tool = CaretTool(view))
        return tool->CaretParagraph(*view).alignment;
    const CBasicObj* obj = view ? view->CurrentObject() : nullptr;
    // A negative object alignment reads as 0, for example -1 gives 0.
    return obj ? std::max(0, obj->GetAlignment()) : 0;
}

bool MirelControl::GetFirstLineIndent() const
{
    CTableView* view = View();
    // Any non-zero indent reads as on. An indent of 4 reports true, but setting it on writes 2.
    if (CTextTool* tool = CaretTool(view))
        return tool->CaretParagraph(*view).firstLineIndent != 0;
    const CBasicObj* obj = view ? view->CurrentObject() : nullptr;
    return obj && obj->GetFirstLineIndent() != 0;
}

bool MirelControl::SetFirstLineIndent(bool on)
{
    CTableView* view = View();
    // On writes 2 and off writes 0, on both the caret path and the object path.
    if (CTextTool* tool = FormatTool(view))
        return tool->SetFormatByCode(*view, mirel::kAttrFirstLineIndent, on ? 2 : 0);
    return ForSelection(
        view, frame_->GetDocumentData(), [&](CBasicObj* obj) { obj->SetFirstLineIndent(view, on ? 2 : 0); });
}

int MirelControl::GetScriptPosition() const
{
    CTableView* view = View();
    // At a caret the script position is the typing attributes' senType.
    if (const CTextTool* tool = CaretTool(view))
        return tool->TypingAttributes().senType;
    const CBasicObj* obj = view ? view->CurrentObject() : nullptr;
    return obj ? obj->GetScriptType() : 0;
}

bool MirelControl::SetScriptPosition(int position)
{
    // Only 0, 1 and 2 are accepted.
    if (position < 0 || position > 2)
        return false;
    CTableView* view = View();
    if (CTextTool* tool = FormatTool(view))
        return tool->SetFormatByCode(*view, mirel::kAttrSenType, position);
    return ForSelection(view, frame_->GetDocumentData(), [&](CBasicObj* obj) { obj->SetScriptType(view, position); });
}

bool MirelControl::CanFormatText() const
{
    CTableView* view = View();
    const CMirelData* doc = frame_->GetDocumentData();
    // Any non-zero protection refuses formatting. SetObjectText refuses only protect type 1.
    if (!view || doc->GetProtectType() != 0)
        return false;
    // Mirrors FormatTool: true with a selection, with the text tool active, or when no tool is
    // chosen and FormatTool could start the text tool.
    return !view->Selection().empty() || view->TextToolActive() || (view->NoToolChosen() && mirel::TextToolOf(*view));
}

// The names are joined by "|" with no bar at either end, unlike the field list SetFieldNames
// stores.
std::string MirelControl::GetFontList() const
{
    // The Chinese names documents use first, as the font mapping serves
    // them, then the installed families.
    return mirel::FontMapper::instance().availableFaceNames().join(QLatin1Char('|')).toStdString();
}

bool MirelControl::SetFieldNames(const std::string& names)
{
    // Without a work form there is nowhere to store the list.
    CWorkForm* wf = WorkForm();
    if (!wf)
        return false;
    // Kept with a "|" at both ends; empty text clears the list.
    std::string list = names;
    // For example "a|b" becomes "|a|b|", while a lone "|" stays as it is because it already starts
    // and ends with a bar.
    if (!list.empty() && list.front() != '|')
        list.insert(list.begin(), '|');
    if (!list.empty() && list.back() != '|')
        list.push_back('|');
    wf->fieldNames = list;
    return true;
}

// The operations below wait for the subsystems that hold what they change
// (see docs/waiting-operations.md).
bool MirelControl::SetObjectText(const std::string& name, const std::string& text)
{
    // Names are matched as given and as GBK.
    CBasicObj* named = FindObject(name) ? FindObject(name) : FindObject(mirel::Utf8ToGbk(name).text);
    // A named object that is not a text object gives null, and the call returns false.
    auto* obj = mirel::DynamicCast<CTextObj>(named);
    CMirelData* doc = View() ? View()->GetDocumentData() : nullptr;
    // Only protect type 1 blocks the change. Other protection types still let the text be
    // replaced.
    if (!obj || !doc || doc->GetProtectType() == 1)
        return false;
    // "\r\n" (and a lone "\n") ends a paragraph.
    std::string cells;
    std::string line;
    // Converts the pending line to GBK and then to cells, then empties it for the next paragraph.
    auto flush = [&] {
        cells += mirel::ToCells(mirel::Utf8ToGbk(line).text, false);
        line.clear();
    };
    for (size_t i = 0; i < text.size(); ++i) {
        // Skipping the "\r" of a "\r\n" pair lets the "\n" make one break. For example "a\r\nb"
        // gives cells of "a", one paragraph mark, then cells of "b".
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            continue;
        if (text[i] == '\n' || text[i] == '\r') {
            flush();
            // The paragraph mark is two bytes, "\r" and a zero byte, matching the two-byte cells
            // GetObjectText reads.
            cells += std::string("\r\0", 2);
        } else {
            line += text[i];
        }
    }
    flush();
    mirel::TextFlow flow(*obj);
    // Taken before the delete, so the new text keeps the object's typing attributes.
    const mirel::SentenceAttributes attrs = obj->TypingAttributes();
    flow.Delete(0, flow.Length());
    // Empty text leaves the object empty after the delete.
    if (!cells.empty())
        flow.Insert(0, cells, attrs);
    // The text is laid out again before the object is redrawn, so the redraw shows the new lines.
    flow.Relayout(View());
    obj->Invalidate(View());
    doc->SetModified(true);
    return true;
}

std::string MirelControl::GetObjectText(const std::string& name) const
{
    CBasicObj* named = FindObject(name) ? FindObject(name) : FindObject(mirel::Utf8ToGbk(name).text);
    auto* obj = mirel::DynamicCast<CTextObj>(named);
    if (!obj)
        return {};
    const mirel::TextFlow flow(*obj);
    const std::string cells = flow.Cells(0, flow.Length());
    std::string gbk;
    // Walks the cells two bytes at a time. An odd trailing byte is dropped.
    for (size_t i = 0; i + 1 < cells.size(); i += 2) {
        // Paragraph marks come back as "\r\n", so text set with a lone "\n" reads back with
        // "\r\n".
        if (cells[i] == '\r' && cells[i + 1] == 0)
            gbk += "\r\n";
        else
            gbk += mirel::FromCells(cells.substr(i, 2), false);
    }
    return mirel::GbkToUtf8(gbk).text;
}
bool MirelControl::SetObjectFlag(const std::string& name, int value)
{
    CBasicObj* obj = FindObject(name) ? FindObject(name) : FindObject(mirel::Utf8ToGbk(name).text);
    if (!obj)
        return false;
    // The value is stored as given, without a range check, and the object is redrawn.
    obj->SetObjectFlag(value);
    obj->Invalidate(View());
    return true;
}

bool MirelControl::SetCellVerticalAlignment(const std::string& name, int value)
{
    CTableView* view = View();
    // Only 0, 1 and 2 are accepted, and a view is needed for the change.
    if (value < 0 || value > 2 || !view)
        return false;
    // A named cell alone; without a name the selected cells of the current
    // table (its current cell when none is selected).
    CTableFrame* table = nullptr;
    std::vector<CTableCell*> cells;
    if (!name.empty()) {
        // Cells are named inside their tables (设置别名).
        const std::string gbk = mirel::Utf8ToGbk(name).text;
        CWorkForm* wf = WorkForm();
        // Pages are searched in order. The !table tests stop every loop once a cell has matched,
        // because the break leaves only the cell loop.
        for (int i = 0; wf && !table && i < wf->PageCount(); ++i)
            for (const auto& obj : wf->GetPage(i)->Objects())
                if (auto* t = mirel::DynamicCast<CTableFrame>(obj.get()); t && !table)
                    for (int c = 0; c < t->CellCount(); ++c)
                        if (CTableCell* cell = t->GetCell(c); cell->GetName() == name || cell->GetName() == gbk) {
                            table = t;
                            cells = { cell };
                            break;
                        }
    } else if (view->CurrentObject()) {
        // Without a name, the current object must itself be a table. Otherwise table stays null
        // and the call returns false.
        table = mirel::DynamicCast<CTableFrame>(view->CurrentObject());
        if (table) {
            cells = table->SelectedCells();
            if (cells.empty() && table->CurrentCell())
                cells = { table->CurrentCell() };
        }
    }
    // False when no table was found, without calling SetCellsVerticalAlignment.
    return table && mirel::SetCellsVerticalAlignment(*view, *table, cells, value);
}

bool MirelControl::InsertPicture(int left, int top, int right, int bottom, const std::string& file)
{
    CTableView* view = View();
    if (!view)
        return false;
    // An empty rectangle places the picture at its natural size there.
    const mirel::Rect r { left, top, right, bottom };
    std::optional<mirel::Rect> rect;
    // A zero width or height leaves rect empty. For example (10,20,10,50) places the picture at
    // its natural size at (10,20).
    if (r.Width() != 0 && r.Height() != 0)
        rect = r;
    // Metafile names go to the metafile inserter and all others to the picture inserter. Success
    // means an object was created.
    if (mirel::IsMetafileName(file))
        return mirel::InsertMetafileFile(*view, file, rect, mirel::Point { left, top }) != nullptr;
    return mirel::InsertPictureFile(*view, file, rect, mirel::Point { left, top }) != nullptr;
}
