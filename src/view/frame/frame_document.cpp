// COFrame: new, open, save and page bitmaps of the document it owns, and
// the document events through which every new document reaches the frame.
#include "model/mirel_data.h"
#include "model/work_form.h"
#include "persist/file_dialogs.h"
#include "persist/open_messages.h"
#include "platform/prompt.h"
#include "render/page_export.h"
#include "view/frame/o_frame.h"
#include "view/page/work_form_view.h"
#include "view/text/find_dialog.h"

namespace {

constexpr char kBitmapFilter[] = "位图(*.bmp)|*.bmp||";

} // namespace

bool COFrame::SaveModified(bool withCancel)
{
    if (!document_->IsModified())
        return true;
    const mirel::PromptAnswer answer = mirel::ShowComponentMessage(mirel::open_msg::kSaveModified,
        mirel::PromptIcon::Question, withCancel ? mirel::PromptButtons::YesNoCancel : mirel::PromptButtons::YesNo);
    if (answer == mirel::PromptAnswer::Cancel)
        return false;
    if (answer == mirel::PromptAnswer::No)
        return true;
    // Yes: a save that fails or is cancelled keeps the document.
    return SaveDocument(document_->GetPathName());
}

bool COFrame::NewDocument()
{
    return files_.NewDocument();
}

void COFrame::ResetToNewDocument()
{
    DocumentReplacing();
    document_->ResetDocument();
    document_->SetPathName({});
    document_->SetModified(false);
    DocumentReplaced();
}

bool COFrame::OpenDocument(const std::string& path, const std::string& password, bool askForPassword)
{
    return files_.OpenDocument(path, password, true, askForPassword);
}

void COFrame::CloseEmptyDocument()
{
    if (document_->WorkFormCount() > 0)
        return; // another document took its place meanwhile
    ResetToNewDocument();
    if (closedListener_)
        closedListener_();
}

bool COFrame::SaveDocument(const std::string& path)
{
    // A composition in progress is not part of the document.
    if (CTableView* view = ActiveView())
        view->EndComposition();
    const bool saved = files_.SaveDocument(path);
    RefreshCommandStates();
    return saved;
}

// ---------------------------------------------------------------- document events

void COFrame::ReleaseCaret()
{
    if (CTableView* view = ActiveView()) {
        view->ClearSelection();
        if (mirel::ViewTool* tool = view->CurrentTool())
            tool->Cancel(*view);
    }
}

void COFrame::DocumentReplacing()
{
    // Screen updates wait until the views show the new document.
    updatesWere_ = updatesEnabled();
    setUpdatesEnabled(false);
    for (CTableView* view : views_) {
        view->ClearSelection();
        view->AttachDocument(nullptr, nullptr);
        mirel::ForgetFindStatus(*view);
    }
    active_ = nullptr;
}

void COFrame::DocumentReplaced()
{
    ResetViews();
    setUpdatesEnabled(updatesWere_);
    update();
    RefreshCommandStates();
}

bool COFrame::ExportPageBitmaps(const std::string& path)
{
    if (!active_)
        return false;
    std::string name = path;
    if (name.empty()) {
        const std::optional<std::string> chosen = mirel::CurrentFileDialogs().AskSaveFileName(kBitmapFilter, "bmp");
        if (!chosen)
            return false;
        name = *chosen;
    }
    const CTableView* view = ActiveView();
    return mirel::ExportPageBitmaps(*active_, name, view ? view->DpiY() : 96);
}
