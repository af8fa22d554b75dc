/*
 * Builds a Chinese body-text document by inserting GBK cells into the first text column of page
 * one, paragraph by paragraph, from a fixed-seed random stream, so a given target length always
 * gives the same text. BuildCorpus draws each paragraph's length and style, gathers Chinese and
 * punctuation cells into a run, and flushes that run before each Latin word, which goes in with
 * its own style. CorpusOfPages rebuilds the text with layout until the page count is reached.
 * PeakMiB gives a memory figure for the counters.
 */
#pragma once
// The generated document the benchmarks measure: body text of Chinese with
// a fifth Latin, paragraphs of 50 to 400 characters in the faces and sizes
// of an official document, always the same for a given length.
#include "model/mirel_data.h"
#include "model/page.h"
#include "model/work_form.h"
#include "platform/cells.h"
#include "platform/gbk.h"
#include "text/text_edit.h"
#include "text/text_obj.h"
#include "text/text_row.h"

#include <memory>
#include <sys/resource.h>
#include <random>
#include <string>
#include <vector>

namespace mirel::bench {

// Common characters of office documents, and some Latin words.
inline const char* const kHanzi
    = "的一是在不了有和人这中大为上个国我以要他时来用们生到作地于出就分对成会可主发年动同工也能下过子说产种面而方后多定"
      "行学法所民得经十三之进着等部度家电力里如水化高自二理起小物现实加量都两体制机当使点从业本去把性好应开它合还因由其"
      "些"
      "然前外天政四日那社义事平形相全表间样与关各重新线内数正心反你明看原又么利比或但质气第向道命此变条只没结解问意建月"
      "公"
      "无系军很情者最立代想已通并提直题党程展五果料象员革位入常文总次品式活设及管特件长求老头基资边流路级少图山统接知较"
      "将"
      "组见计别她手角期根论运农指几九区强放决西被干做必战先回则任取据处队南给色光门即保治北造百规热领七海口东导器压志世"
      "金"
      "增争济阶油思术极交受联什认六共权收证改清己美再采转更单风切打白教速花带安场身车例真务具万每目至达走积示议声报斗完"
      "类"
      "八离华名确才科张信马节话米整空元况今集温传土许步群广石记需段研界拉林律叫且究观越织装影算低持音众书布复容儿须际商"
      "非"
      "验连断深难近矿千周委素技备半办青省列习响约支般史感劳便团往酸历市克何除消构府称太准精值号率族维划选标写存候毛亲快"
      "效"
      "斯院查江型眼王按格养易置派层片始却专状育厂京识适属圆包火住调满县局照参红细引听该铁价严";
inline const char* const kLatin[] = { "office", "document", "layout", "Qt", "PDF", "2024", "GB/T 9704", "section",
    "page", "column", "reference", "ISO", "draft", "v1.2", "table", "annex" };
inline const char* const kPunct[] = { "，", "。", "；", "、", "：", "“", "”", "（", "）" };

struct Corpus {
    CMirelData doc;
    CWorkForm* wf = nullptr;
    // Counts written units, in which each Latin word adds its bytes plus two spaces, so the total
    // can pass the target by up to one paragraph.
    long characters = 0;
    int paragraphs = 0;
};

// Character styles: faces and sizes of an official document.
inline std::vector<SentenceAttributes> Styles()
{
    std::vector<SentenceAttributes> out;
    auto style = [&](const char* face, int size, int weight) {
        SentenceAttributes a;
        a.faceName = Utf8ToGbk(face).text;
        a.sizeCode = size;
        a.weight = weight;
        out.push_back(a);
    };
    // Entry 0 is also the style of paragraph breaks; listing it three times makes the body style
    // come up for 3 of every 7 draws of rng() % size.
    style("宋体", -8, 400); // body: 小四
    style("宋体", -8, 400);
    style("宋体", -8, 400);
    style("仿宋_GB2312", -7, 400); // 四号
    style("楷体", -8, 400);
    style("黑体", -6, 700); // 三号 bold
    style("宋体", 12, 400);
    return out;
}

inline std::unique_ptr<Corpus> BuildCorpus(long targetCharacters, bool layOut)
{
    auto c = std::make_unique<Corpus>();
    c->wf = c->doc.GetWorkForm(0);
    CTextObj& body = *c->wf->GetPage(0)->TextColumn(0);
    ParagraphAttributes para;
    para.firstLineIndent = 2;
    para.lineSpace = 60;
    body.GetRow(0)->SetParagraph(para);

    std::mt19937 rng(2024);
    const std::string hanzi = Utf8ToGbk(kHanzi).text;
    // Each converted character takes two bytes, so the count is bytes / 2 and substr(2 * k, 2)
    // takes exactly one character.
    const size_t hanziCount = hanzi.size() / 2;
    const std::vector<SentenceAttributes> styles = Styles();
    SentenceAttributes latinStyle;
    latinStyle.faceName = "Times New Roman";
    latinStyle.sizeCode = -8;

    TextPosition at;
    while (c->characters < targetCharacters) {
        // A break goes before every paragraph but the first, so N paragraphs get N - 1 breaks.
        if (c->paragraphs > 0)
            at = InsertCells(body, at, std::string("\r\0", 2), styles[0]);
        // rng() % 351 is 0 to 350, so paragraphs run from 50 to 400 units.
        const int length = 50 + static_cast<int>(rng() % 351);
        const SentenceAttributes& style = styles[rng() % styles.size()];
        int written = 0;
        std::string run;
        while (written < length) {
            // Rolls 0–19 give a Latin word (20 %), 20–26 punctuation (7 %), and the rest a Chinese
            // character.
            const unsigned roll = rng() % 100;
            if (roll < 20) {
                // The pending run is flushed first so that cells enter the column in the order
                // they were drawn.
                if (!run.empty()) {
                    at = InsertCells(body, at, ToCells(run, false), style);
                    run.clear();
                }
                std::string word = std::string(" ") + kLatin[rng() % 16] + " ";
                // For example, " page " adds 6, which can carry written past length.
                written += static_cast<int>(word.size());
                at = InsertCells(body, at, ToCells(word, true), latinStyle);
            } else if (roll < 27) {
                run += Utf8ToGbk(kPunct[rng() % 9]).text;
                ++written;
            } else {
                const size_t k = rng() % hanziCount;
                run += hanzi.substr(2 * k, 2);
                ++written;
            }
        }
        if (!run.empty())
            at = InsertCells(body, at, ToCells(run, false), style);
        c->characters += written;
        ++c->paragraphs;
    }
    // Without layout the page count stays unset, so CorpusOfPages always asks for it.
    if (layOut)
        LayoutPendingText(c->doc);
    return c;
}

// The corpus grown until its layout fills `pages` pages.
inline std::unique_ptr<Corpus> CorpusOfPages(int pages)
{
    // About 1,200 characters fill a page of this mix; grow in steps.
    long characters = static_cast<long>(pages) * 1200;
    for (;;) {
        auto c = BuildCorpus(characters, true);
        if (c->wf->PageCount() >= pages)
            return c;
        // Scales by the shortfall plus a margin: 360,000 characters giving 250 of 300 pages leads
        // to 360,000 × 300 / 250 + 2,000 = 434,000. std::max keeps a zero page count from dividing
        // by zero.
        characters = characters * pages / std::max(1, c->wf->PageCount()) + 2000;
    }
}

// The process's largest resident size so far.
inline double PeakMiB()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    // ru_maxrss is in kibibytes on Linux, so dividing by 1024 gives MiB.
    return usage.ru_maxrss / 1024.0;
}

} // namespace mirel::bench
