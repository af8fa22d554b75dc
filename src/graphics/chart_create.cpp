/*
 * Builds a new chart object from a table's selected cells. CreateChart takes the bounding block of
 * the selection and trims it to the chart's limits. It then decides whether the first line holds
 * category titles, asking the user when the data is all numeric, and whether the first entry holds
 * series names. It builds either a pie plot with one slice per cell, or an axis plot with one data
 * mark per cell, each tied to its source cell by name. A title and a legend are added as the
 * chart's children. Block maps line and entry coordinates to rows and columns, so the rest of the
 * code works the same in both orientations.
 */
#include "graphics/chart_create.h"

#include "graphics/charts.h"
#include "model/view_context.h"
#include "platform/cells.h"
#include "platform/gbk.h"
#include "platform/messages.h"
#include "platform/prompt.h"
#include "table/expression.h"
#include "table/formula/cell_names.h"
#include "table/number_text.h"
#include "table/table_classes.h"
#include "text/text_edit.h"
#include "text/text_frame.h"
#include "text/text_layout.h"
#include "text/text_row.h"

#include <algorithm>

namespace mirel {

namespace {

// The selected block in the orientation of the chart: lines are the
// series direction (columns by columns), entries along each line.
struct Block {
    // Not owned; the table must outlive the Block.
    const CTableFrame* table;
    // Inclusive bounds. With the defaults r2 = c2 = -1, Lines() and Entries() are 0 for an unset
    // block.
    int r1 = 0, c1 = 0, r2 = -1, c2 = -1;
    bool byRows = false;
    // Example: rows 2…4 and columns 1…5 give 5 lines of 3 entries by columns, and 3 lines of 5
    // entries by rows.
    int Lines() const { return byRows ? r2 - r1 + 1 : c2 - c1 + 1; }
    int Entries() const { return byRows ? c2 - c1 + 1 : r2 - r1 + 1; }
    // Entry e of line l.
    const CTableCell* At(int l, int e) const
    {
        // By columns, line l is column c1 + l and entry e is row r1 + e; by rows the two swap.
        // Callers treat a null cell as empty.
        return byRows ? table->CellAt(r1 + l, c1 + e) : table->CellAt(r1 + e, c1 + l);
    }
};

// A missing cell gives empty text, so a gap reads as an empty category or series name.
std::string TextOf(const CTableCell* cell)
{
    return cell ? cell->RawText() : std::string();
}

// Judged on the raw text through IsNumber, while NumberOf uses the evaluated value. A null cell
// never counts as a number.
bool HoldsNumber(const CTableCell* cell)
{
    return cell && IsNumber(cell->RawText());
}

double NumberOf(const CTableCell* cell)
{
    // Any value that is not a number is charted as 0.
    const FormulaValue v = CellValue(cell);
    return v.isNumber ? v.number : 0.0;
}

// Line l is a title line when one of its entries (from `from` on) holds no number.
bool TitleLine(const Block& b, int l, int from = 0)
{
    // Example: a column holding "Sales", 10, 20 is a title line because of its first entry; a
    // column holding 10, 20, 30 is not.
    for (int e = from; e < b.Entries(); ++e)
        if (!HoldsNumber(b.At(l, e)))
            return true;
    return false;
}

// Entry e of every line from `from` on is a title entry (the series names).
bool TitleEntry(const Block& b, int e, int from)
{
    // With no lines from `from` on, there are no names to find. One entry e that holds no number
    // in any of those lines is enough to return true.
    if (b.Lines() <= from)
        return false;
    for (int l = from; l < b.Lines(); ++l)
        if (!HoldsNumber(b.At(l, e)))
            return true;
    return false;
}

// Callers reset the content again with their own attributes.
std::unique_ptr<CTextFrame> TextBox(Rect r)
{
    auto frame = std::make_unique<CTextFrame>();
    frame->SetRect(r.left, r.top, r.right, r.bottom);
    frame->ResetContent();
    return frame;
}

// Setting both the default and every existing row keeps text added later aligned like text already
// present.
void SetParagraphAlignment(CTextObj& obj, int alignment)
{
    ParagraphAttributes p = obj.DefaultParagraph();
    p.alignment = alignment;
    obj.SetDefaultParagraph(p);
    for (const auto& row : obj.Rows())
        row->SetParagraph(p);
}

// The box 225…625 is centred on x = 425, the middle of the 850-wide pie chart.
std::unique_ptr<CTextFrame> Title()
{
    auto title = TextBox({ 225, 20, 625, 120 });
    SentenceAttributes a;
    a.weight = 700;
    a.sizeCode = 18;
    a.faceName = "\xC1\xA5\xCA\xE9"; // 隶书
    // The content is reset with the bold size-18 attributes before the insert, so the empty frame
    // and the inserted text share them.
    title->ResetContent(a);
    SetParagraphAlignment(*title, 1);
    InsertCells(*title, {}, ToCells(Utf8ToGbk(Message(41619)).text, false), a);
    title->SetNeedsLayout(true);
    // The text is laid out here, before the frame is handed to the chart.
    LayoutText(*title);
    return title;
}

// One line per entry: the mark in the series colour, then the name.
std::unique_ptr<CTextFrame> Legend(Rect r, const std::string& mark, const std::vector<std::string>& names)
{
    auto legend = TextBox(r);
    SentenceAttributes a;
    a.sizeCode = 9;
    legend->ResetContent(a);
    TextPosition at {};
    for (size_t i = 0; i < names.size(); ++i) {
        if (i > 0)
            at = InsertCells(*legend, at, std::string("\r\0", 2), a);
        SentenceAttributes colour = a;
        // Entry i takes SeriesColor(i), the same colour as series i's marks or pie slice i, so the
        // legend matches the plot.
        colour.color = SeriesColor(static_cast<int>(i));
        at = InsertCells(*legend, at, ToCells(mark, false), colour);
        at = InsertCells(*legend, at, ToCells(names[i], false), a);
    }
    legend->SetNeedsLayout(true);
    LayoutText(*legend);
    return legend;
}

std::string SeriesName(int s)
{
    // Series are counted from 0.
    return Utf8ToGbk(Message(41585)).text + std::to_string(s);
}

} // namespace

std::unique_ptr<CTableChart> CreateChart(CTableFrame& table, const ChartChoice& choice, ViewContext* view)
{
    // An empty selection is refused with a message and gives no chart.
    const std::vector<CTableCell*>& selected = table.SelectedCells();
    if (selected.empty()) {
        ShowComponentMessage(Message(41478), PromptIcon::Information);
        return nullptr;
    }
    Block b { &table };
    b.byRows = choice.byRows;
    // The bounds start inverted so the first placed cell sets them. If r2 is still -1 after the
    // loop, no cell had a grid position.
    b.r1 = b.c1 = INT32_MAX;
    b.r2 = b.c2 = -1;
    for (const CTableCell* cell : selected) {
        const GridIndex at = table.IndexOfCell(cell);
        const GridSpan span = table.SpanOfCell(cell);
        // Cells that the table cannot place on the grid are skipped.
        if (at.row < 0 || at.column < 0)
            continue;
        b.r1 = std::min(b.r1, at.row);
        b.c1 = std::min(b.c1, at.column);
        // A merged cell extends the block to its last row and column, and a span below 1 counts as
        // 1. Example: a cell at row 3 spanning 2 rows brings r2 to at least 4.
        b.r2 = std::max(b.r2, at.row + std::max(1, span.rows) - 1);
        b.c2 = std::max(b.c2, at.column + std::max(1, span.columns) - 1);
    }
    if (b.r2 < 0) {
        ShowComponentMessage(Message(41478), PromptIcon::Information);
        return nullptr;
    }
    // A chart holds a bounded number of marks: a larger block is charted
    // from its first lines and entries.
    const int lines = std::min(b.Lines(), kMaxChartSeries + 1);
    // Lines are capped at kMaxChartSeries + 1, leaving room for a possible title line. Entries are
    // then capped so that lines × entries stays within kMaxChartMarks; for example, 4 lines leave
    // kMaxChartMarks / 4 entries each.
    const int entries = std::min(b.Entries(), kMaxChartMarks / std::max(1, lines));
    // The block shrinks from its top-left corner, so later loops and At() see only the part that
    // is kept.
    if (b.byRows) {
        b.r2 = b.r1 + lines - 1;
        b.c2 = b.c1 + entries - 1;
    } else {
        b.c2 = b.c1 + lines - 1;
        b.r2 = b.r1 + entries - 1;
    }

    bool titleLine = TitleLine(b, 0);
    // A single line that is itself a title leaves no data to chart.
    if (titleLine && b.Lines() == 1) {
        ShowComponentMessage("请至少选择一行或一列数据!", PromptIcon::Information);
        return nullptr;
    }
    // Data that is all numeric with several lines: the user decides whether the first line is
    // still to be taken as titles.
    if (!titleLine && b.Lines() > 1)
        titleLine = ShowComponentMessage(Message(b.byRows ? 41597 : 41598), PromptIcon::Question, PromptButtons::YesNo)
            == PromptAnswer::Yes;
    const int firstLine = titleLine ? 1 : 0;
    // The first entry names the series when its cells (past the title
    // line) hold texts.
    const bool namesEntry = b.Entries() > 1 && TitleEntry(b, 0, firstLine);
    // Data starts at firstLine and firstEntry. Line l is series l - firstLine, and entry e is
    // category e - firstEntry.
    const int firstEntry = namesEntry ? 1 : 0;

    std::vector<std::string> categories;
    if (titleLine)
        for (int e = firstEntry; e < b.Entries(); ++e) {
            // Categories come from the title line, one per data entry; the names entry is skipped.
            std::string text = TextOf(b.At(0, e));
            if (text.empty())
                text = std::to_string((b.byRows ? b.c1 : b.r1) + e + 1);
            categories.push_back(std::move(text));
        }
    std::vector<std::string> names;
    for (int l = firstLine; l < b.Lines(); ++l) {
        const std::string name = namesEntry ? TextOf(b.At(l, 0)) : std::string();
        // A missing or empty name becomes SeriesName(index), so names has exactly one entry per
        // data line.
        names.push_back(name.empty() ? SeriesName(l - firstLine) : name);
    }

    // The chart sits at the table's top-left corner. It is 850 wide for a pie and 1000 otherwise,
    // and 550 high.
    const Rect t = table.GetRect().Normalized();
    auto chart = std::make_unique<CTableChart>();
    chart->SetNoFill(nullptr, 0);
    chart->SetFillColor(nullptr, 0xFFFFFF);
    const bool pie = choice.type == kChartChoicePie;
    chart->SetRect(t.left, t.top, t.left + (pie ? 850 : 1000), t.top + 550);
    // Plot, Pie and Axis later find the plot among the children by class, not by this kind.
    chart->SetChartKind(pie ? 1 : 0);
    // Each mark stores the name of its source cell; a missing cell gives an empty source.
    auto reference = [](const CTableCell* cell) { return cell ? GetCellName(*cell, 1) : std::string(); };
    if (pie) {
        auto plot = std::make_unique<CPieChart>();
        plot->SetRect(150, 200, 420, 470);
        plot->SetParent(chart.get());
        std::vector<std::string> sliceNames;
        for (int l = firstLine; l < b.Lines(); ++l)
            for (int e = firstEntry; e < b.Entries(); ++e)
                if (const CTableCell* cell = b.At(l, e); cell && plot->AddSlice(reference(cell), NumberOf(cell))) {
                    // A slice is named by its category when one line is
                    // charted, by its series when each line gives one value.
                    const size_t i = static_cast<size_t>(e - firstEntry);
                    const size_t n = static_cast<size_t>(l - firstLine);
                    // Example: one data line of three entries gives slices named by the three
                    // categories. Three lines of one value each are named by their series. A 2 × 3
                    // grid gets generated names counted by slice. Cells that are missing or
                    // refused by AddSlice add no name, which keeps sliceNames in step with the
                    // slices actually added.
                    if (b.Lines() - firstLine == 1 && i < categories.size())
                        sliceNames.push_back(categories[i]);
                    else if (b.Entries() - firstEntry == 1 && n < names.size())
                        sliceNames.push_back(names[n]);
                    else
                        sliceNames.push_back(SeriesName(static_cast<int>(sliceNames.size())));
                }
        // The plot is appended first. CTableChart::Draw walks the children from last to first, so
        // the plot is painted last, over the title and legend.
        chart->AppendChild(std::move(plot));
        chart->AppendChild(Title());
        chart->AppendChild(Legend({ 480, 150, 820, 500 }, Utf8ToGbk(Message(41599)).text, sliceNames));
    } else {
        auto axis = std::make_unique<CAxis>();
        axis->SetRect(50, 150, 750, 500);
        axis->SetParent(chart.get());
        CAxis* plot = axis.get();
        // Types outside 0…6, such as the pie index, are clamped. The type is set before any mark
        // is added because AddDataMark gives each new mark the kind of the current chart type.
        plot->SetChartType(nullptr, std::clamp(choice.type, 0, 6));
        for (int l = firstLine; l < b.Lines(); ++l)
            for (int e = firstEntry; e < b.Entries(); ++e) {
                const CTableCell* cell = b.At(l, e);
                // The series index starts at 0 and grows by one per line, as AddDataMark requires:
                // an existing series or exactly the next one. A missing cell still adds a mark,
                // with an empty source.
                plot->AddDataMark(l - firstLine, reference(cell), NumberOf(cell));
            }
        // The categories are empty when there is no title line.
        plot->SetCategoryLabels(JoinLabels(categories));
        // The layout runs only after all marks and labels are in place.
        plot->LayoutAxis();
        chart->AppendChild(std::move(axis));
        chart->AppendChild(Title());
        chart->AppendChild(Legend({ 780, 150, 960, 350 }, "\xA1\xF6", names)); // ■
    }
    // Every child, including the title and legend, gets the chart as its parent.
    for (int i = 0; i < chart->ChildCount(); ++i)
        chart->GetChild(i)->SetParent(chart.get());
    (void)view;
    return chart;
}

} // namespace mirel
