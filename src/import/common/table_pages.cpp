#include "import/common/table_pages.h"

#include "model/work_form.h"
#include "table/table_classes.h"
#include "table/table_split.h"
#include "text/sentence.h"
#include "text/text_edit.h"
#include "text/text_layout.h"
#include "text/text_row.h"

#include <memory>
#include <string_view>

namespace mirel::import {

namespace {

// The grid row at which a table whose top stands `room` units above the
// bottom of its column must be cut: the last row starting within the room;
// 0 when even its first row does not fit.
int CutRow(const CTableFrame& table, int room)
{
    int cut = 0;
    for (int k = 1; k < table.RowCount(); ++k) {
        const CTableRC* row = table.GetRowAt(k);
        if (!row || row->Cells().empty())
            continue;
        if (row->Cells().front()->GetRect().top - table.GetRect().top > room)
            break;
        cut = k;
    }
    return cut;
}

// Cuts the first table of the column that runs past its bottom; true when
// one was cut.
bool CutFirstTallTable(CTextObj& column)
{
    const Rect area = column.GetRect();
    const int limit = area.bottom - area.top;
    for (int r = 0; r < column.RowCount(); ++r) {
        CTextRow* row = column.GetRow(r);
        if (row->GetRect().bottom <= limit)
            continue;
        for (int si = 0; si < row->SentenceCount(); ++si) {
            CSentence* s = row->GetSentence(si);
            auto* table = DynamicCast<CTableFrame>(s->FollowObj());
            if (!table)
                continue;
            const Rect t = table->GetRect();
            const int top = row->GetRect().bottom - (t.bottom - t.top);
            const int cut = CutRow(*table, limit - top);
            if (cut <= 0)
                continue;
            std::unique_ptr<CTableFrame> rest = SplitTable(*table, nullptr, cut, true);
            if (!rest)
                continue;
            const SentenceAttributes attrs = s->Attributes();
            const TextPosition after
                = InsertCells(column, TextPosition { r, si, 2 }, std::string_view("\r\0", 2), attrs);
            std::unique_ptr<CBasicObj> object = std::move(rest);
            InsertInlineObject(column, after, object, attrs);
            return true;
        }
    }
    return false;
}

} // namespace

int ContinueTallTables(CWorkForm& wf)
{
    int cuts = 0;
    std::size_t from = 0;
    // Every cut moves rows of a table on: at most one cut a grid row.
    for (int guard = 0; guard < 1'000'000; ++guard) {
        const std::vector<CTextObj*> chain = FlowChain(wf);
        bool cut = false;
        for (std::size_t i = from; i < chain.size() && !cut; ++i) {
            if (CutFirstTallTable(*chain[i])) {
                cut = true;
                from = i;
                ++cuts;
                LayoutBodyText(wf);
            }
        }
        if (!cut)
            break;
    }
    return cuts;
}

} // namespace mirel::import
