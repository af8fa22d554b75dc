// The view: pixel mapping, invalidation, scrolling by keys and wheel, host
// events, paint order and what a grab of the widget shows.
#include "platform/muldiv.h"
#include "render/page_renderer.h"
#include "surface/recording_surface.h"
#include "view/page/command_ids.h"
#include "view/page/key_codes.h"
#include "view/page/page_tip.h"
#include "view/page/work_form_view.h"
#include "view/view_support.h"

#include <QImage>
#include <QTest>
#include <QWheelEvent>
#include <algorithm>
#include <gtest/gtest.h>

namespace mirel::test {
namespace {

// Collects what the view hands to its host.
class RecordingHost : public ViewHost {
public:
    // Each callback only counts or records, so tests can check what the view asked of its host.
    void UpdateRulers() override { ++rulerUpdates; }
    void RaiseHostEvent(const HostEvent& e) override { events.push_back(e); }
    void RefreshCommandStates() override { ++refreshes; }
    // Records the id, then runs it through the view's own command table. Without a view it reports
    // failure.
    bool ExecuteCommand(int id) override
    {
        commands.push_back(id);
        return view && view->Commands().Execute(id);
    }
    CTableView* view = nullptr;
    int rulerUpdates = 0;
    int refreshes = 0;
    std::vector<HostEvent> events;
    std::vector<int> commands;
};

// Each test gets a fresh document whose first work form has three pages, shown in a 900 x 600 view
// wired to the recording host.
class TableViewTest : public testing::Test {
protected:
    void SetUp() override
    {
        EnsureApp();
        doc = std::make_unique<CMirelData>();
        wf = doc->GetWorkForm(0);
        EnsurePages(*wf, 3);
        view = std::make_unique<CTableView>();
        // host.view is set before SetHost, so any command the view sends through the host finds
        // the view from the start.
        host.view = view.get();
        view->SetHost(&host);
        view->resize(900, 600);
        view->AttachDocument(doc.get(), wf);
        view->OnInitialUpdate();
    }
    // The view is destroyed first, while the document and host it refers to still exist.
    void TearDown() override { view.reset(); }

    // Same formula as the page grid: current zoom times units, scaled by the vertical dpi over
    // 25400. Expectations therefore follow every zoom change.
    int Px(int units) const { return MulDiv(view->GetZoom() * units, view->DpiY(), 25400); }

    std::unique_ptr<CMirelData> doc;
    CWorkForm* wf = nullptr;
    RecordingHost host;
    std::unique_ptr<CTableView> view;
};

TEST_F(TableViewTest, InitialUpdateAppliesTheStoredZoomAndMakesTheFirstPageCurrent)
{
    // After OnInitialUpdate, page 0 is current and the work form's stored mode and percentage,
    // here 100 %, are in force.
    EXPECT_EQ(view->GetCurrentPage(), wf->GetPage(0));
    EXPECT_EQ(view->GetZoomMode(), kZoomPercent);
    EXPECT_EQ(view->GetZoom(), 100);
    EXPECT_EQ(view->Grid().pageW, Px(2100));
    EXPECT_EQ(view->Grid().pageH, Px(2970));
    // Whole page: the page height fits the client less 9 pixels.
    view->SetZoom(kZoomWholePage, 0);
    // 210000 and 297000 are 100 times the A4 size, so the inner MulDivs give the page in pixels at
    // 100 %. At 96 dpi this is min(891 * 100 / 794, 591 * 100 / 1123) = min(112, 53) = 53.
    EXPECT_EQ(view->GetZoom(),
        std::min(MulDiv(900 - 9, 100, MulDiv(210000, view->DpiY(), 25400)),
            MulDiv(600 - 9, 100, MulDiv(297000, view->DpiY(), 25400))));
    // The chosen mode is written back to the work form.
    EXPECT_EQ(wf->zoomMode, kZoomWholePage);
    // A relative step is stored as the percentage it gave.
    view->SetZoom(kZoomPercent, 100);
    view->SetZoom(kZoomStep, 50);
    EXPECT_EQ(view->GetZoom(), 150);
    EXPECT_EQ(wf->zoomMode, kZoomPercent);
    EXPECT_EQ(wf->zoomPercent, 150);
    // A resize re-applies mode and percentage: whole page follows the size.
    view->SetZoom(kZoomWholePage, 0);
    const int before = view->GetZoom();
    // The view is shown first so the resize reaches it at once. Qt holds a hidden widget's resize
    // event until the widget is shown.
    view->show();
    view->resize(900, 1200);
    // At 96 dpi the height limit becomes 1191 * 100 / 1123 = 106, above the 53 of before.
    EXPECT_GT(view->GetZoom(), before);
}

// At 150 % one page plus its gaps is 1191 + 6 pixels, wider than 900. There is one column, so page
// 2 stands in the second row.
TEST_F(TableViewTest, DocumentRectangleOnPageTwoAt150PercentMapsToTheWidget)
{
    view->SetZoom(kZoomPercent, 150);
    CTablePage* page2 = wf->GetPage(1);
    view->SetCurrentPage(page2, true);
    // The expected rectangle is built from gridOriginY, so it holds wherever EnsureVisible leaves
    // the scroll.
    view->EnsureVisible();
    const PageGrid& g = view->Grid();
    ASSERT_TRUE(g.IsVisible(1));

    // Independently: page 2 stands in the second row of the whole grid.
    const int pageH = Px(2970);
    const int pageLeft = g.gridOriginX + 3;
    const int pageTop = g.gridOriginY + 3 + (pageH + 3);
    const Rect doc { 100, 200, 600, 500 };
    // Each edge is converted on its own and the size is the difference. At 96 dpi, Px(100),
    // Px(200), Px(600) and Px(500) are 57, 113, 340 and 283, giving a 283 x 170 rectangle at
    // (pageLeft + 57, pageTop + 113).
    const QRect expected(pageLeft + Px(100), pageTop + Px(200), Px(600) - Px(100), Px(500) - Px(200));
    EXPECT_EQ(view->DocRectToClient(doc, page2), expected);

    // An object there invalidates exactly that rectangle ...
    auto obj = std::make_unique<PaintedObj>(0x00FF00);
    obj->SetRect(doc);
    CBasicObj* placed = page2->AddObject(std::move(obj));
    // From here on the view records the rectangles it invalidates, and TakeInvalidated hands them
    // over.
    view->RecordInvalidation(true);
    // The object invalidates through the view, which turns its document rectangle into client
    // pixels.
    placed->Invalidate(view.get());
    std::vector<QRect> got = view->TakeInvalidated();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0], expected);
    // ... and, once selected, the rectangle widened by 50 units (at least 10 pixels).
    view->Select(placed, false);
    got = view->TakeInvalidated();
    ASSERT_FALSE(got.empty());
    // At 150 % and 96 dpi, Px(50) is 28, so the larger term wins here.
    const int margin = std::max(10, Px(50));
    EXPECT_EQ(got.back(), expected.adjusted(-margin, -margin, margin, margin));
}

TEST_F(TableViewTest, KeysAndWheelScroll)
{
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    ASSERT_EQ(view->Grid().gridOriginY, 0);
    const int clientH = view->height();

    QTest::keyClick(view.get(), Qt::Key_PageDown);
    // A page down moves by the client height less 6, as in the grid test.
    EXPECT_EQ(view->Grid().gridOriginY, -(clientH - 6));
    QTest::keyClick(view.get(), Qt::Key_PageUp);
    EXPECT_EQ(view->Grid().gridOriginY, 0);

    // Control+End reaches the host as kCaretToDocumentEnd, which the host runs on the view. The
    // last page becomes current and the grid scrolls to its end.
    QTest::keyClick(view.get(), Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(view->GetCurrentPage(), wf->GetPage(2));
    EXPECT_EQ(view->Grid().gridOriginY, clientH - view->Grid().gridH - 6);
    EXPECT_EQ(view->Grid().last, 2);
    QTest::keyClick(view.get(), Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(view->GetCurrentPage(), wf->GetPage(0));
    EXPECT_EQ(view->Grid().gridOriginY, 0);

    // Two notches down: two lines of a tenth of the client height each.
    QWheelEvent wheel(QPointF(100, 100), view->mapToGlobal(QPointF(100, 100)), QPoint(), QPoint(0, -240), Qt::NoButton,
        Qt::NoModifier, Qt::NoScrollPhase, false);
    // sendEvent delivers at once, so the origin can be checked on the next line. -240 is two steps
    // of Qt's standard 120 per wheel notch.
    QApplication::sendEvent(view.get(), &wheel);
    EXPECT_EQ(view->Grid().gridOriginY, -2 * (clientH / 10));

    // Key events reach the host as event 13 with the key's virtual code;
    // with Control held, a second time with the Control flag. The Control
    // key itself (17) carries the flag once.
    std::vector<std::pair<int, bool>> keys;
    // Only KeyDown events are compared. Other host events in the list are skipped.
    for (const HostEvent& e : host.events)
        if (e.id == HostEventId::KeyDown)
            keys.emplace_back(e.value, e.flag);
    const std::vector<std::pair<int, bool>> expected
        = { { vk::Next, false }, { vk::Prior, false }, { vk::Control, true }, { vk::End, false }, { vk::End, true },
              { vk::Control, true }, { vk::Home, false }, { vk::Home, true } };
    EXPECT_EQ(keys, expected);
    // Only the two Control combinations went through ExecuteCommand. The page keys and the wheel
    // scrolled inside the view.
    EXPECT_EQ(host.commands, (std::vector<int> { cmd::kCaretToDocumentEnd, cmd::kCaretToDocumentStart }));
}

TEST_F(TableViewTest, ReadOnlyProtectionIgnoresKeysButScrolls)
{
    auto* obj = AddPainted(*wf->GetPage(0), { 200, 200, 600, 600 }, 0x0000FF);
    view->Select(obj, false);
    doc->protectType = 1;
    // Under protectType 1 the arrow leaves the selection where it is, yet the page key below still
    // scrolls. The second argument is Control, as the Ctrl+Z further down shows.
    view->HandleKey(vk::Right, false, false);
    EXPECT_EQ(obj->GetRect(), (Rect { 200, 200, 600, 600 }));
    view->HandleKey(vk::Next, false, false);
    EXPECT_LT(view->Grid().gridOriginY, 0);

    // Without protection an arrow moves the selection by the move step.
    doc->protectType = 0;
    view->HandleKey(vk::Right, false, false);
    // One arrow press moves the selection by 2 units.
    EXPECT_EQ(obj->GetRect().left, 202);
    // A move by key marks the document modified.
    EXPECT_TRUE(doc->IsModified());
    // Fill-in protection: a locked current object ignores keys.
    doc->protectType = 2;
    // Under protectType 2, locking the selected object is enough for a down arrow to leave it in
    // place.
    obj->SetLock(1);
    view->HandleKey(vk::Down, false, false);
    EXPECT_EQ(obj->GetRect().top, 200);
}

TEST_F(TableViewTest, MouseClickMakesTheHitPageCurrentAndRaisesEvents)
{
    // At 25 % and 96 dpi a page is 198 pixels wide, 201 with its gap, so (900 - 3) / 201 gives
    // four columns.
    view->SetZoom(kZoomManyPages, 25); // three pages side by side
    ASSERT_GE(view->Grid().columns, 3);
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    const Rect r = view->PageGridRect(wf->GetPage(2));
    // PageGridRect is in grid pixels. GridToClient turns a point 10 pixels inside page 2 into
    // widget coordinates for the click.
    const Point c = view->GridToClient({ r.left + 10, r.top + 10 });
    QTest::mouseClick(view.get(), Qt::LeftButton, Qt::NoModifier, QPoint(c.x, c.y));
    EXPECT_EQ(view->GetCurrentPage(), wf->GetPage(2));
    // Outside every page: the current page stays.
    const Point gap = view->GridToClient({ 1, 1 });
    QTest::mouseClick(view.get(), Qt::LeftButton, Qt::NoModifier, QPoint(gap.x, gap.y));
    EXPECT_EQ(view->GetCurrentPage(), wf->GetPage(2));

    // Both clicks raise the same four events, including the click in the gap that changes no page.
    std::vector<int> ids;
    for (const HostEvent& e : host.events)
        ids.push_back(e.id);
    // press (0), then on release the format (3, 4) and the release (2).
    EXPECT_EQ(ids, (std::vector<int> { 0, 3, 4, 2, 0, 3, 4, 2 }));
    // events[1] and events[2] are the first click's events 3 and 4.
    EXPECT_EQ(host.events[1].text, "宋体");
    EXPECT_EQ(host.events[2].value, -9);
    // At least two command-state refreshes per click.
    EXPECT_GE(host.refreshes, 4);
}

// RecordingSurface keeps each drawing call as a string. Order is checked by the first call that
// mentions each fill colour.
TEST_F(TableViewTest, PaintOrderIsPaperThenHeadersThenBelowColumnsAboveThenHandles)
{
    CTablePage* page = wf->GetPage(0);
    wf->watermarkText = "\xC3\xDC"; // 密
    wf->SetHeader(std::make_unique<PaintedHeader>(0x000011));
    wf->GetHeader()->SetRect(200, 50, 1900, 150);
    wf->SetFooter(std::make_unique<PaintedHeader>(0x000022));
    wf->GetFooter()->SetRect(200, 2800, 1900, 2900);
    page->SetNumberFrame(std::make_unique<PaintedFrame>(0x000033));
    page->NumberFrame()->SetRect(1000, 2850, 1100, 2900);
    AddPainted(*page, { 300, 300, 500, 500 }, 0x000044, false);
    auto column = std::make_unique<PaintedColumn>(0x000055);
    column->SetRect(200, 200, 1900, 2770);
    page->AppendTextColumn(std::move(column));
    CBasicObj* above = AddPainted(*page, { 400, 400, 800, 800 }, 0x000066, true);
    view->Select(above, false);

    RecordingSurface dc;
    // The surface gets the viewport origin the view paints with, so grid coordinates land where
    // the widget would draw them.
    dc.setViewportOrigin({ view->Grid().viewOriginX, view->Grid().viewOriginY });
    // The clip is far larger than the grid, so every row is drawn.
    view->PaintContent(dc, { -10000, -10000, 10000, 10000 });
    const std::vector<std::string>& calls = dc.calls();
    // Index of the first call containing the text, or -1.
    auto firstIndex = [&](const std::string& needle) -> int {
        for (size_t i = 0; i < calls.size(); ++i)
            if (calls[i].find(needle) != std::string::npos)
                return static_cast<int>(i);
        return -1;
    };
    // Index of the last call containing the text, or -1.
    auto lastIndex = [&](const std::string& needle) -> int {
        for (size_t i = calls.size(); i-- > 0;)
            if (calls[i].find(needle) != std::string::npos)
                return static_cast<int>(i);
        return -1;
    };
    // The grey around the pages is a region fill, the paper a solid white fill, and the watermark
    // the only text output.
    const int grey = firstIndex("fillRegion");
    const int paper = firstIndex("solid 0xFFFFFF");
    const int watermark = firstIndex("textOut");
    const int header = firstIndex("0x000011");
    const int footer = firstIndex("0x000022");
    const int number = firstIndex("0x000033");
    const int below = firstIndex("0x000044");
    const int columnAt = firstIndex("0x000055");
    const int aboveAt = firstIndex("0x000066");
    const int handles = firstIndex("solid 0x000000 ");
    // A colour that never appears would give -1 and make the order checks meaningless, so each one
    // must be found first.
    for (int at : { grey, paper, watermark, header, footer, number, below, columnAt, aboveAt })
        ASSERT_GE(at, 0);
    EXPECT_LT(grey, paper);
    EXPECT_LT(paper, watermark);
    EXPECT_LT(watermark, header);
    EXPECT_LT(header, footer);
    EXPECT_LT(footer, number);
    EXPECT_LT(number, below);
    EXPECT_LT(below, columnAt);
    EXPECT_LT(columnAt, aboveAt);
    // Eight handle squares, once each, after everything else (the page
    // shadow is black too: count only 7 x 7 squares).
    int squares = 0;
    int firstSquare = -1;
    for (size_t i = 0; i < calls.size(); ++i) {
        const std::string& c = calls[i];
        // Keeps only black fills of exactly 7 x 7 pixels, parsed from "fillRect l,t,r,b".
        if (c.rfind("fillRect", 0) == 0 && c.find("solid 0x000000") != std::string::npos) {
            int l, t, r, b;
            if (std::sscanf(c.c_str(), "fillRect %d,%d,%d,%d", &l, &t, &r, &b) == 4 && r - l == 7 && b - t == 7) {
                ++squares;
                if (firstSquare < 0)
                    firstSquare = static_cast<int>(i);
            }
        }
    }
    // One square per handle, eight in all, for the single selected object.
    EXPECT_EQ(squares, 8);
    EXPECT_GT(firstSquare, aboveAt);
    EXPECT_GE(lastIndex("fillRect"), firstSquare);
    (void)handles;

    // Images, PNG and PDF export draw a page in the same order, header,
    // footer and page number included, and without handles.
    view->Select(nullptr, false);
    RecordingSurface exported;
    DrawPageContent(*page, *view, exported);
    std::vector<int> order;
    // First index of each colour, from the paper to the above-text object. Since the first entry
    // must be found, a missing later colour gives -1 and breaks the sorted order.
    for (const char* colour :
        { "solid 0xFFFFFF", "0x000011", "0x000022", "0x000033", "0x000044", "0x000055", "0x000066" }) {
        int at = -1;
        for (size_t i = 0; i < exported.calls().size() && at < 0; ++i)
            if (exported.calls()[i].find(colour) != std::string::npos)
                at = static_cast<int>(i);
        order.push_back(at);
    }
    EXPECT_GE(order.front(), 0);
    EXPECT_TRUE(std::is_sorted(order.begin(), order.end())) << ::testing::PrintToString(order);

    // Pages of other rows than the clip's are not drawn at all.
    RecordingSurface clipped;
    // A 2 x 2 clip at the origin meets no page, so no white paper fill may be recorded.
    view->PaintContent(clipped, { 0, 0, 2, 2 });
    int papers = 0;
    for (const std::string& c : clipped.calls())
        papers += c.find("solid 0xFFFFFF") != std::string::npos;
    EXPECT_EQ(papers, 0);
}

TEST_F(TableViewTest, GrabShowsPagesOnGreyAndObjectsInPlace)
{
    AddPainted(*wf->GetPage(0), { 1000, 1000, 1500, 1500 }, 0x0000FF); // red
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    const QImage shot = view->grab().toImage();
    const PageGrid& g = view->Grid();
    // Shifts a grid point by the view origin to find its pixel in the grab, the same shift the
    // painting uses.
    auto at = [&](Point grid) { return shot.pixelColor(grid.x + g.viewOriginX, grid.y + g.viewOriginY); };
    const Rect page = view->PageGridRect(wf->GetPage(0));
    // Two pixels left of the page falls inside the 3-pixel gap, which is painted grey.
    EXPECT_EQ(at({ page.left - 2, page.top + 50 }), QColor(0x80, 0x80, 0x80)); // around the page
    EXPECT_EQ(at({ page.left + 20, page.top + 20 }), QColor(Qt::white)); // the paper
    // The middle of the object's 1000 to 1500 unit square, converted at the current zoom.
    EXPECT_EQ(at({ page.left + Px(1250), page.top + Px(1250) }), QColor(Qt::red));
    // The column at page.right shows the black shadow.
    EXPECT_EQ(at({ page.right, page.top + 50 }), QColor(Qt::black)); // the shadow
}

TEST_F(TableViewTest, UndoCommandsFollowTheHistory)
{
    // Starts with one step to undo. Undo and Redo move that step between the two counters.
    class Stack : public UndoHistory {
    public:
        bool CanUndo() const override { return undo > 0; }
        bool CanRedo() const override { return redo > 0; }
        void Undo() override { --undo, ++redo; }
        void Redo() override { --redo, ++undo; }
        void Clear() override { undo = redo = 0; }
        int undo = 1, redo = 0;
    };
    // With no history attached, Undo is disabled.
    EXPECT_FALSE(view->Commands().IsEnabled(cmd::kUndo));
    view->SetUndoHistory(std::make_unique<Stack>());
    EXPECT_TRUE(view->Commands().IsEnabled(cmd::kUndo));
    EXPECT_FALSE(view->Commands().IsEnabled(cmd::kRedo));
    // Control+Z through HandleKey undoes the single step, which disables Undo and enables Redo.
    view->HandleKey('Z', true, false);
    EXPECT_FALSE(view->Commands().IsEnabled(cmd::kUndo));
    EXPECT_TRUE(view->Commands().IsEnabled(cmd::kRedo));
}

} // namespace
} // namespace mirel::test

namespace mirel::test {
namespace {

// The cases agree with row = pos * rows / range rounded down, then the first page of that row,
// counted from 1 and capped at the page count. 500 * 10 / 1000 = 5 gives page 6. With two columns,
// 500 * 5 / 1000 = 2 gives page 5. 30000 * 200 / 32000 = 187 gives page 188. A zero range gives
// page 1.
TEST(PageTipTest, ThumbPositionToPageNumber)
{
    struct Case {
        int pos, min, range, rows, columns, pages, expected;
    };
    const Case cases[] = {
        { 0, 0, 1000, 10, 1, 10, 1 },
        { 500, 0, 1000, 10, 1, 10, 6 },
        { 999, 0, 1000, 10, 1, 10, 10 },
        { 1000, 0, 1000, 10, 1, 10, 10 },
        { 500, 0, 1000, 5, 2, 9, 5 },
        { 900, 0, 1000, 5, 2, 9, 9 },
        { 0, 0, 0, 1, 1, 1, 1 },
        { 30000, 0, 32000, 200, 1, 200, 188 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(PageTip::PageForPosition(c.pos, c.min, c.range, c.rows, c.columns, c.pages), c.expected)
            << c.pos << " of " << c.range;
}

} // namespace
} // namespace mirel::test
