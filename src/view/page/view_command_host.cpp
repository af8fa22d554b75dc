#include "view/page/view_command_host.h"

#include "model/mirel_data.h"
#include "model/work_form.h"
#include "view/page/work_form_view.h"

#include <QApplication>
#include <QMetaObject>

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
    if (!wf || n < 1 || n > wf->PageCount())
        return;
    view_.SetCurrentPage(wf->GetPage(n - 1), true);
}

void ViewCommandHost::PostCommand(int id)
{
    // Posted: the command runs after the click that asked for it is over.
    CTableView* view = &view_;
    QMetaObject::invokeMethod(
        view, [view, id] { view->Commands().Execute(id); }, Qt::QueuedConnection);
}

std::filesystem::path ViewCommandHost::DocumentPath() const
{
    const CMirelData* doc = view_.GetDocumentData();
    if (!doc || doc->GetPathName().empty())
        return {};
    return std::filesystem::path(doc->GetPathName());
}

} // namespace mirel
