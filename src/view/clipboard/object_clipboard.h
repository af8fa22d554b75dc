#pragma once
// The clipboard of objects and pages: copy, cut and paste of the selected
// objects ("Mirel Object", application/x-mirel-object, with a picture of
// them as image/png for other programs), copy and paste of the current page
// ("TablePage", application/x-mirel-tablepage). The streams are archive
// streams read as outside data (persist/object_clip.h): a stream that
// cannot be read pastes nothing, says so and leaves the document as it was.
#include <functional>
#include <vector>

class CTableView;
class QMimeData;

namespace mirel {

// Puts the selected objects on the clipboard; false when none is selected.
bool CopyObjects(CTableView& view);
// Copy, then delete as one undo step.
bool CutObjects(CTableView& view);
// Pastes the objects offered by `data` onto the current page with their
// common top-left corner at the last press point; one undo step. False
// (with a message for a damaged stream) when nothing was pasted.
bool PasteObjects(CTableView& view, const QMimeData& data);
bool ClipboardOffersObjects();
// Plain text pasted while no text is being edited: a new text box of
// 300 x 80 at the last press on the current page holds it, selected for
// typing; one undo step. False when there is no text.
inline constexpr int kPastedBoxWidth = 300, kPastedBoxHeight = 80;
bool PasteTextAsBox(CTableView& view, const QMimeData& data);

// Paste special: the forms the clipboard offers among "Mirel 对象" (the
// objects), "Mirel 格式文字" (formatted text) and "无格式文字" (plain text)
// are listed; the chosen one is pasted as Paste would paste it alone (the
// texts at the body text's caret). False when nothing was pasted.
bool PasteSpecial(CTableView& view);
// Chooses among the offered forms (their message numbers, 41604, 41605,
// 41603): the index chosen, or -1. Null restores the list dialog.
void SetPasteSpecialChooser(std::function<int(CTableView&, const std::vector<int>&)> chooser);

// The current page, added to what the clipboard holds.
bool CopyPage(CTableView& view);
// Inserts the offered page after the current one; one undo step.
bool PastePage(CTableView& view, const QMimeData& data);
// Takes the current page out of the work form as one undo step (which keeps
// the page and puts the very same page back); the previous page becomes
// current. Refused on a protected document, for the only page, and for a
// page that holds an object locked for good.
bool DeleteCurrentPage(CTableView& view);

// The commands: copy, cut, paste (objects when no tool of text takes them),
// paste special, copy page, paste page and delete the current page.
void InstallObjectClipboard(CTableView& view);

} // namespace mirel
