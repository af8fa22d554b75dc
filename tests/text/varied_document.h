#pragma once
// A document that exercises every way text is drawn: justified Chinese and
// Latin, several faces and sizes, bold and italic, scaled and spaced
// characters, super- and subscript, the seven effects, underline,
// strike-out, colours and backgrounds. Used to check that pages look the
// same on every output and after changes to how text is drawn.
#include "model/mirel_data.h"
#include "model/page.h"
#include "model/work_form.h"
#include "platform/cells.h"
#include "platform/gbk.h"
#include "text/attributes.h"
#include "text/text_edit.h"
#include "text/text_obj.h"
#include "text/text_row.h"

#include <memory>
#include <string>
#include <string_view>

namespace mirel::test {

inline std::unique_ptr<CMirelData> MakeVariedDocument()
{
    auto doc = std::make_unique<CMirelData>();
    CWorkForm& wf = *doc->GetWorkForm(0);
    CTextObj& body = *wf.GetPage(0)->TextColumn(0);
    ParagraphAttributes first;
    first.firstLineIndent = 2;
    first.lineSpace = 30;
    body.GetRow(0)->SetParagraph(first);

    auto style = [](const char* face, int size) {
        SentenceAttributes a;
        a.faceName = Utf8ToGbk(face).text;
        a.sizeCode = size;
        return a;
    };
    auto cells = [](std::string_view utf8) { return ToCells(Utf8ToGbk(utf8).text, false); };

    TextPosition at;
    bool firstParagraph = true;
    TextPosition paragraphStart;
    int alignment = 3;
    // Ends the paragraph before (giving it its alignment) and starts one.
    auto paragraph = [&](int nextAlignment) {
        if (!firstParagraph) {
            SetParagraphFormat(body, paragraphStart, at, kAttrAlignment, alignment);
            at = InsertCells(body, at, cells("\r"), style("宋体", -8));
        }
        firstParagraph = false;
        paragraphStart = at;
        alignment = nextAlignment;
    };
    auto run = [&](std::string_view utf8, const SentenceAttributes& a) { at = InsertCells(body, at, cells(utf8), a); };

    const SentenceAttributes song = style("宋体", -8);
    // Justified Chinese with punctuation, Latin and digits between.
    paragraph(3);
    run("关于进一步做好文档排版工作的通知。各单位：为提高公文质量，统一版式，现将有关事项通知如下，"
        "请认真遵照执行。文档中的金额、日期和编号应当准确无误，如2024年第15号文件所列。",
        song);
    run(" Latin words in a Chinese paragraph ", style("Times New Roman", -8));
    run("之后继续中文，直到本段结束为止，以便检查两端对齐的效果是否正确。", song);
    paragraph(3);
    // Justified Latin in two faces, bold and italic.
    SentenceAttributes latin = style("Times New Roman", -7);
    run("The quick brown fox jumps over the lazy dog while justified text spreads its spaces evenly "
        "across the row, and ",
        latin);
    SentenceAttributes latinBold = latin;
    latinBold.weight = 700;
    run("bold words ", latinBold);
    SentenceAttributes latinItalic = latin;
    latinItalic.italic = 1;
    run("italic words ", latinItalic);
    run("in Arial follow: Office documents, 12345.67 yuan.", style("Arial", -7));
    paragraph(0);
    // Faces and sizes.
    run("二号黑体", style("黑体", -4));
    SentenceAttributes heiBold = style("黑体", -6);
    heiBold.weight = 700;
    run("三号粗黑", heiBold);
    run("四号仿宋_GB2312正文", style("仿宋_GB2312", -7));
    run("楷体字样", style("楷体", -6));
    run("小五号宋体", style("宋体", -11));
    SentenceAttributes songItalic = song;
    songItalic.italic = 1;
    run("倾斜宋体", songItalic);
    paragraph(0);
    // Scaled and spaced characters, super- and subscript.
    SentenceAttributes wide = song;
    wide.scale = 150;
    run("宽字150%", wide);
    SentenceAttributes narrow = song;
    narrow.scale = 66;
    run("窄字66%", narrow);
    SentenceAttributes spaced = song;
    spaced.charMargin = 20;
    run("字距加宽", spaced);
    SentenceAttributes latinWide = latin;
    latinWide.scale = 200;
    run("Wide", latinWide);
    run("H", latin);
    SentenceAttributes sub = latin;
    sub.senType = 2;
    run("2", sub);
    run("O和x", latin);
    SentenceAttributes sup = latin;
    sup.senType = 1;
    run("2", sup);
    run("平方米", song);
    SentenceAttributes supCn = song;
    supCn.senType = 1;
    run("上标", supCn);
    paragraph(0);
    // Effects, lines, colours, backgrounds.
    for (int effect = 1; effect <= 7; ++effect) {
        SentenceAttributes e = style("黑体", -4);
        e.effect = effect;
        e.color = effect == 2 ? 0x0000C0 : 0x800000;
        run("效果", e);
    }
    paragraph(1);
    SentenceAttributes lined = song;
    lined.underline = 1;
    run("下划线文字", lined);
    SentenceAttributes struck = song;
    struck.strikeOut = 1;
    run("删除线文字", struck);
    SentenceAttributes colored = song;
    colored.color = 0x0000FF;
    colored.backColor = 0x00FFFF;
    run("红字黄底", colored);
    SentenceAttributes latinLined = latin;
    latinLined.underline = 1;
    latinLined.color = 0x008000;
    run(" underlined green", latinLined);
    paragraph(4);
    run("全匀齐的最后一行", song);
    paragraph(2);
    run("二〇二四年五月一日", style("仿宋_GB2312", -7));
    SetParagraphFormat(body, paragraphStart, at, kAttrAlignment, alignment);
    LayoutPendingText(*doc);
    return doc;
}

} // namespace mirel::test
