// MirelControl: the document's files, pages, zoom, password and revision
// switch.
#include "host/mirel_control.h"
#include "model/doc_info.h"
#include "model/mirel_data.h"
#include "model/page.h"
#include "model/picture.h"
#include "model/work_form.h"
#include "persist/document_files.h"
#include "platform/gbk.h"
#include "platform/messages.h"
#include "platform/prompt.h"
#include "print/print_commands.h"
#include "render/page_export.h"
#include "render/page_renderer.h"
#include "text/text_flow.h"
#include "view/dialogs/document_protection.h"
#include "view/frame/o_frame.h"
#include "view/page/command_ids.h"
#include "view/page/page_grid.h"
#include "view/page/view_hooks.h"
#include "view/page/work_form_view.h"
#include "view/text/text_tool.h"
#include "view/tools/seal_commands.h"

#include <QImage>
#include <algorithm>

bool MirelControl::NewFile()
{
    if (!frame_->NewDocument())
        return false;
    GoToPage(1); // the caret waits at the start of the text
    return true;
}

bool MirelControl::OpenFile(const std::string& path, const std::string& password, bool allowDialog, bool askForPassword)
{
    // The undo history goes only with the document it belongs to: a failed
    // open keeps both (the frame clears it when a document replaces it).
    Raise(mirel::HostEvent::Of(mirel::HostEventId::OpeningFile));
    // The document keeps its passwords in GBK, as the file does.
    const std::string passwordGbk = mirel::Utf8ToGbk(password).text;
    // The open dispatch takes every kind of name (an empty one asks for a
    // file when a dialog is allowed) and hands the new document to the frame
    // through its document events.
    const bool ok = frame_->Files().OpenFile(path, passwordGbk, allowDialog, askForPassword);
    if (ok) {
        GoToPage(1); // the caret starts at the first character of the text
        Raise(mirel::HostEvent::Of(mirel::HostEventId::FileOpened));
    }
    return ok;
}

bool MirelControl::SaveFile(const std::string& path)
{
    Raise(mirel::HostEvent::Of(mirel::HostEventId::SavingFile));
    if (!frame_->SaveDocument(path))
        return false;
    Raise(mirel::HostEvent::Of(mirel::HostEventId::FileSaved));
    return true;
}

bool MirelControl::SaveFileAs(const std::string& path)
{
    return frame_->SaveDocument(path);
}

bool MirelControl::SaveToFtp(
    const std::string& server, const std::string& user, const std::string& password, const std::string& remoteName)
{
    ftpServer_ = server;
    ftpUser_ = user.empty() ? "anonymous" : user;
    ftpPassword_ = password;
    mirel::DocumentFiles files(*frame_->GetDocumentData());
    mirel::FtpServer ftp;
    ftp.address = ftpServer_;
    ftp.user = ftpUser_;
    ftp.password = ftpPassword_;
    files.SetFtpServer(ftp);
    const bool ok = files.UploadDocument(remoteName);
    // The credentials are kept only for the one upload.
    ftpUser_.clear();
    ftpPassword_.clear();
    return ok;
}

bool MirelControl::ProtectDocument()
{
    // The protection dialog belongs to the frame's protection command.
    return frame_->Commands().Has(mirel::cmd::kProtectDocument) && DeliverToFrame(mirel::cmd::kProtectDocument);
}

bool MirelControl::SetFilePassword()
{
    if (!mirel::EditFilePassword(*frame_->GetDocumentData()))
        return false;
    frame_->RefreshCommandStates();
    return true;
}

bool MirelControl::InsertSymbol()
{
    return false;
} // waits for the symbol dialog of the text tool

bool MirelControl::IsModified() const
{
    return frame_->GetDocumentData()->IsModified();
}

int16_t MirelControl::GetPageCount() const
{
    CWorkForm* wf = WorkForm();
    return wf ? static_cast<int16_t>(std::min(wf->PageCount(), 32767)) : 0;
}

bool MirelControl::ExportPageImage(const std::string& file, int page, int zoom, bool mirror)
{
    CWorkForm* wf = WorkForm();
    if (!wf || file.empty() || page < 1 || page > wf->PageCount())
        return false;
    zoom = std::clamp(zoom, mirel::kMinZoom, mirel::kMaxZoom);
    const CTableView* view = View();
    const int dpi = std::max(1, (view ? view->DpiY() : 96) * zoom / 100);
    QImage image;
    {
        // A picture of the page is a copy: seals whose password is not
        // given are left out of it.
        const mirel::WithheldSeals withheld(View(), { wf->GetPage(page - 1) });
        image = mirel::RenderPageImage(*wf, page - 1, dpi);
    }
    if (mirror)
        image = image.mirrored(true, false);
    if (!mirel::WritePageImageFile(image, file)) {
        // Unlike a silent "done", the host learns that nothing was written.
        mirel::ShowComponentMessage(file + " : Write file error!", mirel::PromptIcon::Error);
        return false;
    }
    return true;
}

bool MirelControl::SetBackgroundPicture(const std::string& file, int flag)
{
    CWorkForm* wf = WorkForm();
    if (!wf)
        return false;
    const mirel::LoadedPicture loaded = mirel::LoadDibFromFile(file);
    if (!loaded.dib) {
        mirel::ShowComponentMessage("无法设置底图：" + loaded.error, mirel::PromptIcon::Error);
        return false;
    }
    auto picture = std::make_unique<CImage>();
    picture->SetPicture(View(), *loaded.dib);
    // Stretched over the page; the flag is kept with the picture (it
    // changes nothing in how it is drawn).
    picture->SetDisplayMode(CImage::kStretched);
    picture->SetPictureAttribute(flag);
    wf->SetBackgroundPicture(std::move(picture));
    frame_->GetDocumentData()->SetModified(true);
    if (CTableView* view = View())
        view->update();
    return true;
}

bool MirelControl::DeleteTrailingEmptyPages()
{
    CTableView* view = View();
    return view && mirel::print::DeleteTrailingEmptyPages(*view);
}

int MirelControl::GetZoom() const
{
    CTableView* view = View();
    return view ? view->GetZoom() : 100;
}

bool MirelControl::SetZoomPercent(int percent)
{
    CTableView* view = View();
    if (!view || percent < mirel::kMinZoom || percent > mirel::kMaxZoom)
        return false;
    view->SetZoom(1, percent);
    return true;
}

int MirelControl::GetZoomMode() const
{
    CTableView* view = View();
    return view ? view->GetZoomMode() : mirel::kZoomPercent;
}

bool MirelControl::SetZoomMode(int mode)
{
    CTableView* view = View();
    if (!view || (mode != mirel::kZoomPercent && mode != mirel::kZoomPageWidth && mode != mirel::kZoomWholePage))
        return false;
    view->SetZoom(mode, view->GetZoom());
    return true;
}

int MirelControl::CurrentPageNumber() const
{
    CTableView* view = View();
    return view && view->GetCurrentPage() ? view->CurrentPageIndex() + 1 : 0;
}

bool MirelControl::GoToPage(int number)
{
    CTableView* view = View();
    CWorkForm* wf = WorkForm();
    if (!view || !wf || number < 1 || number > wf->PageCount())
        return false;
    CTablePage* page = wf->GetPage(number - 1);
    view->SetCurrentPage(page, true);
    if (CTextTool* tool = mirel::TextToolOf(*view); tool && !page->TextColumns().empty()) {
        // The caret goes to the first character of the page's text.
        const mirel::TextFlow flow(*wf);
        const int index = flow.IndexOf(page->TextColumns().front().get());
        if (index >= 0 && view->Selection().empty()) {
            view->SetCurrentTool(tool);
            tool->EditText(*view, {}, flow.ObjectStart(index));
        }
    }
    // The page asked for, even where the caret shows at the end of the page
    // before (a page whose text is empty).
    view->SetCurrentPage(page, true);
    view->EnsureVisible();
    view->ReportFormatState();
    frame_->RefreshCommandStates();
    return true;
}

std::string MirelControl::ActiveWorkFormName() const
{
    const CWorkForm* wf = WorkForm();
    return wf ? mirel::GbkToUtf8(wf->name).text : std::string();
}

bool MirelControl::Print(const std::string& range)
{
    printRange_ = range;
    CTableView* view = View();
    if (!view || !IsCommandEnabled(mirel::cmd::kPrint))
        return false;
    // The view's print command runs the whole print run; its outcome is
    // the answer.
    mirel::print::SetNextPrintRange(range);
    mirel::print::SetPrintSettingsShown(printSettingsDialog_ != 0);
    return mirel::print::PrintWorkForm(*view);
}

bool MirelControl::PrintSetup()
{
    return mirel::print::RunPrinterSetup(this);
}

bool MirelControl::IsTrackingRevisions() const
{
    const CDocInfo* info = frame_->GetDocumentData()->FindDocInfo();
    return info && info->trackRevisions != 0;
}

bool MirelControl::SetTrackRevisions(bool on)
{
    CMirelData* doc = frame_->GetDocumentData();
    CDocInfo* info = doc->GetDocInfo();
    if (!info)
        return false;
    if ((info->trackRevisions != 0) != on) {
        info->trackRevisions = on ? 1 : 0;
        doc->SetModified(true);
    }
    return true;
}

bool MirelControl::EndRevisionTracking()
{
    return false;
} // waits for the text tool's revision operation
