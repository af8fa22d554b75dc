/*
 * Installs the insert-chart command on a view and carries it out. The command gets a ChartChoice
 * from AskChoice, which uses the installed runner or builds a modal dialog. InsertChart then
 * builds the chart from the selected table and adds it to the table's top page. The enable check
 * and InsertChart both need a selected table and an unprotected document. The runner is a static
 * shared by every view, and no dialog is shown while it is non-empty.
 */
#include "view/tools/chart_command.h"

#include "graphics/charts.h"
#include "model/mirel_data.h"
#include "model/page.h"
#include "model/turned_rect.h"
#include "table/table_classes.h"
#include "view/page/command_table.h"
#include "view/page/work_form_view.h"
#include "view/table/table_value_commands.h"
#include "view/tools/draw_tools.h"
#include "view/undo/object_actions.h"
#include "view/undo/undo_manager.h"

#include <QButtonGroup>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QRadioButton>
#include <QVBoxLayout>

namespace mirel {

namespace {

std::function<std::optional<ChartChoice>()>& Runner()
{
    // Empty until SetChartDialogRunner fills it; one instance for all views.
    static std::function<std::optional<ChartChoice>()> runner;
    return runner;
}

bool Unprotected(const CTableView& view)
{
    const CMirelData* doc = view.GetDocumentData();
    // A view without document data counts as unprotected here, whereas ProtectionOf reports 1 in
    // that case.
    return !doc || doc->GetProtectType() == 0;
}

std::optional<ChartChoice> AskChoice(QWidget* parent)
{
    if (Runner())
        return Runner()();
    // The widgets made with new are parented to this stack dialog through its layouts and are
    // deleted with it.
    QDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("MIREL_IDD_CREATE_CHART_DLG"));
    dialog.setWindowTitle(QStringLiteral("创建图表"));
    auto* layout = new QVBoxLayout(&dialog);
    auto* way = new QHBoxLayout;
    way->addWidget(new QLabel(QStringLiteral("创建方式:")));
    auto* rows = new QRadioButton(QStringLiteral("按行"));
    auto* columns = new QRadioButton(QStringLiteral("按列"));
    // Defaults: by columns, with the second entry of the type list.
    columns->setChecked(true);
    way->addWidget(rows);
    way->addWidget(columns);
    layout->addLayout(way);
    auto* typeLabel = new QLabel(QStringLiteral("&S.图表类型:"));
    auto* types = new QListWidget;
    types->addItems({ QStringLiteral("三维柱形图"), QStringLiteral("柱形图"), QStringLiteral("圆柱图"),
        QStringLiteral("棱锥图"), QStringLiteral("圆锥图"), QStringLiteral("折线图"), QStringLiteral("散点图"),
        QStringLiteral("饼图") });
    // Row 1 is the second entry; the rows follow the order of the list above.
    types->setCurrentRow(1);
    typeLabel->setBuddy(types);
    layout->addWidget(typeLabel);
    layout->addWidget(types);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    // rows->isChecked() false means by columns. currentRow is -1 when nothing is current, and it
    // is clamped to 0 so the type index is never negative.
    return ChartChoice { rows->isChecked(), std::max(0, types->currentRow()) };
}

} // namespace

void SetChartDialogRunner(std::function<std::optional<ChartChoice>()> runner)
{
    Runner() = std::move(runner);
}

CTableChart* InsertChart(CTableView& view, const ChartChoice& choice)
{
    CTableFrame* table = SelectedTable(view);
    CTablePage* page = table ? table->GetTopPage() : nullptr;
    // Gives null, with nothing changed, when there is no table, the table has no top page, or the
    // document is protected.
    if (!page || !Unprotected(view))
        return nullptr;
    std::unique_ptr<CTableChart> chart = CreateChart(*table, choice, &view);
    if (!chart)
        return nullptr;
    // The chart stands on the table's page at the table's corner, wherever
    // the table itself is held.
    const Rect at = PageRectOfRect(*table).Normalized();
    const Rect r = chart->GetRect();
    chart->SetRect(at.left, at.top, at.left + r.Width(), at.top + r.Height());
    // The selection is cleared and the select tool made current before the add, so the new chart
    // ends as the only selected object.
    view.ClearSelection();
    SetCurrentToolKind(ToolKind::Select);
    view.SetCurrentTool(ToolByKind(ToolKind::Select));
    // AddObject takes ownership and returns the raw pointer. The cast holds because the object was
    // created as a CTableChart.
    auto* added = static_cast<CTableChart*>(page->AddObject(std::move(chart)));
    added->Invalidate(&view);
    view.Select(added, false);
    // The insertion is recorded only after the chart is on its page.
    if (UndoManager* undo = ObjectUndo(view))
        RecordInsertion(*undo, kUndoNewAction, { added });
    if (CMirelData* doc = view.GetDocumentData())
        doc->SetModified(true);
    return added;
}

void InstallChartCommand(CTableView& view)
{
    // Both lambdas capture the view by reference, so the view must outlive the command registered
    // on it.
    view.Commands().Add(Command { kInsertChartCommand, "图表(&E)...",
        [&view] {
            // Cancel gives nullopt and inserts nothing. A null result from InsertChart is ignored.
            if (std::optional<ChartChoice> choice = AskChoice(&view))
                InsertChart(view, *choice);
        },
        [&view] { return SelectedTable(view) != nullptr && Unprotected(view); }, nullptr });
}

} // namespace mirel
