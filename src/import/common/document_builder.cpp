/*
 * Appends imported content to a text object and sets up the work form around it. TextAppender
 * holds GBK text in pending_ while successive runs share a format, and inserts each held run as
 * one insertion at the end of the target. Paragraph ends, inline objects and Finish flush that
 * text first, so content keeps its order. ApplyPageSetup filters sizes and margins before giving
 * them to the work form. LayOutImported runs the waiting layout once, after reading is done.
 */
#include "import/common/document_builder.h"

#include "model/basic_obj.h"
#include "model/page.h"
#include "model/work_form.h"
#include "platform/cells.h"
#include "text/text_edit.h"
#include "text/text_obj.h"
#include "text/text_row.h"

#include <algorithm>

namespace mirel::import {

TextAppender::TextAppender(CTextObj& target)
    : target_(target)
{
}

void TextAppender::Flush()
{
    // With nothing held, no insertion is made and wrote_ keeps its value.
    if (pending_.empty())
        return;
    InsertCells(target_, target_.EndPosition(), ToCells(pending_, false), pendingAttrs_);
    pending_.clear();
    wrote_ = true;
}

void TextAppender::Text(std::string_view gbk, const SentenceAttributes& attrs)
{
    if (gbk.empty())
        return;
    // A run whose format differs forces the held text out first, so each insertion carries one set
    // of attributes; e.g. "ab" bold, "cd" bold, then "e" plain gives two insertions, "abcd" and
    // "e".
    if (!pending_.empty() && !pendingAttrs_.SameFormat(attrs))
        Flush();
    // A new buffer takes the attributes of its first run; later runs of the same format only add
    // bytes.
    if (pending_.empty())
        pendingAttrs_ = attrs;
    pending_.append(gbk);
}

void TextAppender::EndParagraph(const ParagraphAttributes& para, const SentenceAttributes& attrs)
{
    Flush();
    // The last row is the paragraph being ended, since every paragraph stays one row until layout;
    // it gets para before its two-byte mark (carriage return, zero) goes in.
    if (target_.RowCount() > 0)
        target_.GetRow(target_.RowCount() - 1)->SetParagraph(para);
    InsertCells(target_, target_.EndPosition(), std::string_view("\r\0", 2), attrs);
    wrote_ = true;
}

void TextAppender::Object(std::unique_ptr<CBasicObj> object, const SentenceAttributes& attrs)
{
    Flush();
    InsertInlineObject(target_, target_.EndPosition(), object, attrs);
    wrote_ = true;
}

void TextAppender::Finish(const ParagraphAttributes& para)
{
    // Flushing first puts the last run into the row that then receives para.
    Flush();
    if (target_.RowCount() > 0)
        target_.GetRow(target_.RowCount() - 1)->SetParagraph(para);
}

void ApplyPageSetup(CWorkForm& wf, const PageSetup& page)
{
    // A page smaller than 1 cm or larger than 10 m is no page.
    if (page.width >= 100 && page.width <= 100000)
        wf.pageWidth = page.width;
    if (page.height >= 100 && page.height <= 100000)
        wf.pageHeight = page.height;
    // A margin is taken only from 0 to 100000 units; -1 or any other value outside that keeps the
    // current margin, e.g. left -1 keeps marginLeft.
    auto pick = [](int given, int current) { return given >= 0 && given <= 100000 ? given : current; };
    wf.SetMargins(pick(page.left, wf.marginLeft), pick(page.top, wf.marginTop), pick(page.right, wf.marginRight),
        pick(page.bottom, wf.marginBottom));
    // Each page's columns are laid out again so they follow the new size and margins.
    for (int i = 0; i < wf.PageCount(); ++i)
        if (CTablePage* p = wf.GetPage(i))
            p->LayoutColumns(nullptr);
}

CTextObj* BodyStart(CWorkForm& wf)
{
    // The work form's column 0 comes first; failing that, the first page with any text column
    // gives its first column.
    if (CTextObj* column = wf.FindTextColumn(0))
        return column;
    for (int i = 0; i < wf.PageCount(); ++i)
        if (const CTablePage* page = wf.GetPage(i); page && !page->TextColumns().empty())
            return page->TextColumns().front().get();
    return nullptr;
}

void LayOutImported(CWorkForm& wf)
{
    LayoutPendingText(wf);
}

} // namespace mirel::import
