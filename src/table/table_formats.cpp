/*
 * Applies one of kTableFormatCount numbered table formats and gives their names. ApplyTableFormat
 * records the table look, every cell's look and, for the formats that draw a diagonal, the first
 * cell in the TableEdit. Build then resets lines, border and fill and runs a fixed sequence of
 * Builder steps for the number. Later steps in a sequence override earlier ones on the same cells,
 * so the order within a case matters. Format 0, and any number without a case, keeps only the
 * reset.
 */
#include "table/table_formats.h"

#include "table/table_classes.h"
#include "table/table_edit.h"
#include "table/table_lines.h"

#include <array>
#include <cstdint>
#include <memory>

namespace mirel {

namespace {

// Indexed by format number; TableFormatName returns these and gives an empty name outside the
// range.
constexpr std::array<const char*, kTableFormatCount> kNames
    = { "(无)", "简明型 1", "简明型 2", "简明型 3", "古典型 1", "古典型 2", "古典型 3", "彩色型 1", "彩色型 2",
          "竖列型 1", "竖列型 2", "竖列型 3", "竖列型 4", "竖列型 5", "网格型 1", "网格型 2", "网格型 3", "网格型 4",
          "网格型 5", "网格型 6", "网格型 7", "列表型 1", "列表型 2", "列表型 3", "列表型 4", "列表型 5", "列表型 6",
          "列表型 7", "列表型 8", "立体型 1", "立体型 2", "流行型 1", "流行型 2", "流行型 3", "典雅型", "专业型" };

// FillAll treats this colour as no fill for the cells and the table.
constexpr uint32_t kWhite = 0xFFFFFF;
constexpr int kNoLine = 5;

// The steps formats are made of. Colours are 0x00BBGGRR.
class Builder {
public:
    Builder(CTableFrame& t, TableEdit& edit)
        : t_(t)
        , edit_(edit)
    {
    }

    template <typename Fn> void Cells(Fn fn)
    {
        for (int i = 0; i < t_.CellCount(); ++i)
            fn(*t_.GetCell(i));
    }
    // Row and Column ignore out-of-range indices, so a format also works on a table with a single
    // row or column.
    template <typename Fn> void Row(int r, Fn fn)
    {
        if (r >= 0 && r < t_.RowCount())
            for (CTableCell* c : t_.GetRowAt(r)->Cells())
                fn(*c);
    }
    template <typename Fn> void Column(int i, Fn fn)
    {
        if (i >= 0 && i < t_.ColumnCount())
            for (CTableCell* c : t_.GetColumnAt(i)->Cells())
                fn(*c);
    }

    static void Bottom(CTableCell& c, int s, uint32_t color)
    {
        c.MutableAttributes().bottomLineStyle = s;
        c.MutableAttributes().bottomLineColor = color;
    }
    static void Right(CTableCell& c, int s, uint32_t color)
    {
        c.MutableAttributes().rightLineStyle = s;
        c.MutableAttributes().rightLineColor = color;
    }
    // Fill always clears no-fill, even for white, unlike FillAll.
    static void Fill(CTableCell& c, uint32_t color)
    {
        c.SetNoFill(nullptr, 0);
        c.SetFillColor(nullptr, color);
    }

    // Only the styles are reset; line colours stay until a later step sets them.
    void ClearLines()
    {
        Cells([](CTableCell& c) {
            c.MutableAttributes().rightLineStyle = kNoLine;
            c.MutableAttributes().bottomLineStyle = kNoLine;
        });
    }
    void AllLines(int s, uint32_t c)
    {
        AllBottom(s, c);
        AllRight(s, c);
    }
    void Row0Bottom(int s, uint32_t color)
    {
        Row(0, [&](CTableCell& c) { Bottom(c, s, color); });
    }
    void AllBottom(int s, uint32_t color)
    {
        Cells([&](CTableCell& c) { Bottom(c, s, color); });
    }
    void AllRight(int s, uint32_t color)
    {
        Cells([&](CTableCell& c) { Right(c, s, color); });
    }
    void Col0Right(int s, uint32_t color)
    {
        Column(0, [&](CTableCell& c) { Right(c, s, color); });
    }
    // Hides all four sides and leaves border style and colour as they were.
    void HideBorder() { t_.borderVisible = { 0, 0, 0, 0 }; }
    void Border4(int s, uint32_t c)
    {
        t_.borderVisible = { 1, 1, 1, 1 };
        t_.borderColor = c;
        t_.borderStyle = s;
    }
    // Adds two sides without hiding the others, and leaves borderStyle unchanged; BorderLR does
    // the same for left and right.
    void BorderTB(uint32_t c)
    {
        t_.borderVisible[CTableFrame::kTop] = t_.borderVisible[CTableFrame::kBottom] = 1;
        t_.borderColor = c;
    }
    void BorderLR(uint32_t c)
    {
        t_.borderVisible[CTableFrame::kLeft] = t_.borderVisible[CTableFrame::kRight] = 1;
        t_.borderColor = c;
    }
    // Covers the table frame as well as every cell.
    void FillAll(uint32_t color)
    {
        const int noFill = color == kWhite ? 1 : 0;
        Cells([&](CTableCell& c) {
            c.SetNoFill(nullptr, noFill);
            c.SetFillColor(nullptr, color);
        });
        t_.SetNoFill(nullptr, noFill);
        t_.SetFillColor(nullptr, color);
    }
    void FillRow0(uint32_t color)
    {
        Row(0, [&](CTableCell& c) { Fill(c, color); });
    }
    void FillCol0(uint32_t color)
    {
        Column(0, [&](CTableCell& c) { Fill(c, color); });
    }
    void FillRows(bool odd, uint32_t color)
    {
        // odd starts at index 1 and even at 0, then takes every second one: five rows with even
        // shade rows 0, 2 and 4.
        for (int r = odd ? 1 : 0; r < t_.RowCount(); r += 2)
            Row(r, [&](CTableCell& c) { Fill(c, color); });
    }
    void FillCols(bool odd, uint32_t color)
    {
        for (int i = odd ? 1 : 0; i < t_.ColumnCount(); i += 2)
            Column(i, [&](CTableCell& c) { Fill(c, color); });
    }
    // A line from corner to corner of the first cell (a header diagonal).
    void Diagonal()
    {
        // Runs from {0, 0} to the cell's width and height; AddCellLine gets the edit so the new
        // line is recorded for undo.
        if (CTableCell* first = t_.CellAt(0, 0))
            AddCellLine(*first, edit_, { 0, 0 }, { first->GetRect().Width(), first->GetRect().Height() });
    }

    CTableFrame& t_;
    TableEdit& edit_;
};

void Build(Builder& b, CTableFrame& t, int n)
{
    // Every format starts from this reset, so nothing from the previous format carries over.
    b.ClearLines();
    b.HideBorder();
    b.FillAll(kWhite);
    // Names for the first argument of FillRows and FillCols.
    const bool even = false, odd = true;
    switch (n) {
    case 1:
        b.FillAll(kWhite), b.BorderTB(0), b.Row0Bottom(0, 0);
        break;
    case 2:
        b.FillAll(kWhite), b.Row0Bottom(100, 0), b.Col0Right(100, 0);
        break;
    case 3:
        b.FillAll(kWhite), b.Border4(100, 0), b.FillRow0(0);
        break;
    case 4:
        b.FillAll(kWhite), b.BorderTB(0), b.Row0Bottom(0, 0), b.Col0Right(0, 0);
        break;
    case 5:
        b.FillAll(kWhite), b.BorderTB(0), b.Row0Bottom(0, 0), b.FillCol0(0xC0C0C0), b.FillRow0(0x800080);
        break;
    case 6:
        // The second FillAll replaces the white fill; lines set before it stay.
        b.FillAll(kWhite), b.Border4(100, 0), b.Row0Bottom(0, 0), b.FillAll(0xC0C0C0), b.FillRow0(0x800000);
        break;
    case 7:
        b.FillAll(0x808040), b.Border4(100, 0x808040), b.FillRow0(0), b.AllBottom(0, 0xFFFF00), b.FillCol0(0x800000);
        break;
    case 8:
        b.FillAll(0x80FFFF), b.BorderTB(0), b.FillRow0(0x80);
        break;
    case 9:
        b.FillAll(0xA6FFFF), b.Border4(100, 0), b.FillCols(even, 0xC0C0C0), b.Row0Bottom(0, 0);
        break;
    case 10:
        b.FillCols(even, 0x888888), b.FillCols(odd, 0x80FF80), b.FillRow0(0x800000);
        break;
    case 11:
        b.Border4(0, 0x800000), b.FillCols(even, 0x888888), b.FillCols(odd, 0xC8C8C8), b.FillRow0(0x800000);
        break;
    case 12:
        b.FillCols(even, 0xC4C488), b.FillCols(odd, 0xC8C8C8), b.FillRow0(0);
        break;
    case 13:
        b.Border4(0, 0x808080), b.Row0Bottom(0, 0x808080), b.FillCols(even, 0xC8C8C8), b.FillCols(odd, kWhite);
        break;
    case 14:
        b.FillAll(kWhite), b.Border4(0, 0), b.AllLines(0, 0), b.Diagonal();
        break;
    case 15:
        b.FillAll(kWhite), b.AllLines(0, 0);
        break;
    case 16:
        b.FillAll(kWhite), b.Row0Bottom(0, 0), b.AllRight(0, 0), b.BorderTB(0), b.BorderLR(0);
        break;
    case 17:
        b.FillAll(kWhite), b.AllLines(0, 0), b.BorderLR(0), b.FillRow0(0x80FFFF);
        break;
    case 18:
        b.FillAll(kWhite), b.AllLines(0, 0), b.Border4(100, 0), b.Row0Bottom(100, 0), b.Diagonal();
        break;
    case 19:
        b.FillAll(kWhite), b.AllRight(0, 0), b.Border4(100, 0), b.Row0Bottom(0, 0), b.Diagonal();
        break;
    case 20:
        b.FillAll(kWhite), b.AllLines(0, 0x800000), b.Border4(0, 0x800000), b.FillRow0(0x800000);
        break;
    case 21:
        // FillRow0 followed by FillRows(odd) shades row 0 and every odd row.
        b.FillAll(kWhite), b.Border4(100, 0x808000), b.FillRow0(0xB4B4B4), b.FillRows(odd, 0xB4B4B4),
            b.Row0Bottom(0, 0);
        break;
    case 22:
        b.FillAll(kWhite), b.BorderTB(0x808080), b.Row0Bottom(0, 0x800000), b.FillRow0(0x808040);
        // Shades rows 1 to (RowCount − 1) / 2: a table of seven rows gets rows 1, 2 and 3.
        for (int r = 1; r <= (t.RowCount() - 1) / 2; ++r)
            b.Row(r, [](CTableCell& c) { Builder::Fill(c, 0xE1E100); });
        break;
    case 23:
        b.FillAll(kWhite), b.BorderTB(0), b.AllBottom(0, 0), b.Row0Bottom(100, 0);
        break;
    case 24:
        b.FillAll(kWhite), b.Border4(100, 0), b.AllBottom(0, 0), b.Row0Bottom(100, 0), b.FillRow0(0x808080);
        break;
    case 25:
        b.FillAll(kWhite), b.Border4(0, 0), b.AllBottom(0, 0), b.Row0Bottom(100, 0);
        break;
    case 26:
        b.FillAll(0xC0C0C0), b.Border4(0, 0), b.AllBottom(0, 0), b.Row0Bottom(100, 0), b.Col0Right(100, 0),
            b.FillRows(odd, 0x808080), b.Diagonal();
        break;
    case 27:
        b.FillAll(0xC0C0C0), b.Border4(100, 0x408000), b.AllBottom(0, 0), b.Row0Bottom(100, 0x408000);
        break;
    case 28:
        b.FillAll(0xC8FFFF), b.Border4(0, 0), b.Row0Bottom(0, 0), b.FillRows(even, 0x8080FF), b.FillRow0(0xFFFF),
            b.AllRight(0, 0), b.Diagonal();
        break;
    case 29:
        b.FillAll(0xC0C0C0);
        // Bottom lines alternate by row: even rows get 0x808080, odd rows kWhite.
        for (int r = 0; r < t.RowCount(); ++r)
            b.Row(r, [r](CTableCell& c) { Builder::Bottom(c, 0, r % 2 ? kWhite : 0x808080); });
        break;
    case 30:
        b.FillAll(0xC0C0C0);
        // Right lines alternate by column in the same way.
        for (int i = 0; i < t.ColumnCount(); ++i)
            b.Column(i, [i](CTableCell& c) { Builder::Right(c, 0, i % 2 ? kWhite : 0x808080); });
        break;
    case 31:
        b.FillAll(0xE6E6E6), b.FillRows(even, 0xC0C0C0), b.AllRight(100, kWhite), b.AllBottom(100, kWhite);
        break;
    case 32:
        b.FillAll(kWhite), b.FillRows(even, 0xC0C0C0), b.AllRight(0, kWhite);
        break;
    case 33:
        b.FillAll(kWhite), b.FillCols(even, 0xC0C0C0), b.AllBottom(0, kWhite);
        break;
    case 34:
        b.FillAll(kWhite), b.Border4(102, 0), b.AllRight(0, 0), b.AllBottom(0, 0);
        break;
    case 35:
        b.FillAll(kWhite), b.Border4(0, 0), b.AllRight(0, 0), b.AllBottom(0, 0), b.FillRow0(0);
        break;
    default:
        break;
    }
}

} // namespace

std::string TableFormatName(int n)
{
    return n >= 0 && n < kTableFormatCount ? kNames[static_cast<size_t>(n)] : "";
}

bool ApplyTableFormat(CTableFrame& t, TableEdit& edit, ViewContext* view, int n)
{
    // Out-of-range numbers change nothing and keep nothing in the edit.
    if (n < 0 || n >= kTableFormatCount)
        return false;
    // The table is invalidated once before the change and again after Build.
    t.Invalidate(view);
    // The looks are kept before Build writes them, so undo restores the previous format.
    edit.KeepTableLook();
    edit.KeepAllLooks();
    // The formats that add a diagonal change the first cell's objects.
    if (n == 14 || n == 18 || n == 19 || n == 26 || n == 28)
        edit.KeepCell(t.CellAt(0, 0));
    // Build never writes styleIndex, and KeepTableLook above kept the old number, so undo puts it
    // back.
    t.styleIndex = n;
    Builder b(t, edit);
    Build(b, t, n);
    t.Invalidate(view);
    return true;
}

} // namespace mirel
