/*
 * Wires the print, page-setup, append-page and preview commands to views and frames. Each view's
 * print options and open preview window live in a PrintState QObject child, found by its object
 * name and created on first use, so it is deleted with the view. PrintWorkForm can run the print
 * settings dialog, prepares a QPrinter, and runs the print dialog through a replaceable runner. It
 * then builds a QueueJob and sends it either to a PDF file or to a CUPS queue. Statics shared
 * across the process hold the runner, the settings-shown flag and a one-shot page range that the
 * next print uses up.
 */
#include "print/print_commands.h"

#include "model/basic_obj.h"
#include "model/mirel_data.h"
#include "model/page.h"
#include "model/work_form.h"
#include "platform/messages.h"
#include "platform/prompt.h"
#include "print/cups_queue.h"
#include "print/page_setup_dialog.h"
#include "print/print_job.h"
#include "print/print_preview.h"
#include "print/print_settings_dialog.h"
#include "text/text_obj.h"
#include "view/frame/o_frame.h"
#include "view/page/command_ids.h"
#include "view/page/view_features.h"
#include "view/page/work_form_view.h"
#include "view/tools/draw_tools.h"
#include "view/undo/object_actions.h"
#include "view/undo/undo_manager.h"

#include <QKeySequence>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QShortcut>
#include <algorithm>

namespace mirel::print {

namespace {

constexpr int kAppendPage = 2915;

// What a view keeps for printing, living as long as the view.
class PrintState : public QObject {
public:
    explicit PrintState(QObject* parent)
        : QObject(parent)
    {
        setObjectName(QStringLiteral("mirel-print-state"));
    }
    PrintOptions options;
    PrintPreviewWindow* preview = nullptr;
};

PrintState& StateOf(CTableView& view)
{
    // Only direct children are searched. A new state is parented to the view, so Qt deletes it
    // together with the view.
    if (auto* state = view.findChild<PrintState*>(QStringLiteral("mirel-print-state"), Qt::FindDirectChildrenOnly))
        return *state;
    return *new PrintState(&view);
}

bool& SettingsShown()
{
    // Shared by every view. SetPrintSettingsShown switches it.
    static bool shown = false;
    return shown;
}

std::string& NextRange()
{
    // Set by SetNextPrintRange and cleared by the next PrintWorkForm call.
    static std::string range;
    return range;
}

bool RunPlatformPrintDialog(QPrinter& printer, int pageCount, int currentPage)
{
    QPrintDialog dialog(&printer);
    dialog.setWindowTitle(QStringLiteral("打印"));
    // Page numbers are bounded to 1 through pageCount, and to at least 1 so a form without pages
    // still has a valid range.
    dialog.setMinMax(1, std::max(1, pageCount));
    dialog.setOptions(QAbstractPrintDialog::PrintPageRange | QAbstractPrintDialog::PrintCurrentPage
        | QAbstractPrintDialog::PrintCollateCopies | QAbstractPrintDialog::PrintToFile
        | QAbstractPrintDialog::PrintShowPageSize);
    (void)currentPage;
    return dialog.exec() == QDialog::Accepted;
}

PrintDialogRunner& Runner()
{
    // Starts as the platform dialog. SetPrintDialogRunner replaces it.
    static PrintDialogRunner runner = RunPlatformPrintDialog;
    return runner;
}

int IndexOfWorkForm(const CMirelData& doc, const CWorkForm* wf)
{
    for (int i = 0; i < doc.WorkFormCount(); ++i)
        if (doc.GetWorkForm(i) == wf)
            return i;
    // -1 when the work form does not belong to the document.
    return -1;
}

// A page is empty only when it has no objects and every text column is empty.
bool PageIsEmpty(const CTablePage& page)
{
    if (!page.Objects().empty())
        return false;
    for (const auto& col : page.TextColumns())
        if (!col->IsTextEmpty())
            return false;
    return true;
}

std::function<bool(const CBasicObj*)> SelectionOf(const CTableView& view)
{
    // The predicate holds the view by reference and must not be used after the view is gone.
    return [&view](const CBasicObj* obj) { return view.IsSelected(obj); };
}

} // namespace

PrintOptions& OptionsOf(CTableView& view)
{
    return StateOf(view).options;
}

PrintDialogRunner SetPrintDialogRunner(PrintDialogRunner runner)
{
    PrintDialogRunner previous = Runner();
    // An empty runner brings back the platform dialog. The old runner is returned so a caller can
    // put it back.
    Runner() = runner ? std::move(runner) : PrintDialogRunner(RunPlatformPrintDialog);
    return previous;
}

void SetPrintSettingsShown(bool shown)
{
    SettingsShown() = shown;
}

void SetNextPrintRange(const std::string& range)
{
    NextRange() = range;
}

bool PrintWorkForm(CTableView& view)
{
    CWorkForm* wf = view.GetWorkForm();
    CMirelData* doc = view.GetDocumentData();
    // The range is taken out before the early returns, so it applies to this one call only.
    const std::string givenRange = std::exchange(NextRange(), {});
    if (!wf || !doc)
        return false;
    PrintOptions& options = OptionsOf(view);
    // largePage is reset on each run before the settings dialog may set it again. Every later exit
    // calls EndRun.
    options.largePage = false;
    QPrinter printer(QPrinter::HighResolution);
    if (SettingsShown() && !RunPrintSettings(options, wf->pageWidth, wf->pageHeight, &view)) {
        options.EndRun();
        return false;
    }
    // Tiled paper is used only for a tiled run that is not a large page.
    SetPrinterPaper(printer, *wf, options.tiled && !options.largePage);
    // Copies and collation are drawn by the print loop, not left to the driver.
    const int current = std::max(0, view.CurrentPageIndex());
    // A large page prints the current page only.
    if (options.largePage)
        printer.setFromTo(current + 1, current + 1);
    else
        printer.setFromTo(1, wf->PageCount());
    RefreshPrintService();
    if (!Runner()(printer, wf->PageCount(), current + 1)) {
        options.EndRun();
        return false;
    }
    QueueJob job;
    job.queue = printer.printerName().toStdString();
    job.copies = std::max(1, printer.copyCount());
    job.collate = printer.collateCopies();
    // An automatic duplex setting is treated as long-edge duplex.
    job.duplexLongEdge = printer.duplex() == QPrinter::DuplexLongSide || printer.duplex() == QPrinter::DuplexAuto;
    job.options = options;
    job.workForm = IndexOfWorkForm(*doc, wf);
    job.currentPage = current;
    job.selected = SelectionOf(view);
    // Example: pages 2 to 4 give "2-4", and current page index 0 gives "1". All pages use the
    // given range, which is empty unless one was set.
    switch (printer.printRange()) {
    case QPrinter::PageRange:
        job.pageRange = std::to_string(printer.fromPage()) + "-" + std::to_string(printer.toPage());
        break;
    case QPrinter::CurrentPage:
        job.pageRange = std::to_string(current + 1);
        break;
    default:
        job.pageRange = givenRange;
        break;
    }
    // Pages are numbered over the jobs's work forms: only this one here.
    PrintOutcome outcome;
    // PDF output with a file name writes that file. Any other choice goes to the chosen queue.
    if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty())
        outcome = PrintToPdfFile(*doc, job, printer.outputFileName().toStdString());
    else
        outcome = PrintToQueue(*doc, job);
    options.EndRun();
    // (A mirror picture that failed was reported where it was drawn.)
    if (!outcome.ok)
        ShowComponentMessage(outcome.message, PromptIcon::Error);
    view.update();
    return outcome.ok;
}

bool AppendPage(CTableView& view)
{
    CWorkForm* wf = view.GetWorkForm();
    if (!wf || ProtectionOf(view) != 0)
        return false;
    // The new page goes after the current page, or at the end when there is none. Example: current
    // page index 2 puts the new page at index 3.
    const int index = view.GetCurrentPage() ? wf->IndexOfPage(view.GetCurrentPage()) + 1 : wf->PageCount();
    CTablePage* page = wf->InsertPage(index, std::make_unique<CTablePage>());
    wf->RenumberFlow();
    if (UndoManager* undo = ObjectUndo(view))
        RecordPageInsertion(*undo, kUndoNewAction, index);
    if (CMirelData* doc = view.GetDocumentData())
        doc->SetModified(true);
    view.Relayout();
    view.SetCurrentPage(page, true);
    view.EnsureVisible();
    return true;
}

bool DeleteTrailingEmptyPages(CTableView& view)
{
    CWorkForm* wf = view.GetWorkForm();
    if (!wf || ProtectionOf(view) != 0)
        return false;
    int keep = wf->PageCount();
    // At least one page always stays. Example: with 5 pages and the last two empty, keep is 3.
    while (keep > 1 && PageIsEmpty(*wf->GetPage(keep - 1)))
        --keep;
    // Nothing to delete returns false, with no undo group and no modified mark.
    if (keep == wf->PageCount())
        return false;
    // The selection is cleared before pages that may hold selected objects are removed.
    view.ClearSelection();
    UndoManager* undo = ObjectUndo(view);
    // The removals form one undo group, so one undo brings back every deleted page.
    if (undo)
        undo->BeginGroup();
    while (wf->PageCount() > keep) {
        const int index = wf->PageCount() - 1;
        std::unique_ptr<CTablePage> taken;
        // The page comes back in taken, and the undo record owns it. Without it the loop stops.
        wf->DeletePage(wf->GetPage(index), false, &taken);
        if (!taken)
            break;
        if (undo)
            RecordPageRemoval(*undo, kUndoNewAction, index, std::move(taken));
    }
    if (undo)
        undo->EndGroup();
    wf->RenumberFlow();
    if (CMirelData* doc = view.GetDocumentData())
        doc->SetModified(true);
    view.Relayout();
    // When the current page was removed, the last kept page becomes current.
    if (CTablePage* current = view.GetCurrentPage(); !current || wf->IndexOfPage(current) < 0)
        view.SetCurrentPage(wf->GetPage(keep - 1), true);
    view.update();
    return true;
}

PrintPreviewWindow* OpenPrintPreview(CTableView& view, QWidget* parent)
{
    PrintState& state = StateOf(view);
    // A view has only one preview. A second request brings the open window to the front.
    if (state.preview) {
        state.preview->activateWindow();
        state.preview->raise();
        return state.preview;
    }
    if (!view.GetWorkForm())
        return nullptr;
    auto* window = new PrintPreviewWindow(view, parent);
    window->setAttribute(Qt::WA_DeleteOnClose);
    state.preview = window;
    // The view is the connection's context, so the handler is not called once the view is
    // destroyed.
    QObject::connect(window, &QObject::destroyed, &view, [&view] {
        // Closing the preview brings every print option back to its start.
        StateOf(view).preview = nullptr;
        OptionsOf(view) = PrintOptions {};
        view.update();
    });
    window->setWindowState(window->windowState() | Qt::WindowMaximized);
    window->open();
    return window;
}

bool RunPrinterSetup(QWidget* parent)
{
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dialog(&printer, parent);
    dialog.setWindowTitle(QStringLiteral("设置打印机"));
    return dialog.exec() == QDialog::Accepted;
}

void InstallPrintCommands(CTableView& view)
{
    CommandTable& commands = view.Commands();
    // Page setup and append page share this enabled test: a work form with no protection.
    auto unprotected = [&view] { return view.GetWorkForm() && ProtectionOf(view) == 0; };
    commands.Add(Command { cmd::kPageSetup, "页面设置(&U)...", [&view] { RunPageSetup(view); }, unprotected, nullptr });
    commands.Add(Command { cmd::kPrint, "打印(&P)...\tCtrl+P", [&view] { PrintWorkForm(view); },
        [&view] { return view.GetWorkForm() != nullptr; }, nullptr });
    commands.Add(Command { kAppendPage, "添加空白页", [&view] { AppendPage(view); }, unprotected, nullptr });
}

void InstallFramePrintCommands(COFrame& frame)
{
    // Disabled without an active view. A preview that cannot open, for lack of a work form, shows
    // a message.
    frame.Commands().Add(Command { cmd::kPrintPreview, "打印预览(&V)",
        [&frame] {
            if (CTableView* view = frame.ActiveView())
                if (!OpenPrintPreview(*view, &frame))
                    ShowComponentMessage(Message(61705), PromptIcon::Error);
        },
        [&frame] { return frame.ActiveView() != nullptr; }, nullptr });
}

void RegisterPrintFeatures()
{
    // The hooks are added to the feature lists, so every view and frame those lists serve gets
    // these commands.
    AddViewFeature(&InstallPrintCommands);
    COFrame::AddFrameFeature(&InstallFramePrintCommands);
}

} // namespace mirel::print
