#pragma once
// A print run drawn onto a QPrinter (a printer, a PDF file or the
// preview's pages) and a whole job handed to a print queue. The document
// is never changed by printing.
#include "print/sheet_printer.h"

#include <functional>
#include <string>

class CMirelData;
class CWorkForm;
class QPrinter;
class QPainter;

namespace mirel::print {

// The fixed resolution pages are printed at: layout is measured unhinted,
// so printed text stands where the screen and the PDF export put it.
inline constexpr int kPrintDpi = 1200;

struct PrintOutcome {
    bool ok = false;
    std::string message; // UTF-8: the reason of a failure
    int sheets = 0;
    int jobId = 0;
};

// Sets the printer's paper and orientation for the work form's pages (the
// paper code of the table when it is one, else the exact size); tiled
// copies go onto the printer's default paper (A4 without one).
void SetPrinterPaper(QPrinter& printer, const CWorkForm& wf, bool tiled = false);

// The sheet the printer has: paper and printable area in device pixels.
SheetGeometry SheetOf(const QPrinter& printer);

// Draws the run's sheets with `painter` on `printer` (the painter is begun
// on the first sheet when it is not active yet; later sheets start with
// newPage). `selected` tells the selected objects for selected-only
// printing. False with a message when a sheet could not be drawn.
PrintOutcome PaintRun(QPrinter& printer, QPainter& painter, const CWorkForm& wf, const PrintOptions& options,
    const PrintRun& run, bool preview, CMirelData* doc = nullptr,
    std::function<bool(const CBasicObj*)> selected = {});

// A job for a print queue: pages numbered over all work forms of the
// document (1-based, as --convert-to png numbers its images).
struct QueueJob {
    std::string queue;
    std::string pageRange; // "" = all
    int copies = 1;
    bool collate = true;
    bool duplexLongEdge = false; // when the printer offers it
    std::string title; // UTF-8
    PrintOptions options;
    int workForm = -1; // -1: every work form; else only this one
    int currentPage = 0; // for large-page printing
    std::function<bool(const CBasicObj*)> selected;
};

// Draws the job into a private temporary PDF, checks the queue and hands
// the file to it. Fails with the service's reason (queue missing, stopped,
// refusing) or the drawing's; nothing is submitted then.
PrintOutcome PrintToQueue(CMirelData& doc, const QueueJob& job);

// The same drawing into a PDF file, as the printer would get it.
PrintOutcome PrintToPdfFile(CMirelData& doc, const QueueJob& job, const std::string& path);

} // namespace mirel::print
