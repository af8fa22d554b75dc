#pragma once
// The documents the .docx tests save: a 公文 notice, a report with tables,
// a form with merged cells and a page with pictures, built through the
// editing operations of the model (text through the body flow, tables
// through their structure commands) and laid out as the program does.
#include "graphics/circle.h"
#include "graphics/image.h"
#include "graphics/rectangle.h"
#include "model/mirel_data.h"
#include "model/page.h"
#include "model/picture.h"
#include "model/work_form.h"
#include "support/text_cells.h"
#include "table/cell_attributes.h"
#include "table/table_classes.h"
#include "table/table_edit.h"
#include "table/table_structure.h"
#include "text/head_foot.h"
#include "text/text_edit.h"
#include "text/text_flow.h"
#include "text/text_frame.h"
#include "text/text_layout.h"
#include "text/text_row.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <memory>
#include <string>

namespace mirel::test {

// Drawing objects and measuring text needs the application object.
inline void EnsureGuiApp()
{
    if (QCoreApplication::instance())
        return;
    if (qgetenv("QT_QPA_PLATFORM").isEmpty())
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "docx_test";
    static char* argv[] = { name, nullptr };
    static QGuiApplication* app = new QGuiApplication(argc, argv);
    (void)app;
}

// Deterministic Chinese prose with some Latin words and digits: sentence i
// of a paragraph seeded by `seed`.
inline std::string Prose(int sentences, int seed)
{
    static const char* const parts[] = { "根据上级部门的统一部署", "各单位要高度重视", "认真做好年度工作总结",
        "切实加强组织领导", "确保各项任务落到实处", "按照2026年工作计划", "进一步完善管理制度", "提高服务质量和效率",
        "做好数据统计与分析", "及时报送有关材料", "采用PDF格式提交", "推进信息化建设" };
    std::string s;
    for (int i = 0; i < sentences; ++i) {
        s += parts[(seed * 7 + i * 5) % 12];
        s += (i % 3 == 2) ? "。" : "，";
    }
    s.replace(s.size() - 3, 3, "。");
    return s;
}

inline SentenceAttributes Face(const char* utf8Face, int sizeCode, int weight = 400)
{
    SentenceAttributes a;
    a.faceName = Utf8ToGbk(utf8Face).text;
    a.sizeCode = sizeCode;
    a.weight = weight;
    return a;
}

// Appends a paragraph (a paragraph mark first unless the body is empty).
inline void AddParagraph(
    CWorkForm& wf, const std::string& utf8, const SentenceAttributes& attrs, const ParagraphAttributes& para)
{
    TextFlow flow(wf);
    const int start = flow.Length();
    const std::string cells = (start > 0 ? Cells("\r") : std::string()) + Cells(utf8);
    flow.Insert(start, cells, attrs);
    flow.SetParagraph(flow.Length(), para);
}

inline void LayOut(CMirelData& doc)
{
    for (int w = 0; w < doc.WorkFormCount(); ++w)
        LayoutBodyText(*doc.GetWorkForm(w), nullptr, true);
    LayoutPendingText(doc);
}

inline void SetCellText(CTableFrame& t, int row, int column, const std::string& utf8)
{
    if (CTableCell* c = t.CellAt(row, column))
        c->ReplaceText(nullptr, Utf8ToGbk(utf8).text);
}

inline void Merge(CTableFrame& t, int row0, int col0, int row1, int col1)
{
    t.ClearSelection();
    t.SelectCell(t.CellAt(row0, col0));
    for (int r = row0; r <= row1; ++r)
        for (int c = col0; c <= col1; ++c)
            if ((r != row0 || c != col0) && t.CellAt(r, c))
                t.ToggleCell(t.CellAt(r, c));
    TableEdit edit(&t);
    MergeCells(t, edit, nullptr);
    t.ClearSelection();
}

// 公文: red title in 方正小标宋-like 黑体 二号, body in 仿宋_GB2312 三号 with two
// characters of indent, a signature on the right, page numbers "- 1 -".
inline std::unique_ptr<CMirelData> NoticeDocument()
{
    EnsureGuiApp();
    auto doc = std::make_unique<CMirelData>();
    CWorkForm& wf = *doc->GetWorkForm(0);
    wf.SetMargins(280, 370, 260, 350);
    wf.GetPage(0)->LayoutColumns(nullptr);
    ParagraphAttributes centred;
    centred.alignment = 1;
    SentenceAttributes title = Face("黑体", -4);
    title.color = 0x0000FF;
    AddParagraph(wf, "关于做好2026年度工作总结的通知", title, centred);
    ParagraphAttributes body;
    body.firstLineIndent = 2;
    body.lineSpace = 30;
    const SentenceAttributes fang = Face("仿宋_GB2312", -6);
    AddParagraph(wf, "各有关单位：", fang, ParagraphAttributes {});
    for (int p = 0; p < 14; ++p)
        AddParagraph(wf, Prose(9, p), fang, body);
    ParagraphAttributes right;
    right.alignment = 2;
    AddParagraph(wf, "岚舟市办公室", fang, right);
    AddParagraph(wf, "2026年12月14日", fang, right);
    wf.pageNumberFormat = 2;
    wf.pageNumberPosition = 4;
    LayOut(*doc);
    return doc;
}

// A report: headings, prose, and two tables with numbers, one with a
// number format and a total.
inline std::unique_ptr<CMirelData> ReportDocument()
{
    EnsureGuiApp();
    auto doc = std::make_unique<CMirelData>();
    CWorkForm& wf = *doc->GetWorkForm(0);
    ParagraphAttributes heading;
    heading.alignment = 1;
    AddParagraph(wf, "岚舟公司年度财务报告", Face("黑体", -5, 700), heading);
    ParagraphAttributes body;
    body.firstLineIndent = 2;
    for (int p = 0; p < 6; ++p)
        AddParagraph(wf, Prose(8, p + 20), Face("宋体", -8), body);
    LayOut(*doc);
    // The tables stand on the first page below the text, one under the other.
    CTablePage& page = *wf.GetPage(0);
    const CTextObj& col = *page.TextColumn(0);
    int y = col.GetRect().top + col.GetRow(col.RowCount() - 1)->GetRect().bottom + 60;
    static const char* const quarters[] = { "第一季度", "第二季度", "第三季度", "第四季度" };
    for (int n = 0; n < 2; ++n) {
        auto t = CTableFrame::Create(5, 4, { 300, y, 300 + 4 * 350, y + 5 * 80 });
        t->tableNumber = static_cast<uint16_t>(n + 1);
        CTableFrame& table = *static_cast<CTableFrame*>(page.AddObject(std::move(t)));
        SetCellText(table, 0, 0, n == 0 ? "季度" : "部门");
        SetCellText(table, 0, 1, "收入（万元）");
        SetCellText(table, 0, 2, "支出（万元）");
        SetCellText(table, 0, 3, "结余");
        for (int r = 1; r < 5; ++r) {
            SetCellText(table, r, 0, n == 0 ? quarters[r - 1] : std::string("部门") + std::to_string(r));
            SetCellText(table, r, 1, std::to_string(1000 + r * 234 + n) + ".5");
            SetCellText(table, r, 2, std::to_string(800 + r * 111));
            table.CellAt(r, 1)->SetFormat(nullptr, std::make_unique<CAttrib_Amount>(1, 2, 0));
            // A formula's cell shows its result.
            table.CellAt(r, 3)->MutableAttributes().formula
                = "B" + std::to_string(r + 1) + "-C" + std::to_string(r + 1);
            SetCellText(table, r, 3, std::to_string(1000 + r * 234 + n - 800 - r * 111) + ".5");
        }
        y += 5 * 80 + 120;
    }
    LayOut(*doc);
    return doc;
}

// A form: a table of merged cells across and down, on a page of its own.
inline std::unique_ptr<CMirelData> FormDocument()
{
    EnsureGuiApp();
    auto doc = std::make_unique<CMirelData>();
    CWorkForm& wf = *doc->GetWorkForm(0);
    ParagraphAttributes centred;
    centred.alignment = 1;
    AddParagraph(wf, "人员信息登记表", Face("黑体", -5), centred);
    LayOut(*doc);
    CTablePage& page = *wf.GetPage(0);
    auto created = CTableFrame::Create(6, 5, { 250, 400, 250 + 5 * 320, 400 + 6 * 100 });
    CTableFrame& t = *static_cast<CTableFrame*>(page.AddObject(std::move(created)));
    static const char* const labels[] = { "姓名", "性别", "出生年月", "民族", "籍贯", "学历" };
    for (int r = 0; r < 4; ++r) {
        SetCellText(t, r, 0, labels[r]);
        SetCellText(t, r, 1, std::string("内容") + std::to_string(r + 1));
        SetCellText(t, r, 2, labels[(r + 4) % 6]);
        SetCellText(t, r, 3, std::string("填写") + std::to_string(r + 1));
    }
    SetCellText(t, 0, 4, "照片");
    SetCellText(t, 4, 0, "工作简历");
    SetCellText(t, 4, 1, "2020年至今在岚舟公司工作");
    SetCellText(t, 5, 0, "备注");
    Merge(t, 0, 4, 3, 4); // the photograph: four rows high
    Merge(t, 4, 1, 4, 4); // the history: across four columns
    Merge(t, 5, 1, 5, 4);
    SetCellText(t, 5, 1, "无");
    LayOut(*doc);
    return doc;
}

inline CDibmap PictureDib(int w, int h, QColor color)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(color);
    QPainter p(&image);
    p.fillRect(w / 4, h / 4, w / 2, h / 2, Qt::white);
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    LoadedPicture loaded = LoadDibFromBytes(std::string_view(bytes.constData(), bytes.size()), "png");
    return loaded.dib ? *loaded.dib : CDibmap {};
}

// A page with pictures: text, a picture the text flows around, one in its
// own band, a text box and a rectangle.
inline std::unique_ptr<CMirelData> PictureDocument()
{
    EnsureGuiApp();
    auto doc = std::make_unique<CMirelData>();
    CWorkForm& wf = *doc->GetWorkForm(0);
    ParagraphAttributes body;
    body.firstLineIndent = 2;
    for (int p = 0; p < 8; ++p)
        AddParagraph(wf, Prose(7, p + 40), Face("楷体", -8), body);
    CTablePage& page = *wf.GetPage(0);
    auto photo = std::make_unique<CFrameImage>();
    photo->SetPicture(nullptr, PictureDib(320, 240, QColor(40, 120, 200)));
    photo->SetRect(1200, 600, 1800, 1050);
    photo->SetWrapType(1);
    page.AddObject(std::move(photo));
    auto chart = std::make_unique<CFrameImage>();
    chart->SetPicture(nullptr, PictureDib(400, 200, QColor(200, 60, 40)));
    chart->SetRect(400, 1500, 1400, 2000);
    chart->SetWrapType(2);
    page.AddObject(std::move(chart));
    auto box = std::make_unique<CTextFrame>();
    box->SetRect(300, 2200, 1100, 2450);
    TextFlow(*box).Insert(0, Cells("图1 岚舟公司办公楼"), Face("宋体", -9));
    page.AddObject(std::move(box));
    auto frame = std::make_unique<CRectangle>();
    frame->SetRect(1200, 2200, 1800, 2450);
    page.AddObject(std::move(frame));
    for (const auto& obj : page.Objects())
        obj->SetWrapType(obj->GetWrapType());
    LayOut(*doc);
    return doc;
}

} // namespace mirel::test
