// Drawing the plot of a pie chart.
#include "graphics/charts.h"

#include "graphics/shape_canvas.h"
#include "model/view_context.h"
#include "platform/gbk.h"
#include "surface/surface.h"
#include "table/formula/cell_readers.h"
#include "table/number_text.h"

#include <cmath>
#include <cstdio>
#include <numbers>

namespace {

double SliceValue(const CBasicObj* slice)
{
    const double v = slice ? slice->GetValue() : 0.0;
    // Negative, zero, NaN and infinite values take no share of the pie.
    return std::isfinite(v) && v > 0 ? v : 0.0;
}

std::string Percent(int sweep)
{
    char buf[64];
    // A sweep is in tenths of a degree, so dividing by 36 gives percent: a sweep of 900 prints
    // "25%".
    std::snprintf(buf, sizeof buf, "%.0f%%", sweep / 36.0);
    return buf;
}

} // namespace

// Each slice's angle in tenths of a degree, in proportion to its share of the sum of the valid
// values.
std::vector<int> CPieChart::Sweeps() const
{
    double sum = 0;
    for (int i = 0; i < ChildCount(); ++i)
        sum += SliceValue(GetChild(i));
    std::vector<int> sweeps(static_cast<size_t>(ChildCount()), 0);
    // A zero or non-finite total leaves every sweep at 0 instead of dividing by it.
    if (!(sum > 0) || !std::isfinite(sum))
        return sweeps;
    for (int i = 0; i < ChildCount(); ++i)
        sweeps[static_cast<size_t>(i)] = static_cast<int>(std::trunc(SliceValue(GetChild(i)) * 3600 / sum));
    return sweeps;
}

std::string CPieChart::SliceLabel(int i) const
{
    const CBasicObj* slice = GetChild(i);
    // Mode 1 shows the value, 2 the percent and 3 both; any other mode gives an empty label.
    if (!slice || labelMode_ < 1 || labelMode_ > 3)
        return {};
    // The percent comes from the truncated sweep, so it matches the drawn angle rather than the
    // exact share.
    const std::vector<int> sweeps = Sweeps();
    const int sweep = sweeps[static_cast<size_t>(i)];
    const std::string value = mirel::FormatFixed(slice->GetValue(), -1);
    if (labelMode_ == 1)
        return value;
    if (labelMode_ == 2)
        return Percent(sweep);
    return value + "(" + Percent(sweep) + ")";
}

void CPieChart::Draw(ViewContext& view, Surface& dc) const
{
    if (mirel::ShapeCanvas::LeavesOut(*this, view, dc))
        return;
    // Only the first slice's source is checked. When it is gone, nothing is drawn, not even the
    // base part.
    if (ChildCount() > 0 && mirel::SourceGone(*GetChild(0)))
        return;
    // State set in this block (pen, brush, font, alignment) is restored before CBasicObj::Draw
    // runs.
    const int saved = dc.saveState();
    {
        mirel::ShapeCanvas c(*this, view, dc);
        const mirel::Box box = c.PxBox(GetRect()).normalized();
        const double cx = (box.left + box.right) / 2.0;
        const double cy = (box.top + box.bottom) / 2.0;
        const double rx = box.width() / 2.0;
        const double ry = box.height() / 2.0;
        // A point on the ray from the centre at an angle (tenths of a
        // degree, counter-clockwise from the right), `scale` radii out.
        auto ray = [&](int tenths, double scale) {
            // 3600 tenths make 2π. Because y is subtracted, an angle of 900 points straight up.
            const double a = tenths * std::numbers::pi / 1800.0;
            return QPoint(static_cast<int>(std::lround(cx + std::cos(a) * rx * scale)),
                static_cast<int>(std::lround(cy - std::sin(a) * ry * scale)));
        };
        dc.setPen(mirel::Pen { mirel::LineStyle::Solid, 1, c.LineColor(0) });
        dc.setBrush(mirel::Brush::solid(0));
        // The whole ellipse is outlined and filled with colour 0 first, so slices with no sweep
        // and the truncation gap show this fill.
        dc.ellipse(box);
        const std::vector<int> sweeps = Sweeps();
        // Slices follow one another counter-clockwise from startAngle_.
        int angle = startAngle_;
        for (int i = 0; i < ChildCount(); ++i) {
            const int sweep = sweeps[static_cast<size_t>(i)];
            const CPieCell* slice = Slice(i);
            if (sweep > 0 && slice) {
                dc.setBrush(mirel::Brush::solid(slice->SliceColor()));
                // Rays well beyond the ellipse keep their direction exact.
                const QPoint from = ray(angle, 2.0);
                const QPoint to = ray(angle + sweep, 2.0);
                // Equal end points are drawn only for a whole circle; a tiny slice whose rays land
                // on the same pixel is skipped.
                if (from != to || sweep >= 3600)
                    dc.pie(box, from, to);
            }
            // The angle also advances for skipped slices, so the slices after them keep their
            // place.
            angle += sweep;
        }
        if (labelMode_ >= 1 && labelMode_ <= 3) {
            mirel::FontSpec font;
            font.height = -std::max(1, c.Len(35));
            dc.setFont(font);
            dc.setBkMode(mirel::BkMode::Transparent);
            dc.setTextAlign(mirel::TextAlign::Left | mirel::TextAlign::Top);
            angle = startAngle_;
            for (int i = 0; i < ChildCount(); ++i) {
                const int sweep = sweeps[static_cast<size_t>(i)];
                const CPieCell* slice = Slice(i);
                if (!slice) {
                    angle += sweep;
                    continue;
                }
                const QString text = mirel::GbkToQString(SliceLabel(i));
                const QSize size = dc.textExtent(text);
                // On the ellipse at the middle of the slice, moved inwards
                // by the label's height or 4/10 of its larger side.
                const int inward = std::max(size.height(), 4 * std::max(size.width(), size.height()) / 10);
                // sweep / 2 is integer division: a sweep of 901 is centred 450 tenths past its
                // start.
                const double a = (angle + sweep / 2) * std::numbers::pi / 1800.0;
                // Held at 0, so a label larger than the radius sits on the centre instead of
                // crossing to the far side.
                const double px = cx + std::cos(a) * std::max(0.0, rx - inward);
                const double py = cy - std::sin(a) * std::max(0.0, ry - inward);
                dc.setTextColor(c.LineColor(slice->LabelColor()));
                // Half the text size is subtracted so the label is centred on the point.
                dc.textOut(QPoint(static_cast<int>(std::lround(px - size.width() / 2.0)),
                               static_cast<int>(std::lround(py - size.height() / 2.0))),
                    text);
                angle += sweep;
            }
        }
    }
    dc.restoreState(saved);
    // The base part is drawn after the state is restored.
    CBasicObj::Draw(view, dc);
}
