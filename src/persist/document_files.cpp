/*
 * Handles the open document's file commands: opening any supported file, opening and saving native
 * files, starting a new document and uploading it by FTP. Each open prepares a source and builds a
 * separate CMirelData through document_source, and only then calls Replace, which wraps the
 * hand-over in DocumentReplacing and DocumentReplaced. Checks that need no reading come before the
 * save question, so a refused or failed open leaves doc_ untouched. BusyScope wraps every fetch,
 * read, save and upload, so the wait cursor is reset on each return path. The process-wide FTP
 * server in g_sharedFtp is kept apart from the per-component settings_ these commands use.
 */
#include "persist/document_files.h"

#include "model/mirel_data.h"
#include "persist/file_dialogs.h"
#include "persist/open_messages.h"
#include "persist/remote/ftp_transfer.h"
#include "persist/remote/remote_messages.h"
#include "persist/remote/remote_name.h"
#include "persist/remote/temp_folder.h"
#include "platform/messages.h"

#include <memory>

namespace mirel {

namespace {

// Read and replaced only through SharedFtpServer and SetSharedFtpServer; the uploads and fetches
// below use settings_.ftp instead.
FtpServer g_sharedFtp;

// Shows the wait cursor for the life of a scope.
class BusyScope {
public:
    explicit BusyScope(DocumentEvents* events)
        : events_(events)
    {
        // A null events pointer turns the scope into a no-op, so commands also run without a
        // frame.
        if (events_)
            events_->SetBusy(true);
    }
    // Runs on every exit from the enclosing block, including early returns and exceptions, so the
    // wait cursor is hidden again.
    ~BusyScope()
    {
        if (events_)
            events_->SetBusy(false);
    }
    // Copying is deleted so each SetBusy(true) is paired with exactly one SetBusy(false).
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

private:
    DocumentEvents* events_;
};

void Show(const FileOutcome& outcome, PromptIcon icon = PromptIcon::Warning)
{
    // Only a Failed outcome with text is shown; a Cancelled outcome, such as a stopped download,
    // or a failure without a message ends silently.
    if (outcome.status == FileOutcome::Status::Failed && !outcome.message.empty())
        ShowComponentMessage(outcome.message, icon);
}

void ShowBadName()
{
    ShowComponentMessage(remote_msg::kBadFileName, PromptIcon::Warning);
}

bool IsSaveName(const std::string& name)
{
    // Refuses names that cannot be a file: "", a folder written with a trailing "/", or a last
    // part "." or "..". For example "out/.." fails while "out/a.mrl" passes.
    if (name.empty() || name.back() == '/')
        return false;
    const std::string file = std::filesystem::path(name).filename().string();
    return !file.empty() && file != "." && file != "..";
}

// The stop icon for what the program has always shown with it: a text file
// that cannot be read, a Word conversion that cannot start.
PromptIcon IconOf(const PreparedSource& source, const FileOutcome& outcome)
{
    // starts_with also matches a Word-service message that has further detail appended.
    if (source.kind == DocumentKind::Text || outcome.message.starts_with(remote_msg::kWordServiceFailed))
        return PromptIcon::Error;
    return PromptIcon::Warning;
}

} // namespace

const FtpServer& SharedFtpServer()
{
    // Callers get a reference to the shared value, which a later SetSharedFtpServer changes in
    // place.
    return g_sharedFtp;
}

void SetSharedFtpServer(const FtpServer& server)
{
    g_sharedFtp = server;
}

DocumentFiles::DocumentFiles(CMirelData& doc, DocumentEvents* events)
    : doc_(doc)
    , events_(events)
{
}

bool DocumentFiles::AskToSaveModified(PromptButtons buttons)
{
    // An unmodified document needs no question, and the caller goes on.
    if (!doc_.IsModified())
        return true;
    switch (ShowComponentMessage(open_msg::kSaveModified, PromptIcon::Question, buttons)) {
    case PromptAnswer::Yes:
        // SaveDocument asks for a name when the path is empty or the document is a temporary copy;
        // the caller goes on only if that save succeeds.
        return SaveDocument(doc_.GetPathName());
    case PromptAnswer::No:
        return true;
    // Cancel, or any other answer, stops the caller.
    default:
        return false;
    }
}

void DocumentFiles::Replace(CMirelData& fresh)
{
    // The path name is read before TakeContentsFrom and set again afterwards, so doc_ ends up
    // named after the opened file; clearing the modified flag keeps the new document from
    // prompting to save.
    const std::string path = fresh.GetPathName();
    if (events_)
        events_->DocumentReplacing();
    doc_.TakeContentsFrom(fresh);
    doc_.SetPathName(path);
    doc_.SetModified(false);
    if (events_)
        events_->DocumentReplaced();
}

bool DocumentFiles::OpenFile(
    const std::string& name, const std::string& password, bool allowDialog, bool askForPassword)
{
    // Cleared first, so a host that reads the last transfer error afterwards sees only this open's
    // failure.
    ClearLastTransferError();
    std::string chosen = name;
    if (chosen.empty()) {
        if (!allowDialog)
            return false;
        std::optional<std::string> asked = CurrentFileDialogs().AskOpenFileName(open_msg::kOpenFilter);
        if (!asked)
            return false;
        chosen = *asked;
    }
    if (events_)
        events_->ReleaseCaret();

    // Everything that can fail without reading the file happens before the
    // open document is touched: name, extension, fetch, file, conversion.
    PreparedSource source;
    FileOutcome prepared;
    {
        BusyScope busy(events_);
        prepared = PrepareSource(chosen, settings_, source);
    }
    // Show displays only Failed outcomes, so an outcome that is not ok for another reason ends the
    // open without a message.
    if (!prepared.ok()) {
        Show(prepared, IconOf(source, prepared));
        return false;
    }
    // Asked only after preparation succeeded; source keeps the downloaded and converted files
    // alive while the user answers.
    if (!AskToSaveModified(PromptButtons::YesNo))
        return false;

    // The file is read into a separate document; on failure fresh is destroyed and doc_ stays as
    // it was.
    auto fresh = std::make_unique<CMirelData>();
    FileOutcome built;
    {
        BusyScope busy(events_);
        built = BuildDocument(source, *fresh, password, askForPassword);
    }
    if (!built.ok()) {
        Show(built, IconOf(source, built));
        return false;
    }
    Replace(*fresh);
    return true;
}

bool DocumentFiles::OpenDocument(
    const std::string& name, const std::string& password, bool allowDialog, bool askForPassword)
{
    ClearLastTransferError();
    if (events_)
        events_->ReleaseCaret();
    std::string path = name;
    if (!path.empty()) {
        // Unlike OpenFile, a given name is checked before the save question, while a name picked
        // in the dialog is asked for after it and checked then.
        if (FileOutcome checked = CheckFileToOpen(path); !checked.ok()) {
            Show(checked);
            return false;
        }
    }
    if (!AskToSaveModified(PromptButtons::YesNoCancel))
        return false;
    if (path.empty()) {
        if (!allowDialog)
            return false;
        std::optional<std::string> asked = CurrentFileDialogs().AskOpenFileName(Message(41723));
        if (!asked)
            return false;
        path = *asked;
        if (FileOutcome checked = CheckFileToOpen(path); !checked.ok()) {
            Show(checked);
            return false;
        }
    }
    // Read apart and handed over only when the whole file was read.
    auto fresh = std::make_unique<CMirelData>();
    FileOutcome out;
    {
        BusyScope busy(events_);
        out = OpenNativeFile(path, *fresh, password, askForPassword);
    }
    if (!out.ok()) {
        // Native read failures go through ReportFileOutcome rather than Show.
        ReportFileOutcome(out);
        return false;
    }
    // A native file opened from its own location is not a temporary copy, so later saves write
    // straight to its path.
    fresh->isTempCopy = 0;
    Replace(*fresh);
    return true;
}

bool DocumentFiles::SaveDocument(const std::string& name)
{
    // A temporary copy saved under its own (imported or downloaded) name asks
    // for a new one; the flag itself changes only when a save succeeded.
    const bool askForName = doc_.isTempCopy != 0 && name == doc_.GetPathName();
    // For example, a document downloaded from "FTP:a.mrl" has that path name and isTempCopy set:
    // SaveDocument("FTP:a.mrl") passes an empty name and the dialog asks for one, while
    // SaveDocument("/tmp/b.mrl") writes there directly.
    return SaveNativeFile(askForName ? std::string() : name);
}

bool DocumentFiles::SaveNativeFile(const std::string& name)
{
    std::string target = name;
    if (target.empty()) {
        std::optional<std::string> asked
            = CurrentFileDialogs().AskSaveFileName(Message(41723), open_msg::kSaveDefaultExtension);
        if (!asked)
            return false;
        target = *asked;
    }
    // A name from the dialog is checked just like a given one.
    if (!IsSaveName(target)) {
        ShowBadName();
        return false;
    }
    FileOutcome out;
    {
        BusyScope busy(events_);
        // The qualified call reaches the free writer in namespace mirel, not this member of the
        // same name.
        out = ::mirel::SaveNativeFile(target, doc_);
    }
    if (!out.ok()) {
        ReportFileOutcome(out);
        return false;
    }
    // Cleared only after a successful write, so a failed or cancelled save leaves a temporary copy
    // still asking for a name.
    doc_.isTempCopy = 0;
    return true;
}

bool DocumentFiles::NewDocument()
{
    if (events_)
        events_->ReleaseCaret();
    if (!AskToSaveModified(PromptButtons::YesNo))
        return false;
    // Reset in place, inside the same Replacing/Replaced pair as an open, so the views let go of
    // their work forms before ResetDocument and reattach afterwards.
    if (events_)
        events_->DocumentReplacing();
    doc_.ResetDocument();
    doc_.SetPathName({});
    doc_.SetModified(false);
    if (events_)
        events_->DocumentReplaced();
    return true;
}

bool DocumentFiles::UploadDocument(const std::string& remoteName)
{
    const std::string remote(StripFtpPrefix(remoteName));
    // What remains after the "FTP:" prefix must name a file; "" and a folder ending in "/" are
    // refused before anything is written.
    if (remote.empty() || remote.back() == '/') {
        ShowBadName();
        return false;
    }
    BusyScope busy(events_);
    // A document without a path, or a temporary copy, has no file of its own to send, so it is
    // serialised to a copy; any other document is saved to its path and that file is sent.
    const bool useCopy = doc_.GetPathName().empty() || doc_.isTempCopy != 0;
    TempFolder folder("upload");
    std::filesystem::path local;
    if (useCopy) {
        // The copy is written without touching the document: its path name
        // and modified state change only once the upload has worked.
        if (!folder.ok()) {
            ShowComponentMessage(remote_msg::kLocalFileFailed, PromptIcon::Warning);
            return false;
        }
        local = folder.path() / "mrltemp.mrl";
        std::string bytes;
        try {
            // Serialisation may throw; its text is shown after the general message instead of
            // escaping the command.
            bytes = NativeBytes(doc_);
        } catch (const std::exception& e) {
            Show({ FileOutcome::Status::Failed, std::string(Message(61698)) + "\n" + e.what() });
            return false;
        }
        if (FileOutcome written = WriteFileAtomically(local.string(), bytes); !written.ok()) {
            ReportFileOutcome(written);
            return false;
        }
    } else {
        // This save changes the file on disk even when the upload then fails.
        if (FileOutcome saved = ::mirel::SaveNativeFile(doc_.GetPathName(), doc_); !saved.ok()) {
            ReportFileOutcome(saved);
            return false;
        }
        local = doc_.GetPathName();
    }

    RemoteStatus sent = UploadFtp(local, remote, settings_.ftp, settings_.transfer, settings_.progress);
    if (!sent) {
        ShowComponentMessage(sent.error().message, PromptIcon::Warning);
        return false;
    }
    // Only after a successful upload does the copied document lose its path name and count as
    // unmodified, so its next save asks for a name.
    if (useCopy) {
        doc_.SetPathName({});
        doc_.SetModified(false);
    }
    return true;
}

} // namespace mirel
