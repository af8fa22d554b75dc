#include "view/tools/frame_sheet.h"

#include "model/picture.h"
#include "platform/gbk.h"
#include "platform/messages.h"
#include "text/text_frame.h"
#include "view/dialogs/object_sheet.h"
#include "view/page/command_ids.h"
#include "view/page/work_form_view.h"
#include "view/text/text_tool.h"
#include "view/tools/draw_tools.h"
#include "view/undo/object_actions.h"
#include "view/undo/undo_manager.h"

namespace mirel {

namespace {

std::function<bool(ObjectSheet&)>& SheetRunner()
{
    static std::function<bool(ObjectSheet&)> runner;
    return runner;
}

bool RunSheet(ObjectSheet& sheet)
{
    if (SheetRunner())
        return SheetRunner()(sheet);
    return sheet.exec() == QDialog::Accepted;
}

} // namespace

CTextFrame* FrameForSheet(const CTableView& view)
{
    CBasicObj* obj = nullptr;
    if (view.Selection().size() == 1)
        obj = view.Selection().front();
    else if (const auto* tool = dynamic_cast<const CTextTool*>(view.TextTool()); tool && view.TextToolActive())
        obj = tool->Target().object;
    auto* frame = obj ? DynamicCast<CTextFrame>(obj) : nullptr;
    return frame && !frame->IsKindOf(CPageHeadFoot::kClass) ? frame : nullptr;
}

void ApplyFrameSheet(CTableView& view, CTextFrame& frame, const ObjectSheetValues& v)
{
    if (UndoManager* undo = ObjectUndo(view))
        RecordSnapshot(*undo, kUndoNewAction, { &frame });
    frame.Invalidate(&view);
    switch (v.page) {
    case ObjectSheetValues::kPosition:
        frame.SetRect(v.left, v.top, v.left + v.width, v.top + v.height);
        frame.SetNeedsLayout(true);
        frame.Reflow(&view, 0);
        frame.SetName(Utf8ToGbk(v.name).text);
        break;
    case ObjectSheetValues::kOutlook: {
        frame.SetNoFill(&view, v.noFill);
        frame.SetFillColor(&view, v.fillColor);
        frame.SetHatchStyle(&view, v.hatchStyle);
        frame.SetHatchColor(&view, v.hatchColor);
        std::unique_ptr<CImage> picture;
        if (v.picture) {
            std::unique_ptr<CBasicObj> copy = v.picture->Clone();
            picture.reset(static_cast<CImage*>(copy.release()));
        }
        frame.SetFillPicture(&view, std::move(picture)); // sized to the frame
        frame.SetLineColor(&view, v.lineColor, 0);
        frame.SetLineStyle(&view, v.lineStyle, 0);
        frame.SetEdges(v.edges[0], v.edges[1], v.edges[2], v.edges[3]);
        TextObjAttributes& a = frame.MutableTextAttributes();
        a.rowLine = v.rowLine;
        a.rowLineColor = v.rowLineColor;
        break;
    }
    default: {
        frame.SetLock(v.lock);
        frame.SetNoPrint(v.noPrint);
        TextObjAttributes& a = frame.MutableTextAttributes();
        a.quickInputList = v.quickInputList;
        a.quickInputReplace = v.quickInputReplace;
        break;
    }
    }
    frame.Invalidate(&view);
    MarkDocumentModified(view);
}

bool ShowFrameProperties(CTableView& view, CTextFrame& frame)
{
    if (ProtectionOf(view) != 0)
        return false;
    ObjectSheetOptions options;
    options.caption = Message(41493);
    const bool rectangular = frame.GetFrameShape() == CTextFrame::kRectangle;
    options.pictureList = rectangular;
    options.doubleLineStyles = rectangular;
    options.edgeBoxes = true;
    options.edgeBoxesEnabled = rectangular;
    options.quickInput = true;
    ObjectSheet sheet(options, SheetValuesOf(frame, rectangular), &view);
    if (!RunSheet(sheet))
        return false;
    ApplyFrameSheet(view, frame, sheet.Values());
    return true;
}

void SetObjectSheetRunner(std::function<bool(ObjectSheet&)> runner)
{
    SheetRunner() = std::move(runner);
}

void InstallFrameSheetCommand(CTableView& view)
{
    view.Commands().Add(Command { cmd::kFrameProperties, "文字框属性(&O)...",
        [&view] {
            if (CTextFrame* frame = FrameForSheet(view))
                ShowFrameProperties(view, *frame);
        },
        [&view] { return ProtectionOf(view) == 0 && FrameForSheet(view); }, nullptr });
}

} // namespace mirel
