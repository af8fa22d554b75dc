/*
 * Implements the frame-level commands of the work-form view: adding or removing the header and
 * footer, inserting the date and time at the caret, grouping and ungrouping the selected objects,
 * and registering these together with the page-number, auto-command and properties-sheet commands.
 * Each change is recorded in the view's undo manager as an action whose Execute reverses it and
 * records the opposite action, so undo and redo alternate through the same two classes. The
 * commands refuse to act under document protection, and every successful change repaints the view
 * and marks the document modified.
 */
#include "view/tools/frame_commands.h"

#include "graphics/auto_command.h"
#include "graphics/groups.h"
#include "model/mirel_data.h"
#include "model/page.h"
#include "model/work_form.h"
#include "platform/cells.h"
#include "platform/gbk.h"
#include "platform/messages.h"
#include "platform/prompt.h"
#include "text/head_foot.h"
#include "text/text_edit.h"
#include "text/text_frame.h"
#include "view/page/command_ids.h"
#include "view/page/view_command_host.h"
#include "view/page/work_form_view.h"
#include "view/text/text_tool.h"
#include "view/tools/auto_command_edit.h"
#include "view/tools/draw_tools.h"
#include "view/tools/frame_sheet.h"
#include "view/tools/seal_commands.h"
#include "view/tools/page_number_command.h"
#include "view/undo/undo_manager.h"

#include <QDateTime>
#include <algorithm>

namespace mirel {

namespace {

// Null when the view's undo stack is not an UndoManager; callers then make the change without
// recording it.
UndoManager* UndoOf(CTableView& view)
{
    return dynamic_cast<UndoManager*>(view.UndoStack());
}

// Flags the document as modified; when the view has no document data, nothing is flagged.
void Modified(CTableView& view)
{
    if (CMirelData* doc = view.GetDocumentData())
        doc->SetModified(true);
}

// Puts a header (footer) in or takes it out; returns what stood there.
std::unique_ptr<CPageHeadFoot> SwapHeadFoot(CWorkForm& wf, bool header, std::unique_ptr<CPageHeadFoot> in)
{
    // The old header or footer is taken out first, so `in` can be installed in its place; passing
    // null therefore just removes it.
    std::unique_ptr<CPageHeadFoot> out = header ? wf.TakeHeader() : wf.TakeFooter();
    if (header)
        wf.SetHeader(std::move(in));
    else
        wf.SetFooter(std::move(in));
    return out;
}

// The header or footer as it stood before a step: executing puts it back
// (or takes the present one away) and records the opposite.
class HeadFootAction : public UndoAction {
public:
    // `before` may be null, meaning there was no header or footer before the step, so executing
    // removes the present one.
    HeadFootAction(bool header, std::unique_ptr<CPageHeadFoot> before)
        : header_(header)
        , before_(std::move(before))
    {
    }
    bool Execute(UndoManager& manager) override
    {
        // The view comes from the manager at execution time, so the action holds no view pointer
        // of its own.
        CTableView* view = manager.View();
        CWorkForm* wf = view ? view->GetWorkForm() : nullptr;
        if (!wf)
            return false;
        // The text tool is made to drop its target before the swap, so it no longer edits a header
        // or footer that is about to be taken out.
        if (auto* tool = dynamic_cast<CTextTool*>(view->TextTool()))
            tool->EditText(*view, TextTarget {}, 0); // leave the header's text
        view->ClearSelection();
        // Ownership goes back and forth: the stored object goes into the work form, and the
        // displaced one goes into the recorded opposite action.
        std::unique_ptr<CPageHeadFoot> now = SwapHeadFoot(*wf, header_, std::move(before_));
        // The displaced header, or null if none stood there, becomes the action that reverses this
        // one.
        manager.Record(std::make_unique<HeadFootAction>(header_, std::move(now)), InverseMode());
        view->Invalidate(CTableView::kInvalidateAll);
        return true;
    }

private:
    // True for the header, false for the footer.
    bool header_;
    // Owned while the action waits in the undo history; moved out when it executes.
    std::unique_ptr<CPageHeadFoot> before_;
};

// Grouping and ungrouping, each the other's inverse.
CGroupObj* GroupOnPage(CTablePage& page, const std::vector<CBasicObj*>& members, std::unique_ptr<CGroupObj> shell)
{
    // The group takes the place of the topmost member.
    int place = 0;
    // After the members are taken out, every object above the topmost one shifts down by one for
    // each other member, hence the subtraction. Example: with members at 1 and 4 on a page of six,
    // place = 4 - 1 = 3, which is where the object formerly at 5 now stands, so the group lands
    // exactly where the topmost member was.
    for (CBasicObj* obj : members)
        place = std::max(place, page.IndexOfObject(obj));
    place -= static_cast<int>(members.size()) - 1;
    // The first member decides whether the whole group draws above or below the text.
    const bool above = members.front()->IsAboveText();
    std::vector<std::unique_ptr<CBasicObj>> taken;
    for (CBasicObj* obj : members)
        taken.push_back(page.TakeObject(obj));
    // An undo of an ungroup passes back the original shell so the group object keeps its identity;
    // a fresh group is built only for a new grouping.
    if (!shell)
        shell = std::make_unique<CGroupObj>();
    shell->AddChildren(std::move(taken));
    if (!above)
        shell->SetBelowText();
    return static_cast<CGroupObj*>(page.InsertObjectAt(std::max(0, place), std::move(shell)));
}

// The children go back in their stored order, starting at the group's own index, so the first
// child takes the group's place and the rest follow above it. The empty shell is returned so that
// redoing the grouping can reuse it.
std::pair<std::vector<CBasicObj*>, std::unique_ptr<CGroupObj>> UngroupOnPage(CTablePage& page, CGroupObj* group)
{
    const int place = page.IndexOfObject(group);
    std::unique_ptr<CGroupObj> shell(static_cast<CGroupObj*>(page.TakeObject(group).release()));
    std::vector<CBasicObj*> members;
    int at = place;
    for (auto& obj : shell->ReleaseChildren()) {
        members.push_back(obj.get());
        page.InsertObjectAt(at++, std::move(obj));
    }
    return { members, std::move(shell) };
}

// The action holds either `group_` (execution ungroups it) or `members_` with `shell_` (execution
// groups them). A non-null `group_` decides which of the two it performs.
class GroupingAction : public UndoAction {
public:
    // Executing ungroups `group` on page `page`.
    GroupingAction(int page, CGroupObj* group)
        : page_(page)
        , group_(group)
    {
    }
    // Executing groups `members` into `shell` on page `page`.
    GroupingAction(int page, std::vector<CBasicObj*> members, std::unique_ptr<CGroupObj> shell)
        : page_(page)
        , members_(std::move(members))
        , shell_(std::move(shell))
    {
    }
    // The page is looked up by index, not by pointer, so the action stays valid while the objects
    // on the page change.
    bool Execute(UndoManager& manager) override
    {
        CTableView* view = manager.View();
        CWorkForm* wf = view ? view->GetWorkForm() : nullptr;
        CTablePage* page = wf ? wf->GetPage(page_) : nullptr;
        if (!page)
            return false;
        view->ClearSelection();
        if (group_) {
            // The group is no longer on that page, so nothing is changed and nothing is recorded.
            if (page->IndexOfObject(group_) < 0)
                return false;
            group_->Invalidate(view);
            auto [members, shell] = UngroupOnPage(*page, group_);
            manager.Record(std::make_unique<GroupingAction>(page_, members, std::move(shell)), InverseMode());
            for (CBasicObj* obj : members)
                view->Select(obj, true);
        } else {
            // Every member must still stand on the page; if one is missing, the grouping is
            // abandoned before anything moves.
            for (CBasicObj* obj : members_)
                if (page->IndexOfObject(obj) < 0)
                    return false;
            CGroupObj* group = GroupOnPage(*page, members_, std::move(shell_));
            manager.Record(std::make_unique<GroupingAction>(page_, group), InverseMode());
            view->Select(group, false);
        }
        view->Invalidate(CTableView::kInvalidateAll);
        return true;
    }

private:
    // Index of the page within the work form.
    int page_;
    CGroupObj* group_ = nullptr;
    std::vector<CBasicObj*> members_;
    std::unique_ptr<CGroupObj> shell_;
};

// The selected objects standing directly on the current page.
std::vector<CBasicObj*> SelectedOnPage(CTableView& view, CTablePage*& page)
{
    // `page` is reset so a caller can tell that nothing qualified from a null result.
    page = nullptr;
    std::vector<CBasicObj*> out;
    for (CBasicObj* obj : view.Selection()) {
        // Objects that have a parent (members of a group) are skipped, as are objects not actually
        // in their page's list. Only the page of the first qualifying object is kept.
        CTablePage* p = obj->GetParent() ? nullptr : obj->GetPage();
        if (!p || p->IndexOfObject(obj) < 0 || (page && p != page))
            continue;
        page = p;
        out.push_back(obj);
    }
    // In the page's order, so that the members keep their stacking.
    if (page)
        std::sort(out.begin(), out.end(),
            [page](CBasicObj* a, CBasicObj* b) { return page->IndexOfObject(a) < page->IndexOfObject(b); });
    return out;
}

// Only protection level 0 allows editing.
bool Editable(const CTableView& view)
{
    return ProtectionOf(view) == 0;
}

// The page-number settings as the dialog shows them.
// "日期和时间": today's date and the time as the text to insert, offered
// for editing before it goes in at the caret.
void InsertDateTime(CTableView& view)
{
    // Without a text tool there is nowhere to insert the text, so the command does nothing.
    auto* tool = dynamic_cast<CTextTool*>(view.TextTool());
    if (!tool)
        return;
    const QDateTime now = QDateTime::currentDateTime();
    const QString offered = now.toString(QStringLiteral("yyyy年M月d日 HH:mm"));
    const std::optional<std::string> answer
        = CurrentPrompt().AskText("日期和时间", "插入的日期和时间:", offered.toStdString(), false, 64);
    // A cancelled or emptied answer inserts nothing.
    if (!answer || answer->empty())
        return;
    // The text tool is made current first, so the insertion goes to its caret.
    if (!view.TextToolActive())
        view.SetCurrentTool(tool);
    // The answer is converted from UTF-8 to GBK and then into cells before insertion.
    tool->InsertText(view, ToCells(Utf8ToGbk(*answer).text, false));
}

} // namespace

bool ToggleHeadFoot(CTableView& view, bool header)
{
    CWorkForm* wf = view.GetWorkForm();
    if (!wf || !Editable(view))
        return false;
    UndoManager* undo = UndoOf(view);
    CPageHeadFoot* present = header ? wf->GetHeader() : wf->GetFooter();
    auto* tool = dynamic_cast<CTextTool*>(view.TextTool());
    // An existing header or footer is removed only after the user confirms, and the removal is one
    // undo step.
    if (present) {
        if (ShowComponentMessage(Message(header ? 41628 : 41629), PromptIcon::Question, PromptButtons::OkCancel)
            != PromptAnswer::Ok)
            return false;
        // The text tool stops editing the object first if that object is its target.
        if (tool && tool->Target().object == present)
            tool->EditText(view, TextTarget {}, 0);
        view.ClearSelection();
        std::unique_ptr<CPageHeadFoot> removed = SwapHeadFoot(*wf, header, nullptr);
        // The removed object is kept in the action, so undo puts back the same header or footer.
        if (undo)
            undo->Record(std::make_unique<HeadFootAction>(header, std::move(removed)), kUndoNewAction);
        view.Invalidate(CTableView::kInvalidateAll);
        Modified(view);
        return true;
    }
    // With nothing present, a new one is installed. A null `before` makes the undo take it away
    // again.
    CPageHeadFoot* hf = InstallHeadFoot(*wf, header);
    if (undo)
        undo->Record(std::make_unique<HeadFootAction>(header, nullptr), kUndoNewAction);
    // The text tool starts editing the new header or footer right away, so the user can type into
    // it.
    if (tool) {
        view.ClearSelection();
        view.SetCurrentTool(tool);
        tool->EditText(view, TextTarget { hf }, 0);
    }
    view.Invalidate(CTableView::kInvalidateAll);
    Modified(view);
    return true;
}

bool GroupSelection(CTableView& view)
{
    CTablePage* page = nullptr;
    std::vector<CBasicObj*> members = SelectedOnPage(view, page);
    CWorkForm* wf = view.GetWorkForm();
    // One object may be grouped too: its group then moves and sizes as one.
    if (!Editable(view) || members.empty() || !wf)
        return false;
    // A seal with a password joins a group only when it is given.
    members = ConfirmCopies(view, members);
    if (members.empty())
        return false;
    // A single member locked at level 2 refuses the whole grouping.
    for (CBasicObj* obj : members)
        if (obj->GetLock() == 2)
            return false;
    // Each member's area is repainted before it moves into the group.
    for (CBasicObj* obj : members)
        obj->Invalidate(&view);
    view.ClearSelection();
    CGroupObj* group = GroupOnPage(*page, members, nullptr);
    // The recorded action ungroups `group`, which is the inverse of this grouping.
    if (UndoManager* undo = UndoOf(view))
        undo->Record(std::make_unique<GroupingAction>(wf->IndexOfPage(page), group), kUndoNewAction);
    view.Select(group, false);
    view.Invalidate(CTableView::kInvalidateAll);
    Modified(view);
    return true;
}

bool UngroupSelection(CTableView& view)
{
    CTablePage* page = nullptr;
    const std::vector<CBasicObj*> selected = SelectedOnPage(view, page);
    CWorkForm* wf = view.GetWorkForm();
    if (!Editable(view) || !wf)
        return false;
    // Selection is cleared up front; the members of each ungrouped group are then added to it.
    bool any = false;
    view.ClearSelection();
    // Groups with any lock are skipped, and so are selected objects that are not groups. Each
    // ungrouped group is recorded as its own undo action.
    for (CBasicObj* obj : selected) {
        auto* group = DynamicCast<CGroupObj>(obj);
        if (!group || group->GetLock() != 0)
            continue;
        group->Invalidate(&view);
        auto [members, shell] = UngroupOnPage(*page, group);
        if (UndoManager* undo = UndoOf(view))
            undo->Record(
                std::make_unique<GroupingAction>(wf->IndexOfPage(page), members, std::move(shell)), kUndoNewAction);
        for (CBasicObj* m : members)
            view.Select(m, true);
        any = true;
    }
    if (any) {
        view.Invalidate(CTableView::kInvalidateAll);
        Modified(view);
    }
    return any;
}

TButton* LiveButtonAt(CTableView&, CBasicObj* hit)
{
    // Returns the hit object only when it is a button and that button is live; anything else gives
    // null.
    auto* button = DynamicCast<TButton>(hit);
    return button && button->IsLive() ? button : nullptr;
}

void InstallFrameCommands(CTableView& view)
{
    CommandTable& commands = view.Commands();
    // Lambdas capture `view` by reference, so the view must outlive its command table.
    auto editable = [&view] { return Editable(view) && view.GetWorkForm(); };
    // For the header and footer commands, the fifth member reports whether the work form has one.
    commands.Add(Command { cmd::kHeader, "页眉(&H)", [&view] { ToggleHeadFoot(view, true); }, editable,
        [&view] { return view.GetWorkForm() && view.GetWorkForm()->GetHeader(); } });
    commands.Add(Command { cmd::kFooter, "页脚(&F)", [&view] { ToggleHeadFoot(view, false); }, editable,
        [&view] { return view.GetWorkForm() && view.GetWorkForm()->GetFooter(); } });
    commands.Add(Command { cmd::kDateTime, "日期和时间(&T)...", [&view] { InsertDateTime(view); },
        [&view] { return Editable(view) && view.TextTool(); }, nullptr });
    commands.Add(Command { cmd::kPageNumbers, "页号(&N)...", [&view] { ChoosePageNumbers(view); }, editable, nullptr });
    // Enabled when at least one selected object stands on the current page, so a single object can
    // be grouped too.
    commands.Add(Command { cmd::kGroup, "组合(&G)", [&view] { GroupSelection(view); },
        [&view] {
            CTablePage* page = nullptr;
            return Editable(view) && !SelectedOnPage(view, page).empty();
        },
        nullptr });
    // Enabled when any selected object is a group, including locked ones, which the command then
    // skips.
    commands.Add(Command { cmd::kUngroup, "取消组合(&E)", [&view] { UngroupSelection(view); },
        [&view] {
            return Editable(view) && std::any_of(view.Selection().begin(), view.Selection().end(), [](CBasicObj* obj) {
                return obj->IsKindOf(CGroupObj::kClass);
            });
        },
        nullptr });
    commands.Add(Command { cmd::kAutoCommand, "设置自动指令(&M)...", [&view] { EditAutoCommand(view); },
        [&view] { return CanEditAutoCommand(view); }, nullptr });
    InstallFrameSheetCommand(view);
}

} // namespace mirel
