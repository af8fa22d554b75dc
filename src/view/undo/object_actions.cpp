/*
 * Implements the undo actions for objects and pages of the view's work form. Each action keeps
 * pages as indices and looks them up through the manager's view only when executed. Execute first
 * checks that its objects still stand where it expects, records the reversing action through
 * manager.Record with InverseMode(), and then applies the change. Pages of text-wrapping objects
 * are collected in a TextReflow, so body text is laid out once at the end. The Record functions
 * build the first action of a step and skip empty input, and RemoveObjects does a removal itself
 * and records it as a new step.
 */
#include "view/undo/object_actions.h"

#include "model/basic_obj.h"
#include "model/mirel_data.h"
#include "model/page.h"
#include "model/work_form.h"
#include "text/text_layout.h"
#include "text/text_obj.h"
#include "view/page/work_form_view.h"

#include <algorithm>

namespace mirel {

namespace {

CWorkForm* WorkFormOf(UndoManager& manager)
{
    // Null when there is no view or it has no work form; the actions treat that as a refusal.
    return manager.View() ? manager.View()->GetWorkForm() : nullptr;
}

// The page at an index of the view's work form, or null.
CTablePage* PageOf(UndoManager& manager, int index)
{
    CWorkForm* wf = WorkFormOf(manager);
    return wf ? wf->GetPage(index) : nullptr;
}

int PageIndexOf(const CBasicObj& obj)
{
    const CTablePage* page = obj.GetTopPage();
    const CWorkForm* wf = page ? page->GetWorkForm() : nullptr;
    // -1 when the object has no top page or that page is not in a work form.
    return wf ? wf->IndexOfPage(page) : -1;
}

// Whether each object stands on the listed page of the view's work form.
bool StandOn(UndoManager& manager, const std::vector<CBasicObj*>& objects, const std::vector<int>& pages)
{
    // `pages` must be at least as long as `objects`; an empty object list passes.
    for (size_t i = 0; i < objects.size(); ++i) {
        CTablePage* page = PageOf(manager, pages[i]);
        if (!page || page->IndexOfObject(objects[i]) < 0)
            return false;
    }
    return true;
}

// The objects become the selection and the page of the last one current.
void SelectObjects(UndoManager& manager, const std::vector<CBasicObj*>& objects, int pageIndex)
{
    CTableView* view = manager.View();
    if (!view)
        return;
    view->ClearSelection();
    // When no page is found for the index, the objects are still selected but the current page
    // stays as it was.
    if (CTablePage* page = PageOf(manager, pageIndex))
        view->SetCurrentPage(page, false);
    for (CBasicObj* obj : objects)
        view->Select(obj, true);
}

std::vector<int> PagesOf(const std::vector<CBasicObj*>& objects)
{
    std::vector<int> pages;
    pages.reserve(objects.size());
    for (const CBasicObj* obj : objects)
        pages.push_back(PageIndexOf(*obj));
    return pages;
}

// --------------------------------------------------------------- insertion

class InsertRemoveAction : public UndoAction {
public:
    // Objects standing on their pages now.
    explicit InsertRemoveAction(const std::vector<CBasicObj*>& objects)
        : inserted_(true)
        , objects_(objects)
        , pages_(PagesOf(objects))
    {
    }
    // Objects taken off their pages, in the order they were taken.
    explicit InsertRemoveAction(std::vector<RemovedObject> removed)
        : inserted_(false)
        , removed_(std::move(removed))
    {
    }

    bool Execute(UndoManager& manager) override
    {
        CTableView* view = manager.View();
        if (inserted_) {
            // Take the inserted objects off again; the inverse keeps them.
            if (!StandOn(manager, objects_, pages_))
                return false;
            std::vector<RemovedObject> taken;
            TextReflow reflow;
            for (size_t i = 0; i < objects_.size(); ++i) {
                CTablePage* page = PageOf(manager, pages_[i]);
                CBasicObj* obj = objects_[i];
                if (view)
                    view->Deselect(obj);
                obj->Invalidate(view);
                // The page is passed explicitly because the object is about to leave it.
                reflow.Note(*obj, page);
                // The place is read just before taking, after earlier objects of the same page are
                // gone. Example: taking A and C from [A,B,C] gives A place 0, then C place 1 in
                // [B,C]. Reinserting C at 1 and then A at 0 rebuilds [A,B,C].
                const int place = page->IndexOfObject(obj);
                taken.push_back(RemovedObject { page->TakeObject(obj), pages_[i], place });
            }
            // Ownership has moved into the inverse action, so this action no longer names any
            // objects.
            objects_.clear();
            manager.Record(std::make_unique<InsertRemoveAction>(std::move(taken)), InverseMode());
            reflow.Run(view);
            return true;
        }
        // Put the removed objects back, the last taken first, so that every
        // one returns to the place it had.
        for (const RemovedObject& r : removed_)
            if (!PageOf(manager, r.pageIndex))
                return false;
        std::vector<CBasicObj*> back(removed_.size());
        TextReflow reflow;
        for (size_t i = removed_.size(); i-- > 0;) {
            RemovedObject& r = removed_[i];
            back[i] = PageOf(manager, r.pageIndex)->InsertObjectAt(r.place, std::move(r.object));
            back[i]->Invalidate(view);
            // This overload uses the page the object stands on now that it is back.
            reflow.Note(*back[i]);
        }
        reflow.Run(view);
        // The last entry taken is also the last object in `back`, so its page becomes current.
        const int lastPage = removed_.empty() ? -1 : removed_.back().pageIndex;
        removed_.clear();
        // The inverse names the very same objects by pointer, so redoing takes these exact objects
        // off again.
        manager.Record(std::make_unique<InsertRemoveAction>(back), InverseMode());
        SelectObjects(manager, back, lastPage);
        return true;
    }

private:
    bool inserted_;
    std::vector<CBasicObj*> objects_;
    std::vector<int> pages_;
    std::vector<RemovedObject> removed_;
};

// --------------------------------------------------------------- moves

class MoveAction : public UndoAction {
public:
    // Executing moves the objects by (dx, dy) and from page `at` to `to`.
    MoveAction(const std::vector<CBasicObj*>& objects, int dx, int dy, int at, int to)
        : objects_(objects)
        , dx_(dx)
        , dy_(dy)
        , at_(at)
        , to_(to)
    {
    }

    bool Execute(UndoManager& manager) override
    {
        CTableView* view = manager.View();
        CWorkForm* wf = WorkFormOf(manager);
        if (!wf)
            return false;
        // A page the move needs that is gone is made again.
        const int pagesBefore = wf->PageCount();
        // Missing pages up to the larger index are added, and the view is relaid out afterwards if
        // any were.
        while (wf->PageCount() <= std::max(at_, to_))
            wf->AddPage();
        // For a page change, every object must stand on `at_`. Otherwise the objects are checked
        // against the pages they report now, which only proves they are still on pages of this
        // work form.
        if (at_ != to_ ? !StandOn(manager, objects_, std::vector<int>(objects_.size(), at_))
                       : !StandOn(manager, objects_, PagesOf(objects_)))
            return false;
        // The inverse swaps the pages and negates the offset, so it leads straight back.
        manager.Record(std::make_unique<MoveAction>(objects_, -dx_, -dy_, to_, at_), InverseMode());
        CTablePage* from = wf->GetPage(at_);
        CTablePage* to = wf->GetPage(to_);
        TextReflow reflow;
        for (CBasicObj* obj : objects_) {
            // The source page is noted before the move and the destination after it, so text on
            // both pages reflows.
            reflow.Note(*obj, from);
            if (from != to) {
                obj->Invalidate(view);
                to->AddObject(from->TakeObject(obj));
            }
            // Locked objects (lock not 0) still change page but keep their position. Because the
            // lock does not change, the inverse skips them as well.
            if (obj->GetLock() == 0)
                obj->MoveBy(view, dx_, dy_);
            reflow.Note(*obj);
        }
        // Relayout is needed only when pages were added above.
        if (view && wf->PageCount() != pagesBefore)
            view->Relayout();
        reflow.Run(view);
        SelectObjects(manager, objects_, to_);
        return true;
    }

private:
    std::vector<CBasicObj*> objects_;
    int dx_, dy_;
    int at_, to_;
};

// --------------------------------------------------------------- snapshots

class SnapshotAction : public UndoAction {
public:
    explicit SnapshotAction(const std::vector<CBasicObj*>& objects)
        : objects_(objects)
        , pages_(PagesOf(objects))
    {
        // The clones taken here are the state at construction, i.e. before the change the caller
        // is about to make.
        for (const CBasicObj* obj : objects)
            states_.push_back(obj->Clone());
    }

    SnapshotAction(const std::vector<CBasicObj*>& objects, std::vector<std::unique_ptr<CBasicObj>> states)
        : objects_(objects)
        , pages_(PagesOf(objects))
        , states_(std::move(states))
    {
    }

    bool Execute(UndoManager& manager) override
    {
        // Refused also when a caller-supplied clone list does not match the objects one for one.
        if (!StandOn(manager, objects_, pages_) || states_.size() != objects_.size())
            return false;
        // The inverse clones the current state, taken before CopyFrom overwrites it.
        manager.Record(std::make_unique<SnapshotAction>(objects_), InverseMode());
        CTableView* view = manager.View();
        TextReflow reflow;
        for (size_t i = 0; i < objects_.size(); ++i) {
            reflow.Note(*objects_[i]); // wrapping before or after
            // Invalidating before and after the copy repaints both the old and the new area of the
            // object.
            objects_[i]->Invalidate(view);
            objects_[i]->CopyFrom(*states_[i]);
            objects_[i]->Invalidate(view);
            reflow.Note(*objects_[i]);
        }
        reflow.Run(view);
        SelectObjects(manager, objects_, pages_.empty() ? -1 : pages_.back());
        return true;
    }

private:
    std::vector<CBasicObj*> objects_;
    std::vector<int> pages_;
    std::vector<std::unique_ptr<CBasicObj>> states_;
};

// --------------------------------------------------------------- locks

class LockAction : public UndoAction {
public:
    explicit LockAction(const std::vector<CBasicObj*>& objects)
        : objects_(objects)
        , pages_(PagesOf(objects))
    {
        // Each lock value is kept by position, matching objects_ and pages_.
        for (const CBasicObj* obj : objects)
            locks_.push_back(obj->GetLock());
    }

    bool Execute(UndoManager& manager) override
    {
        if (!StandOn(manager, objects_, pages_))
            return false;
        manager.Record(std::make_unique<LockAction>(objects_), InverseMode());
        for (size_t i = 0; i < objects_.size(); ++i) {
            // Cleared first, so that even the lock for good comes back.
            objects_[i]->SetLock(-2);
            objects_[i]->SetLock(locks_[i]);
            objects_[i]->Invalidate(manager.View());
        }
        SelectObjects(manager, objects_, pages_.empty() ? -1 : pages_.back());
        return true;
    }

private:
    std::vector<CBasicObj*> objects_;
    std::vector<int> pages_;
    std::vector<int> locks_;
};

// --------------------------------------------------------------- stacking

class StackingAction : public UndoAction {
public:
    StackingAction(int pageIndex, std::vector<CBasicObj*> order)
        : pageIndex_(pageIndex)
        , order_(std::move(order))
    {
    }

    bool Execute(UndoManager& manager) override
    {
        CTablePage* page = PageOf(manager, pageIndex_);
        if (!page)
            return false;
        std::vector<CBasicObj*> now;
        // The current order is captured before SetObjectOrder, so the inverse restores it.
        for (const auto& obj : page->Objects())
            now.push_back(obj.get());
        // When the page does not accept the order, the action is refused and nothing is recorded.
        if (!page->SetObjectOrder(order_))
            return false;
        manager.Record(std::make_unique<StackingAction>(pageIndex_, std::move(now)), InverseMode());
        if (CTableView* view = manager.View())
            for (CBasicObj* obj : order_)
                obj->Invalidate(view);
        return true;
    }

private:
    int pageIndex_;
    std::vector<CBasicObj*> order_;
};

// --------------------------------------------------------------- pages

class PageAction : public UndoAction {
public:
    // A page that stands at `index` now.
    explicit PageAction(int index)
        : index_(index)
    {
    }
    // A page taken out from `index`.
    PageAction(int index, std::unique_ptr<CTablePage> page)
        : index_(index)
        , page_(std::move(page))
    {
    }

    bool Execute(UndoManager& manager) override
    {
        CWorkForm* wf = WorkFormOf(manager);
        CTableView* view = manager.View();
        if (!wf)
            return false;
        // Without an owned page the page stands at index_ now and is taken out; with one, the
        // owned page is put back.
        if (!page_) {
            CTablePage* page = wf->GetPage(index_);
            // The last remaining page is never taken out.
            if (!page || wf->PageCount() < 2)
                return false;
            if (view)
                view->ClearSelection();
            std::unique_ptr<CTablePage> taken;
            CTablePage* before = wf->DeletePage(page, false, &taken);
            if (!taken)
                return false;
            wf->RenumberFlow();
            manager.Record(std::make_unique<PageAction>(index_, std::move(taken)), InverseMode());
            if (view) {
                view->Relayout();
                // The page DeletePage returns is made current after the removal.
                view->SetCurrentPage(before, true);
            }
            return true;
        }
        // index_ may equal PageCount, which appends the page at the end.
        if (index_ > wf->PageCount())
            return false;
        CTablePage* page = wf->InsertPage(index_, std::move(page_));
        wf->RenumberFlow();
        manager.Record(std::make_unique<PageAction>(index_), InverseMode());
        if (view) {
            view->ClearSelection();
            view->Relayout();
            view->SetCurrentPage(page, true);
        }
        return true;
    }

private:
    int index_;
    std::unique_ptr<CTablePage> page_;
};

} // namespace

void RecordPageInsertion(UndoManager& manager, int mode, int index)
{
    manager.Record(std::make_unique<PageAction>(index), mode);
}

void RecordPageRemoval(UndoManager& manager, int mode, int index, std::unique_ptr<CTablePage> page)
{
    // A null page records nothing.
    if (page)
        manager.Record(std::make_unique<PageAction>(index, std::move(page)), mode);
}

void RecordInsertion(UndoManager& manager, int mode, const std::vector<CBasicObj*>& objects)
{
    if (!objects.empty())
        manager.Record(std::make_unique<InsertRemoveAction>(objects), mode);
}

void RecordRemoval(UndoManager& manager, int mode, std::vector<RemovedObject> removed)
{
    if (!removed.empty())
        manager.Record(std::make_unique<InsertRemoveAction>(std::move(removed)), mode);
}

void RecordMove(
    UndoManager& manager, int mode, const std::vector<CBasicObj*>& objects, int dx, int dy, int fromPage, int toPage)
{
    // A move with no offset and no page change records nothing.
    if (objects.empty() || (dx == 0 && dy == 0 && fromPage == toPage))
        return;
    // The action leads back: from where the objects stand now to where they were.
    manager.Record(std::make_unique<MoveAction>(objects, -dx, -dy, toPage, fromPage), mode);
}

void RecordSnapshot(UndoManager& manager, int mode, const std::vector<CBasicObj*>& objects)
{
    if (!objects.empty())
        manager.Record(std::make_unique<SnapshotAction>(objects), mode);
}

void RecordSnapshot(UndoManager& manager, int mode, const std::vector<CBasicObj*>& objects,
    std::vector<std::unique_ptr<CBasicObj>> before)
{
    if (!objects.empty())
        manager.Record(std::make_unique<SnapshotAction>(objects, std::move(before)), mode);
}

void RecordLocks(UndoManager& manager, int mode, const std::vector<CBasicObj*>& objects)
{
    if (!objects.empty())
        manager.Record(std::make_unique<LockAction>(objects), mode);
}

void RecordStacking(UndoManager& manager, int mode, CTablePage& page)
{
    const CWorkForm* wf = page.GetWorkForm();
    const int index = wf ? wf->IndexOfPage(&page) : -1;
    // A page that is not in a work form records nothing.
    if (index < 0)
        return;
    std::vector<CBasicObj*> order;
    for (const auto& obj : page.Objects())
        order.push_back(obj.get());
    // The order is the page's object order now, which the action restores when executed.
    manager.Record(std::make_unique<StackingAction>(index, std::move(order)), mode);
}

void TextReflow::Note(const CBasicObj& obj, const CTablePage* page)
{
    // Objects that do not wrap text and null pages are ignored, and a page noted twice is kept
    // once.
    if (obj.GetWrapType() != 0 && page && std::find(pages_.begin(), pages_.end(), page) == pages_.end())
        pages_.push_back(page);
}

void TextReflow::Note(const CBasicObj& obj)
{
    Note(obj, obj.GetTopPage());
}

void TextReflow::Run(CTableView* view)
{
    CWorkForm* wf = nullptr;
    for (const CTablePage* page : pages_) {
        if (!page->GetWorkForm())
            continue; // a page no longer in the work form
        wf = page->GetWorkForm();
        for (const auto& column : page->TextColumns())
            column->SetNeedsLayout(true);
    }
    // Cleared here so the same TextReflow can collect again.
    pages_.clear();
    if (!wf)
        return;
    // The page count is compared because laying out body text can change the number of pages.
    const int pages = wf->PageCount();
    LayoutBodyText(*wf, view);
    if (view) {
        if (wf->PageCount() != pages)
            view->Relayout();
        view->update();
    }
}

int RemoveObjects(CTableView& view, const std::vector<CBasicObj*>& objects)
{
    CWorkForm* wf = view.GetWorkForm();
    std::vector<RemovedObject> removed;
    TextReflow reflow;
    for (CBasicObj* obj : objects) {
        // Only objects without a parent are taken off; nested objects are skipped.
        CTablePage* page = obj->GetParent() ? nullptr : obj->GetPage();
        const int pageIndex = page && wf ? wf->IndexOfPage(page) : -1;
        if (pageIndex < 0 || page->IndexOfObject(obj) < 0)
            continue;
        view.Deselect(obj);
        obj->Invalidate(&view);
        reflow.Note(*obj, page);
        const int place = page->IndexOfObject(obj);
        removed.push_back(RemovedObject { page->TakeObject(obj), pageIndex, place });
    }
    // Runs even when nothing was removed; with no noted pages it clears and returns.
    reflow.Run(&view);
    const int count = static_cast<int>(removed.size());
    if (count == 0)
        return 0;
    // When the view's undo stack is not an UndoManager, the removal still happens but cannot be
    // undone.
    if (UndoManager* undo = dynamic_cast<UndoManager*>(view.UndoStack()))
        RecordRemoval(*undo, kUndoNewAction, std::move(removed));
    if (CMirelData* doc = view.GetDocumentData())
        doc->SetModified(true);
    return count;
}

} // namespace mirel
