// The .docx package as written: its parts and relationships, runs and
// paragraphs, tables with merges and shown text, pictures, headers with
// page numbers, the section, and what is left behind counted.
#include "docx_documents.h"
#include "docx_reading.h"
#include "export/docx/docx_context.h"
#include "export/docx/docx_export.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>

using namespace mirel;
using namespace mirel::test;

namespace {

// The saved package as the tests read it: every zip entry by its name, the elements of
// word/document.xml as one flat list in document order (the tests walk it by index, forwards and
// backwards), and the report the export filled in.
struct Package {
    std::map<std::string, std::string> parts;
    std::vector<XmlElement> body;
    DocxReport report;
};

// Exports the document, unzips the bytes and parses the body part. Both checks are non-fatal, so a
// failed export still returns a Package and the test's own expectations go on to report what is
// missing.
Package Save(CMirelData& doc)
{
    Package p;
    std::string error;
    // An empty result is the failure signal; `error` then holds the reason, which the expectation
    // prints.
    const std::string bytes = DocxBytes(doc, &p.report, &error);
    EXPECT_FALSE(bytes.empty()) << error;
    p.parts = ZipEntries(bytes);
    std::string xmlError;
    // operator[] rather than at(): a package without the body part adds an empty entry to `parts`
    // instead of throwing.
    p.body = Elements(p.parts["word/document.xml"], &xmlError);
    EXPECT_EQ(xmlError, "");
    return p;
}

// Finds the Target of the relationship with the given Id in a .rels part. An empty string means no
// relationship has that Id, which the first test treats as an unresolved reference.
std::string Target(const std::map<std::string, std::string>& parts, const std::string& relsPart, const std::string& id)
{
    for (const XmlElement& e : Elements(parts.at(relsPart)))
        if (e.name == "Relationship" && e.attrs.at("Id") == id)
            return e.attrs.at("Target");
    return {};
}

// Returns the first element with this name and, when `attr` is given, with that attribute equal to
// `value`. An empty `attr` matches any element of the name. The pointer points into `els` and
// lives only as long as that vector.
const XmlElement* First(const std::vector<XmlElement>& els, const std::string& name, const std::string& attr = {},
    const std::string& value = {})
{
    for (const XmlElement& e : els)
        if (e.name == name && (attr.empty() || (e.attrs.count(attr) && e.attrs.at(attr) == value)))
            return &e;
    return nullptr;
}

// Runs before any test, so each test can build documents, measure text and draw pictures.
class GuiEnvironment : public ::testing::Environment {
public:
    void SetUp() override { EnsureGuiApp(); }
};
// The registration runs during static initialisation; gtest takes ownership of the environment.
const auto* const kGui = ::testing::AddGlobalTestEnvironment(new GuiEnvironment);

} // namespace

TEST(DocxPackage, EveryDocumentGivesWellFormedPartsWhoseReferencesResolve)
{
    const std::vector<std::pair<const char*, std::function<std::unique_ptr<CMirelData>()>>> docs { { "notice",
                                                                                                       NoticeDocument },
        { "report", ReportDocument }, { "form", FormDocument }, { "pictures", PictureDocument } };
    for (const auto& [name, make] : docs) {
        SCOPED_TRACE(name);
        auto doc = make();
        const Package p = Save(*doc);
        // The parts each package must contain, whatever the document holds.
        for (const char* part : { "[Content_Types].xml", "_rels/.rels", "word/document.xml",
                 "word/_rels/document.xml.rels", "word/styles.xml", "word/settings.xml", "word/fontTable.xml" })
            EXPECT_TRUE(p.parts.count(part)) << part;
        // Each XML or .rels part must parse with no error; other parts, such as media, are
        // skipped.
        for (const auto& [part, bytes] : p.parts) {
            if (!part.ends_with(".xml") && !part.ends_with(".rels"))
                continue;
            std::string error;
            Elements(bytes, &error);
            EXPECT_EQ(error, "") << part;
        }
        // Every relationship of the document names a part of the package,
        // and every reference of the body names a relationship.
        for (const XmlElement& e : Elements(p.parts.at("word/_rels/document.xml.rels")))
            if (e.name == "Relationship")
                EXPECT_TRUE(p.parts.count("word/" + e.attrs.at("Target"))) << e.attrs.at("Target");
        // Every element of the body that refers to a relationship, by r:embed for pictures or r:id
        // for other links, must find a Target.
        for (const XmlElement& e : p.body)
            for (const char* a : { "r:embed", "r:id" })
                if (e.attrs.count(a))
                    EXPECT_NE(Target(p.parts, "word/_rels/document.xml.rels", e.attrs.at(a)), "") << a;
        // The body ends with the section of the last work form.
        ASSERT_FALSE(p.body.empty());
        // Each of the four documents has a single work form, so exactly one section.
        EXPECT_EQ(Count(p.body, "w:sectPr"), 1);
    }
}

TEST(DocxPackage, RunsCarryFacesSizesAndStylesAsWordNamesThem)
{
    struct Case {
        const char* text;
        SentenceAttributes attrs;
        const char* element; // what the run's properties must hold
        const char* attr;
        const char* value;
    };
    // Starts from default attributes and changes one field, so each case tests one property on its
    // own.
    auto with = [](std::function<void(SentenceAttributes&)> f) {
        SentenceAttributes a;
        f(a);
        return a;
    };
    // Colours are stored low byte first: 0x0000FF becomes "FF0000" and 0x00FFFF becomes "FFFF00".
    // Sizes go in half points: size code -6 gives 32, -9 gives 21, and a positive code, here 12
    // points, gives 24. Lengths are in 0.1 mm, so a character margin of 10 (1 mm) is 1440/25.4 ≈
    // 57 twips.
    const std::vector<Case> cases {
        { "仿宋字", Face("仿宋_GB2312", -6), "w:rFonts", "w:eastAsia", "仿宋_GB2312" },
        { "三号字", Face("仿宋_GB2312", -6), "w:sz", "w:val", "32" },
        { "五号字", Face("宋体", -9), "w:sz", "w:val", "21" },
        { "十二磅", Face("黑体", 12), "w:sz", "w:val", "24" },
        { "红字", with([](auto& a) { a.color = 0x0000FF; }), "w:color", "w:val", "FF0000" },
        { "上标", with([](auto& a) { a.senType = 1; }), "w:vertAlign", "w:val", "superscript" },
        { "下标", with([](auto& a) { a.senType = 2; }), "w:vertAlign", "w:val", "subscript" },
        { "下划线", with([](auto& a) { a.underline = 1; }), "w:u", "w:val", "single" },
        { "加宽", with([](auto& a) { a.charMargin = 10; }), "w:spacing", "w:val", "57" },
        { "底色", with([](auto& a) { a.backColor = 0x00FFFF; }), "w:shd", "w:fill", "FFFF00" },
        { "粗体", with([](auto& a) { a.weight = 700; }), "w:b", nullptr, nullptr },
        { "斜体", with([](auto& a) { a.italic = 1; }), "w:i", nullptr, nullptr },
        { "删除线", with([](auto& a) { a.strikeOut = 1; }), "w:strike", nullptr, nullptr },
    };
    CMirelData doc;
    CWorkForm& wf = *doc.GetWorkForm(0);
    // Each case gets its own paragraph, so its text ends up in a run of its own.
    for (const Case& c : cases)
        AddParagraph(wf, c.text, c.attrs, {});
    LayOut(doc);
    const Package p = Save(doc);
    // Each run: find its text and look at the properties of its run.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        bool found = false;
        // For every w:t with the case's text, walk back to the nearest w:r and search the elements
        // between the run's start and its text, where its run properties lie. A null `attr` means
        // the element only has to be present.
        for (size_t i = 0; i < p.body.size(); ++i) {
            if (p.body[i].name != "w:t" || p.body[i].text != c.text)
                continue;
            size_t r = i;
            while (r > 0 && p.body[r].name != "w:r")
                --r;
            for (size_t k = r; k < i; ++k)
                if (p.body[k].name == c.element && (!c.attr || p.body[k].attrs.at(c.attr) == c.value))
                    found = true;
        }
        EXPECT_TRUE(found) << c.element;
    }
    // The font table gives the Chinese faces their Latin names.
    const std::vector<XmlElement> fonts = Elements(p.parts.at("word/fontTable.xml"));
    // The element right after the w:font of 仿宋_GB2312 must carry the Latin name. The `i + 1` bound
    // keeps that lookahead inside the list. If the face is missing, nothing is checked here.
    for (size_t i = 0; i + 1 < fonts.size(); ++i)
        if (fonts[i].name == "w:font" && fonts[i].attrs.at("w:name") == "仿宋_GB2312")
            EXPECT_EQ(fonts[i + 1].attrs.at("w:val"), "FangSong_GB2312");
    EXPECT_NE(First(fonts, "w:font", "w:name", "黑体"), nullptr);
}

TEST(DocxPackage, ParagraphsKeepAlignmentIndentAndTheirRowPitch)
{
    CMirelData doc;
    CWorkForm& wf = *doc.GetWorkForm(0);
    // Indexed by the alignment value 0 to 4, so each paragraph must give its own w:jc exactly
    // once.
    const char* const jc[] = { "left", "center", "right", "both", "distribute" };
    for (int a = 0; a < 5; ++a) {
        ParagraphAttributes para;
        para.alignment = a;
        // A positive indent counts characters: 2 becomes firstLineChars 200, in hundredths of a
        // character. A negative one is a length: -50 is 5 mm, which is 50 × 1440 / 254 ≈ 283
        // twips.
        para.firstLineIndent = a == 3 ? 2 : (a == 4 ? -50 : 0);
        para.lineSpace = 30;
        AddParagraph(wf, Prose(3, a), Face("宋体", -9), para);
    }
    LayOut(doc);
    const Package p = Save(doc);
    for (const char* v : jc)
        EXPECT_EQ(Count(p.body, "w:jc", "w:val", v), 1) << v;
    EXPECT_EQ(Count(p.body, "w:ind", "w:firstLineChars", "200"), 1);
    EXPECT_EQ(Count(p.body, "w:ind", "w:firstLine", "283"), 1); // 5 mm
    // 五号 rows: 3.7 mm of text and 3 mm of line space above each.
    const CTextRow& second = *wf.GetPage(0)->TextColumn(0)->GetRow(1);
    // Units of 0.1 mm: 37 of text plus 30 of line space gives 67.
    EXPECT_EQ(second.GetRect().Height(), 67);
    // 67 × 1440 / 254 ≈ 379.8, written as an exact line pitch of 380 twips in each of the five
    // paragraphs.
    EXPECT_EQ(Count(p.body, "w:spacing", "w:line", "380"), 5);
    EXPECT_EQ(Count(p.body, "w:spacing", "w:lineRule", "exact"), 5);
}

TEST(DocxPackage, TablesKeepMergesShownNumbersAndFormulaResults)
{
    auto form = FormDocument();
    const Package f = Save(*form);
    EXPECT_EQ(Count(f.body, "w:tbl"), 1);
    // The form has 6 rows and 5 grid columns. Rows 4 and 5 each merge four columns, so gridSpan 4
    // appears twice.
    EXPECT_EQ(Count(f.body, "w:tr"), 6);
    EXPECT_EQ(Count(f.body, "w:gridCol"), 5);
    EXPECT_EQ(Count(f.body, "w:gridSpan", "w:val", "4"), 2);
    EXPECT_EQ(Count(f.body, "w:vMerge", "w:val", "restart"), 1);
    EXPECT_EQ(Count(f.body, "w:vMerge"), 4); // the start and the three rows it covers
    // Rows 0 to 3 keep five cells each, because the vertically merged photo cells are still
    // written with vMerge. Rows 4 and 5 have two cells each: 20 + 2 + 2.
    EXPECT_EQ(Count(f.body, "w:tc"), 4 * 5 + 2 + 2);
    EXPECT_NE(AllText(f.body).find("2020年至今在岚舟公司工作"), std::string::npos);

    auto report = ReportDocument();
    const Package r = Save(*report);
    EXPECT_EQ(Count(r.body, "w:tbl"), 2);
    // Readers join tables that follow each other directly: the room between
    // them is a paragraph.
    EXPECT_EQ(r.parts.at("word/document.xml").find("</w:tbl><w:tbl>"), std::string::npos);
    const std::string text = AllText(r.body);
    // Row 1 of the first table holds 1000 + 234 + 0 = 1234 followed by ".5". Its amount format
    // shows that as "1,234.50".
    EXPECT_NE(text.find("1,234.50"), std::string::npos) << "the number as its format shows it";
    // Row 1's stored result is 1234.5 − 911 = 323.5. The formula text itself must not appear.
    EXPECT_NE(text.find("323.5"), std::string::npos) << "the formula's result";
    EXPECT_EQ(text.find("B2-C2"), std::string::npos);
    // The tables come after the text above them, in their order.
    EXPECT_LT(text.find("财务报告"), text.find("第一季度"));
    EXPECT_LT(text.find("第一季度"), text.find("部门1"));
}

TEST(DocxPackage, PicturesGoToMediaAndObjectsAnchorOnTheirPage)
{
    auto doc = PictureDocument();
    const Package p = Save(*doc);
    // Two pictures and the rectangle? The rectangle is a shape of its own.
    int png = 0;
    // Counts the PNG parts under word/media. A PNG file starts with one signature byte and then
    // the letters "PNG".
    for (const auto& [name, bytes] : p.parts)
        if (name.starts_with("word/media/") && name.ends_with(".png")) {
            ++png;
            EXPECT_EQ(bytes.substr(1, 3), "PNG");
        }
    // Only the two pictures go to media. The text box and the rectangle are written as shapes.
    EXPECT_EQ(png, 2);
    // The photo, the chart, the text box and the rectangle each get an anchor. Wrap type 1 becomes
    // wrapSquare on both sides, and wrap type 2 becomes top and bottom.
    EXPECT_EQ(Count(p.body, "wp:anchor"), 4);
    EXPECT_EQ(Count(p.body, "wp:wrapSquare", "wrapText", "bothSides"), 1);
    EXPECT_EQ(Count(p.body, "wp:wrapTopAndBottom"), 1);
    EXPECT_EQ(Count(p.body, "wps:txbx"), 1);
    EXPECT_NE(AllText(p.body).find("图1 岚舟公司办公楼"), std::string::npos);
    // 120 mm from the page's left edge, 60 mm from its top.
    EXPECT_EQ(Count(p.body, "wp:posOffset"), 8);
    const XmlElement* off = First(p.body, "wp:posOffset");
    ASSERT_NE(off, nullptr);
    EXPECT_EQ(off->text, std::to_string(1200 * 3600));
    EXPECT_EQ(p.report.pictures, 2);
}

TEST(DocxPackage, HeadersFootersAndPageNumbersBecomeTheirParts)
{
    auto doc = NoticeDocument();
    CWorkForm& wf = *doc->GetWorkForm(0);
    // The header and the watermark are added after the notice is built, so it is laid out again
    // before saving.
    InstallHeadFoot(wf, true, "岚舟市人民政府文件");
    wf.watermarkText = Utf8ToGbk("内部资料").text;
    LayOut(*doc);
    const Package p = Save(*doc);
    ASSERT_TRUE(p.parts.count("word/header1.xml"));
    ASSERT_TRUE(p.parts.count("word/footer1.xml"));
    const std::vector<XmlElement> header = Elements(p.parts.at("word/header1.xml"));
    EXPECT_NE(AllText(header).find("岚舟市人民政府文件"), std::string::npos);
    // The watermark is written into the header part, as the string of a VML text path.
    EXPECT_EQ(Count(header, "v:textpath", "string", "内部资料"), 1);
    const std::vector<XmlElement> footer = Elements(p.parts.at("word/footer1.xml"));
    bool page = false;
    for (const XmlElement& e : footer)
        page = page || (e.name == "w:instrText" && e.text == " PAGE ");
    EXPECT_TRUE(page);
    // Page number format 2 of the notice puts dashes around the field's shown number.
    EXPECT_EQ(AllText(footer), "- 1 -");
    // Page setup: A4 with our margins (the text area of the body column).
    const XmlElement* size = First(p.body, "w:pgSz");
    ASSERT_NE(size, nullptr);
    // A4 in twips, 11906 by 16838.
    EXPECT_EQ(size->attrs.at("w:w"), "11906");
    EXPECT_EQ(size->attrs.at("w:h"), "16838");
    // (280 + 15) × 1440 / 254 with integer division gives 1672 twips.
    EXPECT_EQ(First(p.body, "w:pgMar")->attrs.at("w:left"), std::to_string((280 + 15) * 1440 / 254));
    // A body longer than a page starts its pages as ours do.
    EXPECT_GE(wf.PageCount(), 2);
    // Each page after the first starts with one page break.
    EXPECT_EQ(p.report.pageBreaks, wf.PageCount() - 1);
}

TEST(DocxPackage, WhatHasNoPlaceIsCountedInTheMessage)
{
    CMirelData doc;
    CWorkForm& wf = *doc.GetWorkForm(0);
    SentenceAttributes clickable;
    clickable.autoCommand = "MENU(a|b)";
    AddParagraph(wf, "点击", clickable, {});
    AddParagraph(wf, "再点击", clickable, {});
    wf.SetBackgroundPicture(std::make_unique<CImage>());
    doc.filePassword = "secret";
    LayOut(doc);
    DocxReport report;
    std::string error;
    EXPECT_FALSE(DocxBytes(doc, &report, &error).empty());
    // Each dropped feature is counted under its label, once per place: two clickable runs give 2.
    EXPECT_EQ(report.dropped["点击指令"], 2);
    EXPECT_EQ(report.dropped["背景图片"], 1);
    EXPECT_EQ(report.dropped["文件密码"], 1);
    // The exact text of the summary is pinned, including the order of its entries.
    EXPECT_EQ(report.Summary(), "未能保存到Word文档中：文件密码 1 处，点击指令 2 处，背景图片 1 处。");
    // A document with nothing dropped gives an empty summary.
    DocxReport clean;
    CMirelData plain;
    EXPECT_FALSE(DocxBytes(plain, &clean, &error).empty());
    EXPECT_EQ(clean.Summary(), "");
}

TEST(DocxPackage, MarkupCharactersAndTabsReadBackAsWritten)
{
    CMirelData doc;
    CWorkForm& wf = *doc.GetWorkForm(0);
    AddParagraph(wf, "a<b&c>\"d'e", {}, {});
    AddParagraph(wf, "左\t右", Face("Times \"New\" & <Roman>", 12), {});
    LayOut(doc);
    const Package p = Save(doc);
    // The tab is not part of the text: it is written as its own w:tab element.
    EXPECT_EQ(AllText(p.body), "a<b&c>\"d'e左右");
    EXPECT_EQ(Count(p.body, "w:tab"), 1);
    // The face name, with its quotes, ampersand and angle brackets, must come back as written in
    // both places it appears.
    EXPECT_EQ(Count(p.body, "w:rFonts", "w:ascii", "Times \"New\" & <Roman>"), 2); // the run and its mark
}

TEST(DocxPackage, EveryWorkFormIsASectionWithItsOwnPageSetup)
{
    CMirelData doc;
    CWorkForm& first = *doc.GetWorkForm(0);
    AddParagraph(first, "第一张工作表", {}, {});
    CWorkForm& second = *doc.AddWorkForm(doc.CreateWorkForm(doc.NextWorkFormId(), "工作表2"));
    // A page wider than it is high is marked landscape. Only this work form's section is.
    second.pageWidth = 2970;
    second.pageHeight = 2100;
    second.GetPage(0)->LayoutColumns(nullptr);
    AddParagraph(second, "第二张工作表", {}, {});
    LayOut(doc);
    const Package p = Save(doc);
    ASSERT_EQ(Count(p.body, "w:sectPr"), 2);
    EXPECT_EQ(Count(p.body, "w:pgSz", "w:orient", "landscape"), 1);
    // The first section ends inside a paragraph; the last one closes the body.
    size_t firstSection = 0;
    for (size_t i = 0; i < p.body.size(); ++i)
        if (p.body[i].name == "w:sectPr") {
            firstSection = i;
            break;
        }
    bool inParagraphProperties = false;
    // Walks back from the first sectPr to the nearest w:pPr or w:p. A w:pPr there means the sectPr
    // sits inside a paragraph's properties. The `i-- > 0` form also stops when the sectPr is the
    // first element.
    for (size_t i = firstSection; i-- > 0;)
        if (p.body[i].name == "w:pPr" || p.body[i].name == "w:p") {
            inParagraphProperties = p.body[i].name == "w:pPr";
            break;
        }
    EXPECT_TRUE(inParagraphProperties);
    const std::string text = AllText(p.body);
    EXPECT_LT(text.find("第一张工作表"), text.find("第二张工作表"));
}

TEST(DocxPackage, InlineObjectsStayInTheirParagraphAndFiguresBecomeOurPictures)
{
    EnsureGuiApp();
    CMirelData doc;
    CWorkForm& wf = *doc.GetWorkForm(0);
    AddParagraph(wf, "前文", {}, {});
    CTextObj& column = *wf.GetPage(0)->TextColumn(0);
    // An inline picture and an inline table after "前文".
    std::unique_ptr<CBasicObj> picture = std::make_unique<CFrameImage>();
    static_cast<CFrameImage&>(*picture).SetPicture(nullptr, PictureDib(64, 48, QColor(0, 128, 0)));
    picture->SetRect(0, 0, 200, 150);
    // Inserts the picture and returns the position after it, which is where the table goes next.
    TextPosition at = InsertInlineObject(column, column.EndPosition(), picture, {});
    std::unique_ptr<CBasicObj> table = CTableFrame::Create(2, 2, { 0, 0, 400, 160 });
    SetCellText(static_cast<CTableFrame&>(*table), 1, 1, "表内");
    at = InsertInlineObject(column, at, table, {});
    // "后文" goes after both inline objects, so the text order checks their place.
    TextFlow(wf).Insert(TextFlow(wf).Length(), Cells("后文"), {});
    // A circle has no Word shape of ours: it goes as our drawing of it.
    auto circle = std::make_unique<CCircle>();
    circle->SetRect(500, 500, 900, 900);
    wf.GetPage(0)->AddObject(std::move(circle));
    LayOut(doc);
    const Package p = Save(doc);
    // The picture stays inline and the table becomes a w:tbl in the flow. Only the circle is
    // anchored.
    EXPECT_EQ(Count(p.body, "wp:inline"), 1);
    EXPECT_EQ(Count(p.body, "w:tbl"), 1);
    EXPECT_EQ(Count(p.body, "wp:anchor"), 1);
    const std::string text = AllText(p.body);
    EXPECT_LT(text.find("前文"), text.find("表内"));
    EXPECT_LT(text.find("表内"), text.find("后文"));
    // The circle's picture: drawn by us, transparent around the figure.
    int pictures = 0;
    for (const auto& [name, bytes] : p.parts) {
        if (!name.starts_with("word/media/"))
            continue;
        ++pictures;
        const QImage image = QImage::fromData(QByteArray::fromStdString(bytes));
        ASSERT_FALSE(image.isNull()) << name;
        // Only the circle's drawing is wider than 100 pixels; the inline picture is 64 pixels
        // wide.
        if (image.width() > 100)
            EXPECT_EQ(qAlpha(image.pixel(image.width() / 2, image.height() / 2)), 0) << "inside the circle's ring";
    }
    // The media parts are the inline picture and the circle's drawing.
    EXPECT_EQ(pictures, 2);
}

TEST(DocxPackage, TablesNestedWithoutEndAreCutAndCounted)
{
    CMirelData doc;
    CWorkForm& wf = *doc.GetWorkForm(0);
    // Thirty tables, each in the first cell of the one around it.
    std::unique_ptr<CBasicObj> inner = CTableFrame::Create(1, 1, { 0, 0, 200, 80 });
    // Each new 1 × 2 table takes the previous table into its first cell, so after 30 passes
    // `inner` is the outermost of 30 nested levels.
    for (int depth = 0; depth < 30; ++depth) {
        std::unique_ptr<CTableFrame> outer = CTableFrame::Create(1, 2, { 0, 0, 400, 80 });
        CTableCell& cell = *outer->CellAt(0, 0);
        InsertInlineObject(cell, cell.EndPosition(), inner, {});
        // The insertion takes ownership of the object and leaves the pointer empty.
        ASSERT_EQ(inner, nullptr);
        inner = std::move(outer);
    }
    CTextObj& column = *wf.GetPage(0)->TextColumn(0);
    InsertInlineObject(column, column.EndPosition(), inner, {});
    LayOut(doc);
    const Package p = Save(doc);
    // Only kMaxNesting levels of tables are written; the deeper ones are cut off as a whole and
    // counted once.
    EXPECT_EQ(Count(p.body, "w:tbl"), mirel::docx::DocxContext::kMaxNesting);
    EXPECT_EQ(p.report.dropped.at("嵌套过深的对象"), 1);
}

// The crafted documents of the archive reader's seeds (damaged values that
// the reader still accepts): each that opens saves as a package whose parts
// are all well formed.
TEST(DocxPackage, CraftedDocumentsThatOpenSaveAsWellFormedPackages)
{
    EnsureGuiApp();
    namespace fs = std::filesystem;
    // MIREL_SOURCE_DIR is supplied by the build and points to the source tree holding the seed
    // files.
    const fs::path seeds = fs::path(MIREL_SOURCE_DIR) / "fuzz" / "corpus" / "archive_reader";
    int saved = 0;
    for (const auto& entry : fs::directory_iterator(seeds)) {
        SCOPED_TRACE(entry.path().filename().string());
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), {});
        CMirelData doc;
        // Seeds the reader rejects are skipped; only documents that open have to save.
        if (!ReadNativeBytes(bytes, doc, {}, false).ok())
            continue;
        std::string error;
        // A null report is accepted here; only the package and the error text are used.
        const std::string package = DocxBytes(doc, nullptr, &error);
        ASSERT_FALSE(package.empty()) << error;
        for (const auto& [part, content] : ZipEntries(package)) {
            if (!part.ends_with(".xml") && !part.ends_with(".rels"))
                continue;
            std::string xmlError;
            Elements(content, &xmlError);
            EXPECT_EQ(xmlError, "") << part;
        }
        ++saved;
    }
    // Requires that at least five seeds open, so the test fails when too few of them still open.
    EXPECT_GE(saved, 5);
}
