// The chart container and the records of the chart classes.
#include "graphics/charts.h"

#include "graphics/rectangle.h"
#include "graphics/shape_canvas.h"
#include "model/archive.h"
#include "model/record_schema.h"
#include "model/view_context.h"
#include "surface/line_style_pen.h"
#include "surface/surface.h"
#include "table/formula/cell_readers.h"

#include <cmath>

// CTableChart's record number is 2002, CAxis and CPieChart share 2001, and CPieCell's is 2000,
// matching the numbers each Serialize checks.
MIREL_IMPLEMENT_CLASS(CTableChart, &CFilledObj::kClass, 2002)
MIREL_IMPLEMENT_CLASS(CAxis, &CBasicObj::kClass, 2001)
MIREL_IMPLEMENT_CLASS(CPieCell, &CBasicObj::kClass, 2000)
MIREL_IMPLEMENT_CLASS(CPieChart, &CBasicObj::kClass, 2001)

using mirel::Archive;
using mirel::ArchiveError;
using mirel::Field;

namespace {

constexpr const char* kSongTi = "\xCB\xCE\xCC\xE5"; // 宋体
// Title, legend, plot and a few more: a chart holds a handful of children.
constexpr uint32_t kMaxChartChildren = 64;

[[noreturn]] void TooLarge(const char* what)
{
    // Aborts the load by throwing an ArchiveError of kind TooLarge with the given text.
    throw ArchiveError(ArchiveError::Kind::TooLarge, what);
}

// A label text, refused past the bound.
void LabelField(Archive& ar, std::string& text, size_t bound = mirel::kMaxChartLabelBytes)
{
    // The bound is checked only when loading, after the text has been read; storing writes
    // whatever is held.
    Field(ar, text);
    if (ar.IsLoading() && text.size() > bound)
        TooLarge("chart label text beyond its bound");
}

void FiniteField(Archive& ar, double& v, double fallback)
{
    Field(ar, v);
    // NaN or infinity from a file becomes the fallback, so the scale and slice arithmetic see only
    // finite numbers.
    if (ar.IsLoading() && !std::isfinite(v))
        v = fallback;
}

// An array of owned objects of class T, each told `parent`; at most `bound`.
template <class T> void ChildArray(Archive& ar, CBasicObj& parent, uint32_t bound, const char* what)
{
    if (ar.IsStoring()) {
        // Storing writes the count, then each child in order; loading reads them back in the same
        // order.
        ar.WriteCount(static_cast<size_t>(parent.ChildCount()));
        for (int i = 0; i < parent.ChildCount(); ++i)
            ar.WriteObject(parent.GetChild(i));
        return;
    }
    // Loading replaces the children, so the existing ones are removed first.
    parent.RemoveAllChildren();
    const uint32_t n = ar.ReadCount(2);
    if (n > bound)
        TooLarge(what);
    ar.ExpectObjects(n, sizeof(CBasicObj));
    for (uint32_t i = 0; i < n; ++i)
        if (std::unique_ptr<T> child = ar.ReadOwned<T>()) {
            child->SetParent(&parent);
            parent.AppendChild(std::move(child));
        }
}

} // namespace

// ---------------------------------------------------------------- CAxis

CAxis::CAxis()
    : categoryFont_(kSongTi)
    , valueFont_(kSongTi)
    , seriesFont_(kSongTi)
{
}

CAxis::~CAxis() = default;

void CAxis::Serialize(Archive& ar)
{
    // Schema first, then the base fields, then the marks. Storing and loading must keep this same
    // order.
    mirel::CheckedRecordSchema(ar, kClass, 2001);
    SerializeBase(ar);
    if (ar.IsLoading())
        ClearSeries();
    ChildArray<CDataRectangle>(ar, *this, mirel::kMaxChartMarks, "chart with too many marks");
    // The series name the marks again, by their places in the stream.
    if (ar.IsStoring()) {
        ar.WriteCount(series_.size());
        for (const auto& list : series_) {
            ar.WriteCount(list.size());
            for (const CDataRectangle* mark : list)
                ar.WriteObject(mark);
        }
    } else {
        // The running total caps the marks across all series at kMaxChartMarks, however many times
        // the lists name the same marks.
        const uint32_t count = ar.ReadCount(4);
        if (count > static_cast<uint32_t>(mirel::kMaxChartSeries))
            TooLarge("chart with too many series");
        size_t total = 0;
        for (uint32_t s = 0; s < count; ++s) {
            const uint32_t n = ar.ReadCount(4);
            total += n;
            if (total > static_cast<size_t>(mirel::kMaxChartMarks))
                TooLarge("chart with too many marks in its series");
            std::vector<CDataRectangle*> list;
            for (uint32_t i = 0; i < n; ++i) {
                CDataRectangle* mark = ar.ReadLink<CDataRectangle>();
                // Only marks of this axis belong to its series.
                if (mark && mark->GetParent() == this)
                    list.push_back(mark);
            }
            // A series emptied this way still keeps its place, so series indices stay aligned with
            // the file.
            series_.push_back(std::move(list));
        }
    }
    // From here on, the fields follow a fixed order shared by storing and loading.
    Field(ar, chartType_);
    LabelField(ar, categoryLabels_);
    LabelField(ar, valueLabels_);
    // A non-finite scale end becomes 0 and a non-finite step becomes 1.
    FiniteField(ar, scaleMax_, 0);
    FiniteField(ar, scaleMin_, 0);
    FiniteField(ar, scaleStep_, 1.0);
    Field(ar, reserved_[0]);
    Field(ar, reserved_[1]);
    Field(ar, plotBackColor_);
    Field(ar, axisColor_);
    Field(ar, gridColor_);
    Field(ar, labelWidth_);
    Field(ar, labelHeight_);
    Field(ar, gridMode_);
    Field(ar, categoryFontSize_);
    Field(ar, valueFontSize_);
    Field(ar, seriesFontSize_);
    LabelField(ar, categoryFont_, 256);
    LabelField(ar, valueFont_, 256);
    LabelField(ar, seriesFont_, 256);
    Field(ar, flags1_);
    Field(ar, flags2_);
    Field(ar, flags3_);
    SerializeWrapFields(ar);
    if (ar.IsLoading()) {
        // Sizes and label extents from a file are held to what a page shows.
        labelWidth_ = std::clamp(labelWidth_, 0, 100000);
        labelHeight_ = std::clamp(labelHeight_, 0, 100000);
    }
}

void CAxis::CopyFrom(const CBasicObj& other)
{
    CBasicObj::CopyFrom(other);
    const auto* o = mirel::DynamicCast<CAxis>(&other);
    // A source that is not an axis leaves only the base part copied. The series lists are never
    // copied here.
    if (!o)
        return;
    chartType_ = o->chartType_;
    categoryLabels_ = o->categoryLabels_;
    valueLabels_ = o->valueLabels_;
    scaleMax_ = o->scaleMax_;
    scaleMin_ = o->scaleMin_;
    scaleStep_ = o->scaleStep_;
    reserved_[0] = o->reserved_[0];
    reserved_[1] = o->reserved_[1];
    plotBackColor_ = o->plotBackColor_;
    axisColor_ = o->axisColor_;
    gridColor_ = o->gridColor_;
    labelWidth_ = o->labelWidth_;
    labelHeight_ = o->labelHeight_;
    gridMode_ = o->gridMode_;
    categoryFontSize_ = o->categoryFontSize_;
    valueFontSize_ = o->valueFontSize_;
    seriesFontSize_ = o->seriesFontSize_;
    categoryFont_ = o->categoryFont_;
    valueFont_ = o->valueFont_;
    seriesFont_ = o->seriesFont_;
    flags1_ = o->flags1_;
    flags2_ = o->flags2_;
    flags3_ = o->flags3_;
}

CDataRectangle* CAxis::AddDataMark(int s, const std::string& source, double value)
{
    // s may name an existing series or exactly the next one. A gap, a negative index or a full
    // mark count returns null and adds nothing.
    if (s < 0 || s > SeriesCount() || ChildCount() >= mirel::kMaxChartMarks)
        return nullptr;
    if (s == SeriesCount()) {
        if (SeriesCount() >= mirel::kMaxChartSeries)
            return nullptr;
        // Adding a new series is refused once kMaxChartSeries is reached.
        series_.emplace_back();
    }
    auto mark = std::make_unique<CDataRectangle>();
    // Chart types outside 0…6 give marks of kind 0.
    mark->SetMarkKind(chartType_ >= 0 && chartType_ <= 6 ? chartType_ : 0);
    mark->SetSource(source);
    mark->SetValue(value);
    mark->SetFillColor(nullptr, mirel::SeriesColor(s));
    mark->SetParent(this);
    CDataRectangle* raw = mark.get();
    // The child list owns the mark; the series keeps only a raw pointer to it.
    AppendChild(std::move(mark));
    series_[static_cast<size_t>(s)].push_back(raw);
    return raw;
}

void CAxis::SetChartType(ViewContext* view, int type)
{
    // Invalidating before and after the change repaints the areas of both the old and the new
    // layout.
    Invalidate(view);
    // chartType_ keeps the value as given; only the mark kinds are held to 0…6.
    chartType_ = type;
    const int kind = type >= 0 && type <= 6 ? type : 0;
    for (const auto& list : series_)
        for (CDataRectangle* mark : list)
            mark->SetMarkKind(kind);
    LayoutAxis();
    Invalidate(view);
}

void CAxis::Redraw(ViewContext* view)
{
    Invalidate(view);
    LayoutAxis();
    Invalidate(view);
}

// ---------------------------------------------------------------- CPieCell

CPieCell::CPieCell()
{
    // The slice is registered as a cell reader for its whole life; the destructor unregisters it.
    mirel::AddCellReader(this);
}

CPieCell::~CPieCell()
{
    mirel::RemoveCellReader(this);
}

void CPieCell::Serialize(Archive& ar)
{
    mirel::CheckedRecordSchema(ar, kClass, 2000);
    SerializeBase(ar);
    Field(ar, sliceColor_);
    Field(ar, labelColor_);
    LabelField(ar, source_, mirel::kMaxChartSourceBytes);
    FiniteField(ar, value_, 0);
    // After loading, the cell readers are told that a source may have changed.
    if (ar.IsLoading())
        mirel::CellReadersChanged();
}

void CPieCell::CopyFrom(const CBasicObj& other)
{
    CBasicObj::CopyFrom(other);
    if (const auto* o = mirel::DynamicCast<CPieCell>(&other)) {
        sliceColor_ = o->sliceColor_;
        labelColor_ = o->labelColor_;
        value_ = o->value_;
        // SetSource is called only on a change, so copying an equal source does not notify the
        // cell readers.
        if (source_ != o->source_)
            SetSource(o->source_);
    }
}

void CPieCell::SetSource(std::string source)
{
    source_ = std::move(source);
    mirel::CellReadersChanged();
}

int CPieCell::RefreshData(ViewContext* view)
{
    const std::optional<double> v = mirel::ReadSourceValue(*this, source_, view);
    // When no value is read, or the value is unchanged, the method returns 0 and keeps value_.
    // Otherwise it stores the new value and returns 1.
    if (!v || *v == value_)
        return 0;
    value_ = *v;
    return 1;
}

// ---------------------------------------------------------------- CPieChart

void CPieChart::Serialize(Archive& ar)
{
    mirel::CheckedRecordSchema(ar, kClass, 2001);
    SerializeBase(ar);
    Field(ar, startAngle_);
    Field(ar, startAngle_); // stored twice; the second counts
    Field(ar, labelMode_);
    ChildArray<CPieCell>(ar, *this, mirel::kMaxChartMarks, "pie chart with too many slices");
    SerializeWrapFields(ar);
    // Brings a loaded angle into 0…3599.
    if (ar.IsLoading())
        SetStartAngle(startAngle_);
}

void CPieChart::CopyFrom(const CBasicObj& other)
{
    CBasicObj::CopyFrom(other);
    if (const auto* o = mirel::DynamicCast<CPieChart>(&other)) {
        // Only the angle and label mode are copied here; the slices are not.
        startAngle_ = o->startAngle_;
        labelMode_ = o->labelMode_;
    }
}

void CPieChart::SetStartAngle(int tenths)
{
    // The 64-bit remainder, taken twice, handles negative angles: -900 gives (-900 + 3600) % 3600
    // = 2700, and 7300 gives 100.
    startAngle_ = static_cast<int32_t>(((int64_t(tenths) % 3600) + 3600) % 3600);
}

CPieCell* CPieChart::AddSlice(const std::string& source, double value)
{
    if (ChildCount() >= mirel::kMaxChartMarks)
        return nullptr;
    auto slice = std::make_unique<CPieCell>();
    slice->SetSource(source);
    slice->SetValue(value);
    // Slice i takes SeriesColor(i), the same index the legend uses.
    slice->SetSliceColor(mirel::SeriesColor(ChildCount()));
    // Each slice covers the plot's rectangle, shifted by minus the plot's left and top.
    slice->SetRect(GetRect().Normalized().Offset(-GetRect().left, -GetRect().top));
    slice->SetParent(this);
    CPieCell* raw = slice.get();
    AppendChild(std::move(slice));
    return raw;
}

CPieCell* CPieChart::Slice(int i) const
{
    // Null for a child that is not a slice; Draw skips such children.
    return mirel::DynamicCast<CPieCell>(GetChild(i));
}

// ---------------------------------------------------------------- CTableChart

void CTableChart::Serialize(Archive& ar)
{
    mirel::CheckedRecordSchema(ar, kClass, 2002);
    SerializeBase(ar);
    SerializeFill(ar);
    Field(ar, chartKind_);
    // Title, legend and plot are stored as generic objects, at most kMaxChartChildren of them.
    ChildArray<CBasicObj>(ar, *this, kMaxChartChildren, "chart with too many parts");
    Field(ar, frameStyle_);
    Field(ar, frameFill_);
    Field(ar, frameWidth_);
    SerializeWrapFields(ar);
    // The name comes last, after the wrap fields, both when storing and when loading.
    LabelField(ar, name_, 1024);
}

void CTableChart::CopyFrom(const CBasicObj& other)
{
    CFilledObj::CopyFrom(other);
    if (const auto* o = mirel::DynamicCast<CTableChart>(&other)) {
        chartKind_ = o->chartKind_;
        frameStyle_ = o->frameStyle_;
        frameFill_ = o->frameFill_;
        frameWidth_ = o->frameWidth_;
        name_ = o->name_;
    }
}

CBasicObj* CTableChart::Plot() const
{
    for (int i = 0; i < ChildCount(); ++i) {
        CBasicObj* child = GetChild(i);
        // Returns the first child that is an axis or a pie, in child order; null when there is
        // neither.
        if (child->IsKindOf(CAxis::kClass) || child->IsKindOf(CPieChart::kClass))
            return child;
    }
    return nullptr;
}

CAxis* CTableChart::Axis() const
{
    return mirel::DynamicCast<CAxis>(Plot());
}

CPieChart* CTableChart::Pie() const
{
    return mirel::DynamicCast<CPieChart>(Plot());
}

void CTableChart::Redraw(ViewContext* view)
{
    // The plot is laid out before the whole chart is invalidated.
    if (CBasicObj* plot = Plot())
        plot->Redraw(view);
    Invalidate(view);
}

void CTableChart::SetLineStyle(ViewContext* view, int style, int)
{
    // The style is stored as given; the unnamed last argument is ignored.
    frameStyle_ = style;
    Invalidate(view);
    MarkModified();
}

void CTableChart::SetLineWidth(ViewContext* view, int width, int)
{
    // The width is held to 0…1000; Draw then uses at least 1.
    frameWidth_ = std::clamp(width, 0, 1000);
    Invalidate(view);
    MarkModified();
}

void CTableChart::Draw(ViewContext& view, Surface& dc) const
{
    if (mirel::ShapeCanvas::LeavesOut(*this, view, dc))
        return;
    {
        mirel::ShapeCanvas c(*this, view, dc);
        const mirel::Box box = c.PxBox(GetRect()).normalized();
        // The fill is painted under the children, which are drawn afterwards.
        c.Fill(*this, [&] { dc.rectangle(box); });
        // What the chart holds stays inside its frame.
        dc.saveState();
        dc.intersectClipRect(box);
        // Children are drawn from last to first, so the first child (the plot, in CreateChart's
        // order) ends up on top.
        for (int i = ChildCount(); i-- > 0;)
            GetChild(i)->Draw(view, dc);
        dc.restoreState();
        // Frame style 5 draws no outline.
        if (frameStyle_ != 5)
            c.Stroke(mirel::lineStylePen(frameStyle_, std::max(1, frameWidth_), c.LineColor(0), &c.Scale()),
                [&] { dc.rectangle(box); });
    }
    // The base part is drawn after the frame.
    CBasicObj::Draw(view, dc);
}
