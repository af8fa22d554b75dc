// COFrame: inserting, activating, deleting, renaming and moving work forms,
// and their passwords.
#include "model/mirel_data.h"
#include "model/password.h"
#include "model/work_form.h"
#include "persist/object_clip.h"
#include "platform/gbk.h"
#include "platform/messages.h"
#include "platform/prompt.h"
#include "view/dialogs/sheet_password.h"
#include "view/frame/label_bar.h"
#include "view/frame/o_frame.h"
#include "view/frame/work_form_actions.h"
#include "view/page/command_ids.h"
#include "view/page/work_form_view.h"
#include "view/tools/seal_commands.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QMimeData>
#include <filesystem>
#include <system_error>

namespace {

constexpr char kRenameCaption[] = "重命名工作表";
constexpr char kRenameLabel[] = "&N.工作表名称:";
constexpr int kMaxNameLength = 31;
constexpr char kNameInUse[] = "已有同名的工作表!";
constexpr char kDatabaseNotMoved[] = "工作表的数据库文件无法改名，工作表名称未改变。";

// A work-form name becomes a file name for its database: no folders, no
// drive letters, nothing that climbs out of the folder.
bool SafeFileStem(const std::string& name)
{
    // Rejects empty names and any slash, backslash, colon or "..". For example, "a/b" and "x..y"
    // fail while "Sheet1" passes.
    return !name.empty() && name.find_first_of("/\\:") == std::string::npos && name.find("..") == std::string::npos;
}

} // namespace

// Returns the name given to the new work form, or an empty string when nothing was inserted.
// PasteWorkForm treats empty as failure.
std::string COFrame::InsertWorkForm(int position, std::unique_ptr<CWorkForm> wf, const std::string& name)
{
    if (Protected())
        return {};
    const int id = document_->NextWorkFormId() + 1;
    // A pasted work form has its id overwritten, so it never keeps the id it was copied with.
    if (!wf)
        wf = document_->CreateWorkForm(id, {});
    else
        wf->id = id;
    // Read before NextWorkFormName runs, so the undo record holds the counter both without and
    // with this insertion.
    const int counterBefore = document_->workFormCounter;
    // A requested name is used only when it is non-empty and not already taken; otherwise one is
    // generated.
    const bool nameFree = !name.empty() && !document_->FindWorkFormByName(name);
    wf->name = nameFree ? name : document_->NextWorkFormName();

    CWorkForm* before = active_;
    // With no active work form the positions count from 0. With 3 work forms and index 1 active,
    // codes 0, 1 and 2 insert at 1, 2 and 3.
    const int active = std::max(0, ActiveWorkFormIndex());
    const int at = position == 0 ? active : position == 1 ? active + 1 : document_->WorkFormCount();
    CWorkForm* inserted = document_->InsertWorkForm(at, std::move(wf));
    CTableView* view = CreateView(inserted); // its initial update applies the stored zoom
    ShowView(inserted);
    // Undo in the new work form takes it out again.
    if (auto* undo = dynamic_cast<mirel::UndoManager*>(view->UndoStack()))
        undo->Record(mirel::WorkFormAction::Removal(*this, inserted, before, counterBefore, document_->workFormCounter),
            mirel::kUndoNewAction);
    // The undo record is made before the modified flag is set, as TakeOutWorkForm also does.
    document_->SetModified(true);
    return inserted->name;
}

bool COFrame::CopyActiveWorkForm()
{
    if (Protected() || !active_)
        return false;
    // Seals whose password is not given stay out of the copy.
    std::vector<CTablePage*> pages;
    for (int i = 0; i < active_->PageCount(); ++i)
        pages.push_back(active_->GetPage(i));
    // The withheld object lives until the function returns, so the seals stay out while the record
    // below is written.
    const mirel::WithheldSeals withheld(ActiveView(), pages);
    const std::string bytes = mirel::WriteWorkFormRecord(*active_);
    // setMimeData hands ownership of this object to the clipboard.
    auto data = new QMimeData;
    data->setData(mirel::kWorkFormMime, QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
    QGuiApplication::clipboard()->setMimeData(data);
    return true;
}

bool COFrame::PasteWorkForm(int position)
{
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (Protected() || !data || !data->hasFormat(mirel::kWorkFormMime))
        return false;
    const QByteArray bytes = data->data(mirel::kWorkFormMime);
    std::unique_ptr<CWorkForm> wf
        = mirel::ReadWorkFormRecord(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
    // A record that cannot be read, or one with no pages, is reported and inserts nothing.
    if (!wf || wf->PageCount() == 0) {
        mirel::ShowComponentMessage(mirel::Message(61728), mirel::PromptIcon::Error);
        return false;
    }
    wf->FixUpAfterLoad();
    return !InsertWorkForm(position, std::move(wf)).empty();
}

bool COFrame::ActivateWorkForm(int index)
{
    CWorkForm* wf = document_->GetWorkForm(index);
    // A missing index and the already-active work form both return false, so TakeOutWorkForm must
    // never pick the doomed index.
    if (!wf || wf == active_)
        return false;
    // The password is asked on every activation. A wrong or cancelled answer leaves the current
    // view showing.
    if (!wf->sheetPassword.empty() && !mirel::AskSheetPassword(wf->sheetPassword))
        return false;
    ShowView(wf);
    return true;
}

bool COFrame::ActivateWorkFormByName(const std::string& name)
{
    const int index = document_->IndexOfWorkForm(name);
    if (index < 0) {
        mirel::ShowComponentMessage(mirel::Message(41630), mirel::PromptIcon::Warning);
        return false;
    }
    return ActivateWorkForm(index);
}

bool COFrame::ActivateWorkFormNamed(const std::string& utf8)
{
    // Names are kept in GBK, so the lookup compares the converted text.
    return ActivateWorkFormByName(mirel::Utf8ToGbk(utf8).text);
}

bool COFrame::OpenDocumentFile(const std::string& path)
{
    return OpenDocument(path);
}

bool COFrame::DeleteActiveWorkForm()
{
    if (Protected() || document_->WorkFormCount() <= 1 || !active_)
        return false;
    if (mirel::ShowComponentMessage(mirel::Message(41447), mirel::PromptIcon::Question, mirel::PromptButtons::OkCancel)
        != mirel::PromptAnswer::Ok)
        return false;
    // One step of the neighbour's history puts it back.
    const int counter = document_->workFormCounter;
    // The same counter is passed as both values, so undoing the deletion leaves the counter
    // unchanged.
    return TakeOutWorkForm(active_, nullptr, mirel::kUndoNewAction, counter, counter);
}

bool COFrame::TakeOutWorkForm(CWorkForm* doomed, CWorkForm* returnTo, int mode, int counterAbsent, int counterPresent)
{
    const int index = IndexOf(doomed);
    if (index < 0 || document_->WorkFormCount() <= 1)
        return false;
    if (doomed == active_) {
        // The previous work form, or the next one when the first goes. A
        // work form whose password is not given keeps everything as it was.
        int next = returnTo ? IndexOf(returnTo) : -1;
        if (next < 0 || next == index)
            next = index > 0 ? index - 1 : 1;
        // On failure nothing has been removed yet.
        if (!ActivateWorkForm(next))
            return false;
    }
    if (CTableView* view = ViewOf(doomed))
        RetireView(view);
    // index, taken before activation, is where the reinstatement puts the work form back.
    std::unique_ptr<CWorkForm> taken = document_->TakeWorkForm(IndexOf(doomed));
    // The counter is rolled back only if nothing changed it since. Undoing an insertion that took
    // it from 3 to 4 restores 3, but a later insertion that made it 5 leaves 5.
    if (document_->workFormCounter == counterPresent)
        document_->workFormCounter = counterAbsent;
    // Recorded before the document counts as modified: a deletion right
    // after saving is undone to the saved state.
    if (auto* undo = dynamic_cast<mirel::UndoManager*>(ActiveView() ? ActiveView()->UndoStack() : nullptr))
        undo->Record(
            mirel::WorkFormAction::Reinstatement(*this, std::move(taken), index, counterAbsent, counterPresent), mode);
    document_->SetModified(true);
    labelBar_->Refresh();
    RefreshCommandStates();
    return true;
}

// Reinserts, creates a view and shows it, returning that view. Unlike InsertWorkForm it records no
// undo step and ignores protection.
CTableView* COFrame::PutBackWorkForm(int index, std::unique_ptr<CWorkForm> wf)
{
    CWorkForm* back = document_->InsertWorkForm(index, std::move(wf));
    CTableView* view = CreateView(back);
    ShowView(back);
    document_->SetModified(true);
    return view;
}

bool COFrame::RenameActiveWorkForm()
{
    if (!active_ || Protected())
        return false;
    // The name is edited in UTF-8 and stored back as GBK. A cancelled or empty entry changes
    // nothing.
    const std::optional<std::string> entry = mirel::CurrentPrompt().AskText(
        kRenameCaption, kRenameLabel, mirel::GbkToUtf8(active_->name).text, false, kMaxNameLength);
    if (!entry || entry->empty())
        return false;
    return RenameWorkForm(ActiveWorkFormIndex(), mirel::Utf8ToGbk(*entry).text);
}

bool COFrame::RenameWorkForm(int index, const std::string& newName, bool recordUndo)
{
    CWorkForm* wf = document_->GetWorkForm(index);
    if (!wf || newName.empty() || Protected())
        return false;
    // Renaming to the same name succeeds without touching the file or the history.
    if (newName == wf->name)
        return true;
    const CWorkForm* holder = document_->FindWorkFormByName(newName);
    if (holder && holder != wf) {
        mirel::ShowComponentMessage(kNameInUse, mirel::PromptIcon::Warning);
        return false;
    }
    // The work form's record database lives beside the document, in
    // "<document name>.files/<work form name>.mdb": it follows the name.
    const std::string path = document_->GetPathName();
    // An unsaved document has no folder, so only the name changes.
    if (!path.empty()) {
        namespace fs = std::filesystem;
        const fs::path doc(path);
        // For example, "/d/report.xyz" with work form "Sheet1" uses "/d/report.files/Sheet1.mdb".
        const fs::path folder = doc.parent_path() / (doc.stem().string() + ".files");
        const std::string oldStem = mirel::GbkToUtf8(wf->name).text;
        const std::string newStem = mirel::GbkToUtf8(newName).text;
        std::error_code ec;
        const fs::path oldDb = folder / (oldStem + ".mdb");
        // If the old stem is unsafe or no database exists, the file is left alone and only the
        // name changes.
        if (SafeFileStem(oldStem) && fs::exists(oldDb, ec)) {
            const fs::path newDb = folder / (newStem + ".mdb");
            // An unsafe new stem or an existing target stops the whole rename, so no file is
            // overwritten and name and file stay in step.
            if (!SafeFileStem(newStem) || fs::exists(newDb, ec)) {
                mirel::ShowComponentMessage(kDatabaseNotMoved, mirel::PromptIcon::Error);
                return false;
            }
            // The error_code overload reports failure in ec instead of throwing.
            fs::rename(oldDb, newDb, ec);
            if (ec) {
                mirel::ShowComponentMessage(kDatabaseNotMoved, mirel::PromptIcon::Error);
                return false;
            }
        }
    }
    // The old name is kept for the Renaming undo record.
    const std::string oldName = wf->name;
    wf->name = newName;
    document_->SetModified(true);
    labelBar_->Refresh();
    // Callers pass false to rename without adding a history step.
    if (recordUndo)
        if (auto* undo = dynamic_cast<mirel::UndoManager*>(ActiveView() ? ActiveView()->UndoStack() : nullptr))
            undo->Record(mirel::WorkFormAction::Renaming(*this, wf, oldName), mirel::kUndoNewAction);
    return true;
}

bool COFrame::MoveWorkForm(int from, int to)
{
    const int count = document_->WorkFormCount();
    // to is the index after removal: with 4 work forms, moving 0 to 3 makes it the last. No undo
    // step is recorded.
    if (Protected() || from < 0 || from >= count || to < 0 || to >= count || from == to)
        return false;
    std::unique_ptr<CWorkForm> wf = document_->TakeWorkForm(from);
    document_->InsertWorkForm(to, std::move(wf));
    document_->SetModified(true);
    labelBar_->Refresh();
    RefreshCommandStates();
    return true;
}

bool COFrame::SetWorkFormPassword(int index, const std::string& password)
{
    CWorkForm* wf = document_->GetWorkForm(index);
    if (!wf || Protected())
        return false;
    // An empty password clears it. Any other password must pass CanStorePassword, or the call
    // fails without a message.
    if (!password.empty() && !mirel::CanStorePassword(password))
        return false;
    wf->sheetPassword = password;
    document_->SetModified(true);
    labelBar_->Refresh();
    return true;
}

bool COFrame::EditActiveWorkFormPassword()
{
    if (!active_ || Protected())
        return false;
    const std::optional<std::string> password = mirel::AskNewSheetPassword();
    // A cancelled dialog returns false and leaves the password as it was.
    return password && SetWorkFormPassword(ActiveWorkFormIndex(), *password);
}

void COFrame::ShowLabelMenu(int, QPoint globalPos)
{
    QMenu menu(this);
    FillLabelMenu(menu);
    // Each action's data holds its command id, so the menu only dispatches through the command
    // table.
    if (QAction* chosen = menu.exec(globalPos))
        ExecuteCommand(chosen->data().toInt());
}

void COFrame::FillLabelMenu(QMenu& menu) const
{
    namespace cmd = mirel::cmd;
    auto add = [&](QMenu& m, int id, const QString& text) {
        QAction* action = m.addAction(text);
        action->setData(id);
        // Enabled and checked states come from the same registry the frame's other menus use.
        action->setEnabled(IsCommandEnabled(id));
        if (const std::optional<bool> checked = CommandStateOf(id).checked) {
            action->setCheckable(true);
            action->setChecked(*checked);
        }
    };
    add(menu, cmd::kInsertWorkFormAtEnd, QStringLiteral("在最后插入工作表(&L)"));
    add(menu, cmd::kInsertWorkFormBefore, QStringLiteral("在前插入工作表(&B)"));
    add(menu, cmd::kCopyWorkForm, QStringLiteral("复制工作表(&C)"));
    add(menu, cmd::kPasteWorkFormAtEnd, QStringLiteral("在最后粘贴工作表(&L)"));
    add(menu, cmd::kPasteWorkFormBefore, QStringLiteral("在前粘贴工作表(&A)"));
    const int count = document_->WorkFormCount();
    // The switch submenu appears only beyond five work forms and lists at most
    // kSwitchWorkFormCount of them.
    if (count > 5) {
        QMenu* sub = menu.addMenu(QStringLiteral("切换工作表(&S)"));
        for (int i = 0; i < std::min(count, cmd::kSwitchWorkFormCount); ++i) {
            const QString name = mirel::GbkToQString(document_->GetWorkForm(i)->name);
            // Numbered from 1 with an accelerator, for example "&1.Sheet1" for index 0.
            add(*sub, cmd::kSwitchWorkFormFirst + i, QStringLiteral("&%1.%2").arg(i + 1).arg(name));
        }
    }
}
