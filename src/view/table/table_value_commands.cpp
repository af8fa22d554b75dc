/*
 * Registers the value commands of a table view and runs each of them on the view's current object
 * when that is a table. Every change goes through RunOnTable, which opens a TableEdit on the
 * table, lets the command fill it, and records it with the view's undo manager as one step,
 * marking the document modified. The enable predicates decide when a command may run: a selected
 * table for the computations, one selected object for fills and sorting, several selected cells
 * for 2993, and no protection for formula changes.
 */
#include "view/table/table_value_commands.h"

#include "model/mirel_data.h"
#include "platform/gbk.h"
#include "platform/messages.h"
#include "platform/prompt.h"
#include "table/formula/cell_names.h"
#include "table/formula/recalc.h"
#include "table/table_classes.h"
#include "table/table_compute.h"
#include "table/table_edit.h"
#include "table/table_fill.h"
#include "table/table_sort.h"
#include "view/dialogs/table_dialogs.h"
#include "view/page/command_table.h"
#include "view/page/work_form_view.h"
#include "view/table/formula_input.h"
#include "view/table/table_edit_action.h"
#include "view/text/text_tool.h"

#include <QClipboard>
#include <QGuiApplication>
#include <functional>

namespace mirel {

CTableFrame* SelectedTable(const CTableView& view)
{
    return DynamicCast<CTableFrame>(view.CurrentObject());
}

namespace {

// Protection is any non-zero protect type; a view without document data counts as unprotected
// here.
bool Protected(const CTableView& view)
{
    return view.GetDocumentData() && view.GetDocumentData()->GetProtectType() != 0;
}

// Runs a command on the selected table as one undo step.
void RunOnTable(CTableView& view, const std::function<void(CTableFrame&, TableEdit&)>& command)
{
    CTableFrame* table = SelectedTable(view);
    if (!table)
        return;
    TableEdit edit(table);
    command(*table, edit);
    // An empty edit means the command changed nothing: no undo step is recorded and the modified
    // flag is left alone, though the view is repainted either way.
    if (!edit.Empty()) {
        RecordTableEdit(UndoManagerOf(view), std::move(edit));
        if (CMirelData* doc = view.GetDocumentData())
            doc->SetModified(true);
    }
    view.update();
}

} // namespace

bool QuickTableCommand(CTableView& view, int index)
{
    if (Protected(view))
        return false;
    if (!SelectedTable(view)) {
        ShowComponentMessage(Message(41561), PromptIcon::Information);
        return false;
    }
    RunOnTable(view, [&](CTableFrame& t, TableEdit& edit) {
        RecalcAction action;
        // Indices 0…9 go to QuickCompute, and 10 and 11 go to QuickSort with the flag true only
        // for 11. Any other index, such as 12, leaves the edit empty, so no undo step is recorded.
        if (index >= 0 && index <= 9)
            QuickCompute(t, &view, index, edit);
        else if (index == 10 || index == 11)
            QuickSort(t, &view, index == 11, edit);
    });
    return true;
}

bool CopyCurrentFormula(CTableView& view)
{
    const CTableFrame* table = SelectedTable(view);
    // A table without a current cell also returns false, leaving the clipboard as it was.
    const CTableCell* cell = table ? table->CurrentCell() : nullptr;
    if (!cell)
        return false;
    QGuiApplication::clipboard()->setText(GbkToQString(cell->Attributes().formula));
    return true;
}

void InstallTableValueCommands(CTableView& view)
{
    CommandTable& commands = view.Commands();
    // Copying a formula changes no table, so it writes straight to the clipboard instead of going
    // through RunOnTable.
    commands.Add(Command { kCopyFormulaCommand, "复制公式", [&view] { CopyCurrentFormula(view); }, {}, {} });
    auto tableSelected = [&view] { return SelectedTable(view) != nullptr; };

    struct Compute {
        int id;
        const char* text;
        bool across;
        const char* function;
    };
    static const Compute kComputes[] = {
        { 33101, "横向求和(&A)", true, "sum" },
        { 33102, "纵向求和(&B)", false, "sum" },
        { 33103, "横向求积(&C)", true, "product" },
        { 33104, "纵向求积(&D)", false, "product" },
        { 33107, "横向平均值(&E)", true, "average" },
        { 33108, "纵向平均值(&F)", false, "average" },
        { 33109, "横向最大值(&G)", true, "max" },
        { 33110, "纵向最大值(&H)", false, "max" },
        { 33105, "横向最小值(&I)", true, "min" },
        { 33106, "纵向最小值(&J)", false, "min" },
    };
    for (const Compute& c : kComputes) {
        // Each action keeps its own copy of the table entry. All ten computations share the
        // predicate that a table be selected.
        commands.Add(Command { c.id, c.text,
            [&view, c] {
                RunOnTable(view, [&](CTableFrame& t, TableEdit& edit) {
                    c.across ? ComputeAcross(t, &view, c.function, edit) : ComputeDown(t, &view, c.function, edit);
                });
            },
            tableSelected, {} });
    }

    // Fills: one object selected, a table, more than one cell in one row or column.
    auto canFill = [&view] {
        CTableFrame* t = SelectedTable(view);
        return t && view.Selection().size() == 1 && CanFill(*t);
    };
    using Fill = FillKind (*)(CTableFrame&, ViewContext*, TableEdit&);
    struct FillCommand {
        int id;
        const char* text;
        Fill fill;
    };
    static const FillCommand kFills[] = {
        { 33165, "自动填充(&A)", &AutoFill },
        { 33169, "重复填充(&C)", &RepeatFill },
        { 33167, "等差填充(&D)", &ArithmeticFill },
        { 33168, "等比填充(&S)", &GeometricFill },
    };
    for (const FillCommand& f : kFills)
        commands.Add(Command { f.id, f.text,
            [&view, f] { RunOnTable(view, [&](CTableFrame& t, TableEdit& edit) { f.fill(t, &view, edit); }); }, canFill,
            {} });
    commands.Add(
        Command { 33171, "查看序列(&V)...", [&view] { ShowSeriesDialog(&view, BuiltInSeriesTexts()); }, {}, {} });

    commands.Add(Command { 2993, "",
        [&view] { RunOnTable(view, [&](CTableFrame& t, TableEdit& edit) { CopySelectedFormula(t, &view, edit); }); },
        [&view] {
            CTableFrame* t = SelectedTable(view);
            return t && t->SelectedCells().size() > 1 && !Protected(view);
        },
        {} });

    commands.Add(Command { 33009, "排序(&O)...",
        [&view] {
            CTableFrame* t = SelectedTable(view);
            if (!t)
                return;
            // A cancelled sort dialog returns nothing and leaves the table untouched. The choice
            // is read by reference, but only while RunOnTable runs within this call.
            const std::optional<SortChoice> choice = AskSort(&view, *t);
            if (!choice)
                return;
            RunOnTable(view, [&](CTableFrame& table, TableEdit& edit) { SortByChoice(table, &view, *choice, edit); });
        },
        [&view] { return view.Selection().size() == 1 && SelectedTable(view); }, {} });

    // Under protection no formula is changed.
    commands.Add(Command { 2981, "输入公式(&G)...", [&view] { InputFormula(view); },
        [&view] { return !Protected(view); }, {} });
}

} // namespace mirel
