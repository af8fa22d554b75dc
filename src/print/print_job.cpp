/*
 * Turns a document's work forms into printed sheets. DrawJob numbers pages across the work forms,
 * resolves the page range, and drives PaintRun once per work form through one shared QPainter, so
 * the whole job ends up in a single PDF. SetPrinterPaper and SheetOf fix each run's paper and
 * printable area before it draws. PrintToQueue checks the queue, draws into a file inside a
 * PrivateFolder, adds media and duplex options, and submits the file while the folder still
 * exists. PrintToPdfFile draws straight to a path the caller chooses.
 */
#include "print/print_job.h"

#include "model/doc_info.h"
#include "model/mirel_data.h"
#include "model/work_form.h"
#include "platform/gbk.h"
#include "print/cups_queue.h"
#include "surface/draw_surface.h"
#include "text/text_edit.h"

#include <QDir>
#include <QFile>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <cstdlib>
#include <unistd.h>

namespace mirel::print {

namespace {

QPageSize PageSizeOf(const CWorkForm& wf)
{
    // Table codes 8, 9, 11 and 13 map to standard sizes. Every other entry, such as 8开 (code 256),
    // falls through to an exact custom size.
    const PrinterPaper paper = PrinterPaperOf(wf.pageWidth, wf.pageHeight, wf.orientation);
    switch (paper.code) {
    case 8:
        return QPageSize(QPageSize::A3);
    case 9:
        return QPageSize(QPageSize::A4);
    case 11:
        return QPageSize(QPageSize::A5);
    case 13:
        return QPageSize(QPageSize::B5);
    default:
        break;
    }
    // A user-defined paper of the exact size, held to what a page can be.
    const double w = std::clamp(paper.width, 10, 99990) / 10.0;
    const double h = std::clamp(paper.length, 10, 99990) / 10.0;
    return QPageSize(QSizeF(w, h), QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
}

// The paper as the print service names it.
std::string MediaName(const CWorkForm& wf)
{
    const PrinterPaper paper = PrinterPaperOf(wf.pageWidth, wf.pageHeight, wf.orientation);
    switch (paper.code) {
    case 8:
        return "A3";
    case 9:
        return "A4";
    case 11:
        return "A5";
    case 13:
        return "B5";
    default:
        break;
    }
    // Writes tenths as millimetres, adding a decimal only when needed: 1845 gives "184.5" and 2600
    // gives "260". So 8开 is named "Custom.260x368mm".
    auto mm = [](int tenths) {
        return std::to_string(tenths / 10) + (tenths % 10 ? "." + std::to_string(tenths % 10) : "");
    };
    return "Custom." + mm(std::clamp(paper.width, 10, 99990)) + "x" + mm(std::clamp(paper.length, 10, 99990)) + "mm";
}

// A private folder for the job file, removed with everything in it.
class PrivateFolder {
public:
    PrivateFolder()
    {
        QByteArray pattern = QDir::tempPath().toLocal8Bit() + "/lanzhou-print-XXXXXX";
        // mkdtemp creates the folder and writes its real name over the XXXXXX in place. When it
        // fails, path_ stays empty, ok() is false and the destructor removes nothing.
        if (::mkdtemp(pattern.data()))
            path_ = QString::fromLocal8Bit(pattern);
    }
    ~PrivateFolder()
    {
        // Everything written inside the folder is gone once the object leaves scope, so the job
        // file must be used before then.
        if (!path_.isEmpty())
            QDir(path_).removeRecursively();
    }
    bool ok() const { return !path_.isEmpty(); }
    QString File(const QString& name) const { return path_ + '/' + name; }

private:
    QString path_;
};

std::string TitleOf(CMirelData& doc, const QueueJob& job)
{
    // The job's own title wins, then the document info title converted from GBK, then a fixed
    // application name.
    if (!job.title.empty())
        return job.title;
    if (const CDocInfo* info = doc.FindDocInfo(); info && !info->title.empty())
        return GbkToUtf8(info->title).text;
    return "岚舟文字";
}

// Draws the whole job into a PDF file through QPrinter.
PrintOutcome DrawJob(CMirelData& doc, const QueueJob& job, const QString& file)
{
    PrintOutcome out;
    LayoutPendingText(doc);
    // Pages are numbered over the work forms the job prints.
    int total = 0;
    // For each work form, this holds the global index of its first page and its page count. Forms
    // left out of the job get a count of 0, so their pages take no numbers. Example: forms of 3
    // and 2 pages give (0,3) and (3,2), so the range "3-4" becomes local page 2 of form 0 and
    // local page 0 of form 1.
    std::vector<std::pair<int, int>> firstAndCount; // per work form
    for (int w = 0; w < doc.WorkFormCount(); ++w) {
        const int count = (job.workForm < 0 || job.workForm == w) ? doc.GetWorkForm(w)->PageCount() : 0;
        firstAndCount.emplace_back(total, count);
        total += count;
    }
    const PageSelection selection = SelectPages(job.pageRange, total);
    if (!selection.ok()) {
        out.message = selection.error;
        return out;
    }
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(file);
    printer.setResolution(kPrintDpi);
    printer.setFullPage(true);
    printer.setCreator(QStringLiteral("岚舟文字"));
    printer.setDocName(QString::fromStdString(TitleOf(doc, job)));
    QPainter painter;
    const int copies = std::clamp(job.copies, 1, 999);
    // Collated copies repeat the whole job; otherwise each work form's
    // pages come with their copies together.
    const int rounds = job.collate ? copies : 1;
    for (int round = 0; round < rounds; ++round) {
        for (int w = 0; w < doc.WorkFormCount(); ++w) {
            const auto [first, count] = firstAndCount[static_cast<size_t>(w)];
            PrintRun run;
            run.copies = job.collate ? 1 : copies;
            run.currentPage = job.currentPage;
            for (int p : selection.pages)
                if (p >= first && p < first + count)
                    run.pages.push_back(p - first);
            // A large-page run of the chosen work form is drawn even when the range selected none
            // of its pages. This cannot happen when workForm is -1.
            if (run.pages.empty() && !(job.options.largePage && job.workForm == w))
                continue;
            const CWorkForm& wf = *doc.GetWorkForm(w);
            // Tiled printing without large page uses the printer's default paper rather than the
            // work form's size.
            SetPrinterPaper(printer, wf, job.options.tiled && !job.options.largePage);
            // The same painter is passed to every run, so it is begun only once and later sheets
            // are added with newPage into the one output file.
            const PrintOutcome part = PaintRun(printer, painter, wf, job.options, run, false, &doc, job.selected);
            out.sheets += part.sheets;
            if (!part.ok) {
                // The painter is ended so the partly written file is closed before the failure is
                // returned.
                painter.end();
                out.message = part.message;
                return out;
            }
        }
    }
    // An inactive painter means no sheet was ever begun, so nothing was selected to print.
    // Otherwise end() flushes the PDF, and a failure there means the file could not be written.
    if (!painter.isActive() || !painter.end()) {
        out.message = out.sheets == 0 ? "没有可打印的页。" : "无法写出打印文件。";
        return out;
    }
    out.ok = true;
    return out;
}

} // namespace

void SetPrinterPaper(QPrinter& printer, const CWorkForm& wf, bool tiled)
{
    if (tiled) {
        // Copies of a small page go onto the printer's own paper.
        QPageSize paper = QPrinterInfo::defaultPrinter().defaultPageSize();
        if (!paper.isValid())
            paper = QPageSize(QPageSize::A4);
        printer.setPageLayout(QPageLayout(paper, QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
        return;
    }
    // PageSizeOf gives the paper as portrait, so a landscape work form (orientation 2) gets
    // rotated here by the layout's orientation.
    const QPageLayout::Orientation orientation = wf.orientation == 2 ? QPageLayout::Landscape : QPageLayout::Portrait;
    printer.setPageLayout(QPageLayout(PageSizeOf(wf), orientation, QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
}

SheetGeometry SheetOf(const QPrinter& printer)
{
    SheetGeometry sheet;
    sheet.dpi = printer.resolution();
    const QPageLayout layout = printer.pageLayout();
    sheet.paper = layout.fullRectPixels(sheet.dpi);
    // The printable area: what the printer's smallest margins leave.
    QPageLayout printable = layout;
    // Setting the margins to the printer's minimum makes paintRectPixels give the largest area the
    // printer can reach. When that area is empty, the whole paper is used.
    printable.setMinimumMargins(layout.minimumMargins());
    printable.setMargins(layout.minimumMargins());
    sheet.printable = printable.paintRectPixels(sheet.dpi);
    if (sheet.printable.isEmpty())
        sheet.printable = sheet.paper;
    return sheet;
}

PrintOutcome PaintRun(QPrinter& printer, QPainter& painter, const CWorkForm& wf, const PrintOptions& options,
    const PrintRun& run, bool preview, CMirelData* doc, std::function<bool(const CBasicObj*)> selected)
{
    PrintOutcome out;
    const SheetGeometry sheet = SheetOf(printer);
    SheetPrinter printerPages(wf, options, sheet, preview, doc);
    printerPages.View().SetSelection(std::move(selected));
    // The run decides how many sheets it needs, for example more than one when a large page is
    // spread over several sheets.
    const int count = printerPages.SheetCount(run);
    bool allDrawn = true;
    for (int k = 0; k < count; ++k) {
        if (painter.isActive()) {
            if (!printer.newPage()) {
                out.message = "无法开始新的一页。";
                return out;
            }
        } else if (!painter.begin(&printer)) {
            out.message = "无法打开打印机。";
            return out;
        }
        DeviceOptions device;
        device.dpiX = sheet.dpi;
        device.dpiY = sheet.dpi;
        device.size = sheet.paper.size();
        device.isPrinter = true;
        DrawSurface dc(painter, device);
        dc.setPrinting(true);
        // DrawSheet comes before && so every sheet is still drawn after one fails. Reversing the
        // operands would skip drawing once allDrawn is false.
        allDrawn = printerPages.DrawSheet(dc, run, k) && allDrawn;
        ++out.sheets;
    }
    // A page whose mirror picture failed was reported and left empty; the
    // other sheets still go out.
    out.ok = true;
    if (!allDrawn)
        out.message = "反片打印失败!";
    return out;
}

PrintOutcome PrintToPdfFile(CMirelData& doc, const QueueJob& job, const std::string& path)
{
    return DrawJob(doc, job, QString::fromStdString(path));
}

PrintOutcome PrintToQueue(CMirelData& doc, const QueueJob& job)
{
    PrintOutcome out;
    // The queue is checked before anything is drawn, so a missing or stopped queue costs no
    // drawing work.
    const QueueOutcome state = CheckQueue(job.queue);
    if (!state.ok) {
        out.message = state.message;
        return out;
    }
    PrivateFolder folder;
    if (!folder.ok()) {
        out.message = "无法建立临时文件夹。";
        return out;
    }
    const QString file = folder.File(QStringLiteral("job.pdf"));
    // On success, out.sheets from the drawing is kept; the fields set below add the submission's
    // result and job id.
    out = DrawJob(doc, job, file);
    if (!out.ok)
        return out;
    std::vector<std::pair<std::string, std::string>> options;
    // The paper of the first work form printed, so that the queue does not
    // fit the pages onto its own default paper.
    const CWorkForm* first = doc.GetWorkForm(std::max(0, job.workForm));
    if (first && !(job.options.tiled && !job.options.largePage))
        options.emplace_back("media", MediaName(*first));
    if (job.duplexLongEdge) {
        const QPrinterInfo info = QPrinterInfo::printerInfo(QString::fromStdString(job.queue));
        // Two-sided printing is requested only when the queue's printer reports long-edge duplex;
        // otherwise the job prints one-sided without error.
        if (info.supportedDuplexModes().contains(QPrinter::DuplexLongSide))
            options.emplace_back("sides", "two-sided-long-edge");
    }
    // The file is submitted while `folder` is still in scope, so it still exists at this point.
    const QueueOutcome submitted = SubmitPdf(job.queue, file.toStdString(), TitleOf(doc, job), options);
    out.ok = submitted.ok;
    out.message = submitted.message;
    out.jobId = submitted.jobId;
    return out;
}

} // namespace mirel::print
