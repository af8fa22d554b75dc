// COFrame: the commands the frame answers, with their enabling rules.
#include "model/mirel_data.h"
#include "model/work_form.h"
#include "persist/object_clip.h"
#include "view/dialogs/document_protection.h"
#include "view/frame/o_frame.h"
#include "view/page/command_ids.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <algorithm>
#include <vector>

namespace {
// A function-local static, so the list exists before the first AddFrameFeature call, whatever
// order static initialisation takes across files.
std::vector<void (*)(COFrame&)>& AddedFrameFeatures()
{
    static std::vector<void (*)(COFrame&)> features;
    return features;
}
} // namespace

void COFrame::AddFrameFeature(void (*install)(COFrame&))
{
    auto& features = AddedFrameFeatures();
    // Null installers are dropped and each function is kept only once. Each one runs once per
    // RegisterCommands, in the order it was added.
    if (install && std::find(features.begin(), features.end(), install) == features.end())
        features.push_back(install);
}

void COFrame::RegisterCommands()
{
    namespace cmd = mirel::cmd;
    using mirel::Command;
    // Enabling rules run whenever a command's state is queried, so protection that changes later
    // is seen.
    auto unprotected = [this] { return !Protected(); };

    // --- documents ---
    commands_.Add(Command { cmd::kNewDocument, "新建(&N)", [this] { NewDocument(); }, nullptr, nullptr });
    commands_.Add(Command { cmd::kOpenDocument, "打开(&O)...", [this] { OpenDocument({}); }, nullptr, nullptr });
    commands_.Add(Command {
        cmd::kSaveDocument, "保存(&S)", [this] { SaveDocument(document_->GetPathName()); }, nullptr, nullptr });
    commands_.Add(Command { cmd::kSaveDocumentAs, "另存为(&A)...", [this] { SaveDocument({}); }, nullptr, nullptr });
    commands_.Add(Command { cmd::kProtectDocument, "保护文档(&M)...",
        [this] {
            if (mirel::ProtectDocument(*document_))
                update();
        },
        nullptr, nullptr });
    // Posted by a view that finds no work form to show (a file holding
    // none): the document is closed, leaving a new empty one.
    commands_.Add(Command { cmd::kCloseDocument, {},
        [this] {
            // Queued, so the close runs after the posting view's call has returned.
            // CloseEmptyDocument then checks again that the document still has no work form.
            QMetaObject::invokeMethod(
                this, [this] { CloseEmptyDocument(); }, Qt::QueuedConnection);
        },
        nullptr, nullptr });
    // Matches ExportPageBitmaps, which does nothing without an active work form.
    commands_.Add(Command { cmd::kExportPageBitmaps, "输出页面位图(&B)", [this] { ExportPageBitmaps({}); },
        [this] { return active_ != nullptr; }, nullptr });

    // --- work forms ---
    commands_.Add(Command {
        cmd::kInsertWorkFormAtEnd, "在最后插入工作表(&L)", [this] { InsertWorkForm(2); }, unprotected, nullptr });
    // Position codes as InsertWorkForm reads them: 0 before the active work form, 1 after it, any
    // other value (here 2) at the end.
    commands_.Add(Command {
        cmd::kInsertWorkFormBefore, "在前插入工作表(&B)", [this] { InsertWorkForm(0); }, unprotected, nullptr });
    commands_.Add(Command {
        cmd::kInsertWorkFormAfter, "在后插入工作表(&A)", [this] { InsertWorkForm(1); }, unprotected, nullptr });
    // The last work form cannot be deleted, the same limit DeleteActiveWorkForm and
    // TakeOutWorkForm enforce.
    commands_.Add(Command { cmd::kDeleteWorkForm, "删除工作表(&D)", [this] { DeleteActiveWorkForm(); },
        [this] { return !Protected() && document_->WorkFormCount() > 1; }, nullptr });
    commands_.Add(
        Command { cmd::kCopyWorkForm, "复制工作表(&C)", [this] { CopyActiveWorkForm(); }, unprotected, nullptr });
    auto workFormOffered = [this] {
        const QMimeData* data = QGuiApplication::clipboard()->mimeData();
        // Checked on each query, so putting something else on the clipboard disables all three
        // paste commands.
        return !Protected() && data && data->hasFormat(mirel::kWorkFormMime);
    };
    commands_.Add(Command {
        cmd::kPasteWorkFormAtEnd, "在最后粘贴工作表(&L)", [this] { PasteWorkForm(2); }, workFormOffered, nullptr });
    commands_.Add(Command {
        cmd::kPasteWorkFormBefore, "在前粘贴工作表(&A)", [this] { PasteWorkForm(0); }, workFormOffered, nullptr });
    commands_.Add(Command {
        cmd::kPasteWorkFormAfter, "在后粘贴工作表(&A)", [this] { PasteWorkForm(1); }, workFormOffered, nullptr });
    commands_.Add(
        Command { cmd::kRenameWorkForm, "重命名(&R)", [this] { RenameActiveWorkForm(); }, unprotected, nullptr });
    commands_.Add(Command { cmd::kPreviousWorkForm, {}, [this] { ActivateWorkForm(ActiveWorkFormIndex() - 1); },
        [this] { return ActiveWorkFormIndex() > 0; }, nullptr });
    // With 3 work forms and index 2 active, 3 < 3 fails and the command is disabled.
    commands_.Add(Command { cmd::kNextWorkForm, {}, [this] { ActivateWorkForm(ActiveWorkFormIndex() + 1); },
        [this] { return ActiveWorkFormIndex() + 1 < document_->WorkFormCount(); }, nullptr });
    for (int i = 0; i < cmd::kSwitchWorkFormCount; ++i) {
        // The ids are consecutive from kSwitchWorkFormFirst, the same arithmetic FillLabelMenu
        // uses. An index past the last work form is disabled, and the active one is checked.
        commands_.Add(Command { cmd::kSwitchWorkFormFirst + i, {}, [this, i] { ActivateWorkForm(i); },
            [this, i] { return i < document_->WorkFormCount(); }, [this, i] { return i == ActiveWorkFormIndex(); } });
    }

    // --- rulers ---
    static constexpr struct {
        int id;
        const char* text;
    } kStyles[] = { { cmd::kRulerStyleScale, "刻度尺(&A)" }, { cmd::kRulerStyleRowColumn, "行列标识(&B)" },
        { cmd::kRulerStyleTableHeader, "显示表头(&C)" } };
    // The loop index is both the value SetRulerStyle receives and what rulerStyle_ is compared
    // with, so exactly the current style shows checked.
    for (int style = 0; style < 3; ++style) {
        commands_.Add(Command { kStyles[style].id, kStyles[style].text, [this, style] { SetRulerStyle(style); },
            nullptr, [this, style] { return rulerStyle_ == style; } });
    }

    // Added features install after every built-in command is registered.
    for (auto* install : AddedFrameFeatures())
        install(*this);
}
