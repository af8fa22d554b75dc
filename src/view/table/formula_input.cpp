#include "view/table/formula_input.h"

#include "model/mirel_data.h"
#include "platform/gbk.h"
#include "platform/messages.h"
#include "platform/prompt.h"
#include "table/formula/cell_names.h"
#include "table/formula/recalc.h"
#include "table/formula/table_lookup.h"
#include "table/table_classes.h"
#include "table/table_edit.h"
#include "view/dialogs/table_dialogs.h"
#include "view/page/work_form_view.h"
#include "view/table/table_edit_action.h"
#include "view/table/table_tool.h"
#include "view/table/table_value_commands.h"
#include "view/text/text_tool.h"

#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QScreen>
#include <algorithm>

namespace mirel {

namespace {

constexpr const char* kPickerName = "mirel-formula-cell-picker";

// Whether the table is still part of the document (the dialog outlives
// commands that may delete it).
bool InDocument(const CTableView& view, const CTableFrame* table)
{
    CMirelData* doc = view.GetDocumentData();
    bool present = false;
    if (doc && table)
        ForEachTable(*doc, [&](CTableFrame& t) { present = present || &t == table; });
    return present;
}

// The cell under a grid point, of the topmost table there.
CTableCell* CellUnder(const CTableView& view, Point gridPoint)
{
    const CTableTool* tool = TableToolOf(view);
    Point at;
    CTableFrame* table = tool ? tool->TableAt(view, gridPoint, &at) : nullptr;
    return table ? table->CellFromPoint(&view, at.x, at.y) : nullptr;
}

// Watches the view's presses while the dialog is open (a child of the
// dialog: it goes with it).
class CellPicker : public QObject {
public:
    CellPicker(CTableView& view, FormulaDialog& dialog, const CTableFrame* table)
        : QObject(&dialog)
        , view_(view)
        , dialog_(dialog)
        , table_(table)
    {
        setObjectName(kPickerName);
        view.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != &view_
            || (event->type() != QEvent::MouseButtonPress && event->type() != QEvent::MouseButtonDblClick))
            return false;
        auto* press = static_cast<QMouseEvent*>(event);
        if (press->button() != Qt::LeftButton)
            return false;
        const QPoint at = press->position().toPoint();
        CTableCell* cell = CellUnder(view_, view_.ClientToGrid({ at.x(), at.y() }));
        if (!cell)
            return false; // elsewhere the press works as ever
        std::string name;
        if (cell->Table() == table_) {
            name = GetCellName(*cell, 0);
        } else if (table_ && table_->GetParent()) {
            ShowComponentMessage("表格是个随文对象，不能跨表格运算。", PromptIcon::Error);
            return true;
        } else {
            // Appended piece by piece: GCC 12 warns falsely about "[" + string at -O3.
            name.append("[").append(GbkToUtf8(GetCellName(*cell, 1)).text).append("]");
        }
        dialog_.InsertText(QString::fromStdString(name));
        dialog_.activateWindow();
        return true;
    }

private:
    CTableView& view_;
    FormulaDialog& dialog_;
    const CTableFrame* table_;
};

// Where a dialog of `size` stands beside `avoid` (global pixels) on the
// screen `area`: right of it, else left, below or above; where none fits,
// the place that covers the least of it.
QPoint BesidePlace(const QRect& avoid, QSize size, const QRect& area)
{
    constexpr int kGap = 8;
    const QPoint candidates[] = {
        { avoid.right() + kGap, avoid.top() },
        { avoid.left() - kGap - size.width(), avoid.top() },
        { avoid.left(), avoid.bottom() + kGap },
        { avoid.left(), avoid.top() - kGap - size.height() },
    };
    QPoint best = area.topLeft();
    qint64 bestCover = -1;
    for (QPoint p : candidates) {
        // Held on the screen.
        p.setX(std::clamp(p.x(), area.left(), std::max(area.left(), area.right() + 1 - size.width())));
        p.setY(std::clamp(p.y(), area.top(), std::max(area.top(), area.bottom() + 1 - size.height())));
        const QRect covered = QRect(p, size).intersected(avoid);
        const qint64 cover = covered.isEmpty() ? 0 : qint64(covered.width()) * covered.height();
        if (bestCover < 0 || cover < bestCover) {
            best = p;
            bestCover = cover;
        }
        if (cover == 0)
            break;
    }
    return best;
}

// Puts the dialog beside the table, so that the cells it asks for stay in
// sight.
void PlaceBesideTable(FormulaDialog& dialog, CTableView& view, const CTableFrame& table)
{
    const QRect client = view.DocRectToClient(table.GetPageRect(), table.GetTopPage()).intersected(view.rect());
    const QRect global(view.mapToGlobal(client.topLeft()), client.size());
    const QScreen* screen = view.screen();
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1 << 16, 1 << 16);
    dialog.adjustSize();
    const QSize size = dialog.frameGeometry().size().expandedTo(dialog.sizeHint());
    dialog.move(BesidePlace(global, size, area));
}

} // namespace

QDialog* OpenFormulaDialog(const CTableView& view)
{
    for (FormulaDialog* dialog : view.findChildren<FormulaDialog*>(Qt::FindDirectChildrenOnly))
        if (dialog->isVisible())
            return dialog;
    return nullptr;
}

void InputFormula(CTableView& view)
{
    CTableFrame* table = SelectedTable(view);
    CTableCell* cell = table ? table->CurrentCell() : nullptr;
    if (!cell) {
        ShowComponentMessage(Message(41481), PromptIcon::Information);
        return;
    }
    if (QDialog* open = OpenFormulaDialog(view))
        open->close();
    const std::string formula = GbkToUtf8(cell->Attributes().formula).text;
    FormulaDialogValues values { GetCellName(*cell, 0), formula, cell->hideZero != 0 };
    auto apply = [&view, table, cell](const FormulaDialogValues& v) {
        // The table may have gone, or the cell with a change of its grid,
        // while the dialog stood open.
        if (!InDocument(view, table) || !table->ContainsChild(cell))
            return;
        TableEdit edit(table);
        edit.KeepCell(cell);
        cell->hideZero = v.hideZero ? 1 : 0;
        RecalcAction action;
        const std::string gbk = Utf8ToGbk(v.formula).text;
        SetCellFormula(*cell, gbk, &view);
        if (gbk.empty())
            CellChanged(*cell, &view);
        RecordTableEdit(UndoManagerOf(view), std::move(edit));
        if (CMirelData* doc = view.GetDocumentData())
            doc->SetModified(true);
        view.update();
    };
    auto* dialog = new FormulaDialog(&view, values, apply);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setModal(false);
    new CellPicker(view, *dialog, table);
    PlaceBesideTable(*dialog, view, *table);
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
    // The typing goes into the formula, after what it holds.
    dialog->Edit()->setFocus(Qt::OtherFocusReason);
    dialog->Edit()->end(false);
}

} // namespace mirel
