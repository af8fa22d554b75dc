// Pictures of printing to look at, written into a folder:
//   print_screenshots OUTDIR
// page-setup-gongwen.png: the page-setup dialog with the 公文 preset;
// preview-tiled-table.png: the preview of a business-card page holding a
// table, tiled over an A4 sheet with cut marks; mirror-print.png: a page as
// printed and as mirror-printed, side by side.
#include "graphics/rectangle.h"
#include "model/mirel_data.h"
#include "model/page.h"
#include "model/work_form.h"
#include "platform/prompt.h"
#include "print/page_setup_dialog.h"
#include "print/print_commands.h"
#include "print/print_preview.h"
#include "print/sheet_printer.h"
#include "support/text_cells.h"
#include "surface/draw_surface.h"
#include "table/table_classes.h"
#include "text/text_edit.h"
#include "text/text_obj.h"
#include "view/frame/o_frame.h"
#include "view/page/work_form_view.h"

#include <QApplication>
#include <QPainter>
#include <QPushButton>
#include <cstdio>

using namespace mirel;

namespace {

// Reports each file on its own stream: the path goes to stdout when written and a message to
// stderr when not. A failed save does not stop the remaining pictures or change the exit code.
void Save(const QImage& image, const QString& dir, const char* name)
{
    const QString path = dir + '/' + QString::fromUtf8(name);
    if (!image.save(path))
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    else
        std::printf("%s\n", qPrintable(path));
}

} // namespace

int main(int argc, char** argv)
{
    // Falls back to the offscreen platform only when none is set, so the pictures render without a
    // display while an explicit choice still wins.
    if (qgetenv("QT_QPA_PLATFORM").isEmpty())
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // With no argument the pictures go to the current folder.
    const QString dir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    ScriptedPrompt prompt;
    // Declared after prompt, so it is destroyed before prompt when main returns.
    ScopedPrompt scope(prompt);
    // Called before any dialog, preview or printer below is built.
    print::RegisterPrintFeatures();

    // The page-setup dialog after choosing the preset.
    {
        print::PageSetupDialog dialog(print::PageSetupValues {});
        // Clicked before showing and grabbing, so the picture holds the preset's values rather
        // than the defaults.
        dialog.PresetButton()->click();
        dialog.show();
        dialog.resize(dialog.sizeHint());
        // Lets the pending show, resize and paint run before grab() copies the widget.
        app.processEvents();
        Save(dialog.grab().toImage(), dir, "page-setup-gongwen.png");
    }

    // A business card holding a small table, previewed tiled on A4.
    {
        COFrame frame;
        frame.resize(900, 700);
        CTableView& view = *frame.ActiveView();
        CWorkForm& wf = *view.GetWorkForm();
        print::PageSetupValues card;
        // A 90 by 55 mm card with 5 mm margins on each side and no head or foot margin.
        card.widthMm = 90;
        card.heightMm = 55;
        card.marginLeft = card.marginRight = card.marginTop = card.marginBottom = 5;
        card.headMargin = card.footMargin = 0;
        print::WritePageSetup(wf, card);
        CTablePage& page = *wf.GetPage(0);
        InsertCells(*page.TextColumn(0), {}, test::Cells("岚舟科技  王小明"), SentenceAttributes {});
        page.AddObject(CTableFrame::Create(3, 2, { 60, 180, 840, 480 }));
        // Run after the text is inserted and before the preview opens, so the preview draws
        // laid-out text.
        LayoutPendingText(wf);
        print::PrintOptions& options = print::OptionsOf(view);
        options.tiled = true;
        options.tileGapX = 4;
        options.tileGapY = 4;
        print::PrintPreviewWindow* preview = print::OpenPrintPreview(view, &frame);
        preview->setWindowState(Qt::WindowNoState);
        preview->ZoomOut();
        // Keeps the preview between 900x1100 and 1000x1200: a hint of 1200x800 becomes 1000x800,
        // then 1000x1100.
        preview->resize(preview->sizeHint().boundedTo(QSize(1000, 1200)).expandedTo(QSize(900, 1100)));
        app.processEvents();
        Save(preview->grab().toImage(), dir, "preview-tiled-table.png");
        preview->close();
        // Lets the close take effect before the next block starts.
        app.processEvents();
    }

    // One page as printed and as mirror-printed.
    {
        CMirelData doc;
        CWorkForm& wf = *doc.GetWorkForm(0);
        CTablePage& page = *wf.GetPage(0);
        InsertCells(*page.TextColumn(0), {}, test::Cells("反片打印：文字和图形左右翻转。"), SentenceAttributes {});
        auto box = std::make_unique<CRectangle>();
        box->SetRect({ 200, 600, 1000, 1200 });
        box->SetNoFill(nullptr, 0);
        box->SetFillColor(nullptr, 0x2060C0);
        page.AddObject(std::move(box));
        page.AddObject(CTableFrame::Create(3, 3, { 1100, 600, 1900, 1200 }));
        LayoutPendingText(doc);
        constexpr int dpi = 60;
        print::SheetGeometry sheet;
        sheet.dpi = dpi;
        // Page sizes are in tenths of a millimetre, 254 to the inch. At 60 dpi A4 becomes
        // 2100*60/254 = 496 by 2970*60/254 = 701 pixels, truncated.
        sheet.paper = QRect(0, 0, 2100 * dpi / 254, 2970 * dpi / 254);
        sheet.printable = sheet.paper;
        // Room for both sheets with a 20-pixel grey gap between them: 496*2+20 = 1012 pixels wide.
        QImage both(sheet.paper.width() * 2 + 20, sheet.paper.height(), QImage::Format_RGB32);
        both.fill(QColor(0x80, 0x80, 0x80));
        // Pass 0 draws the page as printed and pass 1 mirrored; each lands at x = mirror*(496+20).
        for (int mirror = 0; mirror < 2; ++mirror) {
            QImage one(sheet.paper.size(), QImage::Format_RGB32);
            one.fill(Qt::white);
            {
                // The inner scope ends the surface before one is copied into both.
                DrawSurface dc(one, dpi, dpi);
                dc.setPrinting(true);
                print::PrintOptions options;
                options.mirror = mirror == 1;
                print::SheetPrinter printer(wf, options, sheet, false, &doc);
                print::PrintRun run;
                run.pages = { 0 };
                printer.DrawSheet(dc, run, 0);
            }
            QPainter p(&both);
            p.drawImage(mirror * (sheet.paper.width() + 20), 0, one);
        }
        Save(both, dir, "mirror-print.png");
    }
    return 0;
}
