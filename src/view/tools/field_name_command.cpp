/*
 * Registers the field-name command, which renames the text object chosen by ObjectToName with a
 * name from the work form's field names. NameObject refuses with a message under protection or
 * without a target. It then shows the dialog, or calls the installed runner, a static shared by
 * every view. The new name is stored in GBK as one undo step. ObjectToName turns a single selected
 * table into its current cell.
 */
#include "view/tools/field_name_command.h"

#include "model/mirel_data.h"
#include "model/work_form.h"
#include "platform/gbk.h"
#include "platform/prompt.h"
#include "table/table_classes.h"
#include "table/table_edit.h"
#include "text/text_obj.h"
#include "view/dialogs/field_name_dialog.h"
#include "view/page/command_table.h"
#include "view/page/work_form_view.h"
#include "view/table/table_edit_action.h"
#include "view/tools/draw_tools.h"
#include "view/undo/object_actions.h"
#include "view/undo/undo_manager.h"

#include <QComboBox>

namespace mirel {

namespace {

std::function<bool(FieldNameDialog&)>& Runner()
{
    static std::function<bool(FieldNameDialog&)> runner;
    return runner;
}

void NameObject(CTableView& view)
{
    if (ProtectionOf(view) != 0) {
        ShowComponentMessage("文档已设置了只读保护或填表式保护，不能再修改别名。", PromptIcon::Error);
        return;
    }
    CTextObj* obj = ObjectToName(view);
    const CWorkForm* wf = view.GetWorkForm();
    if (!obj || !wf) {
        ShowComponentMessage("错误：没有选中对象！", PromptIcon::Error);
        return;
    }
    FieldNameDialog dialog(
        SplitFieldNames(wf->fieldNames), QString::fromStdString(GbkToUtf8(obj->GetName()).text), &view);
    const bool ok = Runner() ? Runner()(dialog) : dialog.exec() == QDialog::Accepted;
    if (!ok)
        return;
    const std::string name = Utf8ToGbk(dialog.Name().toStdString()).text;
    // An unchanged name records no undo step and leaves the document unmodified.
    if (name == obj->GetName())
        return;
    // One undo step: a cell through its table, any other object whole.
    auto* cell = DynamicCast<CTableCell>(obj);
    CTableFrame* table = cell ? cell->Table() : nullptr;
    // A cell without a table takes the snapshot path below.
    if (cell && table) {
        TableEdit edit(table);
        // The cell is kept before SetName, so the recorded edit holds its old name.
        edit.KeepCell(cell);
        obj->SetName(name);
        RecordTableEdit(ObjectUndo(view), std::move(edit));
    } else {
        if (UndoManager* undo = ObjectUndo(view))
            RecordSnapshot(*undo, kUndoNewAction, { obj });
        obj->SetName(name);
    }
    if (CMirelData* doc = view.GetDocumentData())
        doc->SetModified(true);
}

} // namespace

CTextObj* ObjectToName(const CTableView& view)
{
    if (view.Selection().size() != 1)
        return nullptr;
    CBasicObj* selected = view.Selection().front();
    if (auto* table = DynamicCast<CTableFrame>(selected))
        return table->CurrentCell();
    return DynamicCast<CTextObj>(selected);
}

void InstallFieldNameCommand(CTableView& view)
{
    // Always offered: the command itself tells why it cannot name anything.
    view.Commands().Add(
        Command { kFieldNameCommand, "设置字段名称(&M)", [&view] { NameObject(view); }, nullptr, nullptr });
}

void SetFieldNameDialogRunner(std::function<bool(FieldNameDialog&)> runner)
{
    Runner() = std::move(runner);
}

} // namespace mirel
