#pragma once
// Names of grid positions as formulas write them: one or two capital
// letters for the column (A = 0 … Z = 25, AA = 26 …) and the 1-based row
// number ("B3" is row 2, column 1). A name may carry its table and work
// form: "表格1@B3", "工作表1@表格1@B3" (GBK; split at the @ from the right).
#include <optional>
#include <string>
#include <string_view>

class CTableCell;

namespace mirel {

// The largest row and column a name can reach: two letters end at ZZ.
inline constexpr int kMaxNamedColumn = 26 + 26 * 26 - 1;
inline constexpr int kMaxNamedRow = 1000000;

struct CellName {
    int row = -1;
    int column = -1;
    friend bool operator==(const CellName&, const CellName&) = default;
};

// "B3" for row 2, column 1; "" outside what a name can hold.
std::string CellNameOf(int row, int column);
// The column letters ("A", "AB").
std::string ColumnLetters(int column);
// A plain name: one or two letters (either case) and the row digits, the
// row from 1 to kMaxNamedRow. Nothing for any other text.
std::optional<CellName> ParseCellName(std::string_view text);

// A name split at its @ characters from the right: the cell part, then the
// table and the work form when present. Bytes of double-byte characters are
// never taken for an @.
struct QualifiedName {
    std::string workForm; // GBK, as written
    std::string table;
    std::string cell;
    bool hasTable = false;
    bool hasWorkForm = false;
};
QualifiedName SplitQualifiedName(std::string_view text);

// Single-byte letters to capitals; double-byte characters untouched.
std::string UpperAscii(std::string_view gbk);
std::string LowerAscii(std::string_view gbk);

// Level 0 "B3"; level 1 the table's name + "@B3"; level 2 the work form's
// name + "@" + level 1; in capitals.
std::string GetCellName(const CTableCell& cell, int level);

} // namespace mirel
