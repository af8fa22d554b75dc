// The table records byte for byte, the older schemas, the order of the
// cell attributes, and files whose tables contradict themselves.
#include "model/archive.h"
#include "model/picture.h"
#include "platform/messages.h"
#include "support/bytes.h"
#include "table/cell_attributes.h"
#include "table/table_edit.h"
#include "table/table_formats.h"
#include "table_support.h"

#include <QBuffer>
#include <QImage>
#include <gtest/gtest.h>

namespace mirel::test {
namespace {

using TableRecord = TableTest;

// The record of a new (not laid out) cell after its class tag: rectangle,
// a row holding one empty run in a centred paragraph, no attributes, no
// children, no format. The classes CTextRow, CAttrib_Int and CSentence are
// new (first cell) or already described at the given indices.
void NewCell(Bytes& b, const Rect& r, int rowClass, int intClass, int runClass, int schema = 2003)
{
    b.rect(r.left, r.top, r.right, r.bottom).i32(0).i32(0).i32(1);
    b.u16(1);
    rowClass ? b.u16(0x8000 + rowClass) : b.newClass(2000, "CTextRow");
    b.rect(0, 0, 0, 0).u16(1);
    intClass ? b.u16(0x8000 + intClass) : b.newClass(2000, "CAttrib_Int");
    b.u16(14).i32(1); // paragraph alignment 1
    b.u16(1);
    runClass ? b.u16(0x8000 + runClass) : b.newClass(2000, "CSentence");
    b.rect(0, 0, 0, 0).u16(0).u8(0);
    b.u16(0); // text-object attributes: margins of 5 are the file's reference
    b.u16(0); // children
    b.u16(0); // cell attributes
    b.u16(0); // no format
    if (schema >= 2001)
        b.i32(0);
    if (schema >= 2002)
        b.i32(0);
    if (schema >= 2003)
        b.i32(0);
}

// A 1 x 2 table record of the given schema at (100, 200).
std::string TwoCellTable(int schema, int cellSchema = 2003)
{
    Bytes b;
    b.newClass(static_cast<uint16_t>(schema), "CTableFrame");
    b.rect(100, 200, 500, 280).i32(0).i32(0).i32(1);
    b.u16(1).newClass(2000, "CTableRC").u16(2);
    // Indices: table class 1, table 2, row class 3, row 4, cell class 5,
    // cell 6, text row class 7, row 8, CAttrib_Int 9, attribute 10, run class 11.
    b.newClass(static_cast<uint16_t>(cellSchema), "CTableCell");
    NewCell(b, { 0, 0, 200, 80 }, 0, 0, 0, cellSchema);
    b.u16(0x8000 + 5);
    NewCell(b, { 200, 0, 400, 80 }, 7, 9, 11, cellSchema);
    b.i32(1).i32(1).i32(1).i32(1).i32(100).i32(0).i32(2).u16(7);
    if (schema >= 2001)
        b.i32(-1);
    if (schema >= 2002)
        b.u16(0).rect(25, 0, 25, 0);
    if (schema >= 2003)
        b.u8(0);
    return b.str();
}

TEST_F(TableRecord, ANewTableIsExactlyItsDocumentedRecord)
{
    std::unique_ptr<CTableFrame> t = CTableFrame::Create(1, 2, { 100, 200, 500, 280 });
    t->tableNumber = 7;
    Archive out;
    out.WriteObject(t.get());
    EXPECT_EQ(Hex(out.Buffer()), Hex(TwoCellTable(2003)));

    // Read back and written again: the same bytes.
    const std::string bytes = out.TakeBuffer();
    Archive in(bytes);
    const std::unique_ptr<CTableFrame> read = in.ReadOwned<CTableFrame>();
    ASSERT_TRUE(read);
    EXPECT_EQ(in.Remaining(), 0u);
    EXPECT_EQ(read->RowCount(), 1);
    EXPECT_EQ(read->ColumnCount(), 2);
    Archive again;
    again.WriteObject(read.get());
    EXPECT_EQ(again.Buffer(), bytes);
}

TEST_F(TableRecord, AStoredRowNamedLaterInTheStreamIsStillAnObject)
{
    // The stored row (object 4) is done with once its cells are taken; a
    // later reference to it must meet a living object or a refusal.
    const std::string bytes = TwoCellTable(2003) + std::string("\x04\x00\x04\x00", 4);
    Archive in(bytes);
    const std::unique_ptr<CTableFrame> t = in.ReadOwned<CTableFrame>();
    ASSERT_TRUE(t);
    const CBasicObj* link = in.ReadLink<CBasicObj>();
    EXPECT_TRUE(link == nullptr || link->IsKindOf(CTableRC::kClass));
    // In a slot that would own it, the row (which has its place) is not
    // taken a second time: nothing, or a refusal.
    try {
        EXPECT_EQ(in.ReadOwned<CBasicObj>(), nullptr);
    } catch (const ArchiveError&) {
    }
}

TEST_F(TableRecord, OlderSchemasReadWithDefaults)
{
    for (const int schema : { 2000, 2001, 2002 }) {
        const std::string bytes = TwoCellTable(schema, 2000);
        Archive in(bytes);
        const std::unique_ptr<CTableFrame> t = in.ReadOwned<CTableFrame>();
        ASSERT_TRUE(t) << schema;
        EXPECT_EQ(in.Remaining(), 0u) << schema;
        EXPECT_EQ(t->styleIndex, -1);
        EXPECT_TRUE(t->tableName.empty());
        EXPECT_EQ(t->GetName(), "Tab7");
        EXPECT_EQ(t->GetWrapType(), 0);
        EXPECT_EQ(t->GetWrapMargins(), (Rect { 25, 0, 25, 0 }));
        EXPECT_EQ(t->CellCount(), 2);
        EXPECT_EQ(t->CellAt(0, 1)->enterJumps, 0);
        EXPECT_EQ(t->CellAt(0, 1)->controlType, 0);
        EXPECT_EQ(t->CellAt(0, 1)->hideZero, 0);
    }
    // A schema this program does not know: an empty table, and nothing after
    // the filled-object record is read.
    for (const int schema : { 1999, 2004 }) {
        Bytes b;
        b.newClass(static_cast<uint16_t>(schema), "CTableFrame").rect(0, 0, 100, 100).i32(0).i32(0).i32(1);
        b.u16(0x1234); // not part of the table
        Archive in(b.str());
        const std::unique_ptr<CTableFrame> t = in.ReadOwned<CTableFrame>();
        ASSERT_TRUE(t);
        EXPECT_EQ(t->CellCount(), 0);
        EXPECT_EQ(in.Remaining(), 2u);
    }
}

TEST_F(TableRecord, CellAttributesAreWrittenInReverseOfTheirOrder)
{
    struct Case {
        std::function<void(CellAttributes&)> set;
        std::vector<int> codes; // as they stand in the file
    };
    const Case cases[] = {
        { [](CellAttributes&) {}, {} },
        { [](CellAttributes& a) {
             a.formula = "A1+B1";
             a.postil = Gbk("备注");
         },
            { 25, 24 } },
        { [](CellAttributes& a) {
             a.formula = "A1";
             a.verAlignment = 0;
             a.rightLineStyle = 5;
             a.bottomLineStyle = 102;
             a.rightLineColor = 0xFF;
             a.bottomLineColor = 0xFF00;
             a.postil = "x";
         },
            { 25, 23, 22, 21, 20, 6, 24 } },
        { [](CellAttributes& a) { a.verAlignment = 2; }, { 6 } },
    };
    for (const Case& c : cases) {
        CTableCell cell;
        c.set(cell.MutableAttributes());
        Archive out;
        out.WriteObject(&cell);
        const std::string bytes = out.TakeBuffer();
        // The list follows the text object (one row of one run) and the
        // empty children array; read it back by hand.
        Archive in(bytes);
        const std::unique_ptr<CTableCell> read = in.ReadOwned<CTableCell>();
        ASSERT_TRUE(read);
        EXPECT_EQ(read->Attributes(), cell.Attributes());
        std::vector<int> codes;
        // Skip to the attribute list: the record before it is that of the
        // cell without attributes.
        CTableCell plain;
        Archive plainOut;
        plainOut.WriteObject(&plain);
        const size_t at = plainOut.Buffer().size() - 2 - 2 - 12; // list count, format, three int32
        ASSERT_EQ(bytes.compare(0, at, plainOut.Buffer(), 0, at), 0);
        Archive list(std::string_view(bytes).substr(at));
        const uint32_t n = list.ReadCount(2);
        for (uint32_t i = 0; i < n; ++i) {
            // Each entry: a class tag (new or known), then the code.
            const uint16_t tag = list.ReadU16();
            if (tag == 0xFFFF) {
                list.ReadU16();
                list.ReadBytes(list.ReadU16());
            }
            const uint16_t code = list.ReadU16();
            codes.push_back(code);
            if (code == 24 || code == 25)
                list.ReadString();
            else
                list.ReadI32();
        }
        EXPECT_EQ(codes, c.codes);
    }
}

TEST_F(TableRecord, StoredRowsAreDerivedAgainFromTheCells)
{
    // One stored row holding cells of two rows, in no order, and an empty
    // stored row: read as the two rows the rectangles make.
    Bytes b;
    b.newClass(2003, "CTableFrame").rect(0, 0, 1, 1).i32(0).i32(0).i32(1);
    b.u16(2).newClass(2000, "CTableRC").u16(2);
    b.newClass(2003, "CTableCell");
    NewCell(b, { 0, 80, 200, 160 }, 0, 0, 0);
    b.u16(0x8000 + 5);
    NewCell(b, { 0, 0, 200, 80 }, 7, 9, 11);
    b.u16(0x8000 + 3).u16(0);
    b.i32(1).i32(1).i32(1).i32(1).i32(100).i32(0).i32(2).u16(1).i32(-1).u16(0).rect(25, 0, 25, 0).u8(0);
    Archive in(b.str());
    const std::unique_ptr<CTableFrame> t = in.ReadOwned<CTableFrame>();
    ASSERT_TRUE(t);
    EXPECT_EQ(t->RowCount(), 2);
    EXPECT_EQ(t->ColumnCount(), 1);
    EXPECT_EQ(t->CellAt(0, 0)->GetRect(), (Rect { 0, 0, 200, 80 }));
    // The table takes the size of its cells.
    EXPECT_EQ(t->GetRect(), (Rect { 0, 0, 200, 160 }));
}

TEST_F(TableRecord, TablesThatContradictThemselvesRefuseTheFile)
{
    struct Case {
        const char* what;
        Rect first; // the rectangle given to cell (0, 0)
        bool refused;
    };
    const Case cases[] = {
        { "outside on the left", { -10, 0, 200, 80 }, true },
        { "outside above", { 0, -1, 200, 80 }, true },
        { "beyond any page", { 0, 0, 2000000, 80 }, true },
        { "no width", { 0, 0, 0, 80 }, true },
        { "no height", { 0, 0, 200, 0 }, true },
        { "over its neighbour", { 0, 0, 201, 80 }, true },
        { "over the cell below", { 0, 0, 200, 81 }, true },
        { "on the same spot as its neighbour", { 200, 0, 400, 80 }, true },
        { "edges swapped", { 200, 80, 0, 0 }, false },
        { "narrower (a gap is no damage)", { 0, 0, 190, 80 }, false },
    };
    for (const Case& c : cases) {
        CMirelData source;
        CTableFrame& t = *AddTable(source, 2, 2);
        SetText(*t.CellAt(1, 1), "保留");
        t.CellAt(0, 0)->SetRectDirect(c.first.left, c.first.top, c.first.right, c.first.bottom);
        const std::string bytes = NativeBytes(source);

        CMirelData target;
        AddTable(target, 1, 1); // what the user has open
        const FileOutcome read = ReadNativeBytes(bytes, target);
        EXPECT_EQ(!read.ok(), c.refused) << c.what;
        if (c.refused) {
            EXPECT_EQ(read.message, Message(61728)) << c.what; // 非预期的文件格式。
            EXPECT_EQ(FirstTable(target)->CellCount(), 1) << c.what;
        } else {
            const CTableFrame* back = FirstTable(target);
            ASSERT_TRUE(back);
            EXPECT_EQ(back->CellCount(), 4) << c.what;
            EXPECT_EQ(TextOf(*back->CellAt(1, 1)), "保留") << c.what;
        }
    }
}

TEST_F(TableRecord, ACopyOfATableKeepsItsFill)
{
    // Copies (undo, splitting, the clipboard) carry the fill: the no-fill
    // flag, colour, hatch and the fill picture.
    QImage image(4, 2, QImage::Format_RGB32);
    image.fill(QColor(0, 0, 255));
    QByteArray png;
    QBuffer buffer(&png);
    ASSERT_TRUE(buffer.open(QIODevice::WriteOnly) && image.save(&buffer, "PNG"));
    LoadedPicture loaded = LoadDibFromBytes(std::string_view(png.constData(), static_cast<size_t>(png.size())), "png");
    ASSERT_NE(loaded.dib, nullptr) << loaded.error;

    auto table = CTableFrame::Create(2, 2, { 100, 100, 500, 260 });
    table->SetFillColor(nullptr, 0x00FF00);
    table->SetHatchStyle(nullptr, 2);
    table->SetHatchColor(nullptr, 0x0000FF);
    auto picture = std::make_unique<CImage>();
    picture->SetPicture(nullptr, *loaded.dib);
    picture->SetDisplayMode(CImage::kTiled);
    table->SetFillPicture(nullptr, std::move(picture));
    ASSERT_EQ(table->GetNoFill(), 0);

    // A format gives the table a fill colour, which drops the picture;
    // undoing it brings the picture back.
    {
        TableEdit edit(table.get());
        ASSERT_TRUE(ApplyTableFormat(*table, edit, nullptr, 34));
        EXPECT_EQ(table->GetFillPicture(), nullptr);
        TableEdit redo = edit.Restore(nullptr);
        ASSERT_NE(table->GetFillPicture(), nullptr);
        EXPECT_EQ(table->GetFillPicture()->GetDisplayMode(), CImage::kTiled);
        EXPECT_EQ(table->GetFillColor(), 0x00FF00u);
        EXPECT_EQ(table->GetNoFill(), 0);
    }

    const std::unique_ptr<CBasicObj> copy = table->Clone();
    CTableFrame other;
    other.CopyFrom(*table);
    for (const CBasicObj* t : { static_cast<const CBasicObj*>(copy.get()), static_cast<const CBasicObj*>(&other) }) {
        EXPECT_EQ(t->GetNoFill(), 0);
        EXPECT_EQ(t->GetFillColor(), 0x00FF00u);
        EXPECT_EQ(t->GetHatchStyle(), 2);
        EXPECT_EQ(t->GetHatchColor(), 0x0000FFu);
        ASSERT_NE(t->GetFillPicture(), nullptr);
        EXPECT_NE(t->GetFillPicture(), table->GetFillPicture());
        EXPECT_EQ(t->GetFillPicture()->GetDisplayMode(), CImage::kTiled);
        EXPECT_EQ(t->GetFillPicture()->Dib().GetWidth(), 4);
    }
}

} // namespace
} // namespace mirel::test
