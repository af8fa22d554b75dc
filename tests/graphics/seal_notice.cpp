/*
 * Builds the shared fixtures for the seal tests: a round office seal with fixed ring, upper text,
 * star and bottom-text settings; a one-page notice whose body text is typed paragraph by paragraph
 * and which carries that seal and a rectangular personal seal; and a sheet of office seals laid
 * out in a grid. NoticeSeal reads the first object of the first page as a CSeal, so it depends on
 * MakeSealNotice adding the office seal before anything else.
 */
#include "seal_notice.h"

#include "graphics/seals.h"
#include "model/mirel_data.h"
#include "model/page.h"
#include "model/work_form.h"
#include "platform/cells.h"
#include "platform/gbk.h"
#include "text/text_edit.h"
#include "text/text_flow.h"
#include "text/text_layout.h"

namespace mirel::test {

namespace {

std::string Gbk(const char* utf8)
{
    return Utf8ToGbk(utf8).text;
}

// Appends a paragraph to the body text with an alignment (0 left, 1 centre, 2 right).
void Paragraph(TextFlow& flow, const char* utf8, int sizeCode, int weight, int alignment)
{
    SentenceAttributes attrs;
    attrs.faceName = Gbk("仿宋");
    attrs.sizeCode = sizeCode;
    attrs.weight = weight;
    // Inserting two cells before the end keeps the flow's last two cells, its final paragraph
    // mark, at the end, so each new paragraph follows the earlier ones; an empty flow takes the
    // first one at 0.
    const int at = flow.Length() > 0 ? flow.Length() - 2 : 0;
    // The text is turned into cells and closed with its own \r\0 mark. Insert returns the end
    // position, so end - 2 addresses that mark and the alignment goes to the new paragraph.
    const int end = flow.Insert(at, ToCells(Gbk(utf8), false) + std::string("\r\0", 2), attrs);
    ParagraphAttributes para;
    para.alignment = alignment;
    para.lineSpace = 0;
    flow.SetParagraph(end - 2, para);
}

} // namespace

std::unique_ptr<CSeal> MakeOfficeSeal(int x, int y)
{
    auto seal = CSeal::MakeNew(x, y);
    seal->SetRingRadius(nullptr, 210);
    seal->SetRadius(nullptr, CSeal::Upper, 160);
    seal->SetStep(nullptr, CSeal::Upper, 190);
    seal->SetUpperText(nullptr, Gbk("岚舟市人民政府办公室文书档案"));
    seal->SetLineSize(nullptr, CSeal::Upper, 14);
    seal->SetLineScale(nullptr, CSeal::Upper, 80);
    seal->SetStarRadius(nullptr, 70);
    seal->SetBottomText(nullptr, 1, Gbk("公章"));
    seal->SetBottomTop(nullptr, 1, 280);
    seal->SetBottomFont(nullptr, 1, Gbk("宋体"), 14, 700);
    return seal;
}

std::unique_ptr<CMirelData> MakeSealNotice()
{
    auto doc = std::make_unique<CMirelData>();
    CWorkForm& wf = *doc->GetWorkForm(0);
    TextFlow flow(wf);
    Paragraph(flow, "关于召开二〇二七年度工作会议的通知", -2, 700, 1);
    Paragraph(flow, "", -4, 400, 0);
    Paragraph(flow, "各科室、各直属单位：", -4, 400, 0);
    Paragraph(flow,
        "　　经研究，定于二〇二七年一月八日上午九时在市政府三楼会议室召开年度工作会议，总结本年度工作，部署明年重点任务"
        "。请各单位主要负责人准时参加。",
        -4, 400, 0);
    Paragraph(flow, "　　请于一月五日前将参会人员名单报送办公室。", -4, 400, 0);
    Paragraph(flow, "", -4, 400, 0);
    Paragraph(flow, "", -4, 400, 0);
    Paragraph(flow, "岚舟市人民政府办公室", -4, 400, 2);
    Paragraph(flow, "二〇二六年十二月十四日", -4, 400, 2);
    flow.Relayout(nullptr);
    CTablePage& page = *wf.GetPage(0);
    // The date and the office stand at the right of the page, near its top
    // third: the seal presses both.
    page.AddObject(MakeOfficeSeal(1270, 800));
    auto personal = CRectSeal::MakeNew(300, 1050);
    // 张伟之印
    SetCharFormat(*personal, {}, personal->EndPosition(), kAttrSizeCode, 22);
    DeleteRange(*personal, {}, personal->EndPosition());
    SentenceAttributes attrs = personal->TypingAttributes();
    attrs.sizeCode = 22;
    attrs.faceName = Gbk("隶书");
    InsertCells(*personal, {}, ToCells(Gbk("张伟\r之印"), false), attrs);
    SetParagraphFormat(*personal, {}, personal->EndPosition(), kAttrAlignment, 1);
    RelayoutAll(*personal);
    page.AddObject(std::move(personal));
    return doc;
}

CSeal& NoticeSeal(CMirelData& doc)
{
    return static_cast<CSeal&>(*doc.GetWorkForm(0)->GetPage(0)->Objects().front());
}

std::unique_ptr<CMirelData> MakeSealSheet(int count)
{
    auto doc = std::make_unique<CMirelData>();
    CTablePage& page = *doc->GetWorkForm(0)->GetPage(0);
    for (int i = 0; i < count; ++i)
        page.AddObject(MakeOfficeSeal(200 + (i % 3) * 560, 200 + (i / 3) * 560));
    return doc;
}

} // namespace mirel::test
