/*
 * Copies, cuts and pastes a table's selected cells, and chains these commands and Delete in front
 * of whatever commands the view already has under those ids. Copy writes the cell block format and
 * plain text, plus the formatted text format for a single cell. Cut copies first, then clears the
 * cells that accept paste. Paste prefers the cell block and falls back to plain text, converted to
 * GBK and split into cells. Every write goes through ChangeCells, which makes one undo step,
 * recalculates the dependent formulas, marks the document modified and repaints the table.
 */
#include "view/clipboard/cell_clipboard.h"

#include "model/mirel_data.h"
#include "platform/gbk.h"
#include "platform/prompt.h"
#include "table/cell_clip_cells.h"
#include "table/cell_clip_text.h"
#include "table/formula/recalc.h"
#include "table/table_classes.h"
#include "view/page/command_ids.h"
#include "view/page/key_codes.h"
#include "view/page/work_form_view.h"
#include "view/table/table_actions.h"
#include "view/table/table_tool.h"
#include "view/text/text_clipboard.h"
#include "view/text/text_tool.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <memory>

namespace mirel {

namespace {

// Paste takes no more than this from the clipboard.
constexpr qsizetype kMaxPasteChars = 32 * 1024 * 1024;
// Cell block data above this size is not parsed, and paste uses the clipboard's plain text
// instead.
constexpr qsizetype kMaxCellClipBytes = 64 * 1024 * 1024;

// Gives the document's protection type, or 0 when the view has no document; cut and paste refuse
// at 1, and PasteTargetCell and CellTakesPaste receive the value to decide which cells may change.
int Protection(const CTableView& view)
{
    const CMirelData* doc = view.GetDocumentData();
    return doc ? doc->GetProtectType() : 0;
}

QByteArray Bytes(const std::string& s)
{
    return QByteArray(s.data(), static_cast<qsizetype>(s.size()));
}

// The cell the text tool edits inside a table (null when none).
CTableCell* EditedCell(const CTableView& view)
{
    const CTableTool* tool = TableToolOf(view);
    // A cell counts as edited only while the text tool is active; with the table tool alone and
    // cells selected, the result is null.
    return tool && view.TextToolActive() ? tool->EditingCell(view) : nullptr;
}

// Changes cells as one undo step: `change` writes the cells it is given;
// the formulas that depend on them follow.
template <typename Change>
bool ChangeCells(CTableView& view, CTableFrame& table, const std::vector<CTableCell*>& cells, Change change)
{
    // With no cells there is no undo step, no recalculation and no modified flag, and the caller
    // gets false.
    if (cells.empty())
        return false;
    bool hadFormula = false;
    for (const CTableCell* cell : cells)
        hadFormula = hadFormula || !cell->Attributes().formula.empty();
    // The record is made before change runs and committed only after the recalculation, so the
    // writes and the formula updates form one undo step.
    CellsChange record(UndoManagerOf(view), cells);
    change();
    if (hadFormula)
        TouchTableStructure(); // formulas went with the old contents
    {
        RecalcAction action;
        CellsChanged(cells, &view);
    }
    record.Commit();
    if (CMirelData* doc = view.GetDocumentData())
        doc->SetModified(true);
    table.Invalidate(&view);
    return true;
}

bool PasteFormattedCells(CTableView& view, CTableFrame& table, GridIndex start, const std::vector<FormattedPiece>& pieces)
{
    std::vector<CTableCell*> cells;
    std::vector<const FormattedPiece*> sources;
    // Pieces whose target cell is refused are dropped; cells and sources grow together, so
    // cells[i] receives the runs of sources[i].
    for (const FormattedPiece& piece : pieces)
        if (CTableCell* cell = PasteTargetCell(table, start, piece.row, piece.column, Protection(view))) {
            cells.push_back(cell);
            sources.push_back(&piece);
        }
    return ChangeCells(view, table, cells, [&] {
        for (size_t i = 0; i < cells.size(); ++i)
            WriteCellRuns(*cells[i], sources[i]->runs, &view);
    });
}

bool PastePlainText(CTableView& view, CTableFrame& table, GridIndex start, QString text)
{
    if (text.size() > kMaxPasteChars)
        text.truncate(kMaxPasteChars);
    const Converted<std::string> gbk = QStringToGbkCounted(text);
    const std::vector<PasteTarget> targets
        = PasteTargets(table, start, SplitPastedText(PasteCharacters(gbk.text)), Protection(view));
    std::vector<CTableCell*> cells;
    cells.reserve(targets.size());
    for (const PasteTarget& t : targets)
        cells.push_back(t.cell);
    const bool done = ChangeCells(view, table, cells, [&] {
        for (const PasteTarget& t : targets)
            WriteCellText(*t.cell, t.text, &view);
    });
    // The lost-character message appears only when cells were written, so a refused paste says
    // nothing about them.
    if (done && gbk.lost > 0)
        ShowComponentMessage(
            "有 " + std::to_string(gbk.lost) + " 个字符无法保存为 GBK 文字，已换成“?”。", PromptIcon::Information);
    return done;
}

} // namespace

CTableFrame* TableWithSelectedCells(const CTableView& view)
{
    const CTableTool* tool = TableToolOf(view);
    // While a cell is being edited the selection is ignored, so the cell commands give way to that
    // cell's own text.
    if (!tool || EditedCell(view))
        return nullptr;
    CTableFrame* table = tool->Table(view);
    return table && !table->SelectedCells().empty() ? table : nullptr;
}

bool CopyCells(CTableView& view)
{
    CTableFrame* table = TableWithSelectedCells(view);
    if (!table)
        return false;
    const std::vector<CTableCell*>& selected = table->SelectedCells();
    auto data = std::make_unique<QMimeData>();
    std::string plain;
    CellBlock block;
    // For one cell the current cell is preferred over the selected one, and the block is that cell
    // alone, so the cell block format is written as well.
    if (selected.size() == 1) {
        // One cell: its whole text, formatted, as the text tool copies it.
        CTableCell* cell = table->CurrentCell() ? table->CurrentCell() : selected.front();
        data->setData(kFormatTextMime, Bytes(WriteFormatText(CellRuns(*cell))));
        plain = cell->PlainText();
        block.first = block.last = table->IndexOfCell(cell);
    } else {
        block = BlockOfCells(*table, selected);
        plain = BlockClipText(*table, block);
    }
    // Each format is set only when it has content; an empty block or empty text leaves that format
    // off the clipboard.
    if (!block.Empty())
        data->setData(kTableCellsMime, Bytes(WriteCellBlock(*table, block)));
    if (!plain.empty())
        data->setText(GbkToQString(plain));
    QGuiApplication::clipboard()->setMimeData(data.release());
    return true;
}

bool CutCells(CTableView& view)
{
    CTableFrame* table = TableWithSelectedCells(view);
    // The copy comes first and must succeed, so no cell is cleared without its contents reaching
    // the clipboard.
    if (!table || Protection(view) == 1 || !CopyCells(view))
        return false;
    std::vector<CTableCell*> cells;
    // Cells that would refuse a paste under the current protection keep their contents, even
    // though they were copied.
    for (CTableCell* cell : table->SelectedCells())
        if (CellTakesPaste(*cell, Protection(view)))
            cells.push_back(cell);
    ChangeCells(view, *table, cells, [&] {
        for (CTableCell* cell : cells)
            cell->ClearCell(&view);
    });
    return true;
}

bool ClipboardOffersCells()
{
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    return data && (data->hasFormat(kTableCellsMime) || data->hasText());
}

bool PasteIntoCells(CTableView& view, const QMimeData& data)
{
    CTableFrame* table = TableWithSelectedCells(view);
    if (!table || Protection(view) == 1)
        return false;
    const GridIndex start = PasteStart(*table);
    if (data.hasFormat(kTableCellsMime)) {
        const QByteArray bytes = data.data(kTableCellsMime);
        if (bytes.size() <= kMaxCellClipBytes) {
            if (std::optional<std::vector<FormattedPiece>> pieces
                = ReadCellBlock(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size()))))
                return PasteFormattedCells(view, *table, start, *pieces);
        }
        // Damaged cells: the plain text beside them still pastes.
    }
    if (!data.hasText())
        return false;
    return PastePlainText(view, *table, start, data.text());
}

void InstallCellClipboard(CTableView& view)
{
    CommandTable& commands = view.Commands();
    // chain copies the command registered under id at call time and replaces it: an edited cell
    // gets inCell, selected cells get cells, and anything else goes to the former command.
    auto chain = [&view, &commands](int id, std::function<void(CTextTool&)> inCell,
                     std::function<bool(CTextTool&)> inCellEnabled, std::function<void()> cells,
                     std::function<bool()> cellsEnabled) {
        Command former;
        former.id = id;
        // With nothing registered, former has only its id and no run; outside cells the chained
        // command then does nothing and reports itself disabled.
        if (const Command* found = commands.Find(id))
            former = *found;
        Command chained = former;
        // former is captured by value, so later changes to that table entry do not reach the
        // chain; view is captured by reference and must outlive the command.
        chained.run = [&view, former, inCell, cells] {
            if (EditedCell(view)) {
                if (CTextTool* text = TextToolOf(view))
                    inCell(*text);
            } else if (cells && TableWithSelectedCells(view)) {
                cells();
            } else if (former.run) {
                former.run();
            }
        };
        // Enabled tests the cases in the same order as run, so what is shown matches what running
        // does; a former command without enabled counts as enabled whenever it can run.
        chained.enabled = [&view, former, inCellEnabled, cellsEnabled] {
            if (EditedCell(view)) {
                CTextTool* text = TextToolOf(view);
                return text && inCellEnabled(*text);
            }
            if (cellsEnabled && TableWithSelectedCells(view))
                return cellsEnabled();
            return former.run && (!former.enabled || former.enabled());
        };
        commands.Add(std::move(chained));
    };
    // Text edits inside a cell need protection 0, which is stricter than the cell commands; those
    // refuse only at 1.
    auto editable = [&view] { return Protection(view) == 0; };
    chain(
        cmd::kCopy, [&view](CTextTool& t) { CopyText(view, t); }, [](CTextTool& t) { return t.HasSelection(); },
        [&view] { CopyCells(view); }, [] { return true; });
    chain(
        cmd::kCut, [&view](CTextTool& t) { CutText(view, t); },
        [editable](CTextTool& t) { return t.HasSelection() && editable(); }, [&view] { CutCells(view); },
        [&view] { return Protection(view) != 1; });
    chain(
        cmd::kPaste, [&view](CTextTool& t) { PasteText(view, t); },
        [editable](CTextTool&) { return ClipboardOffersText() && editable(); },
        [&view] {
            if (const QMimeData* data = QGuiApplication::clipboard()->mimeData())
                PasteIntoCells(view, *data);
        },
        [&view] { return Protection(view) != 1 && ClipboardOffersCells(); });
    // Delete in an edited cell is the Delete key there (the character after
    // the caret, or the text selection), never the table as an object;
    // selected cells keep the view's own Delete.
    chain(
        cmd::kDelete, [&view](CTextTool& t) { t.OnKeyDown(view, vk::Delete, 0); },
        [&view](CTextTool&) { return Protection(view) != 1; }, nullptr, nullptr);
}

} // namespace mirel
