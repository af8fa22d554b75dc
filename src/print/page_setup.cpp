/*
 * Converts between a work form's page fields and PageSetupValues. The form keeps sizes in tenths
 * of a millimetre, with width and height following the orientation. PageSetupValues keeps whole
 * millimetres, with the paper as portrait. ApplyPageSetup checks the values against kLimits,
 * records the old values as a PageSetupAction, writes the new ones and lays the view out again.
 * Undoing runs the action, which first records the form's then-current values with the inverse
 * mode and then writes its own, so undo and redo pass back and forth through the same class.
 */
#include "print/page_setup.h"

#include "model/mirel_data.h"
#include "model/page.h"
#include "model/work_form.h"
#include "text/text_edit.h"
#include "text/text_obj.h"
#include "view/page/work_form_view.h"
#include "view/tools/draw_tools.h"
#include "view/undo/undo_manager.h"

#include "platform/prompt.h"

#include <algorithm>

namespace mirel::print {

namespace {

// The ruling-line settings live on the text attributes of the first text column of page 0. When
// there is no such page or column, the pointer is null and those settings are neither read nor
// written.
CTextObj* FirstBodyText(const CWorkForm& wf)
{
    const CTablePage* page = wf.GetPage(0);
    return page ? page->TextColumn(0) : nullptr;
}

// The page setup recorded for undo: the values it leads back to.
class PageSetupAction : public UndoAction {
public:
    explicit PageSetupAction(const PageSetupValues& values)
        : values_(values)
    {
    }
    bool Execute(UndoManager& manager) override
    {
        // Without a view or a work form the step does nothing and records nothing.
        CTableView* view = manager.View();
        CWorkForm* wf = view ? view->GetWorkForm() : nullptr;
        if (!wf)
            return false;
        manager.Record(std::make_unique<PageSetupAction>(ReadPageSetup(*wf)), InverseMode());
        WritePageSetup(*wf, values_);
        view->Relayout();
        view->update();
        return true;
    }

private:
    PageSetupValues values_;
};

// One field of PageSetupValues, given as a member pointer, with its inclusive bounds. These are
// the same bounds the dialog gives its spin boxes.
struct Limit {
    const char* name;
    int PageSetupValues::*field;
    int low, high;
};

// The order of this table decides which field is reported when several are out of range.
constexpr Limit kLimits[] = {
    { "宽度", &PageSetupValues::widthMm, 10, 9999 },
    { "高度", &PageSetupValues::heightMm, 10, 9999 },
    { "上边距", &PageSetupValues::marginTop, 0, 50 },
    { "下边距", &PageSetupValues::marginBottom, 0, 50 },
    { "左边距", &PageSetupValues::marginLeft, 0, 50 },
    { "右边距", &PageSetupValues::marginRight, 0, 50 },
    { "页眉", &PageSetupValues::headMargin, 0, 100 },
    { "页脚", &PageSetupValues::footMargin, 0, 100 },
    { "分栏", &PageSetupValues::columnCount, 1, 5 },
    { "栏间距", &PageSetupValues::columnGap, 0, 50 },
};

} // namespace

PageSetupValues ReadPageSetup(const CWorkForm& wf)
{
    PageSetupValues v;
    // Any orientation other than 2 is read as portrait.
    v.orientation = wf.orientation == 2 ? 2 : 1;
    // Example: landscape A4 is stored as pageWidth 2970 and pageHeight 2100, and reads back as
    // widthMm 210 and heightMm 297. Integer division drops the tenths, so 2975 reads as 297.
    v.widthMm = (v.orientation == 2 ? wf.pageHeight : wf.pageWidth) / 10;
    v.heightMm = (v.orientation == 2 ? wf.pageWidth : wf.pageHeight) / 10;
    v.marginLeft = wf.marginLeft / 10;
    v.marginTop = wf.marginTop / 10;
    v.marginRight = wf.marginRight / 10;
    v.marginBottom = wf.marginBottom / 10;
    v.backgroundColor = wf.backgroundColor;
    v.headMargin = wf.headMargin / 10;
    v.footMargin = wf.footMargin / 10;
    v.columnCount = wf.columnCount;
    v.columnGap = wf.columnGap / 10;
    if (const CTextObj* text = FirstBodyText(wf)) {
        v.rowLine = text->TextAttributes().rowLine != 0;
        v.rowLineColor = text->TextAttributes().rowLineColor;
    }
    return v;
}

std::string CheckPageSetup(const PageSetupValues& v)
{
    for (const Limit& l : kLimits) {
        const int value = v.*l.field;
        if (value < l.low || value > l.high)
            return std::string(l.name) + " : " + std::to_string(l.low) + " ... " + std::to_string(l.high);
    }
    return {};
}

void WritePageSetup(CWorkForm& wf, const PageSetupValues& v)
{
    wf.orientation = v.orientation == 2 ? 2 : 1;
    wf.pageWidth = (wf.orientation == 2 ? v.heightMm : v.widthMm) * 10;
    wf.pageHeight = (wf.orientation == 2 ? v.widthMm : v.heightMm) * 10;
    wf.marginLeft = v.marginLeft * 10;
    wf.marginTop = v.marginTop * 10;
    wf.marginRight = v.marginRight * 10;
    wf.marginBottom = v.marginBottom * 10;
    // A stored background of 0xFF000000 is written as white, 0xFFFFFF. The dialog's preview shows
    // that value as white too.
    wf.backgroundColor = v.backgroundColor == 0xFF000000u ? 0xFFFFFFu : v.backgroundColor;
    wf.headMargin = v.headMargin * 10;
    wf.footMargin = v.footMargin * 10;
    // The column count is clamped here because undo calls this function directly, without
    // CheckPageSetup.
    wf.columnCount = std::clamp(v.columnCount, 1, 5);
    wf.columnGap = v.columnGap * 10;
    // Columns whose gaps leave no text width keep a gap of 0.1 mm.
    if (wf.pageWidth - (wf.columnCount - 1) * wf.columnGap - wf.marginLeft - wf.marginRight < 1)
        wf.columnGap = 1;
    if (CTextObj* text = FirstBodyText(wf)) {
        text->MutableTextAttributes().rowLine = v.rowLine ? 1 : 0;
        text->MutableTextAttributes().rowLineColor = v.rowLineColor;
    }
    // Every page's columns are first placed for the new geometry. Then every text column is
    // flagged, and a single LayoutPendingText call reflows them all.
    for (int i = 0; i < wf.PageCount(); ++i)
        wf.GetPage(i)->LayoutColumns(wf.view);
    for (int i = 0; i < wf.PageCount(); ++i)
        for (const auto& col : wf.GetPage(i)->TextColumns())
            col->SetNeedsLayout(true);
    LayoutPendingText(wf, wf.view);
}

bool ApplyPageSetup(CTableView& view, const PageSetupValues& v)
{
    CWorkForm* wf = view.GetWorkForm();
    // Protection or an out-of-range value refuses the change before anything is recorded or
    // written.
    if (!wf || ProtectionOf(view) != 0 || !CheckPageSetup(v).empty())
        return false;
    // Columns are added to pages, never taken away with the text they hold.
    if (const CTablePage* first = wf->GetPage(0); first && v.columnCount < static_cast<int>(first->TextColumns().size())) {
        ShowComponentMessage(kFewerColumns, PromptIcon::Warning);
        return false;
    }
    // The old values are read before writing, and the undo record is made before the form changes.
    const PageSetupValues before = ReadPageSetup(*wf);
    if (UndoManager* undo = ObjectUndo(view))
        undo->Record(std::make_unique<PageSetupAction>(before), kUndoNewAction);
    WritePageSetup(*wf, v);
    if (CMirelData* doc = view.GetDocumentData())
        doc->SetModified(true);
    // The view's current zoom mode and factor are applied again after the paper changed.
    view.SetZoom(view.GetZoomMode(), view.GetZoom());
    view.Relayout();
    view.update();
    return true;
}

PageSetupValues OfficialDocumentPreset()
{
    PageSetupValues v;
    v.widthMm = 210;
    v.heightMm = 297;
    v.orientation = 1;
    v.marginTop = 37;
    v.marginLeft = 28;
    v.marginRight = 210 - 28 - 156; // 26: a text area 156 mm wide
    v.marginBottom = 297 - 37 - 225; // 35: and 225 mm high
    v.columnCount = 1;
    v.columnGap = 0;
    return v;
}

} // namespace mirel::print
