/*
 * Provides the properties sheet for text frames and for other selected objects. The sheet is
 * filled from an object, run modally or through a test runner, and on OK only the page that was on
 * top is written back. Each write records an object snapshot as one undo step, repaints the
 * objects before and after the change, and marks the document modified. A test runner installed
 * through SetObjectSheetRunner replaces the modal loop for every sheet shown here.
 */
#include "view/tools/frame_sheet.h"

#include "graphics/charts.h"
#include "graphics/draw_rect.h"
#include "graphics/groups.h"
#include "graphics/image.h"
#include "graphics/rectangle.h"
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

// Function-local static, so the runner lives for the whole program and is shared by all views.
std::function<bool(ObjectSheet&)>& SheetRunner()
{
    static std::function<bool(ObjectSheet&)> runner;
    return runner;
}

bool RunSheet(ObjectSheet& sheet)
{
    // An installed runner answers in place of the dialog's own modal loop.
    if (SheetRunner())
        return SheetRunner()(sheet);
    return sheet.exec() == QDialog::Accepted;
}

} // namespace

CTextFrame* FrameForSheet(const CTableView& view)
{
    CBasicObj* obj = nullptr;
    // The single selected object takes precedence. The text tool's target is used only when the
    // selection does not hold exactly one object and the text tool is active.
    if (view.Selection().size() == 1)
        obj = view.Selection().front();
    else if (const auto* tool = dynamic_cast<const CTextTool*>(view.TextTool()); tool && view.TextToolActive())
        obj = tool->Target().object;
    auto* frame = obj ? DynamicCast<CTextFrame>(obj) : nullptr;
    return frame && !frame->IsKindOf(CPageHeadFoot::kClass) ? frame : nullptr;
}

void ApplyFrameSheet(CTableView& view, CTextFrame& frame, const ObjectSheetValues& v)
{
    // The snapshot is taken before any setter runs, so undo restores the frame as it stood.
    if (UndoManager* undo = ObjectUndo(view))
        RecordSnapshot(*undo, kUndoNewAction, { &frame });
    // Repainting both before and after the change covers the old area and the new one.
    frame.Invalidate(&view);
    switch (v.page) {
    case ObjectSheetValues::kPosition:
        // The sheet gives width and height, which are turned into a right and bottom edge.
        // Example: left 100 and width 50 give right 150.
        frame.SetRect(v.left, v.top, v.left + v.width, v.top + v.height);
        // A new size needs the text laid out again before the next paint.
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
        // The frame receives its own clone, so the picture it keeps does not depend on the sheet's
        // values.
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
    // Any page other than position and outlook carries the lock, no-print and quick-input
    // settings.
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
    // Only rectangular frames offer the picture list, double-line styles and usable edge boxes;
    // other shapes show the edge boxes disabled.
    const bool rectangular = frame.GetFrameShape() == CTextFrame::kRectangle;
    options.pictureList = rectangular;
    options.doubleLineStyles = rectangular;
    options.edgeBoxes = true;
    options.edgeBoxesEnabled = rectangular;
    options.quickInput = true;
    ObjectSheet sheet(options, SheetValuesOf(frame, rectangular), &view);
    // A cancelled sheet changes nothing and records nothing.
    if (!RunSheet(sheet))
        return false;
    ApplyFrameSheet(view, frame, sheet.Values());
    return true;
}

void SetObjectSheetRunner(std::function<bool(ObjectSheet&)> runner)
{
    SheetRunner() = std::move(runner);
}

namespace {

// A null picture gives a null copy, which clears the fill picture.
std::unique_ptr<CImage> CopyOf(const std::shared_ptr<CImage>& picture)
{
    if (!picture)
        return nullptr;
    std::unique_ptr<CBasicObj> copy = picture->Clone();
    return std::unique_ptr<CImage>(static_cast<CImage*>(copy.release()));
}

// The sheet's caption and pages for one object of this kind.
ObjectSheetOptions OptionsFor(const CBasicObj& obj)
{
    // The first matching branch wins, so the order of the kind tests matters. For example, a
    // CDrawRect is handled by its own branch before the general CDrawObj one, which keeps the
    // picture list available when its shape type is 0.
    ObjectSheetOptions options;
    options.caption = Message(41539);
    if (obj.IsKindOf(CGroupObj::kClass)) {
        options.positionPage = options.outlookPage = false;
    } else if (obj.IsKindOf(TButton::kClass)) {
        options.caption = Message(41507);
    } else if (obj.IsKindOf(CFrameImage::kClass) || obj.IsKindOf(CWMFFrame::kClass)) {
        options.fillControls = options.pictureList = false;
    } else if (obj.IsKindOf(CTableChart::kClass)) {
        options.caption = Message(41525);
    } else if (const auto* shape = DynamicCast<CDrawRect>(&obj)) {
        options.pictureList = shape->GetShapeType() == 0;
    } else if (obj.IsKindOf(CDrawObj::kClass)) {
        options.pictureList = false;
    } else if (obj.IsKindOf(CRectangle::kClass)) {
        options.caption = Message(41526);
    }
    return options;
}

} // namespace

// All objects are snapshotted together, so the whole application undoes in one step.
void ApplyObjectSheet(CTableView& view, const std::vector<CBasicObj*>& objects, const ObjectSheetValues& v)
{
    if (objects.empty())
        return;
    if (UndoManager* undo = ObjectUndo(view))
        RecordSnapshot(*undo, kUndoNewAction, objects);
    for (CBasicObj* obj : objects) {
        obj->Invalidate(&view);
        switch (v.page) {
        case ObjectSheetValues::kPosition:
            obj->SetRect(v.left, v.top, v.left + v.width, v.top + v.height);
            break;
        case ObjectSheetValues::kOutlook:
            obj->SetNoFill(&view, v.noFill);
            obj->SetFillColor(&view, v.fillColor);
            obj->SetHatchStyle(&view, v.hatchStyle);
            obj->SetHatchColor(&view, v.hatchColor);
            obj->SetFillPicture(&view, CopyOf(v.picture));
            obj->SetLineColor(&view, v.lineColor, 0);
            obj->SetLineStyle(&view, v.lineStyle, 0);
            // Unlike the text-frame sheet, the outlook page here also applies the line width.
            obj->SetLineWidth(&view, v.lineWidth, 0);
            break;
        default:
            obj->SetLock(v.lock);
            obj->SetNoPrint(v.noPrint);
            break;
        }
        obj->Invalidate(&view);
    }
    // The name belongs to the object the sheet was filled from.
    if (v.page == ObjectSheetValues::kPosition)
        objects.front()->SetName(Utf8ToGbk(v.name).text);
    MarkDocumentModified(view);
}

bool ShowObjectProperties(CTableView& view)
{
    // The objects are taken when the sheet opens, so the values are applied to that same set.
    const std::vector<CBasicObj*> objects = view.Selection();
    if (objects.empty() || ProtectionOf(view) != 0)
        return false;
    // A single text frame gets the frame sheet, with its edge and quick-input controls.
    if (objects.size() == 1)
        if (auto* frame = DynamicCast<CTextFrame>(objects.front()))
            return ShowFrameProperties(view, *frame);
    ObjectSheetOptions options;
    if (objects.size() == 1) {
        options = OptionsFor(*objects.front());
    } else {
        options.caption = Message(41539);
        options.positionPage = options.outlookPage = false;
    }
    ObjectSheetValues values = SheetValuesOf(*objects.front(), options.pictureList);
    // When neither position nor outlook is offered, the sheet starts on the other-attributes page.
    // The values are still read from the first object only.
    if (!options.positionPage && !options.outlookPage)
        values.page = ObjectSheetValues::kOther;
    ObjectSheet sheet(options, std::move(values), &view);
    if (!RunSheet(sheet))
        return false;
    ApplyObjectSheet(view, objects, sheet.Values());
    return true;
}

void InstallFrameSheetCommand(CTableView& view)
{
    // Both commands are disabled under any protection level. The frame command also needs a frame
    // that FrameForSheet accepts.
    view.Commands().Add(Command { cmd::kObjectProperties, "对象属性(&O)...", [&view] { ShowObjectProperties(view); },
        [&view] { return ProtectionOf(view) == 0 && !view.Selection().empty(); }, nullptr });
    view.Commands().Add(Command { cmd::kFrameProperties, "文字框属性(&O)...",
        [&view] {
            if (CTextFrame* frame = FrameForSheet(view))
                ShowFrameProperties(view, *frame);
        },
        [&view] { return ProtectionOf(view) == 0 && FrameForSheet(view); }, nullptr });
}

} // namespace mirel
