// The table tool's place in a view and the table commands: inserting a
// table, the number formats of the selected cells, and Delete, Shift with
// the arrows for cells.
#include "model/mirel_data.h"
#include "model/page.h"
#include "model/work_form.h"
#include "platform/prompt.h"
#include "table/cell_attributes.h"
#include "table/cell_format_commands.h"
#include "table/table_classes.h"
#include "table/table_edit.h"
#include "table/table_formats.h"
#include "text/flow_geometry.h"
#include "text/text_flow.h"
#include "text/text_layout.h"
#include "view/dialogs/insert_table_dialog.h"
#include "view/page/command_ids.h"
#include "view/page/context_menu.h"
#include "view/page/work_form_view.h"
#include "view/table/table_actions.h"
#include "view/table/table_find.h"
#include "view/table/table_property_commands.h"
#include "view/table/table_structure_commands.h"
#include "view/table/table_tool.h"
#include "view/text/text_tool.h"

#include <QApplication>
#include <QCursor>
#include <algorithm>

namespace mirel {

namespace {

using InsertTableRunner = std::function<std::optional<NewTableSize>(CTableView&)>;
using NumberFormatRunner = std::function<std::optional<CellFormatChoice>(CTableView&, const CellFormatChoice&)>;

InsertTableRunner& InsertRunner()
{
    static InsertTableRunner runner;
    return runner;
}

std::function<void(InsertTableDialog&)>& InsertDriver()
{
    static std::function<void(InsertTableDialog&)> driver;
    return driver;
}

NumberFormatRunner& FormatRunner()
{
    static NumberFormatRunner runner;
    return runner;
}

std::optional<NewTableSize> AskTableSize(CTableView& view)
{
    if (InsertRunner())
        return InsertRunner()(view);
    InsertTableDialog dialog(&view);
    if (InsertDriver())
        InsertDriver()(dialog);
    else
        dialog.exec();
    if (dialog.result() != QDialog::Accepted)
        return std::nullopt;
    return dialog.Value();
}

int Protection(const CTableView& view)
{
    const CMirelData* doc = view.GetDocumentData();
    return doc ? doc->GetProtectType() : 0;
}

// The table whose cells the table tool has selected (null when none).
CTableFrame* SelectedTable(const CTableView& view)
{
    const CTableTool* tool = TableToolOf(view);
    CTableFrame* table = tool ? tool->Table(view) : nullptr;
    return table && !table->SelectedCells().empty() ? table : nullptr;
}

// Cells selected while none is being edited, the table tool current.
bool CellsSelectedNotEditing(const CTableView& view)
{
    const CTableTool* tool = TableToolOf(view);
    return tool && view.CurrentTool() == tool && SelectedTable(view) != nullptr;
}

// Where a new table goes: at the left of the body text, at the height of
// the body caret when it stands on the current page, else at the top of
// the text.
Point NewTablePlace(CTableView& view, CTablePage& page)
{
    Point at { 200, 200 };
    if (!page.TextColumns().empty()) {
        const Rect col = page.TextColumns().front()->GetPageRect();
        at = Point { col.left, col.top };
    }
    const CTextTool* text = TextToolOf(view);
    if (text && text->Target().IsBody() && view.GetWorkForm()) {
        const TextFlow flow(*view.GetWorkForm());
        if (const std::optional<PageRect> caret = CaretRect(flow, text->Caret(), false); caret && caret->page == &page)
            at.y = caret->rect.top;
    }
    return at;
}

void InsertTable(CTableView& view)
{
    CTablePage* page = view.GetCurrentPage();
    CWorkForm* wf = view.GetWorkForm();
    if (!page || !wf || Protection(view) != 0)
        return;
    const std::optional<NewTableSize> size = AskTableSize(view);
    if (!size || size->rows < 1 || size->columns < 1)
        return;
    const int rows = std::min(size->rows, 9999);
    const int columns = std::min(size->columns, 100);
    if (rows * columns > 6000)
        ShowComponentMessage("由于表元数目太多，生成新表格可能需要比较长的时间。", PromptIcon::Error);
    const int w = std::max(size->columnWidth, 30);
    const int h = std::max(size->rowHeight, 12);
    if (CTableTool* tool = TableToolOf(view))
        tool->LeaveTable(view);
    if (CTextTool* text = TextToolOf(view))
        text->Cancel(view);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const Point at = NewTablePlace(view, *page);
    std::unique_ptr<CTableFrame> created
        = CTableFrame::Create(rows, columns, Rect { at.x, at.y, at.x + columns * w, at.y + rows * h });
    created->tableNumber = static_cast<uint16_t>(NextTableNumber(*wf));
    auto* table = static_cast<CTableFrame*>(page->AddObject(std::move(created)));
    table->ForEachInner([&view](CBasicObj& inner) {
        if (auto* cell = DynamicCast<CTableCell>(&inner))
            LayoutText(*cell, &view);
    });
    if (size->format >= 0 && size->format < kTableFormatCount) {
        // Part of the new table: undo takes the table away with its look.
        TableEdit look(table);
        ApplyTableFormat(*table, look, &view, size->format);
    }
    QApplication::restoreOverrideCursor();
    if (UndoManager* undo = UndoManagerOf(view))
        undo->Record(std::make_unique<TablePlacedAction>(*page, *table), kUndoNewAction);
    if (CMirelData* doc = view.GetDocumentData())
        doc->SetModified(true);
    // The new table is selected, its first cell current with the caret.
    if (CTableTool* tool = TableToolOf(view)) {
        tool->SelectCell(view, *table, table->CellAt(0, 0));
        view.SetCurrentTool(tool);
        if (tool->EditCurrentCell(view, 0))
            view.SetCurrentTool(TextToolOf(view));
    }
    table->Invalidate(&view);
}

// Runs a change of the selected cells' contents as one undo step.
template <typename Change> void ChangeSelectedCells(CTableView& view, Change change)
{
    CTableFrame* table = SelectedTable(view);
    CTableTool* tool = TableToolOf(view);
    if (!table || !tool || Protection(view) == 1)
        return;
    tool->FinishEditing(view);
    const std::vector<CTableCell*> cells = table->SelectedCells();
    CellsChange record(UndoManagerOf(view), cells);
    if (change(*table, cells) > 0) {
        record.Commit();
        if (CMirelData* doc = view.GetDocumentData())
            doc->SetModified(true);
    }
    table->Invalidate(&view);
}

// Replaces a command of the view by one that runs `ours` while `when`
// holds and the former command otherwise.
void Chain(CommandTable& commands, int id, std::function<bool()> when, std::function<void()> ours,
    std::function<bool()> oursEnabled = nullptr)
{
    const Command* found = commands.Find(id);
    Command former;
    former.id = id;
    if (found)
        former = *found;
    Command chained = former;
    chained.run = [former, when, ours] {
        if (when())
            ours();
        else if (former.run)
            former.run();
    };
    chained.enabled = [former, when, oursEnabled] {
        if (when())
            return !oursEnabled || oursEnabled();
        return former.run && (!former.enabled || former.enabled());
    };
    commands.Add(std::move(chained));
}

} // namespace

CTableTool* TableToolOf(const CTableView& view)
{
    for (const auto& tool : view.ClickTools())
        if (auto* table = dynamic_cast<CTableTool*>(tool.get()))
            return table;
    return nullptr;
}

void SetInsertTableDialogRunner(InsertTableRunner runner)
{
    InsertRunner() = std::move(runner);
}

void SetInsertTableDialogDriver(std::function<void(InsertTableDialog&)> driver)
{
    InsertDriver() = std::move(driver);
}

void SetNumberFormatDialogRunner(NumberFormatRunner runner)
{
    FormatRunner() = std::move(runner);
}

void InstallTableEditing(CTableView& view)
{
    view.AddClickTool(std::make_unique<CTableTool>());
    // The context menu offers the cells' entries for the table whose cells
    // the table tool has selected.
    SetSelectedCellsQuery([](const CTableView& v, const CBasicObj& obj) {
        const CTableTool* tool = TableToolOf(v);
        const CTableFrame* table = tool ? tool->Table(v) : nullptr;
        return table == &obj && table->CurrentCell() != nullptr;
    });
    if (CTextTool* text = TextToolOf(view)) {
        // Inside a cell the table sees the keys first and learns when the
        // text tool leaves the cell.
        text->SetKeyFilter([](CTableView& v, int key, unsigned flags) {
            CTableTool* tool = TableToolOf(v);
            return tool && tool->FilterKey(v, key, flags);
        });
        text->SetLeaveHook([](CTableView& v, const TextTarget& left) {
            if (CTableTool* tool = TableToolOf(v))
                tool->TextLeft(v, left.object);
        });
    }
    InstallTableFind();
    CommandTable& commands = view.Commands();
    InstallTableStructureCommands(view);
    Command insert;
    insert.id = kCmdInsertTable;
    insert.text = "表格(&F)...";
    insert.run = [&view] { InsertTable(view); };
    insert.enabled = [&view] { return view.GetWorkForm() != nullptr && Protection(view) == 0; };
    commands.Add(std::move(insert));

    // The number formats of the selected cells.
    const struct {
        int id;
        const char* text;
    } styles[] = {
        { kCurrencyStyle, "货币样式" },
        { kThousandsStyle, "千位分隔样式" },
        { kPercentStyle, "百分比样式" },
        { kMoreDecimals, "增加小数位数" },
        { kFewerDecimals, "减少小数位数" },
    };
    for (const auto& style : styles) {
        const int id = style.id;
        Command command;
        command.id = id;
        command.text = style.text;
        command.run = [&view, id] {
            ChangeSelectedCells(view, [&view, id](CTableFrame& table, const std::vector<CTableCell*>&) {
                return ApplyCellFormatCommand(table, &view, id);
            });
        };
        command.enabled = [&view] { return SelectedTable(view) != nullptr && Protection(view) != 1; };
        commands.Add(std::move(command));
    }

    // The value page of the cell properties for selected cells.
    Chain(
        commands, kCmdObjectProperties, [&view] { return SelectedTable(view) != nullptr; },
        [&view] {
            CTableFrame* table = SelectedTable(view);
            if (!table || Protection(view) != 0)
                return;
            const CTableCell* current = table->CurrentCell() ? table->CurrentCell() : table->SelectedCells().front();
            std::optional<CellFormatChoice> choice;
            if (FormatRunner()) {
                choice = FormatRunner()(view, ChoiceOf(current->Format()));
            } else {
                // The cell sheet: the page showing on OK is applied; the
                // value page here, the others by the sheet's commands.
                const std::optional<CellSheetChoice> sheet = AskCellSheet(view, *table, ChoiceOf(current->Format()));
                if (!sheet)
                    return;
                if (sheet->page != kCellValuePage) {
                    ApplyCellSheet(view, *table, sheet->values, sheet->page);
                    return;
                }
                choice = sheet->values.format;
            }
            if (!choice)
                return;
            ChangeSelectedCells(view, [&view, &choice](CTableFrame&, const std::vector<CTableCell*>& cells) {
                int changed = 0;
                for (CTableCell* cell : cells) {
                    if (cell->GetLock() != 0)
                        continue;
                    cell->SetFormat(&view, MakeCellFormat(*choice));
                    ++changed;
                }
                return changed;
            });
        },
        [&view] { return Protection(view) == 0; });

    // The table sheet for a table selected as an object.
    Chain(
        commands, kCmdObjectProperties,
        [&view] {
            return SelectedTable(view) == nullptr && view.Selection().size() == 1
                && DynamicCast<CTableFrame>(view.Selection().front()) != nullptr;
        },
        [&view] { ShowTableSheet(view, *DynamicCast<CTableFrame>(view.Selection().front())); });

    // Delete and Backspace clear the selected cells that may be cleared.
    Chain(
        commands, cmd::kDelete, [&view] { return CellsSelectedNotEditing(view); },
        [&view] {
            const bool fillIn = Protection(view) == 2;
            ChangeSelectedCells(view, [&view, fillIn](CTableFrame&, const std::vector<CTableCell*>& cells) {
                int cleared = 0;
                for (CTableCell* cell : cells) {
                    if (cell->GetLock() != 0 || (fillIn && !cell->Attributes().formula.empty()))
                        continue;
                    cell->ClearCell(&view);
                    ++cleared;
                }
                return cleared;
            });
        },
        [&view] { return Protection(view) != 1; });

    // Shift with the arrows extends the selection of cells.
    const struct {
        int id;
        int dRow;
        int dColumn;
    } extends[] = {
        { cmd::kExtendLeft, 0, -1 },
        { cmd::kExtendRight, 0, 1 },
        { cmd::kExtendUp, -1, 0 },
        { cmd::kExtendDown, 1, 0 },
    };
    for (const auto& e : extends) {
        const int dRow = e.dRow;
        const int dColumn = e.dColumn;
        Chain(
            commands, e.id, [&view] { return CellsSelectedNotEditing(view); },
            [&view, dRow, dColumn] {
                if (CTableTool* tool = TableToolOf(view))
                    tool->ExtendSelection(view, dRow, dColumn);
            });
    }
}

} // namespace mirel
