// Chart records: documents holding charts open and save again with what
// the charts hold; records of unknown schemas and over-large records are
// refused cleanly.
#include "chart_support.h"
#include "graphics/rectangle.h"
#include "model/archive.h"
#include "persist/native_file.h"
#include "support/bytes.h"
#include "support/record_io.h"
#include "text/text_frame.h"

#include <gtest/gtest.h>

using namespace mirel;
using namespace mirel::test;

namespace {

// Writes doc to native bytes and reads them into a new document; a failed read is reported, yet
// the new document is still returned for the checks that follow.
std::unique_ptr<CMirelData> Reload(CMirelData& doc)
{
    const std::string bytes = NativeBytes(doc);
    auto again = std::make_unique<CMirelData>();
    const FileOutcome read = ReadNativeBytes(bytes, *again);
    EXPECT_TRUE(read.ok()) << read.message;
    return again;
}

// The first chart on the first page, or null when there is none.
CTableChart* ChartOf(CMirelData& doc)
{
    for (const auto& obj : doc.GetWorkForm(0)->GetPage(0)->Objects())
        if (auto* chart = DynamicCast<CTableChart>(obj.get()))
            return chart;
    return nullptr;
}

// Writes a rectangle 0, 0, 100, 100 and two zero ints, the fields every record below carries after
// its class header.
Bytes& Base(Bytes& b)
{
    return b.rect(0, 0, 100, 100).i32(0).i32(0);
}

// A record of a class header and those fields only; the refusals built from it are expected to be
// Unsupported.
std::string Header(uint16_t schema, const char* name)
{
    Bytes b;
    Base(b.newClass(schema, name));
    return b;
}

} // namespace

TEST(ChartRecords, DocumentsWithChartsOpenWithEverythingTheChartsHold)
{
    CMirelData doc;
    CTableFrame* table = AddBudget(doc);
    CTableChart* bars = PlaceChart(doc, *table, 0, 0, 3, 3, { false, kChartColumn });
    ASSERT_TRUE(bars);
    bars->SetName("chart1");
    bars->Axis()->SetGridMode(3);
    auto again = Reload(doc);
    CTableChart* read = ChartOf(*again);
    ASSERT_TRUE(read && read->Axis());
    EXPECT_EQ(read->GetName(), "chart1");
    EXPECT_EQ(read->GetRect(), bars->GetRect());
    EXPECT_EQ(read->ChildCount(), 3);
    const CAxis& axis = *read->Axis();
    // Parents are set again on reading: the axis points to its chart, and a mark to its axis.
    EXPECT_EQ(axis.GetParent(), read);
    EXPECT_EQ(axis.GetChartType(), kChartColumn);
    EXPECT_EQ(axis.GetGridMode(), 3);
    ASSERT_EQ(axis.SeriesCount(), 3);
    EXPECT_EQ(SeriesValues(axis, 0), (std::vector<double> { 3, 50, 5 }));
    EXPECT_EQ(SeriesValues(axis, 2), (std::vector<double> { 12, 20, 8 }));
    EXPECT_EQ(axis.CategoryLabels(), ChartGbk("办公费|差旅费|培训费|"));
    EXPECT_EQ(axis.ValueLabels(), bars->Axis()->ValueLabels());
    // Series 1 is grid column 2 and mark 2 is grid row 3; counted from A and 1 in the source,
    // these are column C and row 4, hence 预算@C4.
    EXPECT_EQ(static_cast<const CDataRectangle*>(axis.Series(1)[2])->GetSource(), ChartGbk("预算@C4"));
    EXPECT_EQ(axis.Series(1)[2]->GetParent(), &axis);
    // Written again, the chart's record is the same.
    EXPECT_EQ(Write(*read), Write(*bars));

    CMirelData pieDoc;
    CTableFrame* t2 = AddBudget(pieDoc);
    CTableChart* pie = PlaceChart(pieDoc, *t2, 1, 0, 1, 3, { false, kChartChoicePie });
    ASSERT_TRUE(pie && pie->Pie());
    pie->Pie()->SetLabelMode(3);
    auto pieAgain = Reload(pieDoc);
    CTableChart* readPie = ChartOf(*pieAgain);
    ASSERT_TRUE(readPie && readPie->Pie());
    EXPECT_EQ(readPie->Pie()->SliceCount(), 3);
    EXPECT_EQ(readPie->Pie()->GetLabelMode(), 3);
    EXPECT_EQ(readPie->Pie()->Slice(2)->GetValue(), 12);
    // Slice 2 reads grid row 1, column 3, which is 预算@D2.
    EXPECT_EQ(readPie->Pie()->Slice(2)->GetDataSource(), ChartGbk("预算@D2"));
}

TEST(ChartRecords, RecordsOfOtherSchemasOrBeyondTheBoundsAreRefused)
{
    struct Case {
        const char* name;
        std::string bytes;
        ArchiveError::Kind kind;
    };
    std::string deep;
    {
        // An axis announcing more series than a chart may hold.
        Bytes b;
        // A CAxis record of schema 2001 announcing kMaxChartSeries + 1 series, followed by zero
        // bytes, must be refused as TooLarge.
        Base(b.newClass(2001, "CAxis")).u16(0).u16(kMaxChartSeries + 1).raw(std::string(4 * kMaxChartSeries + 64, '\0'));
        deep = b;
    }
    std::string marks;
    {
        Bytes b;
        // The pie announces kMaxChartMarks + 1 slices in its 32-bit count.
        Base(b.newClass(2001, "CPieChart")).i32(0).i32(0).i32(0).u16(0xFFFF).u32(kMaxChartMarks + 1).raw(std::string(2 * kMaxChartMarks + 64, '\0'));
        marks = b;
    }
    std::string label;
    {
        Bytes b;
        // A source length of 2000 with all 2000 bytes present, so the length itself is what is
        // refused.
        Base(b.newClass(2000, "CPieCell")).i32(0).i32(0).u8(0xFF).u16(2000).raw(std::string(2000, 'A'));
        b.raw(std::string(8, '\0'));
        label = b;
    }
    // The bound cases use schema 2001 for the axis and pie and 2000 for the pie cell; the other
    // number for those classes, and 2001 for the chart, is Unsupported.
    const Case cases[] = {
        { "old chart", Header(2001, "CTableChart"), ArchiveError::Kind::Unsupported },
        { "old axis", Header(2000, "CAxis"), ArchiveError::Kind::Unsupported },
        { "old pie", Header(2000, "CPieChart"), ArchiveError::Kind::Unsupported },
        { "new pie cell", Header(2001, "CPieCell"), ArchiveError::Kind::Unsupported },
        { "too many series", deep, ArchiveError::Kind::TooLarge },
        { "too many slices", marks, ArchiveError::Kind::TooLarge },
        { "long source", label, ArchiveError::Kind::TooLarge },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Archive ar(c.bytes);
        // A read that returns is itself a failure; every case must end in an ArchiveError of its
        // kind.
        try {
            ar.ReadOwned<CBasicObj>();
            ADD_FAILURE() << "read";
        } catch (const ArchiveError& e) {
            EXPECT_EQ(e.kind(), c.kind) << e.what();
        }
    }
}

TEST(ChartRecords, ASeriesNamingAMarkOfAnotherPlotKeepsOnlyItsOwn)
{
    CMirelData doc;
    CTableFrame* table = AddBudget(doc);
    CTableChart* chart = PlaceChart(doc, *table, 0, 0, 3, 2, { false, kChartLine });
    ASSERT_TRUE(chart);
    // The clone's marks must belong to the clone's axis, not to the chart they were copied from.
    const std::unique_ptr<CBasicObj> copy = chart->Clone();
    auto* axis = static_cast<CTableChart*>(copy.get())->Axis();
    ASSERT_TRUE(axis);
    // Columns 1 and 2 of the block (0,0) … (3,2) give two series.
    EXPECT_EQ(axis->SeriesCount(), 2);
    for (int s = 0; s < axis->SeriesCount(); ++s)
        for (const CDataRectangle* mark : axis->Series(s))
            EXPECT_EQ(mark->GetParent(), axis);
}
