// The document, its work forms and pages: naming, columns, page numbers,
// object names.
#include "model/mirel_data.h"
#include "model/page.h"
#include "model/work_form.h"
#include "text/text_obj.h"

#include <gtest/gtest.h>

using mirel::Rect;

namespace {
const std::string kStem = "\xB9\xA4\xD7\xF7\xB1\xED"; // 工作表
}

TEST(Document, ResetGivesOneSheetWithOnePage)
{
    // ResetDocument drops the added form and clears the protection, leaving one work form named
    // with the stem plus "1", a name counter of 1 and a document information record.
    CMirelData doc;
    doc.protectType = 1;
    doc.AddWorkForm(doc.CreateWorkForm(0xE901, "x"));
    doc.ResetDocument();
    ASSERT_EQ(doc.WorkFormCount(), 1);
    EXPECT_EQ(doc.GetWorkForm(0)->name, kStem + "1");
    EXPECT_EQ(doc.GetWorkForm(0)->PageCount(), 1);
    EXPECT_EQ(doc.protectType, 0);
    EXPECT_EQ(doc.workFormCounter, 1);
    EXPECT_NE(doc.FindDocInfo(), nullptr);
}

// A new document already holds one form named with the stem plus "1". Each NextWorkFormName call
// advances the counter, so the two added forms get 2 and 3.
TEST(Document, NamesAreNotReusedAfterDeletion)
{
    CMirelData doc;
    doc.AddWorkForm(doc.CreateWorkForm(0xE901, doc.NextWorkFormName()));
    doc.AddWorkForm(doc.CreateWorkForm(0xE902, doc.NextWorkFormName()));
    EXPECT_EQ(doc.GetWorkForm(2)->name, kStem + "3");
    // Removing the form at index 1 does not free its number: the next name is 4, not 2.
    doc.RemoveWorkForm(1);
    doc.AddWorkForm(doc.CreateWorkForm(0xE903, doc.NextWorkFormName()));
    EXPECT_EQ(doc.GetWorkForm(2)->name, kStem + "4");
}

TEST(Document, FindingWorkForms)
{
    // Lookups by name ignore letter case. GetWorkForm past the last index gives null instead of
    // failing.
    CMirelData doc;
    doc.AddWorkForm(doc.CreateWorkForm(0xE905, "Budget"));
    EXPECT_EQ(doc.IndexOfWorkForm("budget"), 1);
    EXPECT_EQ(doc.FindWorkFormByName("BUDGET"), doc.GetWorkForm(1));
    EXPECT_EQ(doc.FindWorkFormByName("none"), nullptr);
    EXPECT_EQ(doc.FindWorkFormById(0xE905), doc.GetWorkForm(1));
    EXPECT_EQ(doc.GetWorkForm(2), nullptr);
    // SetWorkFormId refuses an id already held by another form and returns false.
    EXPECT_FALSE(doc.SetWorkFormId(0, 0xE905)) << "the id is taken";
    EXPECT_TRUE(doc.SetWorkFormId(0, 0xE909));
    // With ids 0xE909 and 0xE905 in use, NextWorkFormId returns 0xE909.
    EXPECT_EQ(doc.NextWorkFormId(), 0xE909);
    // With two forms, a position of 99 is clamped, so the form lands at index 2.
    doc.InsertWorkForm(99, doc.CreateWorkForm(0xE90A, "last"));
    EXPECT_EQ(doc.GetWorkForm(2)->name, "last") << "position clamped to the count";
}

TEST(Document, FileTitle)
{
    CMirelData doc;
    struct Case {
        const char* path;
        const char* title;
    };
    // The title is the last path component without its final extension, with either slash as
    // separator. A name with no separator, no extension, or a dot only in a folder name gives an
    // empty title.
    const Case cases[] = { { "/home/u/报告.qwd", "报告" }, { "C:\\docs\\a.b.mrl", "a.b" }, { "noslash.qwd", "" },
        { "/dir/noext", "" }, { "/dir.d/file", "" } };
    for (const Case& c : cases) {
        doc.SetPathName(c.path);
        EXPECT_EQ(doc.GetFileTitle(), c.title) << c.path;
    }
}

TEST(WorkForm, PagesAndMargins)
{
    CWorkForm wf;
    // A work form starts with one page; asking to delete that only page returns null and keeps it.
    EXPECT_EQ(wf.DeletePage(wf.GetPage(0), true), nullptr) << "the last page stays";
    CTablePage* second = wf.AddPage();
    CTablePage* third = wf.AddPage();
    EXPECT_EQ(wf.IndexOfPage(third), 2);
    // Of three pages, deleting the second returns the page before it.
    EXPECT_EQ(wf.DeletePage(second, true), wf.GetPage(0));
    CTablePage* previous = wf.DeletePage(wf.GetPage(0), true);
    EXPECT_EQ(previous, wf.GetPage(0)) << "deleting the first page gives the new first";
    EXPECT_EQ(wf.PageCount(), 1);

    // The default page is 2100 wide; 1000 + 1095 leaves 5, so the call changes nothing and the
    // left margin stays at its default of 200.
    wf.SetMargins(1000, 200, 1095, 200); // 5 units left: ignored
    EXPECT_EQ(wf.marginLeft, 200);
    wf.SetMargins(300, 250, 310, 260);
    // The content rectangle runs from the left and top margins to the page width minus the right
    // margin and the height of 2970 minus the bottom margin.
    EXPECT_EQ(wf.GetContentRect(), (Rect { 300, 250, 2100 - 310, 2970 - 260 }));
}

TEST(WorkForm, ColumnLayout)
{
    struct Case {
        int columns, footMargin;
        std::vector<int> xs;
        int width, height;
    };
    // The content is 1700 wide and 2570 tall. Three columns step by 588 from 200 and are 523 wide,
    // a gap of 65. Two columns step by 882 and are 817 wide. A foot margin of 300 is 100 past the
    // bottom margin of 200, so the height drops to 2470.
    const Case cases[] = {
        { 3, 170, { 200, 788, 1376 }, 523, 2570 }, { 1, 170, { 200 }, 1700, 2570 },
        { 2, 300, { 200, 1082 }, 817, 2470 }, // the foot margin beyond the bottom margin shortens the columns
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.columns);
        CWorkForm wf;
        wf.columnCount = c.columns;
        wf.footMargin = c.footMargin;
        CTablePage* page = wf.GetPage(0);
        page->LayoutColumns(nullptr);
        ASSERT_EQ(page->TextColumns().size(), c.xs.size());
        for (size_t i = 0; i < c.xs.size(); ++i) {
            const Rect r = page->TextColumn(static_cast<int>(i))->GetRect();
            EXPECT_EQ(r.left, c.xs[i]);
            EXPECT_EQ(r.top, 200);
            EXPECT_EQ(r.Width(), c.width);
            EXPECT_EQ(r.Height(), c.height);
            EXPECT_TRUE(page->TextColumn(static_cast<int>(i))->IsActive());
        }
    }
}

TEST(WorkForm, FlowIndicesFollowPagesAndColumns)
{
    CWorkForm wf;
    wf.columnCount = 2;
    // Page 0 is laid out with two columns before AddPage. After RenumberFlow the maximum flow
    // index is 3, so the added page also has two columns. Its first column takes flow index 2, and
    // an index past the last one finds nothing.
    wf.GetPage(0)->LayoutColumns(nullptr);
    wf.AddPage();
    wf.RenumberFlow();
    EXPECT_EQ(wf.MaxFlowIndex(), 3);
    EXPECT_EQ(wf.FindTextColumn(2), wf.GetPage(1)->TextColumn(0));
    EXPECT_EQ(wf.FindTextColumn(2)->GetPageIndex(), 1);
    EXPECT_EQ(wf.FindTextColumn(7), nullptr);
}

TEST(WorkForm, PageNumberTexts)
{
    struct Case {
        int format, start, firstUnnumbered, total, page;
        const char* text;
    };
    // The page argument counts from 0 and pageNumberStart is added to it: start 5, page 1 gives 6.
    // With three pages, the total is 3. With the first page unnumbered, page 1 reads "1/2" because
    // both the number and the total skip page 0. Format 0 shows nothing.
    const Case cases[] = {
        { 1, 1, 0, 0, 0, "1" },
        { 1, 1, 0, 1, 2, "3/3" },
        { 2, 5, 0, 0, 1, "- 6 -" },
        { 3, 1, 0, 0, 0, "1." },
        { 3, 1, 0, 1, 0, "1.3" },
        { 4, 1, 0, 1, 1, "( 2/3 )" },
        { 5, 1, 0, 0, 2, "第 3 页" },
        { 5, 1, 0, 1, 2, "第 3 页  共 3 页" },
        { 6, 1, 0, 0, 0, "·1·" },
        { 1, 1, 1, 0, 0, "" }, // the first page shows no number
        { 1, 1, 1, 1, 1, "1/2" }, // and the count starts after it
        { 9, 1, 0, 1, 0, "1" }, // an unknown format shows the number
        { 0, 1, 0, 0, 0, "" },
    };
    for (const Case& c : cases) {
        CWorkForm wf;
        wf.AddPage();
        wf.AddPage();
        wf.pageNumberFormat = c.format;
        wf.pageNumberStart = c.start;
        wf.firstPageUnnumbered = c.firstUnnumbered;
        wf.showPageTotal = c.total;
        EXPECT_EQ(wf.PageNumberText(c.page), c.text) << "format " << c.format << " page " << c.page;
    }
}

TEST(WorkForm, PageNumberPositions)
{
    CWorkForm wf;
    int align = -1;
    wf.pageNumberPosition = 4;
    EXPECT_EQ(wf.PageNumberRect(0, &align), (Rect { 600, 2800, 1500, 3100 }));
    EXPECT_EQ(align, 1);
    wf.pageNumberPosition = 0;
    EXPECT_EQ(wf.PageNumberRect(0, &align), (Rect { 200, -150, 1100, 150 }));
    EXPECT_EQ(align, 0);
    // Outside margin: odd numbers on the right, even ones on the left.
    wf.pageNumberPosition = 8;
    // The vertical centre is 150 + 2650 / 2 = 1475. The rectangle reaches 112 above and below it.
    const int my = 150 + (2800 - 150) / 2;
    EXPECT_EQ(wf.PageNumberRect(0, &align), (Rect { 1450, my - 112, 2350, my + 112 })); // number 1
    EXPECT_EQ(wf.PageNumberRect(1, &align), (Rect { -250, my - 112, 650, my + 112 })); // number 2
    EXPECT_EQ(align, 1);
}

TEST(WorkForm, CopyFromTakesThePagesWithoutAddingOne)
{
    CMirelData doc;
    CWorkForm* source = doc.GetWorkForm(0);
    source->AddPage();
    source->AddPage();
    source->pageWidth = 2970;
    source->sheetPassword = "pw";
    auto copy = doc.CreateWorkForm(0xE905, "copy");
    ASSERT_EQ(copy->PageCount(), 1); // a new work form has its one page
    // CopyFrom replaces the new form's single page instead of appending to it. The result is three
    // pages plus the page width, password and name of the source.
    copy->CopyFrom(*source);
    EXPECT_EQ(copy->PageCount(), 3);
    EXPECT_EQ(copy->pageWidth, 2970);
    EXPECT_EQ(copy->sheetPassword, "pw");
    EXPECT_EQ(copy->name, source->name);
    for (int i = 0; i < 3; ++i)
        EXPECT_NE(copy->GetPage(i), source->GetPage(i)); // clones, not shared
}

TEST(TablePage, ObjectNames)
{
    CWorkForm wf;
    CTablePage* page = wf.GetPage(0);
    auto named = std::make_unique<CTextObj>();
    named->SetName("Page3Page12Box");
    page->AddObject(std::move(named));
    page->AddObject(std::make_unique<CTextObj>());
    auto below = std::make_unique<CTextObj>();
    below->SetBelowText();
    page->AddObject(std::move(below));
    auto above = std::make_unique<CTextObj>();
    above->SetName("top");
    page->AddObject(std::move(above));
    // Of the four objects added, the below-text one was added third. The above-text "top", added
    // after it, is still placed at index 2, ahead of it.
    ASSERT_EQ(page->Objects()[2]->GetName(), "top") << "above-text objects stay before those below";

    int32_t counter = 0;
    // NameObjects advances the counter once for each of the four objects and names each unnamed
    // one "Obj" plus the counter's value. Already-named objects keep their names.
    page->NameObjects(counter);
    EXPECT_EQ(counter, 4);
    EXPECT_EQ(page->Objects()[0]->GetName(), "Page3Page12Box");
    EXPECT_EQ(page->Objects()[1]->GetName(), "Obj2");
    EXPECT_EQ(page->Objects()[3]->GetName(), "Obj4");

    // Any leading "Page<n>" prefixes are replaced by a single "Page7", and names without one gain
    // it: "Page3Page12Box" becomes "Page7Box" and "top" becomes "Page7top".
    page->PrefixObjectNames(7);
    EXPECT_EQ(page->Objects()[0]->GetName(), "Page7Box");
    EXPECT_EQ(page->Objects()[2]->GetName(), "Page7top");
}
