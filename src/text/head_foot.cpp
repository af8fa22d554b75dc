/*
 * Builds and lays out the text frames that stand on pages beyond the body: one page-number frame
 * per page, plus the work form's header and footer. UTF-8 text is turned into cells via GBK, with
 * each newline becoming a paragraph-mark cell, then inserted into a frame with fresh content and
 * laid out. ApplyPageNumbers rebuilds a page's number frame only when its rectangle or cells
 * differ. PrepareHeadFoot re-places the form's single header and footer for the page about to be
 * drawn.
 */
#include "text/head_foot.h"

#include "model/page.h"
#include "model/work_form.h"
#include "platform/cells.h"
#include "platform/gbk.h"
#include "text/sentence.h"
#include "text/text_edit.h"
#include "text/text_frame.h"
#include "text/text_layout.h"
#include "text/text_row.h"

#include <memory>
#include <string_view>

namespace mirel {

namespace {

// UTF-8 text as cells, "\n" as paragraph marks.
std::string CellsOf(std::string_view utf8)
{
    std::string cells;
    size_t from = 0;
    while (true) {
        const size_t nl = utf8.find('\n', from);
        // Without a further newline, npos as the count takes the rest. "a\nb" gives parts "a" and
        // "b" with a mark between them. A trailing newline yields a final empty part, so the cells
        // end with a mark.
        const std::string_view part = utf8.substr(from, nl == std::string_view::npos ? nl : nl - from);
        cells += ToCells(Utf8ToGbk(part).text, false);
        if (nl == std::string_view::npos)
            break;
        cells += std::string("\r\0", 2);
        from = nl + 1;
    }
    return cells;
}

void SetAlignment(CTextObj& obj, int alignment)
{
    // Line space is set to 0, and every row the frame already holds takes the same paragraph as
    // the default.
    ParagraphAttributes p = obj.DefaultParagraph();
    p.alignment = alignment;
    p.lineSpace = 0;
    obj.SetDefaultParagraph(p);
    for (const auto& row : obj.Rows())
        row->SetParagraph(p);
}

} // namespace

void ApplyPageNumbers(CWorkForm& wf, ViewContext* view)
{
    for (int i = 0; i < wf.PageCount(); ++i) {
        CTablePage& page = *wf.GetPage(i);
        const std::string text = wf.PageNumberText(i);
        // Empty number text removes any frame the page has.
        if (text.empty()) {
            if (page.NumberFrame())
                page.SetNumberFrame(nullptr);
            continue;
        }
        // Stays 1 unless PageNumberRect writes an alignment through the pointer.
        int alignment = 1;
        const Rect r = wf.PageNumberRect(i, &alignment);
        const std::string cells = CellsOf(text);
        // The old frame is kept only when both its rectangle and its cells match exactly.
        if (const CTextFrame* old = page.NumberFrame())
            if (old->GetRect() == r && GetAllCells(*old) == cells)
                continue;
        auto frame = std::make_unique<CTextFrame>();
        frame->SetRect(r.left, r.top, r.right, r.bottom);
        frame->SetPage(&page);
        frame->SetPageIndex(i);
        SentenceAttributes attrs;
        // The numbers of official documents: a size-4 (14 pt) face.
        if (wf.pageNumberFormat == 7)
            attrs.sizeCode = 14;
        // Content is reset first so that SetAlignment reaches the rows of the new content.
        frame->ResetContent(attrs);
        SetAlignment(*frame, alignment);
        InsertCells(*frame, {}, cells, attrs);
        frame->SetNeedsLayout(true);
        LayoutText(*frame, view);
        page.SetNumberFrame(std::move(frame));
    }
}

void PrepareHeadFoot(const CTablePage& page, ViewContext* view)
{
    CWorkForm* wf = page.GetWorkForm();
    if (!wf)
        return;
    const Rect content = wf->GetContentRect();
    for (CPageHeadFoot* hf : { wf->GetHeader(), wf->GetFooter() }) {
        if (!hf)
            continue;
        // The header and footer are shared by all pages, so their page index must be set again for
        // each page before drawing it.
        hf->SetPageIndex(wf->IndexOfPage(&page));
        hf->PlaceHeadFoot(content.left, content.right, wf->pageHeight, wf->headMargin, wf->footMargin);
        // Placed twice: first so layout sees the current width, then again because the height
        // depends on the laid-out text.
        if (hf->NeedsLayout()) {
            LayoutText(*hf, view);
            // Its height follows the text it now holds.
            hf->PlaceHeadFoot(content.left, content.right, wf->pageHeight, wf->headMargin, wf->footMargin);
        }
    }
}

CPageHeadFoot* InstallHeadFoot(CWorkForm& wf, bool header, const char* utf8)
{
    auto hf = std::make_unique<CPageHeadFoot>();
    hf->SetHeader(header);
    const Rect content = wf.GetContentRect();
    // The height of 60 is provisional; PlaceHeadFoot after layout sets the real one.
    hf->SetRect(content.left, 0, content.right, 60);
    if (utf8 && *utf8)
        InsertCells(*hf, {}, CellsOf(utf8), hf->TypingAttributes());
    hf->SetNeedsLayout(true);
    LayoutText(*hf);
    hf->PlaceHeadFoot(content.left, content.right, wf.pageHeight, wf.headMargin, wf.footMargin);
    // Pointer taken before ownership moves into the work form, which then holds the object.
    CPageHeadFoot* raw = hf.get();
    if (header)
        wf.SetHeader(std::move(hf));
    else
        wf.SetFooter(std::move(hf));
    return raw;
}

} // namespace mirel
