/*
 * Moves table cells, with their formatted text, through a byte stream. WriteCellBlock walks the
 * block in reading order and writes a version, the row and column counts, and then for each
 * position a presence byte followed by the length-prefixed FormatText record of the cell's runs.
 * ReadCellBlock checks each of these on the way back and returns the present cells with their
 * offsets in the block, or nothing. WriteCellRuns puts one piece's runs into a target cell and
 * runs the cell's display format again.
 */
#include "table/cell_clip_cells.h"

#include "model/archive.h"
#include "table/cell_attributes.h"
#include "text/text_flow.h"

namespace mirel {

namespace {
// A stream that starts with any other word is refused by ReadCellBlock.
constexpr uint32_t kStreamVersion = 1;
}

std::vector<FormatRun> CellRuns(CTableCell& cell)
{
    const TextFlow flow(cell);
    return flow.Runs(0, flow.Length());
}

std::string WriteCellBlock(const CTableFrame& table, const CellBlock& block)
{
    Archive ar;
    ar.WriteU32(kStreamVersion);
    ar.WriteU32(static_cast<uint32_t>(block.Rows()));
    ar.WriteU32(static_cast<uint32_t>(block.Columns()));
    for (int r = 0; r < block.Rows(); ++r)
        for (int c = 0; c < block.Columns(); ++c) {
            CTableCell* cell = table.CellAt(block.first.row + r, block.first.column + c);
            // An empty position still takes one byte, so the reader keeps its row and column in
            // step with the stream.
            ar.WriteU8(cell ? 1 : 0);
            if (!cell)
                continue;
            const std::string text = WriteFormatText(CellRuns(*cell));
            ar.WriteU32(static_cast<uint32_t>(text.size()));
            ar.WriteBytes(text);
        }
    return ar.TakeBuffer();
}

std::optional<std::vector<FormattedPiece>> ReadCellBlock(std::string_view bytes)
{
    std::vector<FormattedPiece> pieces;
    try {
        Archive ar(bytes);
        if (ar.ReadU32() != kStreamVersion)
            return std::nullopt;
        const uint32_t rows = ar.ReadU32();
        const uint32_t columns = ar.ReadU32();
        // The product is taken in 64 bits, so rows times columns cannot wrap before it is compared
        // with the limits.
        const long long positions = static_cast<long long>(rows) * columns;
        // Every position takes at least one byte.
        if (positions > kMaxClipCellPositions || positions > static_cast<long long>(ar.Remaining()))
            return std::nullopt;
        for (uint32_t r = 0; r < rows; ++r)
            for (uint32_t c = 0; c < columns; ++c) {
                const uint8_t present = ar.ReadU8();
                if (present > 1)
                    return std::nullopt;
                if (!present)
                    continue;
                const uint32_t size = ar.ReadU32();
                if (size > ar.Remaining())
                    return std::nullopt;
                const std::string text = ar.ReadBytes(size);
                FormattedPiece piece { static_cast<int>(r), static_cast<int>(c), {} };
                if (!ReadFormatText(text, piece.runs))
                    return std::nullopt;
                pieces.push_back(std::move(piece));
            }
        // Leftover bytes count as damage, in the same way as a short read.
        if (ar.Remaining() != 0)
            return std::nullopt;
    } catch (const ArchiveError&) {
        return std::nullopt;
    }
    return pieces;
}

void WriteCellRuns(CTableCell& cell, const std::vector<FormatRun>& runs, ViewContext* view)
{
    cell.ClearCell(view);
    {
        // The flow lives only in this block, so it is gone before the format reads and rewrites
        // the cell.
        TextFlow flow(cell);
        flow.Delete(0, flow.Length());
        flow.InsertRuns(0, runs);
        flow.Relayout(view);
    }
    if (CCell_Attrib* format = cell.Format()) {
        format->rawText = ClipTextOfCell(cell);
        // The cell now holds the pasted text itself, so the flag is cleared before Apply runs on
        // it.
        format->applied = 0;
        format->Apply(view, cell);
    }
    cell.Invalidate(view);
}

} // namespace mirel
