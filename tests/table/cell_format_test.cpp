// Display formats on cells: the shown text, the raw text kept beside it,
// colour and alignment, changing and removing formats, and their records.
#include "model/archive.h"
#include "support/bytes.h"
#include "table/cell_attributes.h"
#include "table/cell_format.h"
#include "table/cell_format_commands.h"
#include "table_support.h"
#include "text/sentence.h"
#include "text/text_row.h"

#include <gtest/gtest.h>

namespace mirel::test {
namespace {

// Gives each test a fresh 2 by 2 table and works on its cell (0,0), with helpers that read back
// the colour and alignment a format has set.
class CellFormat : public TableTest {
protected:
    // Initialised as each test's fixture is constructed, after the TableTest base whose doc
    // receives the table.
    CTableCell& cell = *AddTable(doc, 2, 2)->CellAt(0, 0);

    // The colour of every run (all the same), or -1 when they differ.
    static int64_t Color(const CTableCell& c)
    {
        // -2 means that no run has been seen yet; a cell without any sentence returns -2, so an
        // expected 0 or 0x0000FF has to come from real runs.
        int64_t color = -2;
        for (const auto& row : c.Rows())
            for (const auto& s : row->Sentences()) {
                if (color == -2)
                    color = s->Attributes().color;
                else if (color != s->Attributes().color)
                    return -1;
            }
        return color;
    }
    // Reads only the first row's paragraph alignment.
    static int Alignment(const CTableCell& c) { return c.GetRow(0)->Paragraph().alignment; }
};

TEST_F(CellFormat, NumberWithThousandsAndTwoDecimals)
{
    SetText(cell, "1234567.891");
    // The shown text is rounded to two decimals with separators, while the raw text keeps all
    // three decimals and GetValue follows it, not the shown value.
    cell.SetFormat(nullptr, std::make_unique<CAttrib_Amount>(1, 2, 0));
    EXPECT_EQ(TextOf(cell), "1,234,567.89");
    EXPECT_EQ(Utf8(cell.RawText()), "1234567.891");
    EXPECT_EQ(cell.Format()->applied, 1);
    EXPECT_EQ(Alignment(cell), 2);
    EXPECT_DOUBLE_EQ(cell.GetValue(), 1234567.891);
    // Removing the format puts back exactly what was typed.
    cell.SetFormat(nullptr, nullptr);
    EXPECT_EQ(TextOf(cell), "1234567.891");
    EXPECT_EQ(cell.Format(), nullptr);
}

TEST_F(CellFormat, CurrencyNegativeStylesAndRed)
{
    struct Case {
        int style;
        const char* shown;
        int64_t color;
    };
    const Case cases[] = {
        { 0, "￥-2,000.20", 0 },
        { 1, "￥-2,000.20", 0x0000FF },
        { 2, "(￥-2,000.20)", 0 },
        { 3, "(￥-2,000.20)", 0x0000FF },
    };
    for (const Case& c : cases) {
        // Drops the previous case's format before typing, so each case formats fresh text.
        cell.SetFormat(nullptr, nullptr);
        SetText(cell, "-2000.2");
        // Style 0 shows only the minus sign, 1 adds the 0x0000FF colour that the comment below
        // calls red, 2 wraps the text in parentheses, and 3 does both; the raw text stays
        // "-2000.2" in all four.
        cell.SetFormat(nullptr, std::make_unique<CAttrib_Money>(1, 2, c.style));
        EXPECT_EQ(TextOf(cell), c.shown) << c.style;
        EXPECT_EQ(Color(cell), c.color) << c.style;
        EXPECT_EQ(Utf8(cell.RawText()), "-2000.2");
    }
    // The number made positive: the red goes.
    SetText(cell, "12");
    // Apply re-runs the style 3 format left by the last case on the new "12": the number is
    // positive, so no parentheses and no colour, and two decimals give "￥12.00".
    cell.Format()->Apply(nullptr, cell);
    EXPECT_EQ(TextOf(cell), "￥12.00");
    EXPECT_EQ(Color(cell), 0);

    // Symbols by index; none (0) and unknown ones change nothing.
    const char* symbols[] = { "", "￥", "＄", "US＄", "\\", "￡" };
    for (int i = 0; i < 6; ++i) {
        cell.SetFormat(nullptr, nullptr);
        SetText(cell, "5");
        // With decimals 0, "5" gets only the symbol picked by index i; index 0 leaves the text as
        // typed and the format unapplied.
        cell.SetFormat(nullptr, std::make_unique<CAttrib_Money>(i, 0, 0));
        EXPECT_EQ(TextOf(cell), i == 0 ? std::string("5") : std::string(symbols[i]) + "5") << i;
        EXPECT_EQ(cell.Format()->applied, i == 0 ? 0 : 1);
    }
}

TEST_F(CellFormat, AccountingPercentageSpecialAndText)
{
    struct Case {
        std::function<std::unique_ptr<CCell_Attrib>()> make;
        const char* typed;
        const char* shown;
        int alignment;
    };
    const Case cases[] = {
        { [] { return std::make_unique<CAttrib_Accountant>(1, 2); }, "1234", "￥1,234.00", 4 },
        { [] { return std::make_unique<CAttrib_Accountant>(0, 0); }, "-1234.5", "-1,235", 2 },
        { [] { return std::make_unique<CAttrib_Percent>(-1); }, "0.125", "12.5%", 2 },
        { [] { return std::make_unique<CAttrib_Percent>(2); }, "0.125", "12.50%", 2 },
        { [] { return std::make_unique<CAttrib_Special>(2); }, "-10.05", "负壹拾元零伍分", 0 },
        { [] { return std::make_unique<CAttrib_Special>(0); }, "1203", "壹仟贰佰零叁", 0 },
        { [] { return std::make_unique<CAttrib_Special>(1); }, "1,203", "一千二百○三", 0 },
        { [] { return std::make_unique<CAttrib_Amount>(0, -1, 0); }, "1234.5", "1234.5", 2 },
        { [] { return std::make_unique<CAttrib_Amount>(1, -1, 3); }, "-1234.5", "(-1,234.5)", 2 },
        { [] { return std::make_unique<CAttrib_Text>(); }, "00123", "00123", 1 },
    };
    for (const Case& c : cases) {
        cell.SetFormat(nullptr, nullptr);
        SetText(cell, c.typed);
        // Sets alignment 1 before each format, so the expected value shows what the format itself
        // sets: 4 for the first accountant case, 2 for the other numeric ones, 0 for the capitals,
        // and 1 kept by text.
        cell.GetRow(0)->SetRowAlignment(1);
        cell.SetFormat(nullptr, c.make());
        // Worked cases: accountant with no decimals shows -1234.5 as -1,235; percentage -1 keeps
        // the decimals of the raw text, 12.5%; special style 1 reads "1,203" despite its
        // separator; amount with decimals -1 shows 1234.5 as typed.
        EXPECT_EQ(TextOf(cell), c.shown) << c.typed;
        EXPECT_EQ(Alignment(cell), c.alignment) << c.typed;
        EXPECT_EQ(cell.Format()->applied, 1) << c.typed;
    }
    // Text is not a number to the table.
    EXPECT_EQ(cell.GetValue(), 0.0);
}

TEST_F(CellFormat, TextThatIsNoNumberStaysAndIsNotApplied)
{
    SetText(cell, "合计");
    cell.SetFormat(nullptr, std::make_unique<CAttrib_Amount>(1, 2, 0));
    EXPECT_EQ(TextOf(cell), "合计");
    EXPECT_EQ(cell.Format()->applied, 0);
    EXPECT_EQ(cell.GetValue(), 0.0);
    SetText(cell, "1,23");
    // "1,23" is left as typed, whereas the special format above read "1,203" as a number.
    cell.Format()->Apply(nullptr, cell);
    EXPECT_EQ(TextOf(cell), "1,23");
}

TEST_F(CellFormat, DecimalsAndChangingFormatsKeepTheRawText)
{
    SetText(cell, "2.675");
    // Two decimals from 2.675 round up to 2.68; the double nearest 2.675 lies just below it and
    // would round to 2.67.
    cell.SetFormat(nullptr, std::make_unique<CAttrib_Amount>(0, 2, 0));
    EXPECT_EQ(TextOf(cell), "2.68"); // from the decimal text, not a double
    cell.Format()->SetDecimals(nullptr, cell, 1);
    EXPECT_EQ(TextOf(cell), "2.7");
    EXPECT_EQ(cell.Format()->GetDecimals(), 1);
    // A request for 99 decimals is clamped to 30.
    cell.Format()->SetDecimals(nullptr, cell, 99);
    EXPECT_EQ(cell.Format()->GetDecimals(), 30);
    // Another format starts from the raw text.
    cell.SetFormat(nullptr, std::make_unique<CAttrib_Special>(2));
    // Worked from the raw "2.675", not the shown "2.7": the capitals read 2 yuan 6 jiao 7 fen, so
    // here the third decimal is dropped, not rounded.
    EXPECT_EQ(TextOf(cell), "贰元陆角柒分");
    EXPECT_EQ(Utf8(cell.RawText()), "2.675");
    // Clearing empties the cell but keeps its format object, reset to unapplied with no raw text.
    cell.ClearCell(nullptr);
    EXPECT_EQ(TextOf(cell), "");
    EXPECT_EQ(cell.Format()->applied, 0);
    EXPECT_TRUE(cell.Format()->rawText.empty());
}

TEST_F(CellFormat, FormulaCellsFormatTheirComputedResult)
{
    cell.MutableAttributes().formula = "A2+B2";
    auto format = std::make_unique<CAttrib_Amount>(1, 2, 0);
    // The cell has a formula but no typed text; the raw text handed to the format before SetFormat
    // is what gets shown and valued.
    format->rawText = "1234.5";
    cell.SetFormat(nullptr, std::move(format));
    EXPECT_EQ(TextOf(cell), "1,234.50");
    EXPECT_DOUBLE_EQ(cell.GetValue(), 1234.5);
}

// ---------------------------------------------------------------- records

TEST(CellFormatRecords, LayoutsAsWrittenAndRead)
{
    CAttrib_Money money(1, 2, 3);
    money.applied = 1;
    money.rawText = "-2000.2";
    Archive out;
    out.WriteObject(&money);
    Bytes expected;
    // Layout: the class header, then a u16 that differs by class (102 here), the applied flag as
    // i32, the raw text (present because the format is applied), and the three constructor values
    // as u16, i32 and u16.
    expected.newClass(2000, "CAttrib_Money").u16(102).i32(1).str("-2000.2").u16(1).i32(2).u16(3);
    EXPECT_EQ(Hex(out.Buffer()), Hex(expected.str()));

    // Not applied: no raw text. A percentage stores no decimals.
    CAttrib_Percent percent(2);
    CAttrib_Amount amount(1, 2, 0);
    Archive out2;
    out2.WriteObject(&percent);
    out2.WriteObject(&amount);
    Bytes expected2;
    // The unapplied percentage writes only its u16 and the applied flag 0: no raw text and not its
    // decimals 2.
    expected2.newClass(2000, "CAttrib_Percent").u16(104).i32(0);
    // The amount writes its first two constructor values as i32 and the third as u16, unlike the
    // money layout.
    expected2.newClass(2000, "CAttrib_Amount").u16(101).i32(0).i32(1).i32(2).u16(0);
    EXPECT_EQ(Hex(out2.Buffer()), Hex(expected2.str()));
    Archive in(out2.Buffer());
    const std::unique_ptr<CCell_Attrib> p = in.ReadOwned<CCell_Attrib>();
    // The percentage stored no decimals, so it reads back with -1 although it was built with 2.
    EXPECT_EQ(p->GetDecimals(), -1);
    EXPECT_EQ(in.ReadOwned<CCell_Attrib>()->GetDecimals(), 2);
}

TEST(CellFormatRecords, DecimalsOutOfRangeAreNormalised)
{
    struct Case {
        int32_t stored;
        int read;
    };
    // Stored decimals above 30 read as 30, and negatives read as -1; in-range values such as 5 are
    // kept.
    for (const Case c : { Case { 1000, 30 }, Case { -7, -1 }, Case { 31, 30 }, Case { -1, -1 }, Case { 5, 5 } }) {
        Bytes b;
        b.newClass(2000, "CAttrib_Amount").u16(101).i32(0).i32(1).i32(c.stored).u16(0);
        Archive in(b.str());
        const std::unique_ptr<CCell_Attrib> f = in.ReadOwned<CCell_Attrib>();
        EXPECT_EQ(f->GetDecimals(), c.read) << c.stored;
    }
    // The type of a subclass is its own, whatever the file says.
    Bytes b;
    // The file's u16 says 999, yet the object read takes its type from its class name.
    b.newClass(2000, "CAttrib_Special").u16(999).i32(0).u16(2);
    Archive in(b.str());
    EXPECT_EQ(in.ReadOwned<CCell_Attrib>()->formatType, CCell_Attrib::kSpecial);
}

} // namespace
} // namespace mirel::test

namespace mirel::test {
namespace {

// A fresh 2 by 2 table per test, with cell text typed and read as UTF-8 through Type and Shown.
class FormatCommands : public TableTest {
protected:
    CTableFrame& table = *AddTable(doc, 2, 2);
    void Type(int r, int c, std::string_view utf8) { SetText(*table.CellAt(r, c), utf8); }
    std::string Shown(int r, int c) { return TextOf(*table.CellAt(r, c)); }
};

TEST_F(FormatCommands, StylesGoToEverySelectedUnlockedCell)
{
    Type(0, 0, "1234.5");
    Type(0, 1, "0.256");
    Type(1, 0, "-8");
    table.CellAt(1, 0)->SetLock(1);
    table.SelectRows(0, 1);
    // Rows 0 and 1 select all four cells; the count 3 covers the unlocked ones, including the
    // empty (1,1), and the locked (1,0) keeps "-8".
    EXPECT_EQ(ApplyCellFormatCommand(table, nullptr, kCurrencyStyle), 3);
    EXPECT_EQ(Shown(0, 0), "￥1,234.50");
    EXPECT_EQ(Shown(0, 1), "￥0.26");
    EXPECT_EQ(Shown(1, 0), "-8"); // locked
    EXPECT_EQ(ApplyCellFormatCommand(table, nullptr, kPercentStyle), 3);
    EXPECT_EQ(Shown(0, 1), "25.6%"); // from the raw text
    EXPECT_EQ(ApplyCellFormatCommand(table, nullptr, kThousandsStyle), 3);
    // The thousands style on 1234.5 keeps two decimals and drops the currency symbol.
    EXPECT_EQ(Shown(0, 0), "1,234.50");
    // Nothing while the current cell is edited.
    table.CurrentCell()->SetEditing(true);
    EXPECT_EQ(ApplyCellFormatCommand(table, nullptr, kCurrencyStyle), 0);
}

TEST_F(FormatCommands, DecimalsOneMoreOrOneFewer)
{
    struct Case {
        const char* typed;
        std::vector<int> commands;
        const char* shown;
    };
    const Case cases[] = {
        { "3.14159", { kMoreDecimals }, "3.141590" }, // a plain number: its decimals + 1
        { "3.14159", { kFewerDecimals }, "3.1416" },
        { "12", { kFewerDecimals }, "12" }, // never fewer than none
        { "1234", { kMoreDecimals, kMoreDecimals }, "1,234.00" },
        { "-8.5", { kFewerDecimals, kFewerDecimals }, "-9" }, // style 6 leaves the colour
        { "合计", { kFewerDecimals }, "合计" },
    };
    for (const Case& c : cases) {
        CTableCell& cell = *table.CellAt(0, 0);
        // Removes the previous case's format, so each command sequence starts from a plain cell.
        cell.SetFormat(nullptr, nullptr);
        Type(0, 0, c.typed);
        table.SelectCell(&cell);
        for (const int command : c.commands)
            ApplyCellFormatCommand(table, nullptr, command);
        EXPECT_EQ(Shown(0, 0), c.shown) << c.typed;
    }
    // A percentage with free decimals counts those of its raw text.
    CTableCell& cell = *table.CellAt(0, 1);
    Type(0, 1, "0.125");
    cell.SetFormat(nullptr, std::make_unique<CAttrib_Percent>(-1));
    table.SelectCell(&cell);
    ApplyCellFormatCommand(table, nullptr, kMoreDecimals);
    EXPECT_EQ(Shown(0, 1), "12.5%"); // -1 becomes 1
    ApplyCellFormatCommand(table, nullptr, kFewerDecimals);
    // One decimal fewer leaves none, and 12.5 rounds up to 13%.
    EXPECT_EQ(Shown(0, 1), "13%");
}

TEST_F(FormatCommands, CheckBoxesAndRadioButtonsSwitchNearTheirCentre)
{
    CTableCell& box = *table.CellAt(0, 0); // 200 x 80: centre (100, 40)
    box.controlType = CTableCell::kCheckBox;
    // (110,50) lies 10 units off the centre in each direction and still counts as a hit, switching
    // the box on.
    EXPECT_TRUE(box.ClickControl(nullptr, { 110, 50 }));
    EXPECT_EQ(box.checkState, 1);
    // 30 units off the centre along x is out of reach.
    EXPECT_FALSE(box.ClickControl(nullptr, { 130, 40 })); // too far
    EXPECT_TRUE(box.ClickControl(nullptr, { 100, 40 }));
    EXPECT_EQ(box.checkState, 0);
    box.SetLock(1);
    // A locked box ignores even a click on its centre.
    EXPECT_FALSE(box.ClickControl(nullptr, { 100, 40 }));

    CTableCell& a = *table.CellAt(1, 0);
    CTableCell& b = *table.CellAt(1, 1);
    CTableCell& other = *table.CellAt(0, 1);
    for (CTableCell* c : { &a, &b, &other })
        c->controlType = CTableCell::kRadioButton;
    // a and b keep the group they were created with, while other is moved to group 2 and checked
    // beforehand.
    other.radioGroup = 2;
    other.checkState = 1;
    EXPECT_TRUE(a.ClickControl(nullptr, { 100, 40 }));
    // Clicking b switches a off because they share a group; other, in group 2, stays checked.
    EXPECT_TRUE(b.ClickControl(nullptr, { 100, 40 }));
    EXPECT_EQ(a.checkState, 0); // one of a group
    EXPECT_EQ(b.checkState, 1);
    EXPECT_EQ(other.checkState, 1); // another group
    // (0,0) is the box locked above, clicked at its corner far from the centre.
    EXPECT_FALSE(table.CellAt(0, 0)->ClickControl(nullptr, { 0, 0 }));
}

} // namespace
} // namespace mirel::test
