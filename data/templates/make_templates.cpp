// make_templates OUTDIR: writes the templates installed with the program
// (the folder 打开模板 opens) as .qwd files, built through the document
// model and saved by the native writer like any document.
#include "model/mirel_data.h"
#include "model/page.h"
#include "model/work_form.h"
#include "persist/native_file.h"
#include "platform/cells.h"
#include "platform/gbk.h"
#include "table/expense_form.h"
#include "table/table_classes.h"
#include "table/table_compute.h"
#include "table/table_edit.h"
#include "text/head_foot.h"
#include "text/text_edit.h"
#include "text/text_frame.h"
#include "text/text_row.h"

#include <QGuiApplication>
#include <filesystem>
#include <iostream>
#include <string>

namespace {

using namespace mirel;

// Every string and face name handed to the model below goes through this conversion, so the model
// receives GBK bytes; only the text member of the conversion result is kept.
std::string Gbk(std::string_view utf8)
{
    return Utf8ToGbk(utf8).text;
}

// COLORREF stores colours as 0x00BBGGRR, so the low byte is red and 0x0000FF is pure red, not the
// blue that an RGB hex reading suggests.
constexpr uint32_t kRed = 0x0000FF; // COLORREF

// Body text written paragraph by paragraph into the first text column.
class BodyWriter {
public:
    // The writer keeps a reference to the first text column of page 0, so the work form must
    // outlive it.
    explicit BodyWriter(CWorkForm& wf)
        : body_(*wf.GetPage(0)->TextColumn(0))
    {
    }
    // align: 0 left, 1 centre, 2 right, 3 justified; indent in characters.
    void Paragraph(std::string_view utf8, const SentenceAttributes& a, int align = 3, int indent = 2)
    {
        // A "\r" separator goes in before every paragraph except the first, so the body never ends
        // in an extra empty paragraph.
        if (!first_)
            at_ = InsertCells(body_, at_, ToCells("\r", false), a);
        // The start is remembered so that the three paragraph formats cover exactly the text just
        // inserted, from start to the advanced at_.
        const TextPosition start = at_;
        at_ = InsertCells(body_, at_, ToCells(Gbk(utf8), false), a);
        SetParagraphFormat(body_, start, at_, kAttrAlignment, align);
        SetParagraphFormat(body_, start, at_, kAttrFirstLineIndent, indent);
        // Every paragraph gets the same line spacing, whatever its alignment and indent.
        SetParagraphFormat(body_, start, at_, kAttrLineSpace, 28);
        first_ = false;
    }

private:
    // The text object the paragraphs are inserted into.
    CTextObj& body_;
    // Insertion point, moved past each insert so that paragraphs follow one another.
    TextPosition at_ {};
    // Cleared after the first paragraph so that later ones are preceded by a separator.
    bool first_ = true;
};

// The point size goes straight into sizeCode; weight 400 and colour 0 are the defaults, and 700 is
// passed for bold.
SentenceAttributes Face(const char* utf8Face, int points, int weight = 400, uint32_t color = 0)
{
    SentenceAttributes a;
    a.faceName = Gbk(utf8Face);
    a.sizeCode = points;
    a.weight = weight;
    a.color = color;
    return a;
}

// The issuer in red over a red rule, as the header of every page.
void RedHeader(CWorkForm& wf, std::string_view issuer)
{
    // Both margins are changed first, and the page's columns are then laid out again with the new
    // values.
    wf.marginTop = 370;
    wf.headMargin = 300;
    wf.GetPage(0)->LayoutColumns(nullptr);
    CPageHeadFoot* header = InstallHeadFoot(wf, true);
    const SentenceAttributes red = Face("宋体", 26, 700, kRed);
    // The header content is reset to the red face before the issuer's text is inserted.
    header->ResetContent(red);
    ParagraphAttributes centred = header->DefaultParagraph();
    // Alignment 1 is centre, as in BodyWriter's convention.
    centred.alignment = 1;
    // The centred paragraph becomes the default for new rows and is also set on row 0, which
    // already exists.
    header->SetDefaultParagraph(centred);
    header->GetRow(0)->SetParagraph(centred);
    InsertCells(*header, {}, ToCells(Gbk(issuer), false), red);
    header->SetLineColor(nullptr, kRed, 0);
    header->SetLineWidth(nullptr, 6, 0);
    // Flagged for layout so that LayoutPendingText in main lays the header out before saving.
    header->SetNeedsLayout(true);
}

// "— n —" at the bottom, odd pages right and even pages left.
void OfficePageNumbers(CWorkForm& wf)
{
    wf.pageNumberFormat = 7;
    wf.pageNumberPosition = 9;
}

// The issuer and the date at the right, after an empty line.
void Signature(BodyWriter& w, const SentenceAttributes& text)
{
    // Blank line, left-aligned with no indent; the two lines after it use alignment 2, right.
    w.Paragraph("", text, 0, 0);
    w.Paragraph("××单位", text, 2, 0);
    w.Paragraph("2026年×月×日", text, 2, 0);
}

// The header and margins are set up before the writer binds to the body column.
void Notice(CMirelData& doc)
{
    CWorkForm& wf = *doc.GetWorkForm(0);
    RedHeader(wf, "××单位文件");
    BodyWriter w(wf);
    const SentenceAttributes title = Face("黑体", 22);
    const SentenceAttributes text = Face("仿宋", 16);
    // Title lines are centred with no indent; lines passed without align and indent use the body
    // defaults, justified with a two-character first-line indent.
    w.Paragraph("××〔2026〕×号", text, 1, 0);
    w.Paragraph("关于××××的通知", title, 1, 0);
    w.Paragraph("", text, 0, 0);
    w.Paragraph("各部门、各单位：", text, 0, 0);
    w.Paragraph("为进一步做好××××工作，现将有关事项通知如下：", text);
    w.Paragraph("一、工作目标（标题用黑体）", Face("黑体", 16));
    w.Paragraph("（正文用仿宋三号，每段首行缩进两字。）", text);
    w.Paragraph("二、主要任务", Face("黑体", 16));
    w.Paragraph("（一）××××。", Face("楷体", 16));
    w.Paragraph("（二）××××。", Face("楷体", 16));
    w.Paragraph("三、工作要求", Face("黑体", 16));
    w.Paragraph("请各部门于×月×日前将落实情况报送办公室。", text);
    Signature(w, text);
    OfficePageNumbers(wf);
}

void Request(CMirelData& doc)
{
    CWorkForm& wf = *doc.GetWorkForm(0);
    RedHeader(wf, "××单位文件");
    BodyWriter w(wf);
    const SentenceAttributes text = Face("仿宋", 16);
    w.Paragraph("××〔2026〕×号                    签发人：×××", text, 1, 0);
    w.Paragraph("关于××××的请示", Face("黑体", 22), 1, 0);
    w.Paragraph("", text, 0, 0);
    w.Paragraph("××××：", text, 0, 0);
    w.Paragraph("（请示的缘由：为什么请示，依据和背景。）", text);
    w.Paragraph("（请示的事项：请求批准或解决的具体问题，一文一事。）", text);
    w.Paragraph("妥否，请批示。", text);
    Signature(w, text);
    // Placed after the signature, left-aligned but keeping the two-character indent.
    w.Paragraph("（联系人：×××，电话：××××××××）", text, 0, 2);
    OfficePageNumbers(wf);
}

// This template has no red page header: its red bold title is the first body paragraph instead.
void Minutes(CMirelData& doc)
{
    CWorkForm& wf = *doc.GetWorkForm(0);
    BodyWriter w(wf);
    const SentenceAttributes text = Face("仿宋", 16);
    const SentenceAttributes bold = Face("黑体", 16);
    w.Paragraph("××会议纪要", Face("宋体", 26, 700, kRed), 1, 0);
    w.Paragraph("第×期", text, 1, 0);
    w.Paragraph("", text, 0, 0);
    w.Paragraph("时间：2026年×月×日 ×时", text, 0, 0);
    w.Paragraph("地点：××会议室", text, 0, 0);
    w.Paragraph("主持人：×××", text, 0, 0);
    w.Paragraph("出席人：×××、×××、×××", text, 0, 0);
    w.Paragraph("列席人：×××", text, 0, 0);
    w.Paragraph("记录人：×××", text, 0, 0);
    w.Paragraph("会议听取了××××的汇报，研究了××××，议定事项如下：", text);
    w.Paragraph("一、××××", bold);
    w.Paragraph("（议定的内容、责任部门和完成时限。）", text);
    w.Paragraph("二、××××", bold);
    w.Paragraph("（议定的内容、责任部门和完成时限。）", text);
    w.Paragraph("", text, 0, 0);
    w.Paragraph("分送：××××", text, 0, 0);
    // The same format value as OfficePageNumbers, but position 5 instead of 9.
    wf.pageNumberFormat = 7;
    wf.pageNumberPosition = 5;
}

void Expense(CMirelData& doc)
{
    // Built by the same routine as the expense form used elsewhere in the program.
    test::BuildExpenseForm(doc);
}

// The title is a separate text object placed above the table, not text in the body column.
void Budget(CMirelData& doc)
{
    CWorkForm& wf = *doc.GetWorkForm(0);
    auto title = std::make_unique<CTextObj>();
    title->SetRect(200, 200, 1900, 330);
    InsertCells(*title, { 0, 0, 0 }, ToCells(Gbk("××年度部门预算表"), false), {});
    title->SetAlignment(nullptr, 1);
    title->SetFontSize(nullptr, 22);
    title->SetFaceName(nullptr, Gbk("黑体"));
    wf.GetPage(0)->AddObject(std::move(title));

    // Example: six rows of 90 and five columns of 280 give the table the rectangle (200, 350) to
    // (1600, 890), just below the title's bottom edge at 330.
    const int rows = 6, columns = 5, width = 280, height = 90;
    std::unique_ptr<CTableFrame> made
        = CTableFrame::Create(rows, columns, { 200, 350, 200 + columns * width, 350 + rows * height });
    made->tableNumber = static_cast<uint16_t>(NextTableNumber(wf));
    made->borderStyle = 101;
    // AddObject hands back the stored object, which is cast back to a table because made has been
    // moved from.
    CTableFrame& t = *static_cast<CTableFrame*>(wf.GetPage(0)->AddObject(std::move(made)));
    const char* header[] = { "项目", "第一季度", "第二季度", "第三季度", "第四季度" };
    const char* items[] = { "办公用品", "差旅费", "会议费", "培训费", "设备购置" };
    for (int c = 0; c < columns; ++c) {
        t.CellAt(0, c)->ReplaceText(nullptr, Gbk(header[c]));
        t.CellAt(0, c)->SetAlignment(nullptr, 1);
    }
    for (int r = 1; r < rows; ++r) {
        t.CellAt(r, 0)->ReplaceText(nullptr, Gbk(items[r - 1]));
        for (int c = 1; c < columns; ++c)
            t.CellAt(r, c)->ReplaceText(nullptr, "0");
    }
    // Clears the selection, then toggles each cell of the inclusive rectangle; positions where
    // CellAt returns null are skipped.
    auto select = [&](int r0, int c0, int r1, int c1) {
        t.ClearSelection();
        for (int r = r0; r <= r1; ++r)
            for (int c = c0; c <= c1; ++c)
                if (CTableCell* cell = t.CellAt(r, c))
                    t.ToggleCell(cell);
    };
    // Row totals in a new column, column totals in a new row: formulas that
    // follow every figure typed in.
    select(1, 1, rows - 1, columns - 1);
    TableEdit across(&t);
    // Sums each selected row into a new column at index columns, which is why the next line labels
    // cell (0, columns).
    ComputeAcross(t, nullptr, "sum", across);
    t.CellAt(0, columns)->ReplaceText(nullptr, Gbk("合计"));
    // The selection now takes in the new total column, so the column sums include the grand total
    // at (rows, columns).
    select(1, 1, rows - 1, columns);
    TableEdit down(&t);
    // Adds a new row at index rows, labelled on the next line.
    ComputeDown(t, nullptr, "sum", down);
    t.CellAt(rows, 0)->ReplaceText(nullptr, Gbk("合计"));
    // Cleared so that no selection is left in the saved template.
    t.ClearSelection();
    // The amount format covers every figure cell, including the new total row and column, but not
    // the label row or the label column.
    for (int r = 1; r <= rows; ++r)
        for (int c = 1; c <= columns; ++c)
            t.CellAt(r, c)->SetFormat(nullptr, std::make_unique<CAttrib_Amount>(1, 2, 1));
    // Set to 2, the number of objects this function added to the page.
    wf.objectCounter = 2;
}

} // namespace

int main(int argc, char** argv)
{
    // Exactly one argument is required; a usage error exits with 2.
    if (argc != 2) {
        std::cerr << "usage: make_templates OUTDIR\n";
        return 2;
    }
    QGuiApplication app(argc, argv); // fonts measure the text
    // The argument is read as UTF-8, as the Chinese template names are.
    const std::filesystem::path dir = std::filesystem::u8path(argv[1]);
    std::filesystem::create_directories(dir);
    struct Template {
        const char* name;
        void (*build)(CMirelData&);
    };
    const Template templates[] = {
        { "通知.qwd", Notice },
        { "请示.qwd", Request },
        { "会议纪要.qwd", Minutes },
        { "费用报销单.qwd", Expense },
        { "预算表.qwd", Budget },
    };
    int failed = 0;
    for (const Template& t : templates) {
        // Each template is built in a fresh document, so nothing carries over from one to the
        // next.
        CMirelData doc;
        t.build(doc);
        // Lays out the text marked as pending, such as the header, before the document is written.
        LayoutPendingText(doc);
        const std::filesystem::path path = dir / std::filesystem::u8path(t.name);
        // A failed save is reported and the loop goes on to the remaining templates; the exit code
        // is 1 if any of them failed.
        if (!SaveNativeFile(path.string(), doc).ok()) {
            std::cerr << "make_templates: cannot write " << path << "\n";
            ++failed;
        }
    }
    return failed ? 1 : 0;
}
