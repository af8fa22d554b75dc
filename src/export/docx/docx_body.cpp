#include "export/docx/docx_body.h"

#include "model/font_size.h"
#include "model/page.h"
#include "model/work_form.h"
#include "table/table_classes.h"
#include "text/sentence.h"
#include "text/text_obj.h"
#include "text/text_row.h"

#include <algorithm>

namespace mirel::docx {

namespace {

// One row of the body text and where it stands.
struct RowRef {
    const CTextObj* column = nullptr;
    int row = -1; // -1: a page without rows
    int page = 0;
};

std::vector<RowRef> BodyRows(const CWorkForm& wf)
{
    std::vector<RowRef> rows;
    for (int p = 0; p < wf.PageCount(); ++p) {
        const size_t before = rows.size();
        for (const auto& col : wf.GetPage(p)->TextColumns())
            for (int r = 0; r < col->RowCount(); ++r)
                rows.push_back(RowRef { col.get(), r, p });
        if (rows.size() == before)
            rows.push_back(RowRef { nullptr, -1, p });
    }
    return rows;
}

const SentenceAttributes* FirstRunOf(const CWorkForm& wf)
{
    for (int p = 0; p < wf.PageCount(); ++p)
        for (const auto& col : wf.GetPage(p)->TextColumns())
            for (const auto& row : col->Rows())
                for (const auto& s : row->Sentences())
                    if (!s->FollowObj() && s->GetTextLength() > s->TextStart())
                        return &s->Attributes();
    return nullptr;
}

// The line space above the first rows of the body text.
int BodyLineSpace(const CWorkForm& wf)
{
    const CTablePage* page = wf.PageCount() ? wf.GetPage(0) : nullptr;
    const CTextObj* col = page && !page->TextColumns().empty() ? page->TextColumns().front().get() : nullptr;
    return col && col->RowCount() ? std::max(0, col->GetRow(0)->Paragraph().lineSpace) : 20;
}

} // namespace

TextArea BodyTextArea(const CWorkForm& wf)
{
    TextArea a;
    // Where the columns of the first page really stand: they hold the rows.
    const CTablePage* page = wf.PageCount() ? wf.GetPage(0) : nullptr;
    const auto* columns = page ? &page->TextColumns() : nullptr;
    const CTextObj* first = columns && !columns->empty() ? columns->front().get() : nullptr;
    const CTextObj* lastCol = columns && !columns->empty() ? columns->back().get() : nullptr;
    const TextObjAttributes ta = first ? first->TextAttributes() : TextObjAttributes {};
    Rect left { wf.marginLeft, std::max(wf.marginTop, wf.headMargin), wf.pageWidth - wf.marginRight,
        wf.pageHeight - std::max(wf.marginBottom, wf.footMargin) };
    Rect right = left;
    if (first) {
        left = first->GetRect();
        right = lastCol->GetRect();
    }
    const TextObjAttributes tr = lastCol ? lastCol->TextAttributes() : ta;
    const int lineSpace = BodyLineSpace(wf);
    a.left = std::max(0, left.left + ta.leftMargin);
    a.right = std::max(0, wf.pageWidth - (right.right - tr.rightMargin));
    // A column's first row has no line space above it; Word's first line
    // has its whole pitch: the area starts that much higher.
    a.top = std::max(0, left.top + ta.topMargin - lineSpace);
    a.bottom = std::max(0, wf.pageHeight - left.bottom);
    a.leftTwips = Twips(a.left);
    a.rightTwips = Twips(a.right);
    a.topTwips = Twips(a.top);
    a.bottomTwips = Twips(a.bottom);
    // Word measures characters in points, we in tenths of a millimetre: a
    // row that just holds n characters here must hold them there too.
    const int count = std::max(1, first ? static_cast<int>(columns->size()) : wf.columnCount);
    const int width = first ? left.Width() - ta.leftMargin - ta.rightMargin
                            : (wf.pageWidth - a.left - a.right - (count - 1) * wf.columnGap) / count;
    if (const SentenceAttributes* run = FirstRunOf(wf)) {
        const int em = (SizeToHundredthsMm(run->sizeCode) + 5) / 10 + run->charMargin;
        if (em > 0) {
            const int64_t n = width / em;
            const int64_t emTwips = int64_t(HalfPoints(run->sizeCode)) * 10 + Twips(run->charMargin);
            const int64_t need = n * emTwips + 4;
            const int64_t have
                = (Twips(wf.pageWidth) - a.leftTwips - a.rightTwips - (count - 1) * Twips(wf.columnGap)) / count;
            if (need > have)
                a.rightTwips = std::max<int64_t>(0, a.rightTwips - (need - have) * count);
        }
    }
    return a;
}

void WriteWorkFormBody(PartWriter& out, CWorkForm& wf, const std::function<void(XmlOut&)>& section)
{
    const TextArea area = BodyTextArea(wf);
    const std::vector<RowRef> rows = BodyRows(wf);
    DocxContext& ctx = out.Context();

    // Tables of each page by their top, and the other objects.
    std::vector<std::vector<const CTableFrame*>> tables(wf.PageCount());
    for (int p = 0; p < wf.PageCount(); ++p) {
        for (const auto& obj : wf.GetPage(p)->Objects())
            if (const auto* t = DynamicCast<CTableFrame>(obj.get()))
                tables[p].push_back(t);
        std::stable_sort(tables[p].begin(), tables[p].end(),
            [](const CTableFrame* a, const CTableFrame* b) { return a->GetRect().top < b->GetRect().top; });
    }
    std::vector<size_t> nextTable(wf.PageCount(), 0);
    int tablePage = 0; // pages before it have written all their tables

    bool breakOwed = false;
    // The bottom of what was written last on the current page (page units).
    int written = 0;
    bool lastWasTable = false;
    // Writes the tables that stand above `y` on page `p` (all of earlier
    // pages). The room above a table becomes an empty paragraph of that
    // height, so that the table stands where it stood (two tables in a row
    // need one between them anyway, or readers join them).
    auto writeTables = [&](int p, int y) {
        for (; tablePage <= p && tablePage < wf.PageCount(); ++tablePage) {
            auto& list = tables[tablePage];
            size_t& k = nextTable[tablePage];
            while (k < list.size() && (tablePage < p || list[k]->GetRect().top <= y)) {
                const CTableFrame& t = *list[k++];
                const bool owed = breakOwed && tablePage == p;
                const int gap = t.GetRect().top - written;
                if (gap >= 10 || lastWasTable) {
                    ParagraphExtras spacer;
                    spacer.pageBreakBefore = owed;
                    spacer.pitch = std::max(gap, 1);
                    SentenceAttributes tiny;
                    tiny.sizeCode = 1;
                    out.BeginParagraph({}, tiny, nullptr, spacer);
                    out.EndParagraph();
                    out.WriteTable(t, t.GetRect().left - area.left, false);
                } else {
                    out.WriteTable(t, t.GetRect().left - area.left, owed);
                }
                if (tablePage == p)
                    breakOwed = false;
                written = std::max(written, t.GetRect().bottom);
                lastWasTable = true;
            }
            if (tablePage == p)
                break;
        }
    };

    int page = -1;
    for (size_t i = 0; i < rows.size(); ++i) {
        const RowRef& ref = rows[i];
        const bool newPage = ref.page != page;
        if (newPage) {
            page = ref.page;
            breakOwed = page > 0;
            written = area.top + BodyLineSpace(wf);
            if (page > 0)
                ++ctx.pageBreaks;
        }
        const CTextRow* row = ref.row >= 0 ? ref.column->GetRow(ref.row) : nullptr;
        const bool starts = !out.InParagraph() || !row || row->StartsParagraph();
        if (starts) {
            out.EndParagraph();
            const int y = row ? ref.column->GetRect().top + row->GetRect().top : INT32_MAX - 1;
            writeTables(page, y);
            // The paragraph's rows, up to the next paragraph or page without rows.
            ParagraphExtras extras;
            extras.pageBreakBefore = breakOwed;
            breakOwed = false;
            const SentenceAttributes* firstRun = nullptr;
            SentenceAttributes mark;
            ParagraphAttributes para;
            if (row) {
                para = row->Paragraph();
                const CSentence* s0 = row->SentenceCount() ? row->GetSentence(0) : nullptr;
                mark = s0 ? s0->Attributes() : ref.column->TypingAttributes();
                firstRun = s0 ? &s0->Attributes() : nullptr;
                size_t end = i + 1;
                while (end < rows.size() && rows[end].row >= 0
                    && !rows[end].column->GetRow(rows[end].row)->StartsParagraph())
                    ++end;
                int lo = INT32_MAX, hi = 0;
                bool objects = false;
                for (size_t k = i; k < end; ++k) {
                    const CTextRow* rk = rows[k].column->GetRow(rows[k].row);
                    int h = rk->GetRect().Height() + (rows[k].row == 0 ? std::max(0, rk->Paragraph().lineSpace) : 0);
                    lo = std::min(lo, h);
                    hi = std::max(hi, h);
                    for (const auto& s : rk->Sentences())
                        objects = objects || s->FollowObj() != nullptr;
                }
                if (hi > 0) {
                    extras.atLeast = objects || hi - lo > 2;
                    extras.pitch = extras.atLeast ? lo : hi;
                }
            }
            out.BeginParagraph(para, mark, firstRun, extras);
        } else if (newPage) {
            breakOwed = false; // the paragraph runs on across the page
        }
        if (newPage) {
            // The page's floating objects, anchored at its first row.
            for (const auto& obj : wf.GetPage(page)->Objects()) {
                if (DynamicCast<CTableFrame>(obj.get()))
                    continue;
                const Rect r = obj->GetRect().Normalized();
                out.AddDrawingRun(*obj, true, r.left, r.top);
            }
        }
        if (row) {
            for (const auto& s : row->Sentences())
                out.AddSentence(*s);
            written = ref.column->GetRect().top + row->GetRect().bottom;
            lastWasTable = false;
        }
    }
    out.EndParagraph();
    // Tables below the last row.
    breakOwed = false;
    writeTables(wf.PageCount() - 1, INT32_MAX);
    if (wf.GetBackgroundPicture())
        ctx.Drop("背景图片");
    if (section) {
        // A section ends with a paragraph carrying its properties: one too
        // low to take room on the page.
        ParagraphExtras extras;
        extras.pitch = 1;
        extras.section = section;
        SentenceAttributes tiny;
        tiny.sizeCode = 1;
        out.BeginParagraph({}, tiny, nullptr, extras);
        out.EndParagraph();
    }
}

} // namespace mirel::docx
