// Tables of the RTF reader: row definitions (\trowd … \cellx), the text of
// cells (\intbl … \cell) and rows (\row). A table ends when text outside
// any table comes, or the file ends.
#include "import/rtf/rtf_reader.h"
#include "table/table_classes.h"

#include <algorithm>
#include <cstdlib>

namespace mirel::rtf {

namespace {

// A table taller than this (about 2.5 m) is continued by a new table, so
// that no row lies beyond the reach of a table's cells.
constexpr int64_t kMaxTableTwips = 140000;
// A further row beyond this count begins a new table.
constexpr std::size_t kMaxRowsPerTable = 5000;

} // namespace

import::TextAppender& Reader::Target(){
    // A paragraph marked as in a table writes into a cell created on demand. cell_ owns the cell
    // and cellWriter_ appends to it until \cell.
    if (Top().para.inTable){ if (!cellWriter_){ cell_ = std::make_unique<CTableCell>();
cellWriter_ = std::make_unique<import::TextAppender>(*cell_);
} // namespace mirel::rtf
return *cellWriter_;
}
// The first text outside a table closes the open table, so the table is placed before that text.
if (!rows_.empty() || !cells_.empty() || cellWriter_)
    FinishTable();
return *body_;
}

bool Reader::TableWord(std::string_view w, bool has, int p)
{
    using import::Merge;
    ParaProps& para = Top().para;
    if (w == "trowd") {
        // Resets the definitions only; the previous row's cells were already copied into that row
        // at \row.
        rowDef_ = import::RowDefinition {};
        cellDef_ = import::CellDefinition {};
        borderTarget_ = nullptr;
    } else if (w == "trleft") {
        rowDef_.leftTwips = std::clamp(p, -100000, 100000);
    } else if (w == "trrh") {
        rowDef_.heightTwips = has ? std::clamp(p, -31680, 31680) : 0;
    } else if (w == "cellx") {
        cellDef_.rightTwips = std::clamp(p, -100000, 1000000);
        // Each \cellx closes the current cell definition at its right edge; definitions beyond
        // kMaxCellsPerRow are dropped.
        if (rowDef_.cells.size() < import::kMaxCellsPerRow)
            rowDef_.cells.push_back(cellDef_);
        cellDef_ = import::CellDefinition {};
        borderTarget_ = nullptr;
    } else if (w == "clvmgf") {
        cellDef_.vertical = Merge::First;
    } else if (w == "clvmrg") {
        cellDef_.vertical = Merge::Continued;
    } else if (w == "clmgf") {
        cellDef_.horizontal = Merge::First;
    } else if (w == "clmrg") {
        cellDef_.horizontal = Merge::Continued;
    } else if (w == "clvertalt") {
        cellDef_.verAlignment = 0;
    } else if (w == "clvertalc") {
        cellDef_.verAlignment = 1;
    } else if (w == "clvertalb") {
        cellDef_.verAlignment = 2;
    } else if (w == "clbrdrt" || w == "clbrdrl" || w == "clbrdrb" || w == "clbrdrr") {
        import::CellLine& line = w == "clbrdrt" ? cellDef_.top
            : w == "clbrdrl"                    ? cellDef_.left
            : w == "clbrdrb"                    ? cellDef_.bottom
                                                : cellDef_.right;
        // A cell border starts as a present line of width 10. The \brdr words that follow modify
        // it until the next \cellx or border word.
        line = import::CellLine { true, 0, 10, 0 };
        borderTarget_ = &line;
    } else if (w.starts_with("trbrdr") || w == "brdrt" || w == "brdrl" || w == "brdrb" || w == "brdrr" || w == "box") {
        borderTarget_ = nullptr; // lines of rows and paragraphs are not kept
    } else if (w.starts_with("brdr")) {
        if (!borderTarget_)
            return true;
        import::CellLine& line = *borderTarget_;
        if (w == "brdrnone" || w == "brdrnil" || w == "brdrtbl")
            line.present = false;
        else if (w == "brdrw")
            line.widthTwips = std::clamp(p, 0, 1000);
        else if (w == "brdrcf")
            line.color
                = p > 0 && static_cast<std::size_t>(p) < colours_.size() ? colours_[static_cast<std::size_t>(p)] : 0;
        else if (w == "brdrth")
            line.style = 100;
        else if (w == "brdrdb")
            line.style = 102;
        else if (w == "brdrdot")
            line.style = 2;
        else if (w == "brdrdash" || w == "brdrdashsm")
            line.style = 1;
        else if (w == "brdrdashd")
            line.style = 3;
        else if (w == "brdrdashdd")
            line.style = 4;
    } else if (w == "intbl") {
        para.inTable = true;
    } else if (w == "itap") {
        para.nesting = std::clamp(p, 0, 64);
        // \itap0 leaves the table; the nesting level stays between 0 and 64.
        para.inTable = p > 0;
    } else if (w == "cell") {
        EndCell();
    } else if (w == "nestcell") {
        // A table inside a cell: its cells become paragraphs of the cell.
        if (cellWriter_ || para.inTable)
            Target().EndParagraph(Paragraph(), Attributes());
    } else if (w == "row") {
        EndRow();
    } else if (w == "nestrow") {
        // the row of a table inside a cell: nothing more to do
    } else {
        return false;
    }
    return true;
}

void Reader::EndCell()
{
    // A \cell with no text before it still yields an empty cell.
    if (!cellWriter_) {
        cell_ = std::make_unique<CTableCell>();
        cellWriter_ = std::make_unique<import::TextAppender>(*cell_);
    }
    cellWriter_->Finish(Paragraph());
    cellWriter_.reset();
    // A cell beyond kMaxCellsPerRow is freed by the reset below instead of being kept.
    if (cells_.size() < import::kMaxCellsPerRow)
        cells_.push_back(std::move(cell_));
    cell_.reset();
}

void Reader::EndRow()
{
    if (cellWriter_)
        EndCell();
    import::RowDefinition row;
    row.leftTwips = rowDef_.leftTwips;
    row.heightTwips = rowDef_.heightTwips;
    row.cells = rowDef_.cells;
    row.contents = std::move(cells_);
    cells_.clear();
    // A row with neither definitions nor contents adds nothing to the table.
    if (row.cells.empty() && row.contents.empty())
        return;
    // Each row counts at least 480 twips toward the split. For example, three rows with \trrh-200
    // count 1440.
    tableHeightTwips_ += std::max(std::abs(row.heightTwips), 480);
    rows_.push_back(std::move(row));
    if (tableHeightTwips_ > kMaxTableTwips || rows_.size() >= kMaxRowsPerTable)
        FinishTable();
}

void Reader::FinishTable()
{
    // A pending cell or row is closed first, so its contents are kept.
    if (cellWriter_ || !cells_.empty())
        EndRow();
    if (rows_.empty())
        return;
    // The table number grows even when building fails.
    std::unique_ptr<CTableFrame> table = import::BuildTable(rows_, ++tableCount_);
    rows_.clear();
    tableHeightTwips_ = 0;
    // The rows are already cleared, so a table that is not built is dropped.
    if (!table || !body_)
        return;
    ++stats_.tables;
    // The table stands in a paragraph of its own.
    ParagraphAttributes para;
    para.alignment = 0;
    const SentenceAttributes attrs = Attributes();
    // A body paragraph that holds text is ended first, so the table starts a paragraph of its own.
    if (bodyParagraphUsed_)
        body_->EndParagraph(para, attrs);
    body_->Object(std::move(table), attrs);
    body_->EndParagraph(para, attrs);
    bodyParagraphUsed_ = false;
}

} // namespace mirel::rtf
