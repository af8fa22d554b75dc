// Sheets drawn by the print loop into images: a large page spread over
// four sheets, mirror printing, tiled copies with and without cut marks.
#include "graphics/rectangle.h"
#include "model/mirel_data.h"
#include "model/page.h"
#include "model/work_form.h"
#include "print/sheet_printer.h"
#include "surface/draw_surface.h"
#include "table/table_classes.h"
#include "view/view_support.h"

#include <functional>
#include <gtest/gtest.h>

namespace mirel::test {
namespace {

// A low resolution keeps the images small. Page coordinates are in tenths of a millimetre, so a
// position p maps to pixel p*kDpi/254, truncated.
constexpr int kDpi = 20;

// Adds a filled, outlined rectangle. The tests below expect 0x0000FF to come out red and 0xFF0000
// blue, so red sits in the low byte.
void AddBlock(CTablePage& page, Rect r, uint32_t color)
{
    auto block = std::make_unique<CRectangle>();
    block->SetRect(r);
    block->SetNoFill(nullptr, 0);
    block->SetFillColor(nullptr, color);
    block->SetLineStyle(nullptr, 5, 0);
    page.AddObject(std::move(block));
}

// A4 with a block in each quarter: red, green / blue, yellow.
struct Quarters {
    CMirelData doc;
    CWorkForm& wf = *doc.GetWorkForm(0);
    Quarters()
    {
        CTablePage& page = *wf.GetPage(0);
        AddBlock(page, { 100, 100, 1000, 1400 }, 0x0000FF);
        AddBlock(page, { 1100, 100, 2000, 1400 }, 0x00FF00);
        AddBlock(page, { 100, 1500, 1000, 2870 }, 0xFF0000);
        AddBlock(page, { 1100, 1500, 2000, 2870 }, 0x00FFFF);
    }
};

// A4 at kDpi with the whole paper printable: 2100*20/254 = 165 by 2970*20/254 = 233 pixels.
print::SheetGeometry A4Sheet()
{
    print::SheetGeometry sheet;
    sheet.dpi = kDpi;
    sheet.paper = QRect(0, 0, 2100 * kDpi / 254, 2970 * kDpi / 254);
    sheet.printable = sheet.paper;
    return sheet;
}

// Each call builds a fresh white image and its own printer. It installs selected as the view's
// selection, empty by default, and expects sheet k to draw.
QImage Draw(const CWorkForm& wf, const print::PrintOptions& options, const print::PrintRun& run, int k,
    std::function<bool(const CBasicObj*)> selected = {})
{
    const print::SheetGeometry sheet = A4Sheet();
    QImage image(sheet.paper.size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    DrawSurface dc(image, kDpi, kDpi);
    dc.setPrinting(true);
    print::SheetPrinter printer(wf, options, sheet, false);
    printer.View().SetSelection(std::move(selected));
    EXPECT_TRUE(printer.DrawSheet(dc, run, k));
    return image;
}

TEST(SheetPrinter, ALargePageIsSpreadRowByRowOverItsSheets)
{
    EnsureApp();
    Quarters q;
    print::PrintOptions options;
    options.largePage = true;
    options.large = { print::kAtScale, 1, 1, 1, 190 };
    print::SheetPrinter printer(q.wf, options, A4Sheet(), false);
    print::PrintRun run;
    run.pages = { 0 };
    // The expected colours mean sheets 0 and 1 take the top half, left then right, and sheets 2
    // and 3 the bottom half.
    ASSERT_EQ(printer.SheetCount(run), 4);
    // The middle of each sheet falls into one quarter of the page.
    const QColor expected[] = { Qt::red, Qt::green, Qt::blue, Qt::yellow };
    for (int k = 0; k < 4; ++k) {
        const QImage sheet = Draw(q.wf, options, run, k);
        EXPECT_EQ(sheet.pixelColor(sheet.width() / 2, sheet.height() / 2), expected[k]) << "sheet " << k;
    }
}

TEST(SheetPrinter, MirrorPrintingTurnsThePageLeftToRight)
{
    EnsureApp();
    Quarters q;
    print::PrintRun run;
    run.pages = { 0 };
    struct Case {
        bool mirror;
        QColor topLeft, topRight;
    };
    const Case cases[] = { { false, Qt::red, Qt::green }, { true, Qt::green, Qt::red } };
    for (const Case& c : cases) {
        print::PrintOptions options;
        options.mirror = c.mirror;
        const QImage sheet = Draw(q.wf, options, run, 0);
        // Probes at y = 700*20/254 = 55 and at x = 39 and 118, inside the top-left and top-right
        // blocks; mirroring swaps the colours found there.
        const int y = 700 * kDpi / 254;
        EXPECT_EQ(sheet.pixelColor(500 * kDpi / 254, y), c.topLeft) << c.mirror;
        EXPECT_EQ(sheet.pixelColor(1500 * kDpi / 254, y), c.topRight) << c.mirror;
    }
}

TEST(SheetPrinter, SelectedOnlyPrintsTheSelectedObjects)
{
    EnsureApp();
    Quarters q;
    // The first object Quarters adds is the red block.
    const CBasicObj* red = q.wf.GetPage(0)->Objects().front().get();
    print::PrintRun run;
    run.pages = { 0 };
    print::PrintOptions options;
    options.selectedOnly = true;
    const int y = 700 * kDpi / 254;
    struct Case {
        const char* what;
        std::function<bool(const CBasicObj*)> selected;
        QColor left, right;
    };
    // With nothing selected both probes stay white, so selectedOnly prints nothing rather than
    // falling back to the whole page.
    const Case cases[] = {
        { "the red block selected", [red](const CBasicObj* o) { return o == red; }, Qt::red, Qt::white },
        { "nothing selected", [](const CBasicObj*) { return false; }, Qt::white, Qt::white },
    };
    for (const Case& c : cases) {
        const QImage sheet = Draw(q.wf, options, run, 0, c.selected);
        EXPECT_EQ(sheet.pixelColor(500 * kDpi / 254, y), c.left) << c.what;
        EXPECT_EQ(sheet.pixelColor(1500 * kDpi / 254, y), c.right) << c.what;
    }
}

// A screen view with the table selected, for comparison.
class SelectingScreen : public ViewContext {
public:
    // Same scale as the printed sheets: 100 percent and kDpi, with the page at the origin.
    int ZoomPercent() const override { return 100; }
    int DpiY() const override { return kDpi; }
    Point PageOrigin(const CTablePage*) const override { return {}; }
    void InvalidatePixels(const Rect&) override { }
    // Every object counts as selected, as in the printed case below.
    bool IsSelected(const CBasicObj*) const override { return true; }
};

// Counts every pixel that is not pure white; the images here are only 165x233.
int NonWhite(const QImage& image)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += image.pixelColor(x, y) != QColor(Qt::white) ? 1 : 0;
    return n;
}

TEST(SheetPrinter, HiddenTableLinesShowOnScreenOnly)
{
    EnsureApp();
    CMirelData doc;
    CWorkForm& wf = *doc.GetWorkForm(0);
    auto made = CTableFrame::Create(2, 2, { 300, 300, 1500, 900 });
    // The border and all four sides of every cell are set to no line, so nothing visible remains
    // to print.
    made->borderStyle = LineStyle::Null;
    for (int i = 0; i < made->CellCount(); ++i)
        for (int side = 0; side < 4; ++side)
            made->GetCell(i)->SetLineStyle(nullptr, LineStyle::Null, side);
    CBasicObj* table = wf.GetPage(0)->AddObject(std::move(made));
    // On screen, selected, the hidden lines show in grey...
    QImage screen(A4Sheet().paper.size(), QImage::Format_RGB32);
    screen.fill(Qt::white);
    {
        DrawSurface dc(screen, kDpi, kDpi);
        SelectingScreen view;
        // Drawn directly through the object, not the printer, so this is the screen drawing that
        // is compared.
        table->Draw(view, dc);
    }
    ASSERT_GT(NonWhite(screen), 0);
    // ...printed, selected or not, nothing.
    print::PrintRun run;
    run.pages = { 0 };
    // Default options, with every object reported selected; the sheet must stay entirely white.
    EXPECT_EQ(NonWhite(Draw(wf, {}, run, 0, [](const CBasicObj*) { return true; })), 0);
}

TEST(SheetPrinter, TiledCopiesFillTheSheetWithCutMarksWhenAsked)
{
    EnsureApp();
    CMirelData doc;
    CWorkForm& wf = *doc.GetWorkForm(0);
    // A 90 by 55 mm card with 5 mm margins.
    wf.pageWidth = 900;
    wf.pageHeight = 550;
    wf.SetMargins(50, 50, 50, 50);
    AddBlock(*wf.GetPage(0), { 200, 200, 700, 350 }, 0x0000FF);
    print::PrintRun run;
    run.pages = { 0 };
    for (bool marks : { true, false }) {
        print::PrintOptions options;
        options.tiled = true;
        options.tileMarks = marks;
        print::SheetPrinter printer(wf, options, A4Sheet(), false);
        const print::TileLayout& t = printer.Tiles();
        // A4 holds 210/90 = 2 copies across and 297/55 = 5 down, 10 in all.
        EXPECT_EQ(t.columns, 2);
        EXPECT_EQ(t.rows, 5);
        const QImage sheet = Draw(wf, options, run, 0);
        int red = 0;
        for (int r = 0; r < t.rows; ++r)
            for (int c = 0; c < t.columns; ++c) {
                // This is each copy's top-left corner. Its centre (450, 275) falls inside the
                // block at 200..700, 200..350, and lies 35 and 21 pixels from the corner.
                const int x = t.offsetX + t.stepX * c, y = t.offsetY + t.stepY * r;
                red += sheet.pixelColor(x + 450 * kDpi / 254, y + 275 * kDpi / 254) == QColor(Qt::red) ? 1 : 0;
                // A black pixel at each copy's corner is the cut mark, present only when tileMarks
                // is set.
                EXPECT_EQ(sheet.pixelColor(x, y) == QColor(Qt::black), marks) << c << "," << r;
            }
        EXPECT_EQ(red, 10);
    }
}

} // namespace
} // namespace mirel::test
