/*
 * Copies, cuts and pastes whole page objects and pages, offers a paste-special choice of form, and
 * registers all of these as the view's commands. Copying serializes the selected top-level objects
 * into the object format with a PNG rendering beside it. Pasting reads them back onto the current
 * page, shifted so their joint bounding box starts at the paste point, and records an undo
 * insertion. Plain text on the clipboard becomes a new text box that the text tool then edits.
 * Page copy merges into what the clipboard already holds, and page paste or delete renumbers the
 * flow and records a page undo step.
 */
#include "view/clipboard/object_clipboard.h"

#include "model/basic_obj.h"
#include "model/mirel_data.h"
#include "model/page.h"
#include "model/work_form.h"
#include "persist/object_clip.h"
#include "platform/messages.h"
#include "platform/prompt.h"
#include "render/page_renderer.h"
#include "view/page/command_ids.h"
#include "view/page/work_form_view.h"
#include "view/text/text_clipboard.h"
#include "view/text/text_tool.h"
#include "view/tools/draw_tools.h"
#include "view/tools/object_tools.h"
#include "view/tools/seal_commands.h"
#include "view/undo/object_actions.h"
#include "view/undo/undo_manager.h"
#include "text/text_frame.h"
#include "text/text_edit.h"
#include "text/text_layout.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QInputDialog>
#include <QMimeData>
#include <memory>
#include <string_view>

namespace mirel {

namespace {

constexpr char kPngMime[] = "image/png";

// The selected objects standing directly on a page, the current one first.
std::vector<const CBasicObj*> Copyable(const CTableView& view)
{
    // Objects that have a parent object are left out, as are any whose page no longer lists them.
    std::vector<const CBasicObj*> out;
    for (const CBasicObj* obj : view.Selection())
        if (!obj->GetParent() && obj->GetPage() && obj->GetPage()->IndexOfObject(obj) >= 0)
            out.push_back(obj);
    return out;
}

QByteArray PngOf(const QImage& image)
{
    QByteArray png;
    // A null image gives an empty array, which callers take to mean that no picture is added.
    if (image.isNull())
        return png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

QByteArray Bytes(const std::string& s)
{
    return QByteArray(s.data(), static_cast<qsizetype>(s.size()));
}

// The view borrows the array's bytes, so the array must outlive it.
std::string_view View(const QByteArray& bytes)
{
    return std::string_view(bytes.constData(), static_cast<size_t>(bytes.size()));
}

// Where pasted objects go: the caret of the text tool while it edits a
// text object other than the body text, else the last press on the current
// page.
Point PastePoint(const CTableView& view)
{
    // The caret counts only while the text tool edits something other than the body and its
    // rectangle is known; the caret's top-left client point is turned into page coordinates.
    if (view.TextToolActive()) {
        const CTextTool* text = TextToolOf(view);
        const QRect caret = text ? text->CaretClientRect(view) : QRect();
        if (text && !text->Target().IsBody() && !caret.isNull()) {
            const Point grid = view.ClientToGrid({ caret.left(), caret.top() });
            return CDrawTool::PagePoint(view, view.GetCurrentPage(), grid);
        }
    }
    // Otherwise the last press is used only if it was on the current page; a press on another page
    // gives the default point.
    const DragState& d = CDrawTool::Drag();
    if (d.page == view.GetCurrentPage())
        return d.down;
    return {};
}

} // namespace

bool CopyObjects(CTableView& view)
{
    std::vector<const CBasicObj*> objects = Copyable(view);
    if (objects.empty())
        return false;
    // A seal with a password is copied only when it is given; the others go
    // on (all refused: an empty list and a 1 x 1 picture).
    std::vector<CBasicObj*> asked;
    // ConfirmCopies works on mutable pointers, so the const list is widened for the call and the
    // kept subset narrowed back.
    for (const CBasicObj* obj : objects)
        asked.push_back(const_cast<CBasicObj*>(obj));
    const std::vector<CBasicObj*> kept = ConfirmCopies(view, asked);
    objects.assign(kept.begin(), kept.end());
    auto data = std::make_unique<QMimeData>();
    // The object list and the picture go out together in one mime object, which replaces the whole
    // clipboard.
    data->setData(kObjectMime, Bytes(WriteObjectList(objects)));
    // A picture for other programs, at 100 % on the view's resolution.
    const QByteArray png = PngOf(RenderObjectsImage(objects, view.DpiY()));
    if (!png.isEmpty())
        data->setData(kPngMime, png);
    QGuiApplication::clipboard()->setMimeData(data.release());
    return true;
}

bool CutObjects(CTableView& view)
{
    // Cut needs protection 0 and a successful copy; after that, the deletion alone decides the
    // result.
    if (ProtectionOf(view) != 0 || !CopyObjects(view))
        return false;
    return DeleteSelectedObjects(view);
}

bool ClipboardOffersObjects()
{
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    return data && data->hasFormat(kObjectMime);
}

bool PasteObjects(CTableView& view, const QMimeData& data)
{
    CTablePage* page = view.GetCurrentPage();
    if (ProtectionOf(view) != 0 || !page || !data.hasFormat(kObjectMime))
        return false;
    const QByteArray bytes = data.data(kObjectMime);
    std::optional<ObjectList> objects = ReadObjectList(View(bytes));
    // Once the object format is present, the selection is cleared before the read is checked, so a
    // failed read also leaves nothing selected.
    view.ClearSelection();
    if (!objects) {
        ShowComponentMessage(Message(61728), PromptIcon::Error);
        return false;
    }
    // Pasting ends whatever tool was chosen.
    SetCurrentToolKind(ToolKind::Select);
    view.SetCurrentTool(ToolByKind(ToolKind::Select));
    // An empty list has still switched to the select tool, but it adds nothing and returns false.
    if (objects->empty())
        return false;
    // The box is the union of all normalized bound rectangles; for example, (10,20)-(30,40) and
    // (5,50)-(25,60) give (5,20)-(30,60).
    Rect box = (*objects)[0]->GetBoundRect().Normalized();
    for (const auto& obj : *objects) {
        const Rect r = obj->GetBoundRect().Normalized();
        box = { std::min(box.left, r.left), std::min(box.top, r.top), std::max(box.right, r.right),
            std::max(box.bottom, r.bottom) };
    }
    const Point at = PastePoint(view);
    // Offsets in 64 bits: the stream may hold any coordinates.
    const auto clampOffset = [](int64_t v) { return static_cast<int>(std::clamp<int64_t>(v, -(1 << 30), 1 << 30)); };
    // The offset moves the box's top-left corner to the paste point: a box left of 5 and top of 20
    // with a point of (100,80) gives dx 95 and dy 60, each held within ±2^30.
    const int dx = clampOffset(int64_t(at.x) - box.left);
    const int dy = clampOffset(int64_t(at.y) - box.top);
    std::vector<CBasicObj*> pasted;
    TextReflow reflow;
    // Each object is handed to the page, then moved, repainted and added to the selection; the
    // reflow notes each one and runs once after all are placed.
    for (auto& obj : *objects) {
        obj->SetLock(-2); // a pasted object is never locked
        CBasicObj* placed = page->AddObject(std::move(obj));
        placed->Offset(dx, dy);
        placed->Invalidate(&view);
        view.Select(placed, true);
        reflow.Note(*placed);
        pasted.push_back(placed);
    }
    reflow.Run(&view);
    // Undo records the placed objects only after they are on the page; without an undo manager
    // there is no record, but the paste still stands.
    if (UndoManager* undo = ObjectUndo(view))
        RecordInsertion(*undo, kUndoNewAction, pasted);
    if (CMirelData* doc = view.GetDocumentData())
        doc->SetModified(true);
    return true;
}

bool PasteTextAsBox(CTableView& view, const QMimeData& data)
{
    CTablePage* page = view.GetCurrentPage();
    if (ProtectionOf(view) != 0 || !page)
        return false;
    const std::optional<PlainCells> plain = PlainTextCells(data);
    if (!plain)
        return false;
    // The box holds the text before it is recorded, so that one undo step
    // takes both away.
    const Point at = PastePoint(view);
    auto made = std::make_unique<CTextFrame>();
    // The frame starts at the paste point with the fixed paste size; GrowToText enlarges it to fit
    // once layout has run.
    made->SetRect(at.x, at.y, at.x + kPastedBoxWidth, at.y + kPastedBoxHeight);
    InsertCells(*made, {}, plain->cells, made->TypingAttributes());
    made->SetNeedsLayout(true);
    auto* frame = static_cast<CTextFrame*>(page->AddObject(std::move(made)));
    LayoutText(*frame, &view);
    frame->GrowToText(&view);
    view.ClearSelection();
    view.Select(frame, false);
    frame->Invalidate(&view);
    if (UndoManager* undo = ObjectUndo(view))
        RecordInsertion(*undo, kUndoNewAction, { frame });
    if (CMirelData* doc = view.GetDocumentData())
        doc->SetModified(true);
    // The box is typed into at once, the caret after the pasted text.
    view.ClearSelection();
    // If the view's text tool is not a CTextTool, the box stays pasted but is not opened for
    // editing.
    if (auto* tool = dynamic_cast<CTextTool*>(view.TextTool())) {
        view.SetCurrentTool(tool);
        tool->EditText(view, TextTarget { frame }, frame->TextLength());
    }
    // Lost characters are reported even when editing did not start.
    TellLostCharacters(plain->lost);
    return true;
}

namespace {

// A function-local static holds an optional replacement for the dialog; when one is set,
// ChooseForm calls it instead of showing the list.
std::function<int(CTableView&, const std::vector<int>&)>& PasteSpecialChooser()
{
    static std::function<int(CTableView&, const std::vector<int>&)> chooser;
    return chooser;
}

// The list dialog: the forms by their names (the first line of each message).
int ChooseForm(CTableView& view, const std::vector<int>& labels)
{
    if (PasteSpecialChooser())
        return PasteSpecialChooser()(view, labels);
    QStringList items;
    for (const int label : labels)
        items << QString::fromUtf8(Message(label)).section(QLatin1Char('\n'), 0, 0);
    bool ok = false;
    const QString chosen
        = QInputDialog::getItem(&view, QStringLiteral("选择性粘贴"), QStringLiteral("形式(&A):"), items, 0, false, &ok);
    // Cancel gives -1; otherwise the result is the index of the chosen name, in the order of
    // labels, and with duplicate names the first match wins.
    return ok ? static_cast<int>(items.indexOf(chosen)) : -1;
}

} // namespace

void SetPasteSpecialChooser(std::function<int(CTableView&, const std::vector<int>&)> chooser)
{
    PasteSpecialChooser() = std::move(chooser);
}

bool PasteSpecial(CTableView& view)
{
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (ProtectionOf(view) != 0 || !data)
        return false;
    // Forms are offered in a fixed order of objects, formatted text and plain text, and pick
    // indexes forms and labels alike.
    enum Form { Objects, FormatText, PlainText };
    std::vector<Form> forms;
    std::vector<int> labels;
    if (data->hasFormat(kObjectMime)) {
        forms.push_back(Objects);
        labels.push_back(41604);
    }
    if (data->hasFormat(kFormatTextMime)) {
        forms.push_back(FormatText);
        labels.push_back(41605);
    }
    if (data->hasText()) {
        forms.push_back(PlainText);
        labels.push_back(41603);
    }
    if (forms.empty())
        return false;
    const int pick = ChooseForm(view, labels);
    // A chooser result outside the offered forms counts as a cancel.
    if (pick < 0 || pick >= static_cast<int>(forms.size()))
        return false;
    // The chosen form alone, as Paste would take it.
    QMimeData only;
    switch (forms[pick]) {
    case Objects:
        only.setData(kObjectMime, data->data(kObjectMime));
        // Objects go straight to PasteObjects; both text forms fall through to the text tool
        // below.
        return PasteObjects(view, only);
    case FormatText:
        only.setData(kFormatTextMime, data->data(kFormatTextMime));
        break;
    case PlainText:
        only.setText(data->text());
        break;
    }
    CTextTool* text = TextToolOf(view);
    if (!text)
        return false;
    // Switching to the text tool clears the object selection first.
    if (view.CurrentTool() != text) {
        view.ClearSelection();
        view.SetCurrentTool(text); // the text goes to the body text's caret
    }
    return PasteMimeData(view, *text, only);
}

bool CopyPage(CTableView& view)
{
    const CTablePage* page = view.GetCurrentPage();
    if (!page || ProtectionOf(view) != 0)
        return false;
    // The page joins what the clipboard holds (its picture replaces one
    // that was there).
    auto data = std::make_unique<QMimeData>();
    // Every format already on the clipboard is carried over except the picture and page formats,
    // which this copy supplies anew.
    if (const QMimeData* old = QGuiApplication::clipboard()->mimeData())
        for (const QString& format : old->formats())
            if (format != QLatin1String(kPngMime) && format != QLatin1String(kTablePageMime))
                data->setData(format, old->data(format));
    // Seals whose password is not given stay out of the copy.
    const WithheldSeals withheld(&view, { const_cast<CTablePage*>(page) });
    // withheld lives until the function returns, so both the page record and the picture are made
    // while it holds the seals back.
    data->setData(kTablePageMime, Bytes(WritePageRecord(*page)));
    std::vector<const CBasicObj*> objects;
    for (const auto& obj : page->Objects())
        objects.push_back(obj.get());
    const QByteArray png = PngOf(RenderObjectsImage(objects, view.DpiY()));
    if (!png.isEmpty())
        data->setData(kPngMime, png);
    QGuiApplication::clipboard()->setMimeData(data.release());
    return true;
}

bool PastePage(CTableView& view, const QMimeData& data)
{
    CWorkForm* wf = view.GetWorkForm();
    if (ProtectionOf(view) != 0 || !wf || !data.hasFormat(kTablePageMime))
        return false;
    view.ClearSelection();
    std::unique_ptr<CTablePage> page = ReadPageRecord(View(data.data(kTablePageMime)));
    if (!page)
        return false; // an unreadable page is dropped without a word
    // The pasted page goes right after the current one: with a current index of 2, it is inserted
    // at 3 and its object names are prefixed with 4.
    const int index = view.CurrentPageIndex() + 1;
    CTablePage* placed = wf->InsertPage(index, std::move(page));
    wf->RenumberFlow();
    placed->PrefixObjectNames(index + 1);
    if (UndoManager* undo = ObjectUndo(view))
        RecordPageInsertion(*undo, kUndoNewAction, index);
    if (CMirelData* doc = view.GetDocumentData())
        doc->SetModified(true);
    view.Relayout();
    view.SetCurrentPage(placed, true);
    view.EnsureVisible();
    return true;
}

bool DeleteCurrentPage(CTableView& view)
{
    CWorkForm* wf = view.GetWorkForm();
    CTablePage* page = view.GetCurrentPage();
    // The last remaining page is never deleted, because at least two pages are required.
    if (ProtectionOf(view) != 0 || !wf || !page || wf->PageCount() < 2)
        return false;
    for (const auto& obj : page->Objects())
        if (obj->GetLock() == 2)
            return false; // an object locked for good stays, and so does its page
    const int index = wf->IndexOfPage(page);
    view.ClearSelection();
    std::unique_ptr<CTablePage> taken;
    // DeletePage hands the page over through taken and returns the page to show next; if nothing
    // was taken, the delete stops before any renumbering or undo.
    CTablePage* before = wf->DeletePage(page, false, &taken);
    if (!taken)
        return false;
    wf->RenumberFlow();
    // The removed page is moved into the undo record along with its index.
    if (UndoManager* undo = ObjectUndo(view))
        RecordPageRemoval(*undo, kUndoNewAction, index, std::move(taken));
    if (CMirelData* doc = view.GetDocumentData())
        doc->SetModified(true);
    view.Relayout();
    view.SetCurrentPage(before, true);
    view.EnsureVisible();
    return true;
}

void InstallObjectClipboard(CTableView& view)
{
    CommandTable& commands = view.Commands();
    // Copy and cut are enabled only when Copyable finds objects, and cut also needs protection 0.
    auto hasObjects = [&view] { return !Copyable(view).empty(); };
    // Each Add registers the command with its menu text; the cell clipboard's chain wraps the
    // entries registered under these same ids.
    commands.Add(Command { cmd::kCopy, "复制(&C)\tCtrl+C", [&view] { CopyObjects(view); }, hasObjects, nullptr });
    commands.Add(Command { cmd::kCut, "剪切(&T)\tCtrl+X", [&view] { CutObjects(view); },
        [&view, hasObjects] { return ProtectionOf(view) == 0 && hasObjects(); }, nullptr });
    commands.Add(Command { cmd::kPaste, "粘贴(&P)\tCtrl+V",
        [&view] {
            // Plain text wins over our objects: it becomes a new text box.
            if (const QMimeData* data = QGuiApplication::clipboard()->mimeData())
                data->hasText() ? PasteTextAsBox(view, *data) : PasteObjects(view, *data);
        },
        [&view] {
            // Paste is enabled for plain text as well as objects, which matches run, where text
            // takes precedence.
            const QMimeData* data = QGuiApplication::clipboard()->mimeData();
            return ProtectionOf(view) == 0 && data && (data->hasFormat(kObjectMime) || data->hasText());
        },
        nullptr });
    commands.Add(Command { cmd::kPasteSpecial, "选择性粘贴(&S)...", [&view] { PasteSpecial(view); },
        [&view] {
            const QMimeData* data = QGuiApplication::clipboard()->mimeData();
            return ProtectionOf(view) == 0 && data
                && (data->hasFormat(kObjectMime) || data->hasFormat(kFormatTextMime) || data->hasText());
        },
        nullptr });
    commands.Add(Command { cmd::kCopyPage, "复制当前页(&C)", [&view] { CopyPage(view); },
        [&view] { return ProtectionOf(view) == 0 && view.GetCurrentPage(); }, nullptr });
    commands.Add(Command { cmd::kPastePage, "粘贴页(&E)",
        [&view] {
            if (const QMimeData* data = QGuiApplication::clipboard()->mimeData())
                PastePage(view, *data);
        },
        [&view] {
            const QMimeData* data = QGuiApplication::clipboard()->mimeData();
            return ProtectionOf(view) == 0 && data && data->hasFormat(kTablePageMime);
        },
        nullptr });
    commands.Add(Command { cmd::kDeleteCurrentPage, "删除当前页(&D)", [&view] { DeleteCurrentPage(view); },
        [&view] {
            const CWorkForm* wf = view.GetWorkForm();
            // Enabling needs more than one page, matching the refusal in DeleteCurrentPage; the
            // check for a locked object is left to running.
            return ProtectionOf(view) == 0 && wf && wf->PageCount() > 1 && view.GetCurrentPage();
        },
        nullptr });
}

} // namespace mirel
