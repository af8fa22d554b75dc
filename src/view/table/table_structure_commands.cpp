// The commands that change a table's structure and look: rows and columns
// inserted and deleted, cells merged and split, row heights and column
// widths by the keys and by their dialogs, equal heights and widths, the
// appearance formats and the lock of cells. Each is one undo step; a
// command its rule refuses records nothing and leaves the document
// unmodified.
#include "view/table/table_structure_commands.h"

#include "model/mirel_data.h"
#include "model/page.h"
#include "model/work_form.h"
#include "platform/prompt.h"
#include "table/cells_between_tables.h"
#include "table/table_borders.h"
#include "table/table_classes.h"
#include "table/table_edit.h"
#include "table/table_formats.h"
#include "table/table_split.h"
#include "table/table_structure.h"
#include "text/sentence.h"
#include "view/dialogs/table_size_dialog.h"
#include "view/page/work_form_view.h"
#include "view/table/table_actions.h"
#include "view/table/table_edit_action.h"
#include "view/table/table_format_dialog.h"
#include "view/table/table_tool.h"
#include "view/text/text_tool.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QPushButton>
#include <QSpinBox>
#include <cmath>

namespace mirel {

namespace {

// Holds the split-cell dialog replacement that SetSplitCellDialogRunner installs. It is a
// function-local static so it exists on first use. While it is empty, AskSplit builds and shows
// its own dialog.
std::function<std::optional<std::pair<int, int>>(CTableView&, int, int)>& SplitRunner()
{
    static std::function<std::optional<std::pair<int, int>>(CTableView&, int, int)> runner;
    return runner;
}

// Holds the same kind of replacement for the table format dialog. When set, the format command
// takes its answer in place of running TableFormatDialog.
std::function<std::optional<int>(CTableView&, int)>& FormatRunner()
{
    static std::function<std::optional<int>(CTableView&, int)> runner;
    return runner;
}

// When set, AskSize hands it the constructed dialog instead of calling exec(). The driver must
// therefore accept or reject the dialog itself, because AskSize only reads the result it leaves.
std::function<void(TableSizeDialog&)>& SizeDriver()
{
    static std::function<void(TableSizeDialog&)> driver;
    return driver;
}

// Gives the document's protection type, or 0 when the view has no document. Every command here
// refuses any nonzero value, except the lock command, which refuses only 2.
int Protection(const CTableView& view)
{
    const CMirelData* doc = view.GetDocumentData();
    return doc ? doc->GetProtectType() : 0;
}

// The table whose cells are selected, with a current cell.
CTableFrame* Selected(const CTableView& view)
{
    // Returns null unless the table tool yields a table that has both a current cell and a
    // non-empty selection. Callers can therefore use CurrentCell() and SelectedCells().front()
    // without further checks.
    const CTableTool* tool = TableToolOf(view);
    CTableFrame* table = tool ? tool->Table(view) : nullptr;
    return table && table->CurrentCell() && !table->SelectedCells().empty() ? table : nullptr;
}

// One cell selected and current (the rule of most structure commands).
bool OneCell(const CTableView& view)
{
    // Also demands no protection, so this one test serves as the enabled rule for splitting cells
    // and tables, the line tools and the keyboard size commands.
    const CTableFrame* t = Selected(view);
    return t && t->SelectedCells().size() == 1 && Protection(view) == 0;
}

GridIndex Current(const CTableFrame& t)
{
    // Only called after Selected or OneCell has ensured that a current cell exists.
    return t.IndexOfCell(t.CurrentCell());
}

// Runs `op` on the selected table as one undo step. The current cell is
// selected alone afterwards unless `keepSelection`.
void Run(CTableView& view, const std::function<bool(CTableFrame&, TableEdit&)>& op, bool keepSelection = false)
{
    // Does nothing under protection or without a table and tool, so no undo step is recorded and
    // the modified flag stays as it was.
    CTableFrame* table = Selected(view);
    CTableTool* tool = TableToolOf(view);
    if (!table || !tool || Protection(view) != 0)
        return;
    // Pending cell editing is finished before the TableEdit is created, so text typed into a cell
    // is in place before the edit begins.
    tool->FinishEditing(view);
    // The table is invalidated both before and after the operation, so the area it covered before
    // the change is redrawn as well as the area it covers after.
    table->Invalidate(&view);
    TableEdit edit(table);
    // A step is recorded only when `op` returns true and the edit is not empty. A true result with
    // an empty edit leaves both the undo history and the modified flag unchanged.
    if (op(*table, edit) && !edit.Empty()) {
        RecordTableEdit(UndoManagerOf(view), std::move(edit));
        if (CMirelData* doc = view.GetDocumentData())
            doc->SetModified(true);
    }
    // Reselecting only the current cell drops any multi-cell selection. SetQuickBorderLines passes
    // keepSelection, so its selection survives the change.
    if (table->CurrentCell() && !keepSelection)
        tool->SelectCell(view, *table, table->CurrentCell());
    table->Invalidate(&view);
    view.update();
}

// Returns the chosen (rows, columns) pair. An installed runner's answer is returned as it is,
// without being held to the limits.
std::optional<std::pair<int, int>> AskSplit(CTableView& view, int rowLimit, int columnLimit)
{
    if (SplitRunner())
        return SplitRunner()(view, rowLimit, columnLimit);
    QDialog dialog(&view);
    dialog.setWindowTitle(QStringLiteral("分解表元"));
    auto* form = new QFormLayout(&dialog);
    auto* rows = new QSpinBox(&dialog);
    auto* columns = new QSpinBox(&dialog);
    // std::max keeps each range at least 1..1 when a limit is 0 or less. For example, limits 5 and
    // 1 give rows 1..5 starting at 2, and columns 1..1 starting at 1.
    rows->setRange(1, std::max(rowLimit, 1));
    columns->setRange(1, std::max(columnLimit, 1));
    rows->setValue(std::min(2, std::max(rowLimit, 1)));
    columns->setValue(std::min(2, std::max(columnLimit, 1)));
    form->addRow(QStringLiteral("行数:"), rows);
    form->addRow(QStringLiteral("列数:"), columns);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    // When both limits are 1 or less, the boxes and OK are disabled. Only Cancel can then close
    // the dialog, and the command ends without a change.
    const bool none = rowLimit <= 1 && columnLimit <= 1;
    rows->setEnabled(!none);
    columns->setEnabled(!none);
    buttons->button(QDialogButtonBox::Ok)->setEnabled(!none);
    form->addRow(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return std::pair { rows->value(), columns->value() };
}

// The row-height (rows) or column-width dialog: the value in 0.1 mm, or
// nothing on Cancel; `shown` < 0 leaves the box empty.
std::optional<int> AskSize(CTableView& view, bool rows, int shown)
{
    TableSizeDialog dialog(rows, shown, &view);
    if (SizeDriver())
        SizeDriver()(dialog);
    else
        dialog.exec();
    // The result is checked the same way after a driver or after exec(). A driver that neither
    // accepts nor rejects leaves the result unaccepted, which yields nothing.
    if (dialog.result() != QDialog::Accepted)
        return std::nullopt;
    return dialog.Value();
}

// The grid range from the top-left to the bottom-right selected cell.
std::pair<GridIndex, GridIndex> SelectedRange(const CTableFrame& t)
{
    // `lo` starts at the row and column counts and `hi` at -1, so the first cell replaces both,
    // and every span counts as at least 1. Example: a cell at (1,2) spanning 2 rows and 1 column
    // plus a cell at (3,0) give lo (1,0) and hi (3,2).
    GridIndex lo { t.RowCount(), t.ColumnCount() }, hi { -1, -1 };
    for (const CTableCell* c : t.SelectedCells()) {
        const GridIndex at = t.IndexOfCell(c);
        const GridSpan span = t.SpanOfCell(c);
        lo = { std::min(lo.row, at.row), std::min(lo.column, at.column) };
        hi = { std::max(hi.row, at.row + std::max(span.rows, 1) - 1),
            std::max(hi.column, at.column + std::max(span.columns, 1) - 1) };
    }
    return { lo, hi };
}

// Works on every row or column that the selection's range covers, each set to the one size
// entered.
void SizeDialog(CTableView& view, bool rows)
{
    CTableFrame* table = Selected(view);
    if (!table || Protection(view) != 0)
        return;
    const auto [lo, hi] = SelectedRange(*table);
    const int first = rows ? lo.row : lo.column;
    const int last = rows ? hi.row : hi.column;
    auto size = [&](int i) { return rows ? RowHeight(*table, i) : ColumnWidth(*table, i); };
    // The box shows the first size unless some row or column differs from it by more than 2, in
    // which case the box is left empty. Example: widths 300, 301 and 305 give -1, because 305 -
    // 300 = 5.
    int shown = size(first);
    for (int i = first; i <= last; ++i)
        if (std::abs(size(i) - shown) > 2)
            shown = -1;
    const std::optional<int> value = AskSize(view, rows, shown);
    if (!value)
        return;
    // Out-of-range values are refused after the dialog closes and before Run. The message is shown
    // and nothing is recorded.
    if (rows && *value <= 11) {
        ShowComponentMessage("你设置的行高太小！", PromptIcon::Error);
        return;
    }
    if (!rows && (*value < 12 || *value > kMaxKeyboardSize)) {
        ShowComponentMessage("你设置的列宽太小或太大！", PromptIcon::Error);
        return;
    }
    // Succeeds only when the setter reports a nonzero result. Afterwards the current cell is
    // reselected alone.
    Run(view, [&](CTableFrame& t, TableEdit& e) {
        return (rows ? SetRowHeights(t, e, &view, first, last, *value)
                     : SetColumnWidths(t, e, &view, first, last, *value))
            != 0;
    });
}

// `checked` is optional and stays null for commands that have no check state.
void AddCommand(CommandTable& commands, int id, const char* text, std::function<void()> run,
    std::function<bool()> enabled, std::function<bool()> checked = nullptr)
{
    Command command;
    command.id = id;
    command.text = text;
    command.run = std::move(run);
    command.enabled = std::move(enabled);
    command.checked = std::move(checked);
    commands.Add(std::move(command));
}

// A table placed in the text flow (its parent a run of text) is not split
// or joined: only free tables of a page are.
bool LiesInText(const CTableFrame& t)
{
    // The parent is checked for null before the cast, so a table with no parent counts as free.
    return t.GetParent() != nullptr && DynamicCast<CSentence>(t.GetParent()) != nullptr;
}

bool CanSplitTable(const CTableView& view, bool horizontal)
{
    // A top page is required because the split-off half is added to that page. A row or column
    // index above 0 leaves cells on both sides of the current cell's position, which is what gets
    // passed as the split position.
    const CTableFrame* t = Selected(view);
    if (!t || !OneCell(view) || LiesInText(*t) || !t->GetTopPage())
        return false;
    const GridIndex at = Current(*t);
    return horizontal ? at.row > 0 && t->RowCount() > 1 : at.column > 0 && t->ColumnCount() > 1;
}

void SplitSelectedTable(CTableView& view, bool horizontal)
{
    if (!CanSplitTable(view, horizontal))
        return;
    CTableFrame* t = Selected(view);
    CTablePage* page = t->GetTopPage();
    const GridIndex at = Current(*t);
    // The tool leaves the table before the clone and the split, so no cell of the table is still
    // being edited while its structure is replaced.
    if (CTableTool* tool = TableToolOf(view)) {
        tool->FinishEditing(view);
        tool->LeaveTable(view);
    }
    // The clone is taken before SplitTable changes `t` and becomes the table's earlier state in
    // the undo action.
    std::unique_ptr<CBasicObj> before = t->Clone();
    t->Invalidate(&view);
    TableEdit others(t);
    // References to cells are gathered before the split and finished only after the new table is
    // placed on the page, so the finish can see both tables.
    CellsBetweenTables references({ t }, others, &view);
    std::unique_ptr<CTableFrame> made = SplitTable(*t, &view, horizontal ? at.row : at.column, horizontal);
    // If no table comes back, the function returns without recording undo or marking the document
    // modified, and the clone is discarded.
    if (!made)
        return;
    // The new table is numbered from the work form. Without a work form it keeps the number that
    // SplitTable gave it.
    if (const CWorkForm* wf = view.GetWorkForm())
        made->tableNumber = static_cast<uint16_t>(NextTableNumber(*wf));
    // The page takes ownership of the new table. The returned pointer is what the references, the
    // undo action and the selection use.
    CBasicObj* placed = page->AddObject(std::move(made));
    references.Finish({ t, static_cast<CTableFrame*>(placed) });
    if (UndoManager* undo = UndoManagerOf(view))
        undo->Record(std::make_unique<TwoTablesAction>(*page, *t, std::move(before), placed, nullptr, std::move(others)),
            kUndoNewAction);
    if (CMirelData* doc = view.GetDocumentData())
        doc->SetModified(true);
    // The selection ends on the new table as a whole object, not on its cells.
    view.ClearSelection();
    view.Select(placed, false);
    view.Invalidate(CTableView::kInvalidateAll);
    view.update();
}

// The two selected tables, upper (left) one first; none unless exactly two
// tables of one page are selected.
std::optional<std::pair<CTableFrame*, CTableFrame*>> TwoTables(const CTableView& view, bool stacked)
{
    const auto& sel = view.Selection();
    if (sel.size() != 2 || Protection(view) != 0)
        return std::nullopt;
    auto* a = DynamicCast<CTableFrame>(sel[0]);
    auto* b = DynamicCast<CTableFrame>(sel[1]);
    if (!a || !b || a->GetTopPage() != b->GetTopPage() || !a->GetTopPage() || LiesInText(*a) || LiesInText(*b))
        return std::nullopt;
    // The tables are ordered by top edge when stacked and by left edge otherwise; equal edges keep
    // selection order. Example: with `a` at top 500 and `b` at top 200, a stacked join yields (b,
    // a).
    const bool swap = stacked ? b->GetTop() < a->GetTop() : b->GetLeft() < a->GetLeft();
    return swap ? std::pair { b, a } : std::pair { a, b };
}

void JoinTables(CTableView& view, bool stacked)
{
    const auto two = TwoTables(view, stacked);
    if (!two)
        return;
    auto [a, b] = *two;
    if (CTableTool* tool = TableToolOf(view)) {
        tool->FinishEditing(view);
        tool->LeaveTable(view);
    }
    CTablePage* page = a->GetTopPage();
    // Both tables are cloned before MergeTables: `a` to restore its own earlier state, and `b`
    // whole so undo can bring it back.
    std::unique_ptr<CBasicObj> before = a->Clone();
    std::unique_ptr<CBasicObj> other = b->Clone();
    TableEdit others(a);
    CellsBetweenTables references({ a, b }, others, &view);
    MergeTables(*a, *b, &view, stacked);
    // The selection is cleared before `b` is taken off the page, so the selection no longer holds
    // it once it leaves.
    view.ClearSelection();
    // `emptied` owns `b` until this function returns and then destroys it. Undo keeps the clone
    // `other`, not `b` itself.
    std::unique_ptr<CBasicObj> emptied = page->TakeObject(b); // its cells now lie in a
    references.Finish({ a });
    if (UndoManager* undo = UndoManagerOf(view))
        undo->Record(std::make_unique<TwoTablesAction>(
                         *page, *a, std::move(before), nullptr, std::move(other), std::move(others)),
            kUndoNewAction);
    if (CMirelData* doc = view.GetDocumentData())
        doc->SetModified(true);
    view.Select(a, false);
    view.Invalidate(CTableView::kInvalidateAll);
    view.update();
}

} // namespace

bool CanSetQuickBorderLines(const CTableView& view)
{
    return Selected(view) != nullptr && Protection(view) == 0;
}

bool SetQuickBorderLines(CTableView& view, int choice)
{
    // Choices outside 0..kQuickBorderChoices-1 give false. Within range the result is true even if
    // Run made no change.
    if (!CanSetQuickBorderLines(view) || choice < 0 || choice >= kQuickBorderChoices)
        return false;
    // keepSelection is true, so the cells selected for the borders stay selected afterwards.
    Run(
        view, [choice](CTableFrame& t, TableEdit& e) { return QuickBorderLines(t, e, choice); }, true);
    return true;
}

// Passing an empty function restores the built-in dialog; the same holds for the two setters
// below.
void SetSplitCellDialogRunner(std::function<std::optional<std::pair<int, int>>(CTableView&, int, int)> runner)
{
    SplitRunner() = std::move(runner);
}

void SetTableFormatDialogRunner(std::function<std::optional<int>(CTableView&, int)> runner)
{
    FormatRunner() = std::move(runner);
}

void SetTableSizeDialogDriver(std::function<void(TableSizeDialog&)> driver)
{
    SizeDriver() = std::move(driver);
}

namespace {

// Rows and columns: with one cell selected, the current cell's row or
// column; with several, every row or column the selection covers.
struct Band {
    // Both indices are inclusive: first..last.
    int first = 0;
    int last = 0;
};
Band SelectedBand(const CTableFrame& t, bool rows)
{
    // With a single selected cell, only the current cell's index is used, not its span. A cell
    // merged over rows 2–3 whose top-left is row 2 gives band 2..2.
    if (t.SelectedCells().size() == 1) {
        const GridIndex at = Current(t);
        const int i = rows ? at.row : at.column;
        return { i, i };
    }
    // With several cells selected, the band comes from SelectedRange, so spans are included.
    const auto [lo, hi] = SelectedRange(t);
    return rows ? Band { lo.row, hi.row } : Band { lo.column, hi.column };
}

// The insert and delete commands: cells selected in one table, not
// under protection.
bool CellsSelected(const CTableView& view)
{
    return Selected(view) != nullptr && Protection(view) == 0;
}

// `before` inserts after the row or column just ahead of the band, clamped at 0; otherwise it
// inserts after the band's last one. Example: band 2..4 inserts 3 after index 1 when before, or
// after index 4 when not.
bool InsertBand(CTableView& view, CTableFrame& t, TableEdit& e, bool rows, bool before)
{
    const Band band = SelectedBand(t, rows);
    const int count = band.last - band.first + 1;
    const int index = before ? std::max(band.first - 1, 0) : band.last;
    return rows ? InsertRowAfter(t, e, &view, index, count) : InsertColumnAfter(t, e, &view, index, count);
}

// Deletes the band from its last row (column) up, so that the indices
// above stay; at least one row (column) stays.
bool DeleteBand(CTableView& view, CTableFrame& t, TableEdit& e, bool rows)
{
    // Refused when the band covers every row or column. Example: with 5 rows, band 1..4 may be
    // deleted, but band 0..4 may not.
    const Band band = SelectedBand(t, rows);
    if (band.last - band.first + 1 >= (rows ? t.RowCount() : t.ColumnCount()))
        return false;
    // The current cell's other coordinate is read once, before any deletion, and is passed to
    // every call.
    const GridIndex at = Current(t);
    bool changed = false;
    // The call comes before `|| changed`, so every index is attempted even after an earlier one
    // has succeeded.
    for (int i = band.last; i >= band.first; --i)
        changed = (rows ? DeleteRow(t, e, &view, i, at.column) : DeleteColumn(t, e, &view, at.row, i)) || changed;
    return changed;
}

// Repeats DeleteBand's all-rows rule so the command is disabled exactly when it would refuse.
bool CanDeleteBand(const CTableView& view, bool rows)
{
    const CTableFrame* t = Selected(view);
    if (!t || !CellsSelected(view))
        return false;
    const Band band = SelectedBand(*t, rows);
    return band.last - band.first + 1 < (rows ? t->RowCount() : t->ColumnCount());
}

} // namespace

void InstallTableStructureCommands(CTableView& view)
{
    CommandTable& commands = view.Commands();
    CTableView* v = &view;
    // Shared enabled rule for the split-cell command and both line tools.
    auto oneCell = [v] { return OneCell(*v); };

    const struct {
        int id;
        const char* text;
        bool row;
        bool before;
    } inserts[] = {
        { kCmdInsertRowBefore, "前插一行(&A)", true, true },
        { kCmdInsertRowAfter, "后插一行(&B)", true, false },
        { kCmdInsertColumnBefore, "前插一列(&C)", false, true },
        { kCmdInsertColumnAfter, "后插一列(&D)", false, false },
    };
    // Each entry is copied into locals so the lambdas capture values. The `inserts` array ends
    // when this function returns, but the commands outlive it.
    for (const auto& k : inserts) {
        const bool row = k.row, before = k.before;
        AddCommand(
            commands, k.id, k.text,
            [v, row, before] {
                Run(*v, [v, row, before](CTableFrame& t, TableEdit& e) { return InsertBand(*v, t, e, row, before); });
            },
            [v] { return CellsSelected(*v); });
    }
    AddCommand(
        commands, kCmdDeleteRow, "删除当前行(&E)",
        [v] { Run(*v, [v](CTableFrame& t, TableEdit& e) { return DeleteBand(*v, t, e, true); }); },
        [v] { return CanDeleteBand(*v, true); });
    AddCommand(
        commands, kCmdDeleteColumn, "删除当前列(&F)",
        [v] { Run(*v, [v](CTableFrame& t, TableEdit& e) { return DeleteBand(*v, t, e, false); }); },
        [v] { return CanDeleteBand(*v, false); });
    AddCommand(
        commands, kCmdMergeCells, "合并表元(&U)",
        [v] { Run(*v, [v](CTableFrame& t, TableEdit& e) { return MergeCells(t, e, v); }); },
        [v] {
            const CTableFrame* t = Selected(*v);
            return t && Protection(*v) == 0 && t->SelectedCells().size() > 1 && CanMergeCells(*t);
        });
    AddCommand(
        commands, kCmdSplitCell, "分解表元(&S)...",
        [v] {
            // The rule is checked again when the command runs, since the command can be triggered
            // without consulting `enabled` first.
            CTableFrame* t = Selected(*v);
            if (!t || !OneCell(*v))
                return;
            // Editing is finished before the split limits are read from the current cell and
            // before the dialog opens.
            if (CTableTool* tool = TableToolOf(*v))
                tool->FinishEditing(*v);
            const CTableCell& cell = *t->CurrentCell();
            const auto counts = AskSplit(*v, SplitRowLimit(cell), SplitColumnLimit(cell));
            if (!counts)
                return;
            // `counts` is captured by value because the lambda runs inside Run, after the dialog
            // has closed.
            Run(*v, [v, counts](CTableFrame& table, TableEdit& e) {
                return SplitCell(table, e, v, counts->first, counts->second);
            });
        },
        oneCell);

    // Ctrl+= and Ctrl+- (row 13 higher or lower), Alt+= and Alt+- (column
    // 33 wider or narrower), within 12 and 25000.
    const struct {
        int id;
        bool row;
        int delta;
    } keys[] = {
        { kCmdRowHigher, true, 13 },
        { kCmdRowLower, true, -13 },
        { kCmdColumnWider, false, 33 },
        { kCmdColumnNarrower, false, -33 },
    };
    for (const auto& k : keys) {
        const bool row = k.row;
        const int delta = k.delta;
        AddCommand(
            commands, k.id, "",
            [v, row, delta] {
                Run(*v, [v, row, delta](CTableFrame& t, TableEdit& e) {
                    const GridIndex at = Current(t);
                    const int i = row ? at.row : at.column;
                    // New size = current size + delta. Example: a row of height 40 made lower
                    // becomes 27; a result outside kMinCellHeight..kMaxKeyboardSize returns false,
                    // and nothing is recorded.
                    const int size = (row ? RowHeight(t, i) : ColumnWidth(t, i)) + delta;
                    if (size > kMaxKeyboardSize || size < kMinCellHeight)
                        return false;
                    return (row ? SetRowHeights(t, e, v, i, i, size) : SetColumnWidths(t, e, v, i, i, size)) != 0;
                });
            },
            [v, row] {
                const CTableFrame* t = Selected(*v);
                if (!t || !OneCell(*v))
                    return false;
                // Enabling tests the current cell's rectangle, not the row's recorded height, so a
                // tall merged cell can keep this enabled for a short row.
                const Rect r = t->CurrentCell()->GetRect();
                return (row ? r.Height() : r.Width()) > 12;
            });
    }
    // Unlike the keyboard commands, the dialogs accept a multi-cell selection and act on its whole
    // range.
    AddCommand(
        commands, kCmdRowHeight, "行高(&R)..", [v] { SizeDialog(*v, true); },
        [v] { return Selected(*v) != nullptr && Protection(*v) == 0; });
    AddCommand(
        commands, kCmdColumnWidth, "列宽(&C)...", [v] { SizeDialog(*v, false); },
        [v] { return Selected(*v) != nullptr && Protection(*v) == 0; });

    AddCommand(
        commands, kCmdEqualRowHeights, "各行等高(&H)",
        [v] {
            Run(*v, [v](CTableFrame& t, TableEdit& e) {
                // A false result from equalizing shows the message and returns false, so Run
                // records nothing.
                if (EqualizeRowHeights(t, e, v))
                    return true;
                ShowComponentMessage("各行等高对不规则表格无效!", PromptIcon::Information);
                return false;
            });
        },
        [v] { return Selected(*v) != nullptr && Protection(*v) == 0; });
    AddCommand(
        commands, kCmdEqualColumnWidths, "各列等宽(&W)",
        [v] {
            Run(*v, [v](CTableFrame& t, TableEdit& e) {
                if (EqualizeColumnWidths(t, e, v))
                    return true;
                ShowComponentMessage("各列等宽对不规则表格无效!", PromptIcon::Information);
                return false;
            });
        },
        [v] { return Selected(*v) != nullptr && Protection(*v) == 0; });

    AddCommand(
        commands, kCmdTableFormat, "表格外观格式(&O)...",
        [v] {
            // The dialog opens on the table's current styleIndex. The chosen format is captured by
            // value and applied within Run.
            CTableFrame* t = Selected(*v);
            if (!t)
                return;
            std::optional<int> chosen;
            if (FormatRunner())
                chosen = FormatRunner()(*v, t->styleIndex);
            else {
                TableFormatDialog dialog(t->styleIndex, v);
                if (dialog.exec() == QDialog::Accepted)
                    chosen = dialog.Format();
            }
            if (!chosen)
                return;
            const int n = *chosen;
            Run(*v, [v, n](CTableFrame& table, TableEdit& e) { return ApplyTableFormat(table, e, v, n); });
        },
        [v] { return Selected(*v) != nullptr && Protection(*v) == 0; });

    AddCommand(
        commands, kCmdSplitTableRows, "水平分割(&H)", [v] { SplitSelectedTable(*v, true); },
        [v] { return CanSplitTable(*v, true); });
    AddCommand(
        commands, kCmdSplitTableColumns, "垂直分割(&V)", [v] { SplitSelectedTable(*v, false); },
        [v] { return CanSplitTable(*v, false); });
    AddCommand(
        commands, kCmdJoinTablesStacked, "水平合并(&H)", [v] { JoinTables(*v, true); },
        [v] { return TwoTables(*v, true).has_value(); });
    AddCommand(
        commands, kCmdJoinTablesSideBySide, "垂直合并(&V)", [v] { JoinTables(*v, false); },
        [v] { return TwoTables(*v, false).has_value(); });

    // The line tools: each toggles between itself and no tool.
    for (const int tool : { 1, 2 }) {
        // Tool 1 draws and tool 2 erases; 0 means no line tool.
        AddCommand(
            commands, tool == 1 ? kCmdDrawTableLines : kCmdEraseTableLines, tool == 1 ? "绘制表格" : "擦表格线",
            [v, tool] {
                if (CTableFrame* t = Selected(*v); t && OneCell(*v)) {
                    if (CTableTool* own = TableToolOf(*v))
                        own->FinishEditing(*v);
                    // Example: with lineTool at 2, the draw command sets 1; pressing erase while
                    // it is 2 sets 0.
                    t->lineTool = t->lineTool == tool ? 0 : tool;
                    t->Invalidate(v);
                }
            },
            oneCell,
            [v, tool] {
                const CTableFrame* t = Selected(*v);
                return t && t->lineTool == tool;
            });
    }

    AddCommand(
        commands, kCmdLockCells, "锁定表元",
        [v] {
            // The view's selection must hold exactly one object. Only protection type 2 refuses
            // here; other nonzero types still allow locking.
            CTableFrame* t = Selected(*v);
            CTableTool* tool = TableToolOf(*v);
            if (!t || !tool || v->Selection().size() != 1 || Protection(*v) == 2)
                return;
            tool->FinishEditing(*v);
            TableEdit edit(t);
            // Not run through Run, so the selection stays as it is and only the view is updated. A
            // step is recorded only when the toggle reports a change.
            if (ToggleCellLock(*t, edit)) {
                RecordTableEdit(UndoManagerOf(*v), std::move(edit));
                if (CMirelData* doc = v->GetDocumentData())
                    doc->SetModified(true);
            }
            v->update();
        },
        [v] { return Selected(*v) != nullptr && v->Selection().size() == 1 && Protection(*v) != 2; },
        [v] {
            // The check mark follows the first selected cell's lock, whatever the other cells
            // hold.
            const CTableFrame* t = Selected(*v);
            return t && t->SelectedCells().front()->GetLock() != 0;
        });
}

} // namespace mirel
