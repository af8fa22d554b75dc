// COFrame: new, open, save and page bitmaps of the document it owns.
#include "model/mirel_data.h"
#include "model/work_form.h"
#include "persist/file_dialogs.h"
#include "persist/native_file.h"
#include "platform/messages.h"
#include "platform/prompt.h"
#include "view/o_frame.h"
#include "view/page_export.h"
#include "view/table_view.h"

#include <QWidget>

namespace {

constexpr char kSaveChanges[] = "文档已修改，是否保存？";
constexpr char kBitmapFilter[] = "位图(*.bmp)|*.bmp||";
constexpr char kNativeExtensions[] = "qwd|mrl";

// Screen updates wait while a document is being replaced.
class UpdatesSuspended {
public:
    // The previous state is remembered so that nested suspensions restore the outer state instead
    // of turning updates on too early.
    explicit UpdatesSuspended(QWidget* w)
        : w_(w)
        , was_(w->updatesEnabled())
    {
        w_->setUpdatesEnabled(false);
    }
    ~UpdatesSuspended() { w_->setUpdatesEnabled(was_); }

private:
    QWidget* w_;
    bool was_;
};

} // namespace

// Returns true when the caller may go on and discard the document: it is unmodified, the answer
// was No, or Yes was answered and the save succeeded. It returns false on Cancel, which is only
// offered when withCancel is set.
bool COFrame::SaveModified(bool withCancel)
{
    if (!document_->IsModified())
        return true;
    const mirel::PromptAnswer answer = mirel::ShowComponentMessage(kSaveChanges, mirel::PromptIcon::Question,
        withCancel ? mirel::PromptButtons::YesNoCancel : mirel::PromptButtons::YesNo);
    if (answer == mirel::PromptAnswer::Cancel)
        return false;
    if (answer == mirel::PromptAnswer::No)
        return true;
    // Yes: a save that fails or is cancelled keeps the document.
    return SaveDocument(document_->GetPathName());
}

bool COFrame::NewDocument()
{
    if (!SaveModified(false))
        return false;
    ResetToNewDocument();
    return true;
}

void COFrame::ResetToNewDocument()
{
    {
        UpdatesSuspended suspended(this);
        // Each view drops its selection and its document before the reset, so no view refers to
        // the contents while they are cleared; ResetViews then rebuilds them.
        for (CTableView* view : views_) {
            view->ClearSelection();
            view->AttachDocument(nullptr, nullptr);
        }
        active_ = nullptr;
        document_->ResetDocument();
        document_->SetPathName({});
        document_->SetModified(false);
        ResetViews();
    }
    // Repainting and refreshing the command states happen after the suspension has ended, so the
    // repaint is not lost while updates are still off.
    update();
    RefreshCommandStates();
}

// An empty path asks the user for a file; password and askForPassword are handed to the native
// reader.
bool COFrame::OpenDocument(const std::string& path, const std::string& password, bool askForPassword)
{
    if (!SaveModified(true))
        return false;
    std::string name = path;
    if (name.empty()) {
        const std::optional<std::string> chosen = mirel::CurrentFileDialogs().AskOpenFileName(mirel::Message(41723));
        if (!chosen)
            return false;
        name = *chosen;
    }
    // The file is read into a document of its own; the open one is replaced
    // only when the whole file was read.
    CMirelData incoming;
    // On failure the outcome is reported and the open document stays as it was, with its modified
    // flag unchanged.
    const mirel::FileOutcome outcome = mirel::OpenNativeFile(name, incoming, password, askForPassword);
    if (!outcome.ok()) {
        mirel::ReportFileOutcome(outcome);
        return false;
    }
    {
        UpdatesSuspended suspended(this);
        // The same detach sequence as ResetToNewDocument, here followed by taking over the
        // contents that were just read.
        for (CTableView* view : views_) {
            view->ClearSelection();
            view->AttachDocument(nullptr, nullptr);
        }
        active_ = nullptr;
        document_->TakeContentsFrom(incoming);
        document_->SetPathName(name);
        document_->SetModified(false);
        ResetViews();
    }
    update();
    RefreshCommandStates();
    return true;
}

// Resets only when the document still has no work forms, then notifies the closed listener if one
// is set.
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
    std::string name = path;
    // Saving under a path other than the current one clears the temporary-copy mark, so only a
    // temporary copy saved to its own path is forced through the dialog.
    if (name != document_->GetPathName())
        document_->isTempCopy = 0;
    if (document_->isTempCopy)
        name.clear(); // a temporary copy is saved under a new name
    if (name.empty()) {
        const std::optional<std::string> chosen
            = mirel::CurrentFileDialogs().AskSaveFileName(mirel::Message(41723), kNativeExtensions);
        if (!chosen)
            return false;
        name = *chosen;
    }
    const mirel::FileOutcome outcome = mirel::SaveNativeFile(name, *document_);
    if (!outcome.ok()) {
        mirel::ReportFileOutcome(outcome);
        return false;
    }
    // The mark is cleared only after a successful save, so a failed save of a temporary copy still
    // asks for a name next time.
    document_->isTempCopy = 0;
    RefreshCommandStates();
    return true;
}

// Needs an active work form; without an active view the bitmaps are rendered at 96 dpi.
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
