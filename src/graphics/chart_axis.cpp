// The plot of column, bar-like, line and scatter charts: its layout from
// the values of the marks and its drawing.
#include "graphics/charts.h"

#include "graphics/rectangle.h"
#include "graphics/shape_canvas.h"
#include "model/view_context.h"
#include "platform/gbk.h"
#include "surface/font_metrics.h"
#include "surface/surface.h"
#include "table/formula/cell_readers.h"
#include "table/number_text.h"
#include "text/text_measure.h"

#include <algorithm>
#include <cmath>

using mirel::Box;

namespace {

// Coordinates far beyond any page are held back (values from files).
int Clamped(double v)
{
    // NaN and infinities become 0, and anything else is held to ±1e6: a value of 3e9 gives
    // 1000000.
    return static_cast<int>(std::clamp(std::isfinite(v) ? v : 0.0, -1.0e6, 1.0e6));
}

// Marks with non-finite values are laid out as if they held 0.
double FiniteValue(const CBasicObj& mark)
{
    const double v = mark.GetValue();
    return std::isfinite(v) ? v : 0.0;
}

// The extent of a text in document units in a face at an em of `units`.
mirel::FontSpec LayoutFont(const std::string& face, int units)
{
    mirel::FontSpec f;
    // The text is measured at ten times the unit size; TextWidthUnits and TextHeightUnits divide
    // by 10 and round up, so a width of 123 gives 13.
    f.height = -std::max(1, units) * 10; // 0.01 mm
    f.faceName = mirel::GbkToQString(face);
    return f;
}

int TextWidthUnits(const std::string& face, int units, const std::string& gbk)
{
    const mirel::FontSpec f = LayoutFont(face, units);
    return (mirel::LayoutMetrics().textWidth(f, mirel::GbkToQString(gbk)) + 9) / 10;
}

int TextHeightUnits(const std::string& face, int units)
{
    return (mirel::LayoutMetrics().metrics(LayoutFont(face, units)).height + 9) / 10;
}

bool IsSolidType(int type)
{
    return type == mirel::kChart3dColumn || (type >= mirel::kChartCylinder && type <= mirel::kChartCone);
}

} // namespace

// Converts the axis's own units (from its top-left corner) to pixels and
// holds the fonts of its texts.
class AxisPainter {
public:
    AxisPainter(const CAxis& axis, mirel::ViewContext& view, mirel::Surface& dc)
        : canvas(axis, view, dc)
        , dc(dc)
        , origin { axis.GetRect().left, axis.GetRect().top }
    {
    }
    // The offset is added in 64 bits so a rectangle near the limits cannot overflow before the
    // canvas converts it.
    QPoint Px(int x, int y) const { return canvas.Px(int64_t(origin.x) + x, int64_t(origin.y) + y); }
    Box PxBox(const mirel::Rect& r) const
    {
        const QPoint a = Px(r.left, r.top);
        const QPoint b = Px(r.right, r.bottom);
        // Normalised so that a rectangle given bottom-up, such as a mark with a negative value,
        // still yields a positive box.
        return Box { a.x(), a.y(), b.x(), b.y() }.normalized();
    }
    void SetFont(const std::string& face, int units) const
    {
        mirel::FontSpec f;
        // Unlike LayoutFont, this converts the units to pixels through the canvas, so the drawn
        // text follows the view's scale.
        f.height = -std::max(1, canvas.Len(units));
        f.faceName = mirel::GbkToQString(face);
        dc.setFont(f);
    }
    void Text(QPoint at, unsigned align, const std::string& gbk, mirel::ColorRef color = 0) const
    {
        dc.setTextColor(canvas.LineColor(color));
        dc.setTextAlign(align);
        dc.textOut(at, mirel::GbkToQString(gbk));
    }
    void Line(QPoint a, QPoint b) const
    {
        dc.moveTo(a);
        dc.lineTo(b);
    }

    mirel::ShapeCanvas canvas;
    mirel::Surface& dc;
    mirel::Point origin;
    mirel::Rect plot;
    // These start at 1 and 0..1 so that Y and the divisions in Draw never divide by zero before
    // Draw sets them.
    int plotHeight = 1;
    double min = 0, max = 1;
    int categoryWidth = 1;
    int band = 1;
    // The y of a value in the axis's units.
    int Y(double v) const { return plot.top + Clamped(plotHeight - (v - min) * plotHeight / (max - min)); }
};

// The plot area is in axis units from the axis's top-left. Value labels take labelWidth_+20 on the
// left, capped at w-1, and category labels take labelHeight_+20 at the bottom, leaving a height of
// at least 1. For example, w 1000, h 600, label width 80 and label height 40 give
// {100,0,1000,540}.
mirel::Rect CAxis::PlotArea() const
{
    const Rect r = GetRect().Normalized();
    const int w = r.Width();
    const int h = r.Height();
    return { std::min(w - 1, labelWidth_ + 20), 0, w, std::max(1, h - (labelHeight_ + 20)) };
}

void CAxis::LayoutAxis()
{
    // With no series the previous scale, labels and mark rectangles are kept.
    if (series_.empty())
        return;
    double lo = 0, hi = 0;
    bool first = true;
    for (const auto& list : series_)
        for (const CDataRectangle* mark : list) {
            const double v = FiniteValue(*mark);
            // The range starts from the first value rather than from 0, so a series of all
            // positive values does not force 0 into lo.
            lo = first ? v : std::min(lo, v);
            hi = first ? v : std::max(hi, v);
            first = false;
        }
    const mirel::ChartScale scale = mirel::NiceScale(hi, lo);
    scaleMax_ = scale.max;
    scaleMin_ = scale.min;
    scaleStep_ = scale.step;

    const Rect r = GetRect().Normalized();
    const int valueUnits = mirel::ValueFontUnits(valueFontSize_, r.Height());
    const int categoryUnits = mirel::CategoryFontUnits(categoryFontSize_, r.Width());
    valueLabels_.clear();
    labelWidth_ = 0;
    // Each tick's text is stored followed by "|", and labelWidth_ becomes the widest of them,
    // which PlotArea then reserves.
    for (double tick : mirel::ScaleTicks(scale)) {
        const std::string text = mirel::FormatFixed(tick, -1);
        valueLabels_ += text + "|";
        labelWidth_ = std::max(labelWidth_, TextWidthUnits(valueFont_, valueUnits, text));
    }
    // The category label row takes no height when there are no category labels.
    labelHeight_ = mirel::SplitLabels(categoryLabels_).empty() ? 0 : TextHeightUnits(categoryFont_, categoryUnits);

    const Rect plot = PlotArea();
    const int h = std::max(1, plot.Height());
    const size_t categories = std::max<size_t>(1, series_.front().size());
    const int w = std::max(1, static_cast<int>(plot.Width() / static_cast<int64_t>(categories)));
    // Each category is divided into SeriesCount()+2 bands, and series s takes band s+1, leaving an
    // empty band on each side. A category 100 wide with 3 series gives bands of 20: series 0 spans
    // x0+20..40 and series 2 spans x0+60..80.
    const int band = std::max(1, w / (SeriesCount() + 2));
    const double span = scale.max - scale.min > 0 ? scale.max - scale.min : 1.0;
    // The zero line is the plot's bottom when the scale has no negatives. Otherwise it is the y of
    // 0: h 200, min -50 and span 150 give 200-50*200/150 = 133.
    const int zero = scale.min >= 0 ? h - 1 : Clamped(h - (-scale.min) * h / span);
    // Line and scatter marks are centred in their category, so every series shares the same x
    // there.
    const bool centred = chartType_ == mirel::kChartLine || chartType_ == mirel::kChartScatter;
    for (int s = 0; s < SeriesCount(); ++s) {
        const auto& list = series_[static_cast<size_t>(s)];
        for (size_t i = 0; i < list.size(); ++i) {
            const int64_t x0 = plot.left + int64_t(w) * static_cast<int64_t>(i);
            const int64_t left = centred ? x0 + w / 2 - band / 2 : x0 + int64_t(band) * (s + 1);
            // Each mark spans from its value down to the zero line. For a negative value the top
            // lies below the bottom, and readers normalise it.
            const int top = Clamped(h - (FiniteValue(*list[i]) - scale.min) * h / span);
            list[i]->SetRect(Clamped(double(left)), plot.top + top, Clamped(double(left + band)), plot.top + zero);
        }
    }
}

void CAxis::DrawBackground(const AxisPainter& p) const
{
    mirel::Surface& dc = p.dc;
    const Box area = p.PxBox(p.plot);
    const mirel::Pen thin = mirel::Pen { mirel::LineStyle::Solid, 1, p.canvas.LineColor(gridColor_) };
    const std::vector<double> ticks = mirel::ScaleTicks(Scale());
    // Solid chart types draw a box and return early, skipping the vertical category grid and the
    // flat axes.
    if (IsSolidType(chartType_)) {
        // A box seen from the front, right and above: the back wall, the
        // left side wall and the floor, the depth that of 80 % and 60 % of
        // a series band.
        const int dx = p.band * 8 / 10;
        const int dy = p.band * 6 / 10;
        const Rect& a = p.plot;
        const QPoint side[4] = { p.Px(a.left, a.top), p.Px(a.left + dx, a.top - dy), p.Px(a.left + dx, a.bottom - dy),
            p.Px(a.left, a.bottom) };
        const QPoint floor[4] = { p.Px(a.left, a.bottom), p.Px(a.left + dx, a.bottom - dy),
            p.Px(a.right + dx, a.bottom - dy), p.Px(a.right, a.bottom) };
        dc.setPen(thin);
        dc.setBrush(mirel::Brush::solid(plotBackColor_));
        dc.rectangle(p.PxBox({ a.left + dx, a.top - dy, a.right + dx, a.bottom - dy }));
        dc.polygon(side);
        dc.setBrush(mirel::Brush::solid(axisColor_));
        dc.polygon(floor);
        if (gridMode_ == 1 || gridMode_ == 3)
            for (double t : ticks) {
                const int y = p.Y(t);
                // On solid charts each grid line runs up the side wall and then across the back
                // wall.
                p.Line(p.Px(a.left, y), p.Px(a.left + dx, y - dy));
                p.Line(p.Px(a.left + dx, y - dy), p.Px(a.right + dx, y - dy));
            }
        return;
    }
    dc.fillRect(area, mirel::Brush::solid(plotBackColor_));
    dc.setPen(thin);
    if (gridMode_ == 1 || gridMode_ == 3)
        for (double t : ticks) {
            const int y = p.Y(t);
            p.Line(p.Px(p.plot.left, y), p.Px(p.plot.right, y));
        }
    // gridMode_ 2 or 3 adds vertical lines between categories. Starting at 1 leaves the left edge
    // to the value axis.
    if ((gridMode_ == 2 || gridMode_ == 3) && !series_.empty())
        for (size_t i = 1; i < series_.front().size(); ++i) {
            const int x = p.plot.left + p.categoryWidth * static_cast<int>(i);
            p.Line(p.Px(x, p.plot.top), p.Px(x, p.plot.bottom));
        }
    // The axes: the value axis on the left, the category axis at zero.
    dc.setPen(mirel::Pen { mirel::LineStyle::Solid, 1, p.canvas.LineColor(axisColor_) });
    p.Line(p.Px(p.plot.left, p.plot.top), p.Px(p.plot.left, p.plot.bottom));
    // When min >= 0, Y(min) equals plot.bottom, so the category axis sits on the bottom edge.
    const int zero = p.min >= 0 ? p.plot.bottom : p.Y(0);
    p.Line(p.Px(p.plot.left, zero), p.Px(p.plot.right, zero));
}

void CAxis::DrawLabels(const AxisPainter& p) const
{
    const Rect r = GetRect().Normalized();
    // Value labels at their ticks, right-aligned left of the plot area.
    p.SetFont(valueFont_, mirel::ValueFontUnits(valueFontSize_, r.Height()));
    // Labels are drawn top-aligned, so they are raised by half the text height to centre them on
    // their ticks.
    const int valueHalf = p.dc.textMetrics().height / 2;
    const std::vector<std::string> values = mirel::SplitLabels(valueLabels_);
    const std::vector<double> ticks = mirel::ScaleTicks(Scale());
    for (size_t i = 0; i < values.size() && i < ticks.size(); ++i) {
        QPoint at = p.Px(p.plot.left - 10, p.Y(ticks[i]));
        at.ry() -= valueHalf;
        p.Text(at, mirel::TextAlign::Right | mirel::TextAlign::Top, values[i]);
    }
    // Category labels centred under their categories.
    p.SetFont(categoryFont_, mirel::CategoryFontUnits(categoryFontSize_, r.Width()));
    const std::vector<std::string> categories = mirel::SplitLabels(categoryLabels_);
    // At most kMaxChartMarks category labels are drawn, even when more are given.
    for (size_t i = 0; i < categories.size() && i < static_cast<size_t>(mirel::kMaxChartMarks); ++i) {
        const int x = p.plot.left + p.categoryWidth * static_cast<int>(i) + p.categoryWidth / 2;
        p.Text(p.Px(x, p.plot.bottom + 10), mirel::TextAlign::Center | mirel::TextAlign::Top, categories[i]);
    }
}

void CAxis::Draw(ViewContext& view, Surface& dc) const
{
    if (mirel::ShapeCanvas::LeavesOut(*this, view, dc))
        return;
    // A chart whose table is gone shows its frame and texts only.
    if (ChildCount() > 0 && mirel::SourceGone(*GetChild(0)))
        return;
    // The painter lives in an inner scope so it is gone before the surface state is restored. The
    // order is background, labels, marks, the lines joining them, and then data labels, so labels
    // stay on top.
    const int saved = dc.saveState();
    {
        AxisPainter p(*this, view, dc);
        const mirel::ChartScale scale = Scale();
        p.plot = PlotArea();
        p.plotHeight = std::max(1, p.plot.Height());
        p.min = scale.min;
        // A flat scale is widened to min+1 so Y has a non-zero span.
        p.max = scale.max > scale.min ? scale.max : scale.min + 1;
        const size_t categories = series_.empty() ? 1 : std::max<size_t>(1, series_.front().size());
        // These are the same formulas as in LayoutAxis, so the grid and labels line up with the
        // mark rectangles placed there.
        p.categoryWidth = std::max(1, static_cast<int>(p.plot.Width() / static_cast<int64_t>(categories)));
        p.band = std::max(1, p.categoryWidth / (SeriesCount() + 2));
        dc.setBkMode(mirel::BkMode::Transparent);
        DrawBackground(p);
        DrawLabels(p);
        p.SetFont(seriesFont_, mirel::CategoryFontUnits(seriesFontSize_, GetRect().Normalized().Width()));
        for (const auto& list : series_) {
            for (const CDataRectangle* mark : list)
                mark->Draw(view, dc);
            // A line chart joins the top-centres of one series' marks in the colour of its first
            // mark's fill; a single mark draws no line.
            if (chartType_ == mirel::kChartLine && list.size() > 1) {
                std::vector<QPoint> points;
                for (const CDataRectangle* mark : list) {
                    const Rect m = mark->GetRect().Normalized();
                    points.push_back(p.Px(static_cast<int>((int64_t(m.left) + m.right) / 2), m.top));
                }
                dc.setPen(mirel::Pen { mirel::LineStyle::Solid, 1, p.canvas.LineColor(list.front()->GetFillColor()) });
                dc.polyline(points);
            }
        }
        // Data labels above the marks that show them.
        p.SetFont(seriesFont_, mirel::CategoryFontUnits(seriesFontSize_, GetRect().Normalized().Width()));
        for (const auto& list : series_)
            for (const CDataRectangle* mark : list) {
                // Only marks whose flag is 1 get a value label.
                if (mark->GetMarkFlag() != 1)
                    continue;
                const Rect m = mark->GetRect().Normalized();
                // A negative value without a marker is labelled below its rectangle's bottom.
                // Every other mark is labelled above its top, 8 units higher when it has a marker.
                const bool below = mark->GetValue() < 0 && !mark->HasMarker();
                const int y = below ? m.bottom : m.top - (mark->HasMarker() ? 8 : 0);
                p.Text(p.Px(static_cast<int>((int64_t(m.left) + m.right) / 2), y),
                    mirel::TextAlign::Center | (below ? mirel::TextAlign::Top : mirel::TextAlign::Bottom),
                    mirel::FormatFixed(mark->GetValue(), -1));
            }
    }
    dc.restoreState(saved);
    // The base drawing comes after the restore, so it uses the caller's surface state and is drawn
    // over the plot.
    CBasicObj::Draw(view, dc);
}
