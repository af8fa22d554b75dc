#pragma once
// The undo actions of objects standing on the pages of the view's work form:
//  - insertion and removal (drawing, pasting, deleting, cutting): an action
//    that records a removal owns the removed objects and puts the very same
//    objects back at their places in their pages' lists;
//  - moves by one offset, also from one page to another (dragging, keys);
//  - snapshots: a clone of each object's state before a change (resizing,
//    alignment and sizing commands), put back with CopyFrom;
//  - locks, put back exactly (also the lock that cannot be cleared);
//  - the stacking order of one page.
// Executing an action records its inverse first (or right after), selects
// the objects it touched and makes their page current. An action whose
// objects no longer stand where it expects them is refused; the manager
// then clears both stacks.
#include "view/undo/undo_manager.h"

#include <memory>
#include <vector>

class CBasicObj;
class CTablePage;

namespace mirel {

// An object taken off a page, with where it stood.
struct RemovedObject {
    std::unique_ptr<CBasicObj> object;
    int pageIndex = 0;
    int place = 0; // index in the page's object list
};

// Objects that were just put on their pages (each on the page it stands on).
void RecordInsertion(UndoManager& manager, int mode, const std::vector<CBasicObj*>& objects);
// Objects that were just taken off their pages; the action keeps them.
void RecordRemoval(UndoManager& manager, int mode, std::vector<RemovedObject> removed);
// Objects that were moved by (dx, dy) and, when the pages differ, from page
// `fromPage` to `toPage` (indices in the work form).
void RecordMove(
    UndoManager& manager, int mode, const std::vector<CBasicObj*>& objects, int dx, int dy, int fromPage, int toPage);
// Objects about to change: their state now.
void RecordSnapshot(UndoManager& manager, int mode, const std::vector<CBasicObj*>& objects);
// Objects that just changed, with clones of their states before.
void RecordSnapshot(UndoManager& manager, int mode, const std::vector<CBasicObj*>& objects,
    std::vector<std::unique_ptr<CBasicObj>> before);
// Objects whose lock is about to change: their locks now.
void RecordLocks(UndoManager& manager, int mode, const std::vector<CBasicObj*>& objects);
// A page whose object order is about to change: its order now.
void RecordStacking(UndoManager& manager, int mode, CTablePage& page);

// A page just put into the view's work form at `index`.
void RecordPageInsertion(UndoManager& manager, int mode, int index);
// A page just taken out of the view's work form from `index`; the action
// keeps it and puts it back there.
void RecordPageRemoval(UndoManager& manager, int mode, int index, std::unique_ptr<CTablePage> page);

// Body text flows around the objects that wrap it (wrap type not 0). After
// such objects moved, changed, came or went, the body text of the pages
// they stand on (and of the pages they left) is laid out again, once for
// all of them. Objects that do not wrap text cost nothing.
class TextReflow {
public:
    // The object wraps text on `page` (where it stands, or stood).
    void Note(const CBasicObj& obj, const CTablePage* page);
    void Note(const CBasicObj& obj);
    // Lays the noted pages' text out again and shows it.
    void Run(CTableView* view);

private:
    std::vector<const CTablePage*> pages_;
};

// Takes the objects off their pages and records their removal as one new
// step; the selection no longer holds them. Objects on no page of the
// view's work form are left alone. Returns how many were removed.
int RemoveObjects(CTableView& view, const std::vector<CBasicObj*>& objects);

} // namespace mirel
