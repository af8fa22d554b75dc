/*
 * Gives find and replace the table cells to search and a way to enter one of them. CellTexts walks
 * each page's tables in page order and collects the text of every cell the table tool lets the
 * user edit. EnterText then selects the found cell and starts its editing. A target outside any
 * table goes to the text tool after the table is left. Without a table tool, the text tool edits
 * the target directly.
 */
#include "view/table/table_find.h"

#include "model/page.h"
#include "model/work_form.h"
#include "platform/cells.h"
#include "table/cell_attributes.h"
#include "table/table_classes.h"
#include "text/text_flow.h"
#include "view/page/work_form_view.h"
#include "view/table/table_tool.h"
#include "view/text/find_replace.h"
#include "view/text/text_tool.h"

namespace mirel {

namespace {

// The cells of a cell as its editing will show them: the number as typed
// while a format shows another text, else the text itself.
std::string CellsOfCell(CTableCell& cell)
{
    // A cell whose applied format shows another text is searched by its raw text, so a match lines
    // up with what its editing shows and not with the formatted display.
    if (const CCell_Attrib* format = cell.Format(); format && format->IsApplied())
        return CTableCell::CellsOfText(cell.RawText());
    const TextFlow flow(cell);
    return flow.Cells(0, flow.Length());
}

std::vector<FindText> CellTexts(CTableView& view, const FindOptions& options)
{
    std::vector<FindText> texts;
    const CWorkForm* wf = view.GetWorkForm();
    const CTableTool* tool = TableToolOf(view);
    if (!wf || !tool)
        return texts;
    auto add = [&](CTableCell* cell) {
        if (cell && tool->MayEdit(view, *cell))
            texts.push_back(FindText { TextTarget { cell }, CellsOfCell(*cell) });
    };
    for (int p = 0; p < wf->PageCount(); ++p)
        for (const auto& obj : wf->GetPage(p)->Objects()) {
            const auto* table = DynamicCast<CTableFrame>(obj.get());
            if (!table)
                continue;
            // byColumns walks each table column by column, else row by row; a missing row or
            // column is skipped.
            const int lines = options.byColumns ? table->ColumnCount() : table->RowCount();
            for (int i = 0; i < lines; ++i) {
                const CTableRC* line = options.byColumns ? table->GetColumnAt(i) : table->GetRowAt(i);
                if (line)
                    for (CTableCell* cell : line->Cells())
                        add(cell);
            }
        }
    return texts;
}

bool EnterText(CTableView& view, CTextTool& text, const TextTarget& target)
{
    CTableTool* tool = TableToolOf(view);
    auto* cell = DynamicCast<CTableCell>(target.object);
    auto* table = cell ? DynamicCast<CTableFrame>(cell->GetParent()) : nullptr;
    if (!tool) {
        text.EditText(view, target, 0);
    } else if (table) {
        tool->SelectCell(view, *table, cell);
        // A cell that cannot be edited ends the entry with false, and the current tool stays as it
        // was.
        if (!tool->EditCurrentCell(view, 0))
            return false;
        view.SetCurrentTool(&text);
    } else {
        tool->LeaveTable(view);
        view.SetCurrentTool(&text);
        text.EditText(view, target, 0);
    }
    // Entry succeeds only when the text tool now targets exactly the found object.
    return text.Target() == target;
}

} // namespace

void InstallTableFind()
{
    SetFindTexts(FindTexts { CellTexts, EnterText });
}

} // namespace mirel
