/*
 * Draws the four solid bodies in a normalised pixel box, one pass per brush. Cube and pyramid take
 * their faces from the shape geometry and draw each face as a polygon with the pen and brush
 * together. Cylinder and cone first fill their area with a null pen, then draw only their front
 * edges with a hollow brush, so back edges never show. The background mode is transparent during
 * the passes and restored afterwards.
 */
#include "graphics/solid_figures.h"

#include "graphics/shape_geometry.h"
#include "surface/surface.h"

namespace mirel {

namespace {
void DrawPass(Surface& dc, SolidBody body, const Box& b, const Pen& pen, const Brush& brush)
{
    const int d = BodyDepth(b);
    const int l = b.left, t = b.top, r = b.right, bo = b.bottom;
    switch (body) {
    case SolidBody::Cube: {
        dc.setPen(pen);
        dc.setBrush(brush);
        const CubeFaces f = CubeOutline(b);
        dc.polygon(f.front);
        dc.polygon(f.side);
        dc.polygon(f.top);
        return;
    }
    case SolidBody::Pyramid: {
        dc.setPen(pen);
        dc.setBrush(brush);
        const PyramidFaces f = PyramidOutline(b);
        dc.polygon(f.front);
        dc.polygon(f.side);
        return;
    }
    case SolidBody::Cylinder: {
        const Box top { l, t, r, t + d };
        const Box bottom { l, bo - d, r, bo };
        // Both side edges run between the middles of the two ellipses. For example, a 100 by 50
        // box has d = 20, so the sides run from t + 10 to bo - 10.
        const int y0 = t + d / 2, y1 = bo - d / 2;
        // The fill covers both ellipses and the band between them. The edge pass that follows
        // draws only the top ellipse whole, plus the lower half of the base, so the back of the
        // base stays hidden.
        if (!brush.isHollow()) {
            dc.setPen(Pen::null());
            dc.setBrush(brush);
            dc.ellipse(top);
            dc.ellipse(bottom);
            dc.rectangle({ l, y0, r, y1 });
        }
        dc.setPen(pen);
        dc.setBrush(Brush::hollow());
        dc.ellipse(top);
        dc.moveTo({ l, y0 });
        dc.lineTo({ l, y1 });
        dc.moveTo({ r - 1, y0 });
        dc.lineTo({ r - 1, y1 });
        dc.arc(bottom, { l, y1 }, { r, y1 }); // the lower half, counter-clockwise
        return;
    }
    case SolidBody::Cone: {
        const Box base { l, bo - d, r, bo };
        const int y = bo - d / 2;
        const QPoint apex(l + b.width() / 2, t);
        if (!brush.isHollow()) {
            dc.setPen(Pen::null());
            dc.setBrush(brush);
            dc.ellipse(base);
            // The fill is the base ellipse joined to the triangle from the apex down to the base's
            // middle line.
            const QPoint tri[3] = { apex, { l, y }, { r, y } };
            dc.polygon(tri);
        }
        dc.setPen(pen);
        dc.setBrush(Brush::hollow());
        dc.moveTo(apex);
        dc.lineTo({ l, y });
        dc.moveTo(apex);
        dc.lineTo({ r - 1, y });
        dc.arc(base, { l, y }, { r, y });
        return;
    }
    }
}
} // namespace

void DrawSolidBody(Surface& dc, SolidBody body, const Box& box, const Pen& pen, std::span<const Brush> brushes)
{
    // Normalising first makes a box dragged in any direction give the same body.
    const Box b = box.normalized();
    const BkMode mode = dc.setBkMode(BkMode::Transparent);
    // With no brush, one hollow pass still draws the edges.
    if (brushes.empty())
        DrawPass(dc, body, b, pen, Brush::hollow());
    for (const Brush& brush : brushes)
        DrawPass(dc, body, b, pen, brush);
    dc.setBkMode(mode);
}

} // namespace mirel
