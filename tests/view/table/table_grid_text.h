#pragma once
// The texts of a table's cells for the view tests of tables, in UTF-8.
#include "platform/gbk.h"
#include "table/table_classes.h"

#include <string>

namespace mirel::test {

inline std::string CellTextOf(const CTableCell& cell)
{
    return GbkToUtf8(cell.PlainText()).text;
}

// Every row of the grid: the cells' texts separated by "|" (nothing where
// a merged cell covers the position), each row ended by "\n".
inline std::string GridText(const CTableFrame& t)
{
    std::string out;
    for (int r = 0; r < t.RowCount(); ++r) {
        for (int c = 0; c < t.ColumnCount(); ++c) {
            if (c)
                out += "|";
            if (const CTableCell* cell = t.CellAt(r, c))
                out += CellTextOf(*cell);
        }
        out += "\n";
    }
    return out;
}

} // namespace mirel::test
