/*
 * Draws plain rectangles and the chart data marks built on them, and keeps a data mark's value
 * tied to a cell source. Both Draw methods skip objects that LeavesOut rejects, draw through a
 * ShapeCanvas in pixels, and then pass on to CBasicObj::Draw; bars and unknown mark kinds reuse
 * DrawRectangle. A data mark stays registered as a cell reader for its whole life. Every change of
 * its source, whether set, copied or loaded, is announced with CellReadersChanged.
 */
#include "graphics/rectangle.h"

#include "graphics/image.h"
#include "graphics/shape_canvas.h"
#include "graphics/solid_figures.h"
#include "model/archive.h"
#include "model/view_context.h"
#include "table/formula/cell_readers.h"

#include <algorithm>
#include <cstdint>

MIREL_IMPLEMENT_CLASS(CRectangle, &CFilledObj::kClass, 2002)
MIREL_IMPLEMENT_CLASS(CDataRectangle, &CRectangle::kClass, 2000)

using mirel::Box;

// ---------------------------------------------------------------- CRectangle

CRectangle::CRectangle()
{
    fillColor_ = 0xFFFFFF;
    outline_.width = 1;
}

void CRectangle::Serialize(mirel::Archive& ar)
{
    // The schema comes first in the record and is handed to the outline part, so the order of
    // base, fill and outline must be the same on save and on load.
    const uint32_t schema = mirel::RecordSchema(ar, kClass);
    SerializeBase(ar);
    SerializeFill(ar);
    SerializeOutlineWrapName(ar, schema);
}

void CRectangle::DrawRectangle(const mirel::ShapeCanvas& c, const Box& box) const
{
    mirel::Surface& dc = c.Dc();
    // A fill picture replaces the colour or hatch fill entirely, and the outline is still drawn
    // over it.
    if (fillPicture_)
        fillPicture_->Draw(c.View(), dc);
    else
        c.Fill(*this, [&] { dc.rectangle(box); });
    if (mirel::isCompositeLineStyle(outline_.style))
        mirel::drawCompositeFrame(dc, box, outline_.style, c.LineColor(outline_.color), &c.Scale());
    else
        c.Stroke(c.OutlinePen(outline_), [&] { dc.rectangle(box); });
}

void CRectangle::Draw(ViewContext& view, Surface& dc) const
{
    if (mirel::ShapeCanvas::LeavesOut(*this, view, dc))
        return;
    {
        // The canvas lives only inside this block, so it is gone before CBasicObj::Draw runs.
        mirel::ShapeCanvas c(*this, view, dc);
        // Normalizing gives a positive pixel size even to a rectangle stored with left past right
        // or top past bottom.
        DrawRectangle(c, c.PxBox(GetRect()).normalized());
    }
    CBasicObj::Draw(view, dc);
}

// ---------------------------------------------------------------- CDataRectangle

CDataRectangle::CDataRectangle()
{
    noFill_ = 0;
    // This is paired with RemoveCellReader in the destructor, so the mark is registered exactly as
    // long as it exists.
    mirel::AddCellReader(this);
}

CDataRectangle::~CDataRectangle()
{
    mirel::RemoveCellReader(this);
}

void CDataRectangle::SetSource(std::string s)
{
    source_ = std::move(s);
    mirel::CellReadersChanged();
}

int CDataRectangle::RefreshData(ViewContext* view)
{
    const std::optional<double> v = mirel::ReadSourceValue(*this, source_, view);
    // A missing value leaves the old one in place. A NaN result never compares equal, so it counts
    // as a change on every refresh.
    if (!v || *v == value_)
        return 0;
    value_ = *v;
    return 1;
}

void CDataRectangle::Serialize(mirel::Archive& ar)
{
    SerializeBase(ar);
    SerializeFill(ar);
    SerializeOutline(ar);
    mirel::Field(ar, value_);
    mirel::Field(ar, source_);
    mirel::Field(ar, markKind_);
    mirel::Field(ar, markFlag_);
    // The marker shape is stored only for kinds 5 and 6. On loading, the kind just read decides
    // whether this field follows, so the field order must stay as it is.
    if (HasMarker())
        mirel::Field(ar, markerShape_);
    if (ar.IsLoading())
        mirel::CellReadersChanged();
}

void CDataRectangle::CopyFrom(const CBasicObj& other)
{
    CRectangle::CopyFrom(other);
    if (const auto* o = mirel::DynamicCast<CDataRectangle>(&other)) {
        value_ = o->value_;
        // SetSource runs only when the source differs, so copying an equal source sends no
        // notification.
        if (source_ != o->source_)
            SetSource(o->source_);
        markKind_ = o->markKind_;
        markFlag_ = o->markFlag_;
        markerShape_ = o->markerShape_;
    }
}

int CDataRectangle::PaintMargin(const ViewContext* view) const
{
    const int64_t base = CRectangle::PaintMargin(view);
    // A marker is a 16-unit square centred on the middle of the top edge, so it reaches 8 units
    // above the rectangle.
    if (HasMarker())
        return static_cast<int>(base + 8);
    if (markKind_ == 0 || (markKind_ >= 2 && markKind_ <= 4)) {
        // A body grows to the right and upwards by 40 % of the smaller side.
        const mirel::Rect r = GetRect().Normalized();
        const int64_t side = std::min(int64_t(r.right) - r.left, int64_t(r.bottom) - r.top);
        // Example: a 100 by 60 rectangle gives side 60 and a margin of base + 24 + 1. The result
        // is capped at INT32_MAX / 4.
        return static_cast<int>(std::min<int64_t>(base + side * 40 / 100 + 1, INT32_MAX / 4));
    }
    return static_cast<int>(base);
}

void CDataRectangle::Draw(ViewContext& view, Surface& dc) const
{
    if (mirel::ShapeCanvas::LeavesOut(*this, view, dc))
        return;
    {
        mirel::ShapeCanvas c(*this, view, dc);
        const Box box = c.PxBox(GetRect()).normalized();
        const mirel::Pen pen = c.OutlinePen(outline_);
        const mirel::Brush brush = mirel::Brush::solid(fillColor_);
        auto body = [&](mirel::SolidBody kind) {
            // Example: a 50 by 30 pixel box gives grow 12, so the body's box is raised 12 pixels
            // at the top and widened 12 pixels at the right, matching PaintMargin.
            const int grow = std::min(box.width(), box.height()) * 40 / 100;
            const Box big { box.left, box.top - grow, box.right + grow, box.bottom };
            mirel::DrawSolidBody(dc, kind, big, pen, { &brush, 1 });
        };
        switch (markKind_) {
        case 0:
            body(mirel::SolidBody::Cube);
            break;
        case 2:
            body(mirel::SolidBody::Cylinder);
            break;
        case 3:
            body(mirel::SolidBody::Pyramid);
            break;
        case 4:
            body(mirel::SolidBody::Cone);
            break;
        case 5:
        case 6: {
            const mirel::Rect r = GetRect().Normalized();
            const int mx = static_cast<int>((int64_t(r.left) + r.right) / 2);
            // The marker kinds draw only the marker and not the rectangle. The marker is the
            // 16-unit square around the middle of the top edge, converted to pixels.
            const Box m = c.PxBox({ mx - 8, r.top - 8, mx + 8, r.top + 8 });
            dc.setPen(pen);
            dc.setBrush(brush);
            if (markerShape_ == 1) {
                dc.rectangle(m);
            } else if (markerShape_ == 3) {
                const QPoint tri[3]
                    = { { m.left + m.width() / 2, m.top }, { m.right, m.bottom }, { m.left, m.bottom } };
                dc.polygon(tri);
            } else if (markerShape_ != 4) {
                dc.ellipse(m);
            }
            break;
        }
        // Kind 1, the bar, and any unknown kind draw as a plain rectangle with its fill and
        // outline.
        default:
            DrawRectangle(c, box);
            break;
        }
    }
    CBasicObj::Draw(view, dc);
}
