#pragma once
// Table cells with their text formatting as they travel between tables of
// this program: an archive stream holding the block's size and, for each
// grid position of the block in reading order, whether a cell stands there
// and that cell's formatted text (the "Mirel FormatText" record of its
// whole text). Reading takes outside bytes: counts and sizes are bounded by
// the bytes there are, and a damaged stream is refused whole.
#include "table/cell_clip_text.h"
#include "text/format_text.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mirel {

// Grid positions in one stream.
inline constexpr long long kMaxClipCellPositions = 1000000;

struct FormattedPiece {
    int row = 0; // from the block's top-left position
    int column = 0;
    std::vector<FormatRun> runs;
};

// The whole formatted text of a cell.
std::vector<FormatRun> CellRuns(CTableCell& cell);

std::string WriteCellBlock(const CTableFrame& table, const CellBlock& block);
// The cells of the stream, in reading order; nothing when it is damaged.
std::optional<std::vector<FormattedPiece>> ReadCellBlock(std::string_view bytes);

// Empties the cell and gives it the runs (their formatting kept), through
// its display format when it has one; laid out again.
void WriteCellRuns(CTableCell& cell, const std::vector<FormatRun>& runs, ViewContext* view);

} // namespace mirel
