/*
 * Converts between grid positions and the names formulas write, splits qualified names at their @
 * characters, changes letter case, and builds a cell's name at one of three levels of
 * qualification. Splitting and case changing both treat a byte of 0x81 or more as a GBK lead byte
 * and step over the byte after it, so a trail byte is never taken for an @ or a letter.
 * GetCellName combines the table's position lookup with CellNameOf and the table and work form
 * names.
 */
#include "table/formula/cell_names.h"

#include "model/page.h"
#include "model/work_form.h"
#include "table/table_classes.h"

#include <charconv>

namespace mirel {

namespace {
bool IsLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}
int LetterValue(char c)
{
    return (c >= 'a' ? c - 'a' : c - 'A');
}
} // namespace

std::string ColumnLetters(int column)
{
    // Worked case: column 27 gives rest 1, so "AB"; column 701 (kMaxNamedColumn) gives rest 675,
    // 675/26 = 25 and 675%26 = 25, so "ZZ".
    if (column < 0 || column > kMaxNamedColumn)
        return {};
    if (column < 26)
        return std::string(1, static_cast<char>('A' + column));
    const int rest = column - 26;
    return { static_cast<char>('A' + rest / 26), static_cast<char>('A' + rest % 26) };
}

std::string CellNameOf(int row, int column)
{
    if (row < 0 || row >= kMaxNamedRow)
        return {};
    std::string letters = ColumnLetters(column);
    if (letters.empty())
        return {};
    return letters + std::to_string(row + 1);
}

std::optional<CellName> ParseCellName(std::string_view text)
{
    std::size_t letters = 0;
    while (letters < text.size() && IsLetter(text[letters]))
        ++letters;
    // Rejects text with no letters, with three or more letters, or with letters and no digits
    // after them; "ABC1" and "B" both fail.
    if (letters == 0 || letters > 2 || letters == text.size())
        return std::nullopt;
    const std::string_view digits = text.substr(letters);
    // Seven digits are enough for kMaxNamedRow and keep from_chars within int range; a row of "0"
    // is rejected by the range check below.
    if (digits.size() > 7)
        return std::nullopt;
    for (char c : digits)
        if (!IsDigit(c))
            return std::nullopt;
    int row = 0;
    std::from_chars(digits.data(), digits.data() + digits.size(), row);
    if (row < 1 || row > kMaxNamedRow)
        return std::nullopt;
    // The inverse of ColumnLetters: "AB12" gives column 26 + 0*26 + 1 = 27 and row 11.
    int column = LetterValue(text[0]);
    if (letters == 2)
        column = 26 + column * 26 + LetterValue(text[1]);
    return CellName { row - 1, column };
}

QualifiedName SplitQualifiedName(std::string_view text)
{
    // The positions of the single-byte @ characters.
    std::size_t ats[3];
    int count = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        // A lead byte in the last position has no trail byte, so it is examined as a single byte.
        if (byte >= 0x81 && i + 1 < text.size()) {
            ++i;
            continue;
        }
        if (text[i] == '@') {
            // Worked case: "a@b@c@B3" keeps the @ at 3 and 5, giving work form "a@b", table "c"
            // and cell "B3".
            if (count == 2) { // more than two: the leftmost part keeps the rest
                ats[0] = ats[1];
                ats[1] = i;
                continue;
            }
            ats[count++] = i;
        }
    }
    QualifiedName name;
    if (count == 0) {
        name.cell = std::string(text);
    } else if (count == 1) {
        name.table = std::string(text.substr(0, ats[0]));
        name.cell = std::string(text.substr(ats[0] + 1));
        name.hasTable = true;
    } else {
        name.workForm = std::string(text.substr(0, ats[0]));
        name.table = std::string(text.substr(ats[0] + 1, ats[1] - ats[0] - 1));
        name.cell = std::string(text.substr(ats[1] + 1));
        name.hasTable = name.hasWorkForm = true;
    }
    return name;
}

namespace {
// Single-byte letters changed from `from` to the case of `to`.
std::string ChangeCase(std::string_view gbk, char from, char to)
{
    std::string out(gbk);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const auto byte = static_cast<unsigned char>(out[i]);
        // A final lead byte falls through to the letter test, which never matches it.
        if (byte >= 0x81 && i + 1 < out.size())
            ++i;
        else if (out[i] >= from && out[i] <= from + 25)
            out[i] = static_cast<char>(out[i] - from + to);
    }
    return out;
}
} // namespace

std::string UpperAscii(std::string_view gbk)
{
    return ChangeCase(gbk, 'a', 'A');
}
std::string LowerAscii(std::string_view gbk)
{
    return ChangeCase(gbk, 'A', 'a');
}

std::string GetCellName(const CTableCell& cell, int level)
{
    const CTableFrame* table = cell.Table();
    if (!table)
        return {};
    const GridIndex at = table->IndexOfCell(&cell);
    std::string name = CellNameOf(at.row, at.column);
    if (level >= 1)
        name = table->GetName() + "@" + name;
    if (level >= 2) {
        const CTablePage* page = table->GetTopPage();
        if (const CWorkForm* wf = page ? page->GetWorkForm() : nullptr)
            name = wf->name + "@" + name;
    }
    // The whole name is capitalised, so a table named "t1" gives "T1@B3"; at level 2 a table with
    // no page or no work form keeps the level-1 form.
    return UpperAscii(name);
}

} // namespace mirel
