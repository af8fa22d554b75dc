// Shape records: exact bytes at the current schemas, older schemas read
// with their defaults, round trips, and damaged records refused cleanly.
#include "graphics/shapes.h"
#include "model/archive.h"
#include "model/mirel_data.h"
#include "model/page.h"
#include "model/work_form.h"
#include "persist/native_file.h"
#include "platform/messages.h"
#include "support/bytes.h"
#include "support/record_io.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <limits>

using namespace mirel;
using mirel::test::Bytes;
using mirel::test::Hex;
using mirel::test::Read;
using mirel::test::Write;

namespace {

// Appends the fields every shape record here begins with after its class header: the rectangle
// exactly as given, then the two zero flags the trailing comment names. It returns the same
// builder so each case can chain its own fields on.
Bytes& Base(Bytes& b, int l, int t, int r, int bo)
{
    return b.rect(l, t, r, bo).i32(0).i32(0); // rect, lock, noPrint
}
// Appends wrap type 0 and the margins 25, 0, 25, 0. These are also the values an older record
// without wrap fields reads with, as the second test checks.
Bytes& Wrap(Bytes& b)
{
    return b.u16(0).rect(25, 0, 25, 0);
}

} // namespace

TEST(ShapeRecords, ExactBytesAtTheCurrentSchemas)
{
    // `name` must equal the class name the reader reports, `make` builds the shape through its
    // setters, and `record` appends the bytes that shape must write.
    struct Case {
        const char* name;
        std::function<std::unique_ptr<CBasicObj>()> make;
        std::function<void(Bytes&)> record;
    };
    const Case cases[] = {
        { "CLine",
            [] {
                auto o = std::make_unique<CLine>();
                o->SetRect(300, 40, 10, 20); // kept as given: the line runs right to left
                return o;
            },
            [](Bytes& b) {
                // After the base fields come the line style, colour and width, here 0, 0 and 2. At
                // schema 2001 the wrap fields end the record.
                Base(b.newClass(2001, "CLine"), 300, 40, 10, 20).i32(0).i32(0).i32(2);
                Wrap(b);
            } },
        { "CArrowLine",
            [] {
                auto o = std::make_unique<CArrowLine>();
                o->SetRect(1, 2, 3, 4);
                o->SetStartArrow(nullptr, 6);
                o->SetEndArrow(nullptr, 9);
                o->SetLineColor(nullptr, 0xFF, 0);
                return o;
            },
            [](Bytes& b) {
                // The 0xFF given to SetLineColor lands in the second line field, and the start and
                // end arrows 6 and 9 follow the width.
                Base(b.newClass(2001, "CArrowLine"), 1, 2, 3, 4).i32(0).i32(0xFF).i32(2).i32(6).i32(9);
                Wrap(b);
            } },
        { "CPolyLine",
            [] {
                auto o = std::make_unique<CPolyLine>();
                o->SetKind(2);
                o->AddPoint({ 10, 50 });
                o->AddPoint({ 70, 20 });
                o->SetEndArrow(nullptr, 1);
                return o;
            },
            [](Bytes& b) {
                // The stored rectangle is the points' bounding box: x from 10 to 70 and y from 20
                // to 50 gives 10, 20, 70, 50, whatever order the points came in.
                Base(b.newClass(2002, "CPolyLine"), 10, 20, 70, 50).i32(1); // noFill
                // Count 2, capacity 2 and kind 2, then each point as x and y, then the three line
                // fields.
                b.u16(2).u16(2).i32(2).i32(10).i32(50).i32(70).i32(20).i32(0).i32(0).i32(2);
                // Schema 2002 adds the start and end arrows after the wrap fields; the end arrow 1
                // comes from SetEndArrow.
                Wrap(b).i32(0).i32(1);
            } },
        { "CDrawRect",
            [] {
                auto o = std::make_unique<CDrawRect>(CDrawRect::Star5);
                o->SetRect(0, 0, 200, 200);
                o->SetName("Obj1");
                return o;
            },
            [](Bytes& b) {
                Base(b.newClass(2002, "CDrawRect"), 0, 0, 200, 200).i32(1);
                // The 16-bit shape type comes first, then two corner values; the old rounded
                // rectangle below shows the first of these read back by GetCornerX.
                b.u16(5).i32(50).i32(50).i32(0).i32(0).i32(2);
                // At schema 2002 the object's name closes the record.
                Wrap(b).str("Obj1");
            } },
        { "CRectangle",
            [] {
                auto o = std::make_unique<CRectangle>();
                o->SetRect(5, 6, 7, 8);
                o->SetNoFill(nullptr, 0);
                o->SetHatchStyle(nullptr, 4);
                return o;
            },
            [](Bytes& b) {
                // The 0 after the base fields is the noFill flag that SetNoFill cleared; every
                // other current-schema case here writes 1 there.
                Base(b.newClass(2002, "CRectangle"), 5, 6, 7, 8).i32(0);
                b.u16(0).u32(0xFFFFFF).i32(4).i32(0); // no picture, fill colour, hatch
                b.i32(0).i32(0).i32(1); // a rectangle's outline is 1 unit wide
                // An empty name is still written as a string field.
                Wrap(b).str("");
            } },
        { "CDataRectangle",
            [] {
                auto o = std::make_unique<CDataRectangle>();
                o->SetRect(0, 0, 10, 20);
                o->SetValue(1.5);
                o->SetSource("B3");
                o->SetMarkKind(5);
                o->SetMarkerShape(3);
                return o;
            },
            [](Bytes& b) {
                // At schema 2000 the rectangle's fill fields and outline follow the base fields,
                // but there are no wrap fields and no name.
                Base(b.newClass(2000, "CDataRectangle"), 0, 0, 10, 20).i32(0).u16(0).u32(0xFFFFFF).i32(99).i32(0);
                // With the flag 1 after kind 5, the marker shape 3 is stored; the older-schema
                // test below stores flag 0 and no marker shape at all.
                b.i32(0).i32(0).i32(1);
                b.u32(0).u32(0x3FF80000).str("B3").i32(5).i32(1).i32(3); // 1.5, source, kind, flag, marker
            } },
        { "CCircle",
            [] {
                auto o = std::make_unique<CCircle>();
                o->SetRect(100, 100, 300, 300);
                o->SetArc(0, 357, 1);
                return o;
            },
            [](Bytes& b) {
                Base(b.newClass(2003, "CCircle"), 100, 100, 300, 300).i32(1);
                // Centre and radius are derived from the rectangle 100..300: centre (200, 200) and
                // radius 100, then the line fields.
                b.i32(200).i32(200).i32(100).i32(0).i32(0).i32(2);
                // After the wrap fields come the arc's two values 0 and 357 and its kind 1, all as
                // 16-bit values, then the name that schema 2003 adds.
                Wrap(b).u16(0).u16(357).u16(1).str("");
            } },
        { "COutCirPoly",
            [] {
                auto o = std::make_unique<COutCirPoly>();
                o->SetCircle({ 50, 60 }, 40);
                o->SetSides(6);
                o->SetRotation(30.0f);
                return o;
            },
            [](Bytes& b) {
                // The rectangle is the square around the circle: centre (50, 60) with radius 40
                // gives 10, 20, 90, 100.
                Base(b.newClass(2002, "COutCirPoly"), 10, 20, 90, 100).i32(1);
                // Sides 6, then the rotation's 32-bit pattern, then centre, radius and the line
                // fields.
                b.u16(6).u32(0x41F00000).i32(50).i32(60).i32(40).i32(0).i32(0).i32(2);
                Wrap(b).str("");
            } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto obj = c.make();
        Bytes expected;
        c.record(expected);
        const std::string bytes = Write(*obj);
        // Comparing hex strings makes a failure show the differing bytes.
        EXPECT_EQ(Hex(bytes), Hex(expected.str()));
        // Read back and written again: the same bytes.
        const auto again = Read<CBasicObj>(bytes);
        ASSERT_TRUE(again);
        EXPECT_STREQ(again->GetClass().name, c.name);
        EXPECT_EQ(Hex(Write(*again)), Hex(bytes));
        // A clone is a copy of everything the record holds.
        EXPECT_EQ(Hex(Write(*obj->Clone())), Hex(bytes));
        // Every shorter record is refused, never read past its end.
        for (size_t n = 0; n < bytes.size(); ++n) {
            // n runs from 0, the empty input, to one byte short of the whole record, so every
            // field boundary is cut once.
            const std::string cut = bytes.substr(0, n);
            Archive ar(cut);
            EXPECT_THROW(ar.ReadOwned<CBasicObj>(), ArchiveError) << "cut at " << n;
        }
    }
}

TEST(ShapeRecords, OlderSchemasReadWithTheirDefaults)
{
    // A rounded rectangle of schema 2000: no wrap fields, no name.
    Bytes rr;
    // Type 1 with corners 60 and 40, then line style 2, colour 0xFF and width 4, with nothing
    // after them.
    Base(rr.newClass(2000, "CDrawRect"), 0, 0, 300, 200).i32(1).u16(1).i32(60).i32(40).i32(2).i32(0xFF).i32(4);
    const auto round = Read<CDrawRect>(rr);
    ASSERT_TRUE(round);
    EXPECT_EQ(round->GetShapeType(), CDrawRect::RoundRect);
    EXPECT_EQ(round->GetCornerX(), 60);
    // The missing wrap fields and name read as type 0, margins 25, 0, 25, 0 and an empty name.
    EXPECT_EQ(round->GetWrapType(), 0);
    EXPECT_EQ(round->GetWrapMargins(), (Rect { 25, 0, 25, 0 }));
    EXPECT_EQ(round->GetName(), "");
    EXPECT_EQ(round->GetLineStyle(0), 2);
    EXPECT_EQ(round->GetLineColor(0), 0xFFu);
    EXPECT_EQ(round->GetLineWidth(0), 4);

    // Lines and arrow lines of schema 2000: no wrap fields.
    Bytes line;
    // Style 0, colour 0, width 3, then start arrow 2 and end arrow 3.
    Base(line.newClass(2000, "CArrowLine"), 9, 8, 7, 6).i32(0).i32(0).i32(3).i32(2).i32(3);
    const auto arrow = Read<CArrowLine>(line);
    ASSERT_TRUE(arrow);
    // The line's start point is the first corner of the stored rectangle, (9, 8).
    EXPECT_EQ(arrow->Start(), (Point { 9, 8 }));
    EXPECT_EQ(arrow->GetEndArrow(), 3);
    EXPECT_EQ(arrow->GetWrapMargins(), (Rect { 25, 0, 25, 0 }));

    // Polylines of 2001 carry wrap fields but no arrows; of 2000 neither.
    for (int schema : { 2000, 2001 }) {
        Bytes b;
        Base(b.newClass(static_cast<uint16_t>(schema), "CPolyLine"), 0, 0, 5, 5).i32(1);
        // Count 1, capacity 1 and kind 1, one point (5, 5), then the line fields; kind 1 reads
        // back as Polygon.
        b.u16(1).u16(1).i32(1).i32(5).i32(5).i32(0).i32(0).i32(2);
        // Only 2001 carries wrap type 3 and its margins; 2000 reads with wrap type 0.
        if (schema == 2001)
            b.u16(3).rect(1, 2, 3, 4);
        const auto poly = Read<CPolyLine>(b);
        ASSERT_TRUE(poly);
        EXPECT_EQ(poly->GetKind(), CPolyLine::Polygon);
        EXPECT_EQ(poly->GetStartArrow(), 0);
        EXPECT_EQ(poly->GetWrapType(), schema == 2001 ? 3 : 0);
    }

    // Circles: 2001 without angles (a whole circle), 2002 without a name.
    for (int schema : { 2000, 2001, 2002 }) {
        Bytes b;
        Base(b.newClass(static_cast<uint16_t>(schema), "CCircle"), 0, 0, 20, 20).i32(1);
        b.i32(10).i32(10).i32(10).i32(0).i32(0).i32(2);
        // Wrap fields from 2001 on, and the arc's values and kind from 2002 on; no schema in this
        // loop writes a name.
        if (schema > 2000)
            Wrap(b);
        if (schema > 2001)
            b.u16(0).u16(90).u16(2);
        const auto circle = Read<CCircle>(b);
        ASSERT_TRUE(circle);
        // Without stored arc values the circle is whole and its arc kind is 0; at 2002 the stored
        // kind 2 is read.
        EXPECT_EQ(circle->IsFull(), schema <= 2001);
        EXPECT_EQ(circle->GetArcKind(), schema > 2001 ? 2 : 0);
    }

    // A data mark that is not a marker stores no marker shape.
    Bytes dr;
    // Here noFill is 1 and no picture, fill colour or hatch follows it: the outline's style 0,
    // colour 0 and width 1 come straight after.
    Base(dr.newClass(2000, "CDataRectangle"), 0, 0, 1, 1).i32(1).i32(0).i32(0).i32(1);
    // Value as two zero words, an empty source, kind 1 and flag 0, and no marker shape field.
    dr.u32(0).u32(0).str("").i32(1).i32(0);
    const auto mark = Read<CDataRectangle>(dr);
    ASSERT_TRUE(mark);
    // The missing marker shape reads as 1.
    EXPECT_EQ(mark->GetMarkerShape(), 1);
    EXPECT_EQ(mark->GetNoFill(), 1);
}

TEST(ShapeRecords, DamagedRecordsAreRefusedOrMended)
{
    // Builds a schema 2002 polyline whose count and capacity are set apart from `points`, the
    // number of points really written. The int16 values go through uint16, so negative ones are
    // stored in two's complement.
    auto polyline = [](int16_t count, int16_t capacity, int points) {
        Bytes b;
        Base(b.newClass(2002, "CPolyLine"), 0, 0, 9, 9).i32(1);
        b.u16(static_cast<uint16_t>(count)).u16(static_cast<uint16_t>(capacity)).i32(0);
        for (int i = 0; i < points; ++i)
            b.i32(i).i32(i);
        // Line fields, then wrap fields and both arrows, so only count and capacity are damaged.
        b.i32(0).i32(0).i32(2);
        Wrap(b).i32(0).i32(0);
        return b.str();
    };
    {
        // A negative count, and a count beyond the bytes left.
        const std::string bytes = polyline(-1, 0, 0);
        // A count of -1 is stored as 0xFFFF and must be refused.
        Archive negative(bytes);
        EXPECT_THROW(negative.ReadOwned<CPolyLine>(), ArchiveError);
        // 32767 points are announced but only 3 are present: the reader must notice that the bytes
        // run out rather than read past them.
        const std::string huge = polyline(32767, 32767, 3);
        Archive beyond(huge);
        EXPECT_THROW(beyond.ReadOwned<CPolyLine>(), ArchiveError);
    }
    {
        // A capacity below the count gets room for every point.
        const auto poly = Read<CPolyLine>(polyline(3, 1, 3));
        ASSERT_TRUE(poly);
        EXPECT_EQ(poly->PointCount(), 3);
        EXPECT_EQ(poly->GetCapacity(), 3);
        // A negative capacity is raised the same way, here to the count of 2.
        const auto negative = Read<CPolyLine>(polyline(2, -5, 2));
        ASSERT_TRUE(negative);
        EXPECT_EQ(negative->GetCapacity(), 2);
    }
    {
        // A negative radius is read as its size.
        Bytes b;
        // The stored rectangle is all zero, the centre is (100, 100) and the radius is -40.
        Base(b.newClass(2003, "CCircle"), 0, 0, 0, 0).i32(1).i32(100).i32(100).i32(-40).i32(0).i32(0).i32(2);
        Wrap(b).u16(0).u16(360).u16(0).str("");
        const auto circle = Read<CCircle>(b);
        ASSERT_TRUE(circle);
        EXPECT_EQ(circle->GetRadius(), 40);
        // The rectangle is rebuilt from centre and radius: 100 − 40 = 60 and 100 + 40 = 140 on
        // each axis.
        EXPECT_EQ(circle->GetRect(), (Rect { 60, 60, 140, 140 }));
    }
    {
        // A regular polygon with a rotation that is not a number, and far
        // too many sides: kept as stored, drawn as nothing.
        Bytes b;
        // 5000 sides and the rotation pattern that the comment above calls not a number.
        Base(b.newClass(2002, "COutCirPoly"), 0, 0, 0, 0).i32(1).u16(5000).u32(0x7FC00001);
        // Centre x INT32_MAX, y INT32_MIN and radius INT32_MAX, where centre plus or minus radius
        // does not fit in 32 bits.
        b.i32(INT32_MAX).i32(INT32_MIN).i32(INT32_MAX).i32(0).i32(0).i32(2);
        Wrap(b).str("");
        const auto poly = Read<COutCirPoly>(b);
        ASSERT_TRUE(poly);
        EXPECT_TRUE(poly->Vertices().empty());
        EXPECT_EQ(poly->GetAngle(), 0);
        // The stored values are written back unchanged even though nothing is drawn.
        EXPECT_EQ(Hex(Write(*poly)), Hex(b.str()));
    }
}

TEST(ShapeRecords, DamagedShapeInADocumentGivesTheFormatMessage)
{
    CMirelData doc;
    auto poly = std::make_unique<CPolyLine>();
    poly->AddPoint({ 123456, 50 }); // neither the smallest nor the largest x: not in the rectangle
    poly->AddPoint({ 100, 0 });
    poly->AddPoint({ 200000, 100 });
    doc.GetWorkForm(0)->GetPage(0)->AddObject(std::move(poly));
    doc.GetWorkForm(0)->objectCounter = 1; // as after inserting it: reading names nothing
    std::string bytes = NativeBytes(doc);
    const int32_t marker = 123456;
    // The x value is searched for as four bytes in the host's byte order. find takes the first
    // match, and the note on the first point keeps the rectangle from holding that value earlier.
    const size_t at = bytes.find(std::string(reinterpret_cast<const char*>(&marker), 4));
    ASSERT_NE(at, std::string::npos);
    {
        CMirelData again;
        // The undamaged file must read and write back byte for byte before any damage is tried.
        ASSERT_TRUE(ReadNativeBytes(bytes, again).ok());
        EXPECT_EQ(NativeBytes(again), bytes);
    }
    // 0xFFFF and 0x8000 are negative as 16-bit signed values, and 0x7FFF is the largest positive
    // count; none has its points in the file.
    for (const uint16_t count : { uint16_t(0xFFFF), uint16_t(0x7FFF), uint16_t(0x8000) }) {
        std::string damaged = bytes;
        // The offset 8 is 2 bytes of count, 2 of capacity and 4 of kind; only the count's two
        // bytes are replaced.
        std::memcpy(&damaged[at - 8], &count, 2); // count, capacity and kind precede the points
        CMirelData target;
        // A name set beforehand shows whether a failed read touched the target document.
        target.GetWorkForm(0)->name = "mine";
        const FileOutcome out = ReadNativeBytes(damaged, target);
        EXPECT_EQ(out.status, FileOutcome::Status::Failed) << count;
        // Every damaged count must give the same message, 61728.
        EXPECT_EQ(out.message, Message(61728));
        EXPECT_EQ(target.GetWorkForm(0)->name, "mine");
    }
}
