/*
 * Places, edits and password-protects seals on the view's current page, and registers those
 * actions in the view's command table. Inserting goes through Place, which hands the seal to the
 * page, switches back to the selection tool and selects it; Inserted then records one undo
 * insertion and marks the document modified. Editing a round seal compares the object's archived
 * bytes before and after the dialog, so only a real change leaves an undo snapshot. WithheldSeals
 * takes unconfirmed objects off their pages for its lifetime and reinserts them at their former
 * indexes when destroyed.
 */
#include "view/tools/seal_commands.h"

#include "graphics/seal_password.h"
#include "graphics/seals.h"
#include "model/archive.h"
#include "model/page.h"
#include "text/text_flow.h"
#include "view/dialogs/seal_dialog.h"
#include "view/page/command_table.h"
#include "view/page/work_form_view.h"
#include "view/text/text_tool.h"
#include "view/tools/draw_tools.h"
#include "view/undo/object_actions.h"
#include "view/undo/undo_manager.h"

#include <optional>

namespace mirel {

namespace {

SealDialogRunner& DialogRunner()
{
    // A function-local static shared by SetSealDialogRunner and RunDialog; while it stays empty,
    // RunDialog shows the Qt dialog.
    static SealDialogRunner runner;
    return runner;
}

void RunDialog(CTableView& view, CSeal& seal)
{
    if (DialogRunner()) {
        DialogRunner()(view, seal);
        return;
    }
    SealDialog dialog(seal, &view, &view);
    dialog.exec();
}

// The object's record: what tells whether a dialog changed it.
std::string CloneBytes(const CBasicObj& obj)
{
    Archive ar;
    // Equal byte strings taken before and after the dialog mean the seal did not change.
    ar.WriteObject(&obj);
    return ar.TakeBuffer();
}

// Where a new seal goes: the current object's corner, the last press on the
// current page, or the page's corner.
Point PlaceOfNewSeal(const CTableView& view)
{
    if (!view.Selection().empty()) {
        const CBasicObj* current = view.Selection().front();
        // A child object's page rectangle is used, so the corner is in page coordinates;
        // normalizing makes it the top-left corner even for an inverted rectangle.
        const Rect r = (current->GetParent() ? current->GetPageRect() : current->GetRect()).Normalized();
        return { r.left, r.top };
    }
    const DragState& d = CDrawTool::Drag();
    // The `d.page &&` test keeps a null drag page from matching a null current page.
    if (d.page && d.page == view.GetCurrentPage())
        return d.down;
    // Neither case applies: the seal goes at {0, 0}.
    return {};
}

CBasicObj* Place(CTableView& view, std::unique_ptr<CBasicObj> seal)
{
    CTablePage* page = view.GetCurrentPage();
    view.ClearSelection();
    SetCurrentToolKind(ToolKind::Select);
    view.SetCurrentTool(ToolByKind(ToolKind::Select));
    // The page takes ownership; the returned pointer is valid while the page holds the object.
    CBasicObj* placed = page->AddObject(std::move(seal));
    placed->Invalidate(&view);
    view.Select(placed, false);
    return placed;
}

void Inserted(CTableView& view, CBasicObj* obj)
{
    if (UndoManager* undo = ObjectUndo(view))
        RecordInsertion(*undo, kUndoNewAction, { obj });
    MarkDocumentModified(view);
}

// The selected seal the seal commands act on.
CBasicObj* SelectedSeal(const CTableView& view)
{
    if (view.Selection().size() != 1)
        return nullptr;
    CBasicObj* obj = view.Selection().front();
    return obj->IsKindOf(CSeal::kClass) || obj->IsKindOf(CRectSeal::kClass) ? obj : nullptr;
}

} // namespace

void SetSealDialogRunner(SealDialogRunner runner)
{
    DialogRunner() = std::move(runner);
}

CSeal* InsertRoundSeal(CTableView& view)
{
    if (ProtectionOf(view) != 0 || !view.GetCurrentPage())
        return nullptr;
    const Point at = PlaceOfNewSeal(view);
    auto* seal = static_cast<CSeal*>(Place(view, CSeal::MakeNew(at.x, at.y)));
    // The dialog shapes the new seal; placing and shaping are one step.
    RunDialog(view, *seal);
    // Invalidated again because the dialog may have changed the seal's size or look.
    seal->Invalidate(&view);
    Inserted(view, seal);
    return seal;
}

CRectSeal* InsertSquareSeal(CTableView& view)
{
    if (ProtectionOf(view) != 0 || !view.GetCurrentPage())
        return nullptr;
    const Point at = PlaceOfNewSeal(view);
    auto* seal = static_cast<CRectSeal*>(Place(view, CRectSeal::MakeNew(at.x, at.y)));
    // A square seal gets no dialog; it is recorded as soon as it is placed.
    Inserted(view, seal);
    return seal;
}

bool EditSeal(CTableView& view, CSeal& seal)
{
    if (ProtectionOf(view) != 0 || seal.GetLock() != 0 || !MayEditSeal(seal))
        return false;
    // The clone becomes the snapshot's earlier state, and its bytes are the comparison baseline.
    std::unique_ptr<CBasicObj> before = seal.Clone();
    const std::string was = CloneBytes(*before);
    RunDialog(view, seal);
    // Unchanged: no undo step and the document is not marked modified.
    if (CloneBytes(seal) == was)
        return false;
    std::vector<std::unique_ptr<CBasicObj>> kept;
    kept.push_back(std::move(before));
    if (UndoManager* undo = ObjectUndo(view))
        RecordSnapshot(*undo, kUndoNewAction, { &seal }, std::move(kept));
    seal.Invalidate(&view);
    MarkDocumentModified(view);
    return true;
}

bool EditSquareSeal(CTableView& view, CRectSeal& seal, Point gridPoint)
{
    // Only protection level 1 refuses here, and the seal's lock is not checked, unlike EditSeal.
    if (ProtectionOf(view) == 1 || !MayEditSeal(seal))
        return false;
    auto* tool = dynamic_cast<CTextTool*>(view.TextTool());
    if (!tool)
        return false;
    view.ClearSelection();
    view.SetCurrentTool(tool);
    // The text tool targets the seal, then a synthetic press and release at `gridPoint` place the
    // caret.
    tool->EditText(view, TextTarget { &seal }, 0);
    tool->OnLButtonDown(view, 0, gridPoint);
    tool->OnLButtonUp(view, 0, gridPoint);
    return true;
}

bool OpenSealOnDoubleClick(CTableView& view, CBasicObj* hit, Point gridPoint)
{
    // True even when EditSeal refuses, so the double click is consumed by the seal.
    if (auto* seal = DynamicCast<CSeal>(hit)) {
        EditSeal(view, *seal);
        return true;
    }
    if (auto* square = DynamicCast<CRectSeal>(hit)) {
        EditSquareSeal(view, *square, gridPoint);
        return true;
    }
    return false;
}

bool SetSelectedSealPassword(CTableView& view)
{
    CBasicObj* seal = SelectedSeal(view);
    if (!seal || ProtectionOf(view) != 0)
        return false;
    // Changing the lock asks for the one that holds now.
    if (!MayCopyObject(*seal))
        return false;
    const std::optional<std::string> password = AskNewSealPassword(&view);
    // A cancelled entry (no value) or the same password leaves no undo step.
    if (!password || *password == seal->GetPassword())
        return false;
    // The snapshot is taken before SetPassword, so undo brings back the old password.
    if (UndoManager* undo = ObjectUndo(view))
        RecordSnapshot(*undo, kUndoNewAction, { seal });
    seal->SetPassword(*password);
    MarkDocumentModified(view);
    return true;
}

std::vector<CBasicObj*> ConfirmCopies(
    CTableView& view, const std::vector<CBasicObj*>& objects, std::string_view caption)
{
    std::vector<CBasicObj*> kept;
    for (CBasicObj* obj : objects) {
        // Each object asks separately; refused ones are deselected so the selection matches the
        // returned list.
        if (MayCopyObject(*obj, caption))
            kept.push_back(obj);
        else
            view.Deselect(obj);
    }
    return kept;
}

WithheldSeals::WithheldSeals(CTableView* view, const std::vector<CTablePage*>& pages)
{
    for (CTablePage* page : pages) {
        // Candidates are collected first, so TakeObject does not disturb the loop over Objects().
        std::vector<CBasicObj*> asked;
        for (const auto& obj : page->Objects())
            if (!MayCopyObject(*obj))
                asked.push_back(obj.get());
        for (CBasicObj* obj : asked) {
            if (view)
                view->Deselect(obj);
            // Each index is read after earlier objects are gone; for example, objects at 1 and 3
            // are saved as 1 and 2, and reinserting 2 then 1 restores 1 and 3.
            const int place = page->IndexOfObject(obj);
            held_.push_back({ page, place, page->TakeObject(obj) });
        }
    }
}

WithheldSeals::~WithheldSeals()
{
    // Back in the reverse order, so that every place is the one it left.
    for (auto it = held_.rbegin(); it != held_.rend(); ++it)
        it->page->InsertObjectAt(it->place, std::move(it->obj));
}

void InstallSealCommands(CTableView& view)
{
    CommandTable& commands = view.Commands();
    // One enable test for both insert commands: no protection and a current page.
    auto editable = [&view] { return ProtectionOf(view) == 0 && view.GetCurrentPage(); };
    commands.Add(
        Command { kRoundSealCommand, "圆形印章(&C)...", [&view] { InsertRoundSeal(view); }, editable, nullptr });
    commands.Add(
        Command { kSquareSealCommand, "方形印章(&R)...", [&view] { InsertSquareSeal(view); }, editable, nullptr });
    commands.Add(Command { kEditSealCommand, "&E.编辑印章...",
        [&view] {
            // DynamicCast passes only round seals, so this command does nothing on a square seal.
            if (auto* seal = DynamicCast<CSeal>(SelectedSeal(view)))
                EditSeal(view, *seal);
        },
        [&view] { return ProtectionOf(view) == 0 && DynamicCast<CSeal>(SelectedSeal(view)); }, nullptr });
    commands.Add(Command { kSealPasswordCommand, "设置印章密码...", [&view] { SetSelectedSealPassword(view); },
        [&view] { return ProtectionOf(view) == 0 && SelectedSeal(view); }, nullptr });
}

} // namespace mirel
