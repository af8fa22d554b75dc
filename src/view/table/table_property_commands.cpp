/*
 * Fills the cell and table property sheets from the current cell or table, runs them, and applies
 * the page that was showing on OK. Cell changes go through a TableEdit that keeps each cell before
 * changing it, so Finish records one undo step only when some cell was kept. Table changes clone
 * the whole table first and record the clone as a TwoTablesAction with no second table. Applying
 * either sheet does nothing while the document has any protection. A driver installed through the
 * Set...Driver functions is called in place of each sheet's modal exec.
 */
#include "view/table/table_property_commands.h"

#include "model/mirel_data.h"
#include "model/page.h"
#include "model/picture.h"
#include "platform/gbk.h"
#include "platform/prompt.h"
#include "table/table_borders.h"
#include "table/table_classes.h"
#include "table/table_edit.h"
#include "text/text_layout.h"
#include "view/page/work_form_view.h"
#include "view/table/table_actions.h"
#include "view/table/table_edit_action.h"
#include "view/table/table_tool.h"
#include "view/text/text_tool.h"

#include <algorithm>
#include <memory>

namespace mirel {

namespace {

// The sheet's picture choice (1 centred, 2 tiled, 3 stretched) of a
// picture's display mode.
int PictureModeChoice(int displayMode)
{
    // Any mode other than centred or tiled maps to 3, stretched; for example kTiled gives 2.
    return displayMode == CImage::kCentred ? 1 : displayMode == CImage::kTiled ? 2 : 3;
}

// The fill colour as the sheet shows it: white for a table that never had
// one.
uint32_t ShownFillColor(const CBasicObj& obj)
{
    // Any colour other than kNoColor keeps only its low 24 bits, so a set high byte is dropped
    // before the value is compared with the sheet's colour.
    const uint32_t c = obj.GetFillColor();
    return c == CFilledObj::kNoColor ? 0xFFFFFF : c & 0xFFFFFF;
}

std::function<void(CellPropertySheet&)>& CellDriver()
{
    // Empty until SetCellPropertySheetDriver sets it; as a function-local static it is built on
    // first use.
    static std::function<void(CellPropertySheet&)> driver;
    return driver;
}

std::function<void(TablePropertySheet&)>& TableDriver()
{
    static std::function<void(TablePropertySheet&)> driver;
    return driver;
}

// A view without document data counts as 0, unprotected; every apply function here refuses any
// nonzero value.
int Protection(const CTableView& view)
{
    const CMirelData* doc = view.GetDocumentData();
    return doc ? doc->GetProtectType() : 0;
}

// The answer is true only when the sheet's result is Accepted, whether the driver or exec ended
// it.
template <typename Sheet> bool Run(Sheet& sheet, const std::function<void(Sheet&)>& driver)
{
    if (driver)
        driver(sheet);
    else
        sheet.exec();
    return sheet.result() == QDialog::Accepted;
}

// Maps an edge group index to its cell lines; any index other than the four outer groups returns
// the inner lines.
const std::vector<CellLine>& Group(const SelectionEdges& e, int g)
{
    switch (g) {
    case kEdgeLeft:
        return e.left;
    case kEdgeRight:
        return e.right;
    case kEdgeTop:
        return e.top;
    case kEdgeBottom:
        return e.bottom;
    default:
        return e.inner;
    }
}

// Whether applying `page` would change the cell (a page that changes
// nothing records nothing).
bool Differs(const CTableCell& cell, const CellSheetValues& v, int page)
{
    // Compares in the sheet's terms: weight 700 or more counts as bold, any nonzero italic,
    // underline or strike-out counts as set, and the face name is compared after conversion from
    // GBK.
    switch (page) {
    case kCellFontPage:
        return GbkToUtf8(cell.GetFaceName()).text != v.faceName || cell.GetFontSize() != v.sizeCode
            || (cell.GetWeight() >= 700) != v.bold || (cell.GetItalic() != 0) != v.italic
            || (cell.GetUnderline() != 0) != v.underline || cell.GetTextColor() != v.textColor
            || (cell.GetStrikeOut() != 0) != v.strikeOut || cell.GetScriptType() != v.scriptType
            || cell.GetCharSpacing() != v.charSpacing || cell.GetHorzScale() != v.scale
            || cell.GetTextEffect() != v.effect || cell.GetBackColor() != v.backColor;
    // A picture chosen or cleared on the page always counts as a change.
    case kCellFillPage:
        return v.pictureChanged || (cell.GetNoFill() != 0) != v.noFill || cell.GetFillColor() != v.fillColor
            || cell.GetHatchStyle() != v.hatch || cell.GetHatchColor() != v.hatchColor;
    case kCellTextPage:
        return cell.GetAlignment() != v.alignment || cell.GetVerAlignment() != v.verAlignment
            || cell.GetLineSpace() != v.lineSpace || cell.GetTextMargins() != v.margins;
    // A cell with lock 2 never differs, because the apply step leaves that lock alone; for locks 0
    // and 1 only disagreement with the box counts.
    case kCellOtherPage:
        return cell.GetLock() != 2 && (cell.GetLock() != 0) != v.locked;
    default:
        return false;
    }
}

// An empty edit means no cell was kept or changed, so nothing is recorded, marked modified or
// repainted.
void Finish(CTableView& view, CTableFrame& table, TableEdit edit)
{
    if (edit.Empty())
        return;
    RecordTableEdit(UndoManagerOf(view), std::move(edit));
    if (CMirelData* doc = view.GetDocumentData())
        doc->SetModified(true);
    table.Invalidate(&view);
    view.update();
}

} // namespace

// Seeds the sheet from the current cell, else the first selected one; with neither it returns
// nullopt without showing the sheet.
std::optional<CellSheetChoice> AskCellSheet(CTableView& view, CTableFrame& table, const CellFormatChoice& format)
{
    const CTableCell* cell = table.CurrentCell() ? table.CurrentCell()
        : table.SelectedCells().empty()          ? nullptr
                                                 : table.SelectedCells().front();
    if (!cell)
        return std::nullopt;
    CellSheetValues v;
    v.format = format;
    v.faceName = GbkToUtf8(cell->GetFaceName()).text;
    v.sizeCode = cell->GetFontSize();
    v.bold = cell->GetWeight() >= 700;
    v.italic = cell->GetItalic() != 0;
    v.underline = cell->GetUnderline() != 0;
    v.textColor = cell->GetTextColor();
    v.strikeOut = cell->GetStrikeOut() != 0;
    v.scriptType = cell->GetScriptType();
    v.charSpacing = cell->GetCharSpacing();
    v.scale = cell->GetHorzScale();
    v.effect = cell->GetTextEffect();
    v.backColor = cell->GetBackColor();
    const SelectionEdges edges = EdgesOfSelection(table);
    for (int g = 0; g < kEdgeGroupCount; ++g) {
        const std::vector<CellLine>& lines = Group(edges, g);
        EdgeLine& e = v.edges[static_cast<size_t>(g)];
        // A group shows the line of its first entry: the right line when that entry is marked
        // right, else the bottom line. An empty group keeps the default EdgeLine.
        if (!lines.empty()) {
            const CellAttributes& a = lines.front().cell->Attributes();
            e.style = lines.front().right ? a.rightLineStyle : a.bottomLineStyle;
            e.color = lines.front().right ? a.rightLineColor : a.bottomLineColor;
        }
    }
    v.noFill = cell->GetNoFill() != 0;
    v.fillColor = cell->GetFillColor();
    v.hatch = cell->GetHatchStyle();
    v.hatchColor = cell->GetHatchColor();
    v.hasPicture = cell->GetFillPicture() != nullptr;
    // Negative alignment values are shown as 0.
    v.alignment = std::max(cell->GetAlignment(), 0);
    v.verAlignment = std::max(cell->GetVerAlignment(), 0);
    v.lineSpace = cell->GetLineSpace();
    v.margins = cell->GetTextMargins();
    v.locked = cell->GetLock() != 0;
    CellPropertySheet sheet(v, &view);
    if (!Run<CellPropertySheet>(sheet, CellDriver()))
        return std::nullopt;
    // The page showing at OK is returned with the values, so the caller decides which page to
    // apply.
    return CellSheetChoice { sheet.Values(), sheet.CurrentPage() };
}

bool ApplyCellSheet(CTableView& view, CTableFrame& table, const CellSheetValues& v, int page)
{
    // The value page is never applied here, and an empty selection or any protection returns
    // false.
    if (Protection(view) != 0 || table.SelectedCells().empty() || page == kCellValuePage)
        return false;
    // An open cell edit is finished before any cell is kept or changed.
    if (CTableTool* tool = TableToolOf(view))
        tool->FinishEditing(view);
    // Invalidating before the change and again in Finish repaints both the old and the new extent.
    table.Invalidate(&view);
    TableEdit edit(&table);
    const std::vector<CTableCell*> cells = table.SelectedCells();
    // Lines are set through the edit only for groups the sheet marks changed; Finish then records
    // nothing when no line was set.
    if (page == kCellOutlookPage) {
        const SelectionEdges edges = EdgesOfSelection(table);
        for (int g = 0; g < kEdgeGroupCount; ++g) {
            const EdgeLine& e = v.edges[static_cast<size_t>(g)];
            if (e.changed)
                for (const CellLine& line : Group(edges, g))
                    SetCellLine(edit, line, e.style, e.color);
        }
        Finish(view, table, std::move(edit));
        return true;
    }
    for (CTableCell* cell : cells) {
        // Only cells this page would change are kept and touched, so an OK without changes records
        // nothing.
        if (!Differs(*cell, v, page))
            continue;
        // KeepCell must come before the setters so that the edit holds the cell's state from
        // before the change.
        edit.KeepCell(cell);
        switch (page) {
        case kCellFontPage:
            cell->SetFaceName(&view, Utf8ToGbk(v.faceName).text);
            cell->SetFontSize(&view, v.sizeCode);
            cell->SetWeight(&view, v.bold ? 700 : 400);
            cell->SetItalic(&view, v.italic ? 1 : 0);
            cell->SetUnderline(&view, v.underline ? 1 : 0);
            cell->SetTextColor(&view, v.textColor);
            cell->SetStrikeOut(&view, v.strikeOut ? 1 : 0);
            cell->SetScriptType(&view, v.scriptType);
            cell->SetCharSpacing(&view, v.charSpacing);
            cell->SetHorzScale(&view, v.scale);
            cell->SetTextEffect(&view, v.effect);
            cell->SetBackColor(&view, v.backColor);
            break;
        case kCellFillPage:
            // A new colour takes the cell's picture away; an unchanged one
            // keeps it unless the page chose or cleared a picture.
            if (cell->GetFillColor() != v.fillColor)
                cell->SetFillColor(&view, v.fillColor);
            // Once the cell differs, no-fill, hatch style and hatch colour are always written.
            cell->SetNoFill(&view, v.noFill ? 1 : 0);
            cell->SetHatchStyle(&view, v.hatch);
            cell->SetHatchColor(&view, v.hatchColor);
            // A cleared picture leaves picture null and removes the cell's picture; a chosen
            // picture is always stretched.
            if (v.pictureChanged) {
                std::unique_ptr<CImage> picture;
                if (v.picture) {
                    picture = std::make_unique<CImage>();
                    picture->SetPicture(&view, *v.picture);
                    picture->SetDisplayMode(CImage::kStretched);
                }
                cell->SetFillPicture(&view, std::move(picture)); // sized to the cell
            }
            break;
        case kCellTextPage:
            cell->SetAlignment(&view, v.alignment);
            cell->SetVerAlignment(&view, v.verAlignment);
            cell->SetLineSpace(&view, v.lineSpace);
            cell->SetTextMargins(&view, v.margins.left, v.margins.top, v.margins.right, v.margins.bottom);
            break;
        case kCellOtherPage:
            if (cell->GetLock() != 2) // locked for good stays locked
                cell->SetLock(v.locked ? 1 : 0);
            break;
        default:
            break;
        }
        // Font and text page changes can alter line breaks, so those cells are marked and laid out
        // at once; the other pages skip layout.
        if (page == kCellFontPage || page == kCellTextPage) {
            cell->SetNeedsLayout(true);
            LayoutText(*cell, &view, true);
        }
    }
    Finish(view, table, std::move(edit));
    return true;
}

bool SetCellsVerticalAlignment(CTableView& view, CTableFrame& table, const std::vector<CTableCell*>& cells, int value)
{
    // Values outside 0 to 2 are refused; for example 3 returns false and changes nothing. The
    // result is still true when every cell already had the value.
    if (value < 0 || value > 2 || Protection(view) != 0)
        return false;
    if (cells.empty())
        return false;
    TableEdit edit(&table);
    for (CTableCell* cell : cells) {
        // Null entries and cells already at the value are skipped and not kept.
        if (!cell || cell->GetVerAlignment() == value)
            continue;
        edit.KeepCell(cell);
        cell->SetVerAlignment(&view, value);
        cell->SetNeedsLayout(true);
        LayoutText(*cell, &view, true);
    }
    Finish(view, table, std::move(edit)); // records nothing when nothing changed
    return true;
}

void ShowTableSheet(CTableView& view, CTableFrame& table)
{
    // The sheet is not shown under any protection, so the user learns why nothing opens.
    if (Protection(view) != 0) {
        ShowComponentMessage("文档已设置了只读保护或填表式保护，不能修改表格属性。", PromptIcon::Error);
        return;
    }
    TableSheetValues v;
    v.rect = table.GetRect();
    v.name = GbkToUtf8(table.GetName()).text;
    v.borderStyle = table.borderStyle;
    v.borderColor = table.borderColor;
    v.borderWidth = table.borderWidth;
    for (size_t i = 0; i < 4; ++i)
        v.borderVisible[i] = table.borderVisible[i];
    v.noFill = table.GetNoFill() != 0;
    v.fillColor = ShownFillColor(table);
    v.hatch = table.GetHatchStyle();
    v.hatchColor = table.GetHatchColor();
    // Only a bitmap picture is offered to the sheet, as a shared copy; otherwise the picture and
    // its mode keep their defaults.
    if (const CImage* picture = table.GetFillPicture(); picture && picture->Dib().IsBitmap()) {
        v.picture = std::make_shared<const CDibmap>(picture->Dib());
        v.pictureMode = PictureModeChoice(picture->GetDisplayMode());
    }
    v.locked = table.GetLock() != 0;
    v.noPrint = table.GetNoPrint();
    TablePropertySheet sheet(v, &view);
    // Cancel applies nothing.
    if (Run<TablePropertySheet>(sheet, TableDriver()))
        ApplyTableSheet(view, table, sheet.Values(), sheet.CurrentPage());
}

bool ApplyTableSheet(CTableView& view, CTableFrame& table, const TableSheetValues& v, int page)
{
    // A table that is not on a page is refused, since the undo action needs the page.
    CTablePage* on = table.GetTopPage();
    if (Protection(view) != 0 || !on)
        return false;
    // The clone is taken before any change and becomes the copy that undo puts back.
    std::unique_ptr<CBasicObj> before = table.Clone();
    table.Invalidate(&view);
    bool changed = false;
    switch (page) {
    case kTablePositionPage: {
        // A locked table keeps its place and its name.
        if (table.GetLock() != 0)
            break;
        const Rect r = table.GetRect();
        // Only the top-left corner is compared, and the move keeps the size; for example sheet
        // left 120 for a table at 100 moves it by 20 across.
        if (v.rect.left != r.left || v.rect.top != r.top) {
            table.MoveBy(&view, v.rect.left - r.left, v.rect.top - r.top);
            changed = true;
        }
        // The name is compared in GBK, the form in which the table stores it.
        const std::string name = Utf8ToGbk(v.name).text;
        if (name != table.GetName()) {
            table.SetName(name);
            changed = true;
        }
        break;
    }
    case kTableOutlookPage: {
        const CImage* had = table.GetFillPicture();
        const int hadMode = had ? PictureModeChoice(had->GetDisplayMode()) : 0;
        // When every outlook value matches, with no picture chosen and the same mode, the page
        // changes nothing and records no step.
        bool same = !v.pictureChosen && hadMode == v.pictureMode && table.GetNoFill() == (v.noFill ? 1 : 0)
            && ShownFillColor(table) == v.fillColor && table.GetHatchStyle() == v.hatch
            && table.GetHatchColor() == v.hatchColor && table.borderColor == v.borderColor
            && table.borderStyle == v.borderStyle;
        for (size_t i = 0; i < 4; ++i)
            same = same && table.borderVisible[i] == v.borderVisible[i];
        if (same)
            break;
        table.SetNoFill(&view, v.noFill ? 1 : 0);
        // A table that never had a colour keeps none while it is not filled.
        if (ShownFillColor(table) != v.fillColor || (!v.noFill && table.GetFillColor() == CFilledObj::kNoColor))
            table.SetFillColor(&view, v.fillColor);
        table.SetHatchStyle(&view, v.hatch);
        table.SetHatchColor(&view, v.hatchColor);
        // The picture goes with "无"; else it is set anew, sized to the table.
        table.SetFillPicture(&view, nullptr);
        // Mode 0 or no picture leaves the table without one after the clearing above.
        if (v.pictureMode != 0 && v.picture) {
            auto picture = std::make_unique<CImage>();
            picture->SetPicture(&view, *v.picture);
            picture->SetDisplayMode(v.pictureMode == 1 ? CImage::kCentred
                    : v.pictureMode == 2               ? CImage::kTiled
                                                       : CImage::kStretched);
            table.SetFillPicture(&view, std::move(picture));
        }
        table.borderColor = v.borderColor;
        table.borderStyle = v.borderStyle;
        for (size_t i = 0; i < 4; ++i)
            table.borderVisible[i] = v.borderVisible[i];
        // Any difference marks the page as changed, even though some of these setters may write
        // equal values.
        changed = true;
        break;
    }
    case kTableOtherPage:
        // A table locked for good (2) stays locked.
        changed = (table.GetLock() != 2 && (table.GetLock() != 0) != v.locked) || table.GetNoPrint() != v.noPrint;
        // changed was computed from the old lock before SetLock; for example lock 1 with the box
        // cleared gives true.
        if (table.GetLock() != 2)
            table.SetLock(v.locked ? 1 : 0);
        table.SetNoPrint(v.noPrint);
        break;
    default:
        break;
    }
    // An unchanged page drops the clone and records nothing.
    if (!changed)
        return false;
    // No table is placed or removed, so undo only returns this table to its clone.
    if (UndoManager* undo = UndoManagerOf(view))
        undo->Record(
            std::make_unique<TwoTablesAction>(*on, table, std::move(before), nullptr, nullptr), kUndoNewAction);
    if (CMirelData* doc = view.GetDocumentData())
        doc->SetModified(true);
    table.Invalidate(&view);
    view.update();
    return true;
}

// Setting an empty function brings back the modal exec.
void SetCellPropertySheetDriver(std::function<void(CellPropertySheet&)> driver)
{
    CellDriver() = std::move(driver);
}

void SetTablePropertySheetDriver(std::function<void(TablePropertySheet&)> driver)
{
    TableDriver() = std::move(driver);
}

} // namespace mirel
