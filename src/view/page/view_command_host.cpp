/*
 * Carries out the requests of buttons and clickable text on one CTableView, which it holds by
 * reference. Paging and scrolling go straight to the view. Commands and document opening are
 * queued behind a QPointer, so they run after the current click and do nothing if the view is gone
 * by then. Page numbers come in 1-based and become 0-based work-form indexes.
 */
#include "view/page/view_command_host.h"

#include "model/mirel_data.h"
#include "model/page.h"
#include "model/work_form.h"
#include "table/table_classes.h"
#include "view/page/work_form_view.h"

#include <QApplication>
#include <QMetaObject>
#include <QPointer>

namespace mirel {

void ViewCommandHost::Beep()
{
    QApplication::beep();
}

void ViewCommandHost::ScrollPage(int direction)
{
    view_.ScrollVertical(direction < 0 ? ScrollAction::PageBack : ScrollAction::PageForward);
}

int ViewCommandHost::PageCount() const
{
    const CWorkForm* wf = view_.GetWorkForm();
    return wf ? wf->PageCount() : 0;
}

void ViewCommandHost::GotoPage(int n)
{
    CWorkForm* wf = view_.GetWorkForm();
    // n is 1-based, so valid values are 1..PageCount(). With no work form or an out-of-range
    // number the view is left unchanged.
    if (!wf || n < 1 || n > wf->PageCount())
        return;
    view_.ClearSelection();
    CTablePage* page = wf->GetPage(n - 1);
    view_.SetCurrentPage(page, true);
    // The text tool becomes current, and the caret blink restarts, only when a text tool exists
    // and finds a text column to put the caret in.
    if (ViewTool* text = view_.TextTool(); text && text->PutCaretAtPageStart(view_, *page)) {
        view_.SetCurrentTool(text);
        view_.RestartCaretBlink();
    }
}

void ViewCommandHost::PostCommand(int id)
{
    // Posted: the command runs after the click that asked for it is over,
    // in the view or, for the frame's commands, in the frame.
    QPointer<CTableView> view = &view_;
    QMetaObject::invokeMethod(
        view,
        [view, id] {
            if (!view)
                return;
            // The view's own command table gets the first try; an id it does not run goes on to
            // the host.
            if (!view->Commands().Execute(id) && view->Host())
                view->Host()->ExecuteCommand(id);
        },
        Qt::QueuedConnection);
}

void ViewCommandHost::ActivateSheet(const std::string& name)
{
    if (ViewHost* host = view_.Host())
        host->ActivateWorkFormNamed(name);
}

bool ViewCommandHost::FindFirstTable()
{
    CWorkForm* wf = view_.GetWorkForm();
    if (!wf)
        return false;
    // The table with the smallest number of the work form.
    CTableFrame* first = nullptr;
    // Every object of every page is scanned. The strict < keeps the first table found, in page
    // order, among equal table numbers.
    for (int p = 0; p < wf->PageCount(); ++p)
        for (const auto& obj : wf->GetPage(p)->Objects())
            if (auto* table = DynamicCast<CTableFrame>(obj.get());
                table && (!first || table->tableNumber < first->tableNumber))
                first = table;
    if (!first)
        return false;
    view_.ClearSelection();
    view_.SetCurrentPage(first->GetPage(), true);
    view_.Select(first, false);
    PostCommand(57636); // find
    return true;
}

void ViewCommandHost::OpenDocument(const std::filesystem::path& path)
{
    // After the click is over: opening replaces the document the click is in.
    QPointer<CTableView> view = &view_;
    // The path is captured as a string by value, so the queued call does not refer to the caller's
    // path object.
    const std::string file = path.string();
    QMetaObject::invokeMethod(
        view,
        [view, file] {
            if (view && view->Host())
                view->Host()->OpenDocumentFile(file);
        },
        Qt::QueuedConnection);
}

std::filesystem::path ViewCommandHost::DocumentPath() const
{
    const CMirelData* doc = view_.GetDocumentData();
    // An empty path name, like having no document, gives an empty path.
    if (!doc || doc->GetPathName().empty())
        return {};
    return std::filesystem::path(doc->GetPathName());
}

} // namespace mirel
