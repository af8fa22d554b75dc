// What a table looks like: every line style, hidden lines, composite
// borders, joins without doubled lines, the narrow last cell, fills, the
// selected cell, overlay printing, and text placed in its cell.
#include "support/test_view.h"
#include "surface/draw_surface.h"
#include "surface/gui_app.h"
#include "surface/pen.h"
#include "table_support.h"
#include "text/text_row.h"

#include <QImage>
#include <gtest/gtest.h>

namespace mirel::test {
namespace {

class ScreenView : public TestView {
public:
    explicit ScreenView(int zoom = 100)
        : TestView(zoom)
    {
    }
    bool IsSelected(const CBasicObj* obj) const override { return obj == selected; }
    bool IsPrinting() const override { return printing; }
    const CBasicObj* selected = nullptr;
    bool printing = false;
};

// Runs of pixels that are not white along a row or a column of an image.
struct PixelRun {
    int start;
    int length;
    QRgb color;
};

class TableDraw : public TableTest {
protected:
    void SetUp() override { ensureGuiApp(); }

    QImage Draw(const CTableFrame& t, ViewContext& view, int w = 400, int h = 300)
    {
        QImage image(w, h, QImage::Format_RGB32);
        image.fill(Qt::white);
        DrawSurface dc(image, 96, 96);
        t.Draw(view, dc);
        return image;
    }
    static std::vector<PixelRun> RowRuns(const QImage& image, int y)
    {
        std::vector<PixelRun> runs;
        for (int x = 0; x < image.width(); ++x) {
            const QRgb c = image.pixel(x, y) & 0xFFFFFF;
            if (c == 0xFFFFFF)
                continue;
            if (!runs.empty() && runs.back().start + runs.back().length == x && runs.back().color == c)
                ++runs.back().length;
            else
                runs.push_back({ x, 1, c });
        }
        return runs;
    }
    static std::vector<PixelRun> ColumnRuns(const QImage& image, int x)
    {
        QTransform flip;
        flip.rotate(90);
        // A column of the image is a row of the image turned and mirrored.
        return RowRuns(image.transformed(flip).mirrored(true, false), x);
    }
    // A table of rows x columns cells of 200 x 80 at (20, 20) on its own.
    CTableFrame& Table(int rows, int columns) { return *AddTable(doc, rows, columns, 20, 20); }
};

TEST_F(TableDraw, EveryCellLineStyleAsDrawn)
{
    struct Case {
        int style;
        int zoom;
        int width; // pixels across the line
        bool solid; // the whole length drawn
        bool visible;
    };
    const Case cases[] = {
        { 0, 100, 1, true, true },
        { 0, 400, 3, true, true },
        { 6, 400, 3, true, true },
        { 1, 400, 1, false, true },
        { 2, 400, 1, false, true },
        { 3, 400, 1, false, true },
        { 4, 400, 1, false, true },
        { 5, 400, 0, false, false },
        { 100, 100, 2, true, true },
        { 101, 100, 3, true, true },
        { 100, 400, 6, true, true },
        { 102, 100, 1, true, true },
    };
    for (const Case& c : cases) {
        CMirelData d;
        CTableFrame& t = *AddTable(d, 1, 2, 20, 20);
        t.CellAt(0, 0)->MutableAttributes().rightLineStyle = c.style;
        t.borderVisible = { 0, 0, 0, 0 };
        ScreenView view(c.zoom);
        const QImage image = Draw(t, view, 2000, 800);
        const int x = view.ToPixels(220);
        const int y0 = view.ToPixels(20);
        const int y1 = view.ToPixels(100);
        // Across the line, halfway down.
        const std::vector<PixelRun> across = RowRuns(image, (y0 + y1) / 2);
        if (!c.visible) {
            EXPECT_TRUE(across.empty()) << c.style;
            continue;
        }
        ASSERT_EQ(across.size(), 1u) << c.style << " at " << c.zoom;
        EXPECT_EQ(across[0].length, c.width) << c.style << " at " << c.zoom;
        EXPECT_LE(std::abs(across[0].start + across[0].length / 2 - x), 1) << c.style;
        // Along it.
        const std::vector<PixelRun> along = ColumnRuns(image, across[0].start);
        if (c.solid) {
            ASSERT_EQ(along.size(), 1u) << c.style;
            EXPECT_GE(along[0].length, y1 - y0) << c.style;
        } else {
            EXPECT_GT(along.size(), 3u) << c.style; // dashes and dots
        }
    }
}

TEST_F(TableDraw, HiddenLinesAreGreyOnScreenOnlyWhileTheTableIsSelected)
{
    CTableFrame& t = Table(1, 2);
    t.CellAt(0, 0)->MutableAttributes().rightLineStyle = 5;
    ScreenView view;
    const int y = view.ToPixels(60);
    // Not selected: the border only.
    EXPECT_EQ(RowRuns(Draw(t, view), y).size(), 2u);
    // Selected: a light grey line between the cells.
    view.selected = &t;
    const std::vector<PixelRun> selected = RowRuns(Draw(t, view), y);
    ASSERT_EQ(selected.size(), 3u);
    EXPECT_EQ(selected[1].color, 0xC0C0C0u);
    EXPECT_EQ(selected[1].length, 1);
    // Printing never shows it.
    view.printing = true;
    EXPECT_EQ(RowRuns(Draw(t, view), y).size(), 2u);
}

TEST_F(TableDraw, CompositeBordersDrawTheirLinesOutside)
{
    struct Case {
        int style;
        std::vector<int> widths; // from the outside in, at 400 %
    };
    // Thin 2 units, thick 4 units: 3 and 6 pixels at 400 % and 96 dpi.
    const Case cases[] = {
        { 102, { 3, 3 } },
        { 103, { 6, 6 } },
        { 104, { 6, 3 } },
        { 105, { 3, 6 } },
        { 106, { 3, 6, 3 } },
    };
    for (const Case& c : cases) {
        CMirelData d;
        CTableFrame& t = *AddTable(d, 1, 1, 20, 20);
        t.borderStyle = c.style;
        t.CellAt(0, 0)->MutableAttributes().rightLineStyle = 5;
        ScreenView view(400);
        const QImage image = Draw(t, view, 1400, 600);
        const int y = view.ToPixels(60);
        const int left = view.ToPixels(20);
        std::vector<PixelRun> runs = RowRuns(image, y);
        runs.resize(std::min(runs.size(), c.widths.size()));
        std::vector<int> widths;
        for (const PixelRun& r : runs)
            widths.push_back(r.length);
        EXPECT_EQ(widths, c.widths) << c.style;
        ASSERT_EQ(runs.size(), c.widths.size());
        // The inner line ends on the edge, a thin line's width between lines.
        EXPECT_EQ(runs.back().start + runs.back().length, left) << c.style;
        for (size_t i = 1; i < runs.size(); ++i)
            EXPECT_EQ(runs[i].start - (runs[i - 1].start + runs[i - 1].length), 3) << c.style;
        // All four sides, the same on the right.
        const std::vector<PixelRun> all = RowRuns(image, y);
        EXPECT_EQ(all.size(), 2 * c.widths.size()) << c.style;
    }
}

TEST_F(TableDraw, LinesMeetWithoutDoublingOrNotches)
{
    CTableFrame& t = Table(2, 2); // thin border (4 units), cell lines of 2 units
    for (const int zoom : { 100, 200, 300 }) {
        ScreenView view(zoom);
        const QImage image = Draw(t, view, 1400, 700);
        const int border = view.ToPixels(4);
        const int line = std::max(1, view.ToPixels(2));
        // Across row 0 and down column 0: border, middle line, border.
        const std::vector<PixelRun> across = RowRuns(image, view.ToPixels(60));
        ASSERT_EQ(across.size(), 3u) << zoom;
        EXPECT_EQ(across[0].length, border);
        EXPECT_EQ(across[1].length, line);
        EXPECT_EQ(across[2].length, border);
        const std::vector<PixelRun> down = ColumnRuns(image, view.ToPixels(120));
        ASSERT_EQ(down.size(), 3u) << zoom;
        EXPECT_EQ(down[1].length, line);
        // The middle lines run unbroken from border to border, through the
        // join: one run each along them.
        EXPECT_EQ(ColumnRuns(image, across[1].start).size(), 1u) << zoom;
        EXPECT_EQ(RowRuns(image, down[1].start).size(), 1u) << zoom;
        // The corners are closed.
        EXPECT_EQ(image.pixel(across[0].start, down[0].start) & 0xFFFFFF, 0u) << zoom;
    }
}

TEST_F(TableDraw, ANarrowLastCellHasARightLineOnlyWhenItStopsShortOfTheEdge)
{
    CTableFrame& t = Table(2, 2);
    t.CellAt(0, 1)->SetRight(397); // 3 units narrower than the table
    t.RebuildGrid();
    EXPECT_EQ(t.GetRect().Width(), 400);
    // The right lines of the last column in red, to tell them from the border.
    t.CellAt(0, 1)->MutableAttributes().rightLineColor = 0x0000FF;
    t.CellAt(1, 1)->MutableAttributes().rightLineColor = 0x0000FF;
    ScreenView view(400);
    const QImage image = Draw(t, view, 1800, 800);
    auto red = [&](int y) {
        int n = 0;
        for (const PixelRun& r : RowRuns(image, y))
            n += r.color == 0xFF0000u;
        return n;
    };
    EXPECT_EQ(red(view.ToPixels(60)), 1); // row 0 stops short: its own line, touching the border
    EXPECT_EQ(red(view.ToPixels(140)), 0); // row 1 reaches the edge: the border only
}

TEST_F(TableDraw, FillsSelectionFrameAndOverlayPrint)
{
    CTableFrame& t = Table(1, 2);
    t.CellAt(0, 1)->SetFillColor(nullptr, 0x00FFFF); // yellow
    t.CellAt(0, 1)->SetNoFill(nullptr, 0);
    ScreenView view;
    QImage image = Draw(t, view);
    const int y = view.ToPixels(60);
    EXPECT_EQ(image.pixel(view.ToPixels(320), y) & 0xFFFFFF, 0xFFFF00u); // QRgb is 0xRRGGBB
    EXPECT_EQ(image.pixel(view.ToPixels(120), y) & 0xFFFFFF, 0xFFFFFFu);

    // One selected cell: a 2-pixel black frame just inside it, on screen.
    t.SelectCell(t.CellAt(0, 0));
    image = Draw(t, view);
    const std::vector<PixelRun> runs = RowRuns(image, y);
    ASSERT_GE(runs.size(), 4u);
    const int left = view.ToPixels(20);
    EXPECT_EQ(runs[0].start, left - 2); // the border, outside the table
    EXPECT_EQ(runs[0].length, 2);
    EXPECT_EQ(runs[1].start, left + 1); // the frame, inside the cell
    EXPECT_EQ(runs[1].length, 2);
    view.printing = true;
    image = Draw(t, view);
    EXPECT_EQ(RowRuns(image, y)[1].start, view.ToPixels(220)); // the next line is the cells' line

    // Overlay print: contents only; no-print: nothing at all.
    SetText(*t.CellAt(0, 0), "套打");
    t.SetNoPrint(2);
    image = Draw(t, view);
    EXPECT_TRUE(RowRuns(image, view.ToPixels(22)).empty()); // no top border
    EXPECT_EQ(image.pixel(view.ToPixels(320), y) & 0xFFFFFF, 0xFFFFFFu); // no fill
    bool text = false;
    for (int yy = view.ToPixels(20); yy < view.ToPixels(100); ++yy)
        text = text || !RowRuns(image, yy).empty();
    EXPECT_TRUE(text);
    t.SetNoPrint(1);
    image = Draw(t, view);
    EXPECT_EQ(image, [&] {
        QImage white(image.size(), image.format());
        white.fill(Qt::white);
        return white;
    }());
}

TEST_F(TableDraw, TextStandsAtTheTopMiddleOrBottomOfItsCell)
{
    CTableFrame& t = Table(1, 1);
    t.CellAt(0, 0)->SetBottom(200);
    t.RebuildGrid();
    CTableCell& cell = *t.CellAt(0, 0);
    SetText(cell, "12");
    // One row of 五号 (37 units) with 20 above it from the top margin 5.
    ASSERT_EQ(cell.RowCount(), 1);
    const int top = cell.GetRow(0)->GetTop() + cell.GetRow(0)->Paragraph().lineSpace;
    const int bottom = cell.GetRow(0)->GetBottom();
    struct Case {
        int verAlignment;
        int textTop; // where the text block starts
    };
    const Case cases[] = { { 0, top }, { 1, (200 - (bottom - top)) / 2 }, { 2, 200 - 5 - (bottom - top) } };
    for (const Case& c : cases) {
        cell.MutableAttributes().verAlignment = c.verAlignment;
        EXPECT_EQ(top + cell.RowsOffsetY(), c.textTop) << c.verAlignment;
    }
    // Code 6 names the cell's placement, not the runs' within a row.
    EXPECT_EQ(cell.SetFormatByCode(nullptr, 6, 0), 1);
    EXPECT_EQ(cell.GetVerAlignment(), 0);
    EXPECT_EQ(cell.GetRow(0)->Paragraph().verAlignment, 2); // untouched: the paragraph default
    // Text taller than the cell starts at the top margin.
    cell.SetBottom(30);
    cell.MutableAttributes().verAlignment = 1;
    EXPECT_EQ(top + cell.RowsOffsetY(), 5);
}

TEST_F(TableDraw, ObjectsInACellStayInsideIt)
{
    // Diagonal header lines and pictures are objects held by the cell; here a
    // small red-framed table reaching out of the cell on the left.
    CTableFrame& t = Table(1, 2);
    std::unique_ptr<CTableFrame> inner = CTableFrame::Create(1, 1, { -50, 20, 150, 60 });
    inner->borderStyle = 0;
    inner->borderWidth = 4;
    inner->borderColor = 0x0000FF;
    t.CellAt(0, 0)->AppendChild(std::move(inner));
    ScreenView view(200);
    const QImage image = Draw(t, view, 1200, 400);
    const std::vector<PixelRun> runs = RowRuns(image, view.ToPixels(20 + 40));
    int red = 0;
    for (const PixelRun& r : runs)
        if (r.color == 0xFF0000u) {
            ++red;
            EXPECT_GE(r.start, view.ToPixels(20)); // clipped at the cell's left edge
        }
    EXPECT_EQ(red, 1); // the inner table's right side; its left side is cut off
}

TEST_F(TableDraw, NotesMarkersAndCheckBoxes)
{
    CTableFrame& t = Table(1, 3);
    t.CellAt(0, 0)->MutableAttributes().postil = Gbk("请核对");
    t.CellAt(0, 1)->MutableTextAttributes().quickInputList = Gbk("|开发部|财务部|");
    t.CellAt(0, 2)->controlType = CTableCell::kCheckBox;
    t.CellAt(0, 2)->checkState = 1;
    ScreenView view(200);
    QImage image = Draw(t, view, 1600, 500);
    // The red corner at the top right of the first cell.
    const int right = view.ToPixels(220);
    const int top = view.ToPixels(20);
    EXPECT_EQ(image.pixel(right - 3, top + 2) & 0xFFFFFF, 0xFF0000u);
    // The marker's grey square near the right edge of the second cell.
    bool grey = false;
    for (const PixelRun& r : RowRuns(image, view.ToPixels(60)))
        grey = grey || r.color == 0xC6C6C6u || r.color == 0xD2D2D2u;
    EXPECT_TRUE(grey);
    // The check box and its tick in the middle of the third cell.
    const std::vector<PixelRun> box = RowRuns(image, view.ToPixels(60) - view.ToPixels(35) / 2 + 1);
    EXPECT_GE(box.size(), 4u);
    // None of them on paper.
    view.printing = true;
    image = Draw(t, view, 1600, 500);
    EXPECT_EQ(image.pixel(right - 3, top + 2) & 0xFFFFFF, 0xFFFFFFu);
}

} // namespace
} // namespace mirel::test
