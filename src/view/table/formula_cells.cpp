/*
 * Handles formulas in table cells as the table tool meets them: a press on a formula cell, and a
 * cell left after typing that either becomes a formula or replaces one. Every path first reads the
 * document's protection type, where 0 means unprotected. Each change follows the same order: a
 * TableEdit keeps the cell's prior state, the change runs inside a RecalcAction scope, the edit is
 * then recorded as one undo step, and the document is marked modified.
 */
#include "view/table/formula_cells.h"

#include "model/mirel_data.h"
#include "platform/gbk.h"
#include "platform/messages.h"
#include "platform/prompt.h"
#include "platform/settings.h"
#include "table/formula/formula_tree.h"
#include "table/formula/recalc.h"
#include "table/table_classes.h"
#include "table/table_edit.h"
#include "view/page/work_form_view.h"
#include "view/table/formula_input.h"
#include "view/table/table_edit_action.h"
#include "view/text/text_tool.h"

#include <QCoreApplication>
#include <QStatusTipEvent>
#include <algorithm>

namespace mirel {

namespace {

// A view without a document counts as unprotected, since the type falls back to 0.
int ProtectionOf(const CTableView& view)
{
    const CMirelData* doc = view.GetDocumentData();
    return doc ? doc->GetProtectType() : 0;
}

// Only one leading "=" goes, so "==A1" becomes "=A1".
std::string_view WithoutEquals(std::string_view formula)
{
    if (!formula.empty() && formula.front() == '=')
        formula.remove_prefix(1);
    return formula;
}

} // namespace

bool TypedFormulasOn()
{
    // A missing key gives 1, so typed formulas are on by default, and any nonzero stored value
    // also counts as on.
    return Profile::Application().GetInt(profile::kSettings, kTypedFormulasKey, 1) != 0;
}

bool UsesDateFunction(std::string_view formula)
{
    static constexpr int kDateFunctions[]
        = { kFnYear, kFnMonth, kFnDay, kFnCurdate, kFnChnyear, kFnChnmonth, kFnChnday };
    const ParseOutcome parsed = ParseFormula(WithoutEquals(formula));
    // A formula that does not parse counts as using no date function.
    if (parsed.errorPosition >= 0)
        return false;
    // A node matches when its kind is kNodeFunction plus one of the listed function numbers, such
    // as kNodeFunction + kFnYear.
    return std::any_of(parsed.tree.nodes.begin(), parsed.tree.nodes.end(), [](const FormulaNode& node) {
        return std::any_of(std::begin(kDateFunctions), std::end(kDateFunctions),
            [&](int fn) { return node.kind == kNodeFunction + fn; });
    });
}

std::optional<std::string> TypedFormula(std::string_view text)
{
    // One line: a text of several paragraphs is a text.
    if (text.size() < 2 || text.front() != '=' || text.find_first_of("\r\n") != std::string_view::npos)
        return std::nullopt;
    // The rest after "=" is parsed, but the returned text keeps its "=". A lone "=" was already
    // rejected by the size check.
    if (ParseFormula(text.substr(1)).errorPosition >= 0)
        return std::nullopt;
    return std::string(text);
}

bool PressFormulaCell(CTableView& view, CTableFrame& table, CTableCell& cell)
{
    const std::string& formula = cell.Attributes().formula;
    if (formula.empty())
        return false;
    const int protection = ProtectionOf(view);
    // With no protection any formula cell returns true, so the question follows on the release.
    if (protection == 0)
        return true;
    // Protection other than 2, or a formula without a date function, ends the press with nothing
    // more.
    if (protection != 2 || !UsesDateFunction(formula))
        return false;
    // A fill-in form shows today's date where a formula asks for it.
    TableEdit edit(&table);
    edit.KeepCell(&cell);
    const std::string before = cell.PlainText();
    {
        RecalcAction action;
        EvaluateCell(cell, &view, true);
    }
    // The undo step is recorded only when the text changed. Re-evaluating a date formula on the
    // same day records nothing, though the table is still redrawn.
    if (cell.PlainText() != before) {
        RecordTableEdit(UndoManagerOf(view), std::move(edit));
        if (CMirelData* doc = view.GetDocumentData())
            doc->SetModified(true);
    }
    table.Invalidate(&view);
    return false;
}

void AskToEditFormula(CTableView& view)
{
    if (ShowComponentMessage(Message(41682), PromptIcon::Question, PromptButtons::YesNo) == PromptAnswer::Yes)
        InputFormula(view);
}

bool TakeTypedFormula(CTableView& view, CTableFrame& table, CTableCell& cell)
{
    // A typed formula is taken only in an unprotected document, and only while the setting is on.
    if (ProtectionOf(view) != 0 || !TypedFormulasOn())
        return false;
    const std::optional<std::string> formula = TypedFormula(cell.PlainText());
    if (!formula)
        return false;
    // The copy holds the typed text without a formula: undo gives it back.
    TableEdit edit(&table);
    edit.KeepCell(&cell);
    {
        RecalcAction action;
        SetCellFormula(cell, *formula, &view);
    }
    RecordTableEdit(UndoManagerOf(view), std::move(edit));
    if (CMirelData* doc = view.GetDocumentData())
        doc->SetModified(true);
    table.Invalidate(&view);
    ShowStatusText(view,
        QStringLiteral("已将输入的文本作为公式：") + QString::fromStdString(GbkToUtf8(*formula).text));
    return true;
}

bool DropFormulaUnderTypedText(CTableView& view, CTableFrame& table, CTableCell& cell)
{
    // This is a copy rather than a reference, because the formula is cleared below while the
    // status text still needs it.
    const std::string formula = cell.Attributes().formula;
    if (formula.empty() || ProtectionOf(view) != 0)
        return false;
    TableEdit edit(&table);
    edit.KeepCell(&cell);
    // An empty formula drops the formula. The edit kept before it lets undo bring the formula
    // back.
    SetCellFormula(cell, "", &view);
    RecordTableEdit(UndoManagerOf(view), std::move(edit));
    if (CMirelData* doc = view.GetDocumentData())
        doc->SetModified(true);
    ShowStatusText(view,
        QStringLiteral("已用输入的文本取代公式：") + QString::fromStdString(GbkToUtf8(formula).text));
    return true;
}

void ShowStatusText(CTableView& view, const QString& text)
{
    // A status tip goes up the parents to the main window, whose status
    // bar shows it.
    QStatusTipEvent tip(text);
    // sendEvent delivers the tip at once, before this call returns.
    QCoreApplication::sendEvent(&view, &tip);
}

} // namespace mirel
