#include "table/cell_clip_text.h"

#include "table/cell_attributes.h"

#include <algorithm>

namespace mirel {

CellBlock BlockOfCells(const CTableFrame& table, const std::vector<CTableCell*>& cells)
{
    CellBlock block;
    for (const CTableCell* cell : cells) {
        const GridIndex at = table.IndexOfCell(cell);
        if (at.row < 0 || at.column < 0)
            continue;
        if (block.Empty()) {
            block.first = block.last = at;
            continue;
        }
        block.first = { std::min(block.first.row, at.row), std::min(block.first.column, at.column) };
        block.last = { std::max(block.last.row, at.row), std::max(block.last.column, at.column) };
    }
    return block;
}

std::string ClipTextOfCell(const CTableCell& cell)
{
    // PlainText separates paragraphs with CRLF and leaves out the first
    // paragraph mark; the clipboard takes CR alone.
    const std::string plain = cell.PlainText();
    std::string out;
    out.reserve(plain.size());
    for (size_t i = 0; i < plain.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(plain[i]);
        if (c >= 0x80 && i + 1 < plain.size()) {
            out.append(plain, i, 2);
            ++i;
            continue;
        }
        if (c != '\n')
            out.push_back(static_cast<char>(c));
    }
    // The mark of a last, empty paragraph is not taken.
    if (!out.empty() && out.back() == '\r')
        out.pop_back();
    return out;
}

std::string BlockClipText(const CTableFrame& table, const CellBlock& block)
{
    std::string out;
    if (block.Empty())
        return out;
    for (int r = block.first.row; r <= block.last.row; ++r) {
        for (int c = block.first.column; c <= block.last.column; ++c) {
            if (const CTableCell* cell = table.CellAt(r, c))
                out += ClipTextOfCell(*cell);
            out.push_back('\t');
        }
        out.push_back('\r');
    }
    return out;
}

std::string PasteCharacters(std::string_view gbk)
{
    std::string out;
    out.reserve(gbk.size());
    for (size_t i = 0; i < gbk.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(gbk[i]);
        if (c >= 0x80) {
            // A double-byte character; a lead byte at the very end is dropped.
            if (i + 1 < gbk.size())
                out.append(gbk.substr(i, 2));
            ++i;
        } else if (c == '\r') {
            if (i + 1 < gbk.size() && gbk[i + 1] == '\n')
                ++i;
            out.push_back('\r');
        } else if (c == '\n') {
            out.push_back('\r');
        } else if (c == '\t' || (c >= 0x20 && c < 0x7F)) {
            out.push_back(static_cast<char>(c));
        }
    }
    return out;
}

std::vector<PastePiece> SplitPastedText(std::string_view text)
{
    std::vector<PastePiece> pieces;
    int row = 0;
    int column = 0;
    bool tabOnLine = false;
    std::string gathered;
    for (size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c >= 0x80 && i + 1 < text.size()) {
            gathered.append(text.substr(i, 2));
            ++i;
        } else if (c == '\t') {
            pieces.push_back({ row, column, std::move(gathered) });
            gathered.clear();
            ++column;
            tabOnLine = true;
        } else if (c == '\r' && tabOnLine) {
            // Text after the last tab of a line is a cell of its own (a
            // spreadsheet's last column); our own copies end every cell
            // with a tab and leave nothing here.
            if (!gathered.empty())
                pieces.push_back({ row, column, std::move(gathered) });
            gathered.clear();
            ++row;
            column = 0;
            tabOnLine = false;
        } else {
            if (c == '\r')
                tabOnLine = false; // a new line starts inside the text
            gathered.push_back(static_cast<char>(c));
        }
    }
    // The rest goes to the position reached; after a row's end there is
    // nothing left to write, and a cell below the block keeps its text.
    if (!gathered.empty())
        pieces.push_back({ row, column, std::move(gathered) });
    return pieces;
}

bool CellTakesPaste(const CTableCell& cell, int protection)
{
    if (cell.GetLock() != 0)
        return false;
    return !(protection == 2 && !cell.Attributes().formula.empty());
}

CTableCell* PasteTargetCell(const CTableFrame& table, GridIndex start, int row, int column, int protection)
{
    if (start.row < 0 || start.column < 0 || row < 0 || column < 0)
        return nullptr;
    const long long r = static_cast<long long>(start.row) + row;
    const long long c = static_cast<long long>(start.column) + column;
    if (r >= table.RowCount() || c >= table.ColumnCount())
        return nullptr;
    CTableCell* cell = table.CellAt(static_cast<int>(r), static_cast<int>(c));
    return cell && CellTakesPaste(*cell, protection) ? cell : nullptr;
}

std::vector<PasteTarget> PasteTargets(
    const CTableFrame& table, GridIndex start, const std::vector<PastePiece>& pieces, int protection)
{
    std::vector<PasteTarget> targets;
    for (const PastePiece& piece : pieces)
        if (CTableCell* cell = PasteTargetCell(table, start, piece.row, piece.column, protection))
            targets.push_back({ cell, piece.text });
    return targets;
}

GridIndex PasteStart(const CTableFrame& table)
{
    const std::vector<CTableCell*>& selected = table.SelectedCells();
    if (selected.size() == 1 || (selected.empty() && table.CurrentCell())) {
        const CTableCell* cell = table.CurrentCell() ? table.CurrentCell() : selected.front();
        return table.IndexOfCell(cell);
    }
    return BlockOfCells(table, selected).first;
}

void WriteCellText(CTableCell& cell, std::string_view gbk, ViewContext* view)
{
    cell.ClearCell(view);
    if (CCell_Attrib* format = cell.Format()) {
        // The format shows the text as it shows a typed number.
        format->rawText = std::string(gbk);
        format->applied = 0;
        cell.ReplaceText(view, gbk);
        format->Apply(view, cell);
    } else {
        cell.ReplaceText(view, gbk);
    }
}

} // namespace mirel
