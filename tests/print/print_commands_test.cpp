// The printing commands through a real frame and view: page setup as one
// undo step, blank and trailing empty pages, printing to a PDF file through
// the print loop (ranges, copies, what is left out), a failing queue shown
// to the user, and the preview.
#include "graphics/rectangle.h"
#include "model/mirel_data.h"
#include "model/page.h"
#include "model/work_form.h"
#include "platform/prompt.h"
#include "print/page_setup.h"
#include "print/page_setup_dialog.h"
#include "print/print_commands.h"
#include "print/print_preview.h"
#include "print/private_cups.h"
#include "support/scratch_dir.h"
#include "support/shell_run.h"
#include "support/text_cells.h"
#include "text/text_edit.h"
#include "text/text_obj.h"
#include "view/frame/o_frame.h"
#include "view/page/command_ids.h"
#include "view/page/work_form_view.h"
#include "view/view_support.h"

#include <QComboBox>
#include <QImage>
#include <QTest>
#include <QPrinter>
#include <QPushButton>
#include <cstdio>
#include <gtest/gtest.h>

namespace mirel::test {
namespace {

namespace fs = std::filesystem;

// Returns only the captured output; the exit code is dropped, so callers judge success from the
// text or the files written.
std::string Shell(const std::string& command)
{
    return RunShell(command).out;
}

// Reads the number after "Pages:" from pdfinfo's report; atoi skips the padding spaces. The result
// is -1 when the text is absent, for example when the PDF was never written.
int PdfPages(const fs::path& pdf)
{
    const std::string info = Shell("pdfinfo '" + pdf.string() + "'");
    const size_t at = info.find("Pages:");
    return at == std::string::npos ? -1 : std::atoi(info.c_str() + at + 6);
}

// Returns the pointer AddObject hands back, so tests can compare an object's identity later or
// change its print flag.
CBasicObj* AddBlock(CTablePage& page, Rect r, uint32_t color)
{
    auto block = std::make_unique<CRectangle>();
    block->SetRect(r);
    block->SetNoFill(nullptr, 0);
    block->SetFillColor(nullptr, color);
    return page.AddObject(std::move(block));
}

class PrintCommands : public ::testing::Test {
protected:
    // The application must exist before any widget is created. The ScopedPrompt sends prompts
    // raised during the test to prompt_, whose Calls() the tests read.
    void SetUp() override
    {
        EnsureApp();
        print::RegisterPrintFeatures();
        scope_ = std::make_unique<ScopedPrompt>(prompt_);
        frame_ = std::make_unique<COFrame>();
        frame_->resize(800, 600);
    }
    void TearDown() override
    {
        // Clearing the runner keeps a lambda that captured a finished test's locals from being
        // called later. The frame is destroyed before the prompt scope it may still use.
        print::SetPrintDialogRunner(nullptr);
        frame_.reset();
        scope_.reset();
    }
    CTableView& View() { return *frame_->ActiveView(); }
    CWorkForm& WorkForm() { return *View().GetWorkForm(); }

    ScriptedPrompt prompt_;
    std::unique_ptr<ScopedPrompt> scope_;
    std::unique_ptr<COFrame> frame_;
};

TEST_F(PrintCommands, LandscapeA4IsShownAsPortraitPaperWithLandscapeChosen)
{
    // The page stores landscape A4 as 2970 x 2100 (0.1 mm) with orientation 2. ReadPageSetup must
    // report the portrait paper, 210 x 297 mm, with the orientation kept.
    WorkForm().pageWidth = 2970;
    WorkForm().pageHeight = 2100;
    WorkForm().orientation = 2;
    const print::PageSetupValues v = print::ReadPageSetup(WorkForm());
    EXPECT_EQ(v.widthMm, 210);
    EXPECT_EQ(v.heightMm, 297);
    EXPECT_EQ(v.orientation, 2);
    print::PageSetupDialog dialog(v);
    EXPECT_EQ(dialog.PaperList()->currentText(), QStringLiteral("A4 210x297 毫米"));
    EXPECT_EQ(dialog.Values(), v);
    // A small envelope is the first of the two entries of that size.
    print::PageSetupValues envelope = v;
    envelope.widthMm = 176;
    envelope.heightMm = 110;
    dialog.SetValues(envelope);
    EXPECT_EQ(dialog.PaperList()->currentText(), QStringLiteral("普通信封(小)176x110 毫米"));
}

TEST_F(PrintCommands, TheOfficialPresetIsOneUndoStepAndMovesTheText)
{
    CTextObj& column = *WorkForm().GetPage(0)->TextColumn(0);
    InsertCells(column, {}, Cells("通知"), SentenceAttributes {});
    LayoutPendingText(WorkForm());
    const print::PageSetupValues before = print::ReadPageSetup(WorkForm());
    UndoHistory& undo = *View().UndoStack();
    // Records whether undo was possible beforehand, so one Undo can be shown to restore exactly
    // that state.
    const bool couldUndo = undo.CanUndo();

    print::PageSetupDialog dialog(before);
    dialog.PresetButton()->click();
    ASSERT_TRUE(print::ApplyPageSetup(View(), dialog.Values()));
    // Values are in 0.1 mm: the preset gives a 37 mm top margin, a 28 mm left margin and a 156 x
    // 225 mm text area.
    EXPECT_EQ(WorkForm().marginTop, 370);
    EXPECT_EQ(WorkForm().marginLeft, 280);
    EXPECT_EQ(WorkForm().pageWidth - WorkForm().marginLeft - WorkForm().marginRight, 1560);
    EXPECT_EQ(WorkForm().pageHeight - WorkForm().marginTop - WorkForm().marginBottom, 2250);
    // The body text stands in the new text area.
    EXPECT_EQ(column.GetRect().left, 280);
    EXPECT_EQ(column.GetRect().top, 370);
    EXPECT_EQ(column.GetRect().Width(), 1560);
    EXPECT_TRUE(frame_->GetDocumentData()->IsModified());

    ASSERT_TRUE(undo.CanUndo());
    undo.Undo();
    EXPECT_EQ(print::ReadPageSetup(WorkForm()), before);
    // PageSetupValues hold mm and the column rect holds 0.1 mm, hence the factor 10.
    EXPECT_EQ(column.GetRect().left, before.marginLeft * 10);
    EXPECT_EQ(undo.CanUndo(), couldUndo) << "one step";
    undo.Redo();
    EXPECT_EQ(WorkForm().marginTop, 370);
}

TEST_F(PrintCommands, PageSetupLimitsGapsAndProtection)
{
    print::PageSetupValues v = print::ReadPageSetup(WorkForm());
    struct Case {
        const char* what;
        // A pointer to member lets one loop set each refused field in turn on a copy of the valid
        // values.
        int print::PageSetupValues::*field;
        int value;
    };
    const Case refused[] = {
        { "width", &print::PageSetupValues::widthMm, 9 },
        { "top", &print::PageSetupValues::marginTop, 51 },
        { "footer", &print::PageSetupValues::footMargin, 101 },
        { "columns", &print::PageSetupValues::columnCount, 6 },
        { "gap", &print::PageSetupValues::columnGap, -1 },
    };
    for (const Case& c : refused) {
        print::PageSetupValues bad = v;
        bad.*c.field = c.value;
        EXPECT_FALSE(print::CheckPageSetup(bad).empty()) << c.what;
        EXPECT_FALSE(print::ApplyPageSetup(View(), bad)) << c.what;
        // A refused setup must leave the page setup exactly as it was.
        EXPECT_EQ(print::ReadPageSetup(WorkForm()), v) << c.what;
    }
    // Columns whose gaps leave no text width are kept with a gap of 0.1 mm.
    print::PageSetupValues narrow = v;
    narrow.widthMm = 20;
    narrow.marginLeft = narrow.marginRight = 0;
    narrow.columnCount = 5;
    narrow.columnGap = 50;
    ASSERT_TRUE(print::ApplyPageSetup(View(), narrow));
    EXPECT_EQ(WorkForm().columnGap, 1);
    EXPECT_EQ(WorkForm().GetPage(0)->TextColumns().size(), 5u);
    // Under protection the command is off and does nothing.
    frame_->GetDocumentData()->protectType = 1;
    EXPECT_FALSE(frame_->IsCommandEnabled(cmd::kPageSetup));
    EXPECT_FALSE(print::ApplyPageSetup(View(), v));
    EXPECT_EQ(WorkForm().columnGap, 1);
}

TEST_F(PrintCommands, BlankPagesAndTrailingEmptyPagesAreOneUndoStepEach)
{
    EnsurePages(WorkForm(), 2);
    // The insert below goes after the current page, so the current page is fixed to the first one.
    View().SetCurrentPage(WorkForm().GetPage(0), true);
    CBasicObj* onFirst = AddBlock(*WorkForm().GetPage(0), { 200, 200, 400, 400 }, 0x0000FF);
    AddBlock(*WorkForm().GetPage(1), { 200, 200, 400, 400 }, 0x00FF00);
    // Command 2915 is used by its number. The checks below show it inserts an empty page after the
    // current one as a single undo step.
    ASSERT_TRUE(frame_->IsCommandEnabled(2915));
    ASSERT_TRUE(frame_->ExecuteCommand(2915));
    ASSERT_EQ(WorkForm().PageCount(), 3);
    // After the current page, before the second one.
    EXPECT_TRUE(WorkForm().GetPage(1)->Objects().empty());
    EXPECT_EQ(WorkForm().GetPage(0)->Objects().front().get(), onFirst);
    View().UndoStack()->Undo();
    EXPECT_EQ(WorkForm().PageCount(), 2);

    // Two empty pages at the end, one with text in between them and the
    // objects: only the empty ones at the end go.
    EnsurePages(WorkForm(), 5);
    InsertCells(*WorkForm().GetPage(2)->TextColumn(0), {}, Cells("字"), SentenceAttributes {});
    ASSERT_TRUE(print::DeleteTrailingEmptyPages(View()));
    EXPECT_EQ(WorkForm().PageCount(), 3);
    EXPECT_FALSE(print::DeleteTrailingEmptyPages(View())) << "nothing more to remove";
    View().UndoStack()->Undo();
    EXPECT_EQ(WorkForm().PageCount(), 5);
}

TEST_F(PrintCommands, PrintingDrawsTheChosenPagesAndCopiesAndLeavesOutWhatIsNotPrinted)
{
    ScratchDir dir("mirel-print");
    EnsurePages(WorkForm(), 3);
    for (int i = 1; i < 3; ++i)
        AddBlock(*WorkForm().GetPage(i), { 300, 300, 900, 900 }, 0x808080);
    // A red block marked not to print on page 1, a green one that prints.
    CBasicObj* hidden = AddBlock(*WorkForm().GetPage(0), { 300, 300, 900, 900 }, 0x0000FF);
    hidden->SetNoPrint(1);
    AddBlock(*WorkForm().GetPage(0), { 1000, 300, 1600, 900 }, 0x00C000);
    // Clearing the modified flag lets the end of the test show that printing does not set it.
    frame_->GetDocumentData()->SetModified(false);

    struct Case {
        const char* what;
        QPrinter::PrintRange range;
        int from, to, copies;
        bool collate;
        int sheets;
    };
    // The expected sheet count is pages times copies, whether collated or not: two copies of pages
    // 1-2 give 4.
    const Case cases[] = {
        { "all", QPrinter::AllPages, 0, 0, 1, true, 3 },
        { "2-3", QPrinter::PageRange, 2, 3, 1, true, 2 },
        { "current", QPrinter::CurrentPage, 0, 0, 1, true, 1 },
        { "2 copies collated", QPrinter::AllPages, 0, 0, 2, true, 6 },
        { "2 copies together", QPrinter::PageRange, 1, 2, 2, false, 4 },
    };
    int n = 0;
    for (const Case& c : cases) {
        const fs::path pdf = dir.path() / ("out" + std::to_string(++n) + ".pdf");
        // The runner stands in for the print dialog and sends output to this case's PDF file. It
        // captures c and pdf by reference, which stay alive through ExecuteCommand, and it is
        // replaced in each round.
        print::SetPrintDialogRunner([&](QPrinter& printer, int pages, int) {
            EXPECT_EQ(pages, 3);
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(QString::fromStdString(pdf.string()));
            printer.setPrintRange(c.range);
            if (c.range == QPrinter::PageRange)
                printer.setFromTo(c.from, c.to);
            printer.setCopyCount(c.copies);
            printer.setCollateCopies(c.collate);
            return true;
        });
        EXPECT_TRUE(frame_->ExecuteCommand(cmd::kPrint)) << c.what;
        EXPECT_EQ(PdfPages(pdf), c.sheets) << c.what;
    }
    // Page 1 as printed: the green block, not the red one, no margin marks.
    const fs::path first = dir.path() / "out1.pdf";
    Shell("pdftoppm -r 50 -f 1 -l 1 -png '" + first.string() + "' '" + (dir.path() / "p").string() + "'");
    const QImage page(QString::fromStdString((dir.path() / "p-1.png").string()));
    ASSERT_FALSE(page.isNull());
    // Converts 0.1 mm to pixels at 50 dpi: (1300, 600) maps to pixel (255, 118), inside the green
    // block that spans 1000-1600 by 300-900.
    auto at = [&](int x01mm, int y01mm) { return page.pixelColor(x01mm * 50 / 254, y01mm * 50 / 254); };
    EXPECT_EQ(at(1300, 600), QColor(0, 0xC0, 0)) << "the printed block";
    EXPECT_EQ(at(600, 600), QColor(Qt::white)) << "the block marked not to print";
    // The point (195, 195) maps to pixel (38, 38), in the top-left margin.
    EXPECT_EQ(at(195, 195), QColor(Qt::white)) << "no margin marks";
    // Printing never changes the document.
    EXPECT_FALSE(frame_->GetDocumentData()->IsModified());
    // No prompt is expected during any of the print runs.
    EXPECT_TRUE(prompt_.Calls().empty());
}

TEST_F(PrintCommands, AStoppedQueueIsReportedWithTheServicesReasonAndMirrorStays)
{
    std::string why;
    if (!PrivateCups::Available(&why))
        GTEST_SKIP() << why;
    PrivateCups cups;
    ASSERT_TRUE(cups.Ok()) << cups.ErrorLog();
    // The queue is stopped with a reason before printing, so the job fails at the service, and
    // that reason must reach the user.
    ASSERT_EQ(PrivateCups::Run("cupsdisable -r 'out of paper in tray 1' " + cups.Queue()), 0);
    print::OptionsOf(View()).mirror = true;
    // Only the printer name is set, so the job goes to the stopped queue.
    print::SetPrintDialogRunner([&](QPrinter& printer, int, int) {
        printer.setPrinterName(QString::fromStdString(cups.Queue()));
        return true;
    });
    EXPECT_FALSE(print::PrintWorkForm(View()));
    ASSERT_EQ(prompt_.Calls().size(), 1u);
    EXPECT_EQ(prompt_.Calls().front().icon, PromptIcon::Error);
    EXPECT_NE(prompt_.Calls().front().text.find("out of paper in tray 1"), std::string::npos)
        << prompt_.Calls().front().text;
    EXPECT_FALSE(frame_->GetDocumentData()->IsModified());
    // A short wait finds no PDF, so the refused job left no output.
    EXPECT_TRUE(cups.WaitForPdf(2).empty()) << "nothing reached the queue";
    // A print run keeps the mirror option for the next run.
    EXPECT_TRUE(print::OptionsOf(View()).mirror);
}

TEST_F(PrintCommands, ThePreviewShowsEveryPageAndClosingItResetsThePrintOptions)
{
    EnsurePages(WorkForm(), 4);
    // Each page's block starts 400 (40 mm) lower than the previous page's, so the block's vertical
    // position shows which sheet the preview is showing.
    for (int i = 0; i < 4; ++i)
        AddBlock(*WorkForm().GetPage(i), { 300, 300 + 400 * i, 900, 600 + 400 * i }, 0x00C000);
    print::OptionsOf(View()).monochrome = true;
    ASSERT_TRUE(frame_->IsCommandEnabled(cmd::kPrintPreview));
    ASSERT_TRUE(frame_->ExecuteCommand(cmd::kPrintPreview));
    auto* preview = frame_->findChild<print::PrintPreviewWindow*>();
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->windowTitle(), QStringLiteral("预览窗口"));
    EXPECT_EQ(preview->SheetCount(), 4);
    // Page Down goes on to the page whose block stands lower.
    auto blockTop = [&] {
        const QImage sheet = preview->Picture();
        for (int y = 0; y < sheet.height(); ++y)
            for (int x = 0; x < sheet.width(); ++x) {
                const QColor c = sheet.pixelColor(x, y);
                if (c.green() > 150 && c.red() < 80)
                    return y;
            }
        return -1;
    };
    const int first = blockTop();
    QTest::keyClick(preview, Qt::Key_PageDown);
    EXPECT_EQ(preview->CurrentSheet(), 1);
    EXPECT_GT(blockTop(), first);
    QTest::keyClick(preview, Qt::Key_PageUp);
    EXPECT_EQ(preview->CurrentSheet(), 0);
    EXPECT_FALSE(preview->Action(QStringLiteral("前一页(&V)"))->isEnabled());
    // An index beyond the end is held to the last sheet, index 3 of 4, and the next-page action
    // turns off there.
    preview->ShowSheet(99);
    EXPECT_EQ(preview->CurrentSheet(), 3);
    EXPECT_FALSE(preview->Action(QStringLiteral("下一页(&N)"))->isEnabled());
    // A second request brings the same window forward.
    ASSERT_TRUE(frame_->ExecuteCommand(cmd::kPrintPreview));
    EXPECT_EQ(frame_->findChildren<print::PrintPreviewWindow*>().size(), 1);
    preview->close();
    // The closed window is deleted through a posted deferred delete. Delivering those events is
    // needed before findChildren can show it gone; preview is dangling after this line.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(frame_->findChildren<print::PrintPreviewWindow*>().isEmpty());
    EXPECT_FALSE(print::OptionsOf(View()).monochrome) << "closing the preview resets the options";
}

} // namespace
} // namespace mirel::test
