/*
 * Turns a table into one text line per grid row, with the cells of each row joined by tabs.
 */
#include "table/table_text.h"

#include "table/table_classes.h"

namespace mirel {

std::vector<std::string> TableTextRows(const CTableFrame& table)
{
    std::vector<std::string> lines;
    lines.reserve(static_cast<size_t>(table.RowCount()));
    for (int r = 0; r < table.RowCount(); ++r) {
        std::string line;
        for (int c = 0; c < table.ColumnCount(); ++c) {
            if (c > 0)
                line.push_back('\t');
            const CTableCell* cell = table.CellAt(r, c);
            if (!cell)
                continue;
            const std::string text = cell->PlainText();
            for (size_t i = 0; i < text.size(); ++i) {
                const char ch = text[i];
                // A byte with the high bit set starts a two-byte character, so its second byte is
                // copied without being examined. A CR LF pair becomes one space.
                if (static_cast<unsigned char>(ch) >= 0x80 && i + 1 < text.size()) {
                    line.push_back(ch);
                    line.push_back(text[++i]);
                } else if (ch == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
                    line.push_back(' ');
                    ++i;
                } else {
                    line.push_back(ch == '\t' || ch == '\r' || ch == '\n' ? ' ' : ch);
                }
            }
        }
        lines.push_back(std::move(line));
    }
    return lines;
}

} // namespace mirel
