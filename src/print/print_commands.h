#pragma once
// The printing commands of a view and its frame: page setup (2873), print
// (57607), append a blank page (2915), print preview (57609, frame), and
// the removal of empty pages at the end of a work form. The view keeps its
// print options between runs.
#include "print/print_options.h"

#include <functional>
#include <string>

class CTableView;
class COFrame;
class QPrinter;
class QWidget;

namespace mirel::print {

class PrintPreviewWindow;

// The print options of the view (made on first use, kept with the view).
PrintOptions& OptionsOf(CTableView& view);

// Runs the platform's print dialog on the printer (page range 1 ...
// pageCount, the current page offered); false when cancelled. Tests put a
// scripted choice in its place.
using PrintDialogRunner = std::function<bool(QPrinter& printer, int pageCount, int currentPage)>;
PrintDialogRunner SetPrintDialogRunner(PrintDialogRunner runner);

// Whether a print run starts with the print settings dialog (the host's
// choice; off unless it asks).
void SetPrintSettingsShown(bool shown);

// A range the host gave for the next print run ("2-5"; empty = ask).
void SetNextPrintRange(const std::string& range);

// Prints the view's work form: the printer's paper is set, the print
// dialog chooses printer, pages, copies, collation and duplex, the job is
// drawn and handed to the queue (or written to the file chosen). A failure
// shows the service's reason; the document is never changed. True when the
// job was handed over.
bool PrintWorkForm(CTableView& view);

// Inserts a blank page after the current page (one undo step).
bool AppendPage(CTableView& view);

// Removes the empty pages at the end of the work form (no objects, no
// text in their columns; the first page stays), as one undo step, and lays
// the work form out again. False when there was none.
bool DeleteTrailingEmptyPages(CTableView& view);

// The preview of the view's work form in a window of its own ("预览窗口"),
// drawn by the same print loop; closing it resets the print options.
PrintPreviewWindow* OpenPrintPreview(CTableView& view, QWidget* parent);

// The platform's printer set-up: the print dialog without printing.
bool RunPrinterSetup(QWidget* parent);

void InstallPrintCommands(CTableView& view);
void InstallFramePrintCommands(COFrame& frame);
// Makes every view and frame made from now on carry the printing commands
// (the host calls it before it makes its frame).
void RegisterPrintFeatures();

} // namespace mirel::print
