/*
 * Implements two framed picture objects. One is a raster image with a border, optional
 * aspect-locked resizing and schema-gated fields; the other plays a stored metafile. Both store a
 * border record of style, colour and width in the same order, and draw it over the picture's pixel
 * box after the picture, inside a ShapeCanvas. Their line setters change only the border and
 * repaint.
 */
#include "graphics/image.h"

#include "graphics/shape_canvas.h"
#include "model/archive.h"
#include "model/view_context.h"

#include <algorithm>

MIREL_IMPLEMENT_CLASS(CFrameImage, &CImage::kClass, 2004)
MIREL_IMPLEMENT_CLASS(CWMFFrame, &CBasicObj::kClass, 2001)

using mirel::Box;

namespace {

// Both classes use this order, so their border records have the same layout.
void SerializeBorder(mirel::Archive& ar, PictureBorder& b)
{
    mirel::Field(ar, b.style);
    mirel::Field(ar, b.color);
    mirel::Field(ar, b.width);
}

// The border over the pixel box of the object, by the outline rule of
// shapes (black when printing in black and white).
void DrawBorder(const mirel::ShapeCanvas& c, const PictureBorder& b, const Box& box)
{
    // Style 5 draws no border at all.
    if (b.style == 5)
        return;
    mirel::Surface& dc = c.Dc();
    // Composite styles go to the composite frame routine with the canvas's colour and scale. Other
    // styles are stroked as a rectangle with the outline pen.
    if (mirel::isCompositeLineStyle(b.style)) {
        mirel::drawCompositeFrame(dc, box, b.style, c.LineColor(b.color), &c.Scale());
        return;
    }
    mirel::ShapeOutline outline;
    outline.style = b.style;
    outline.color = b.color;
    outline.width = b.width;
    c.Stroke(c.OutlinePen(outline), [&] {
        // A hollow brush keeps the rectangle from painting over the picture.
        dc.setBrush(mirel::Brush::hollow());
        dc.rectangle(box);
    });
}

} // namespace

// ---------------------------------------------------------------- CFrameImage

CFrameImage::CFrameImage()
{
    displayMode_ = kStretched;
}

void CFrameImage::Serialize(mirel::Archive& ar)
{
    // Older records stop earlier: 2000 has the border only, 2001 adds the
    // aspect lock, 2002 the wrap fields, 2003 the name, 2004 the picture
    // attribute. A schema outside 2000-2004 is read with the full layout.
    uint32_t schema = mirel::RecordSchema(ar, kClass);
    if (schema < 2000 || schema > 2004)
        schema = 2004;
    SerializeImage(ar);
    SerializeBorder(ar, border_);
    if (schema >= 2001)
        mirel::Field(ar, keepAspect_);
    if (schema >= 2002) {
        SerializeWrapFields(ar);
    }
    if (schema >= 2003)
        mirel::Field(ar, name_);
    if (schema >= 2004)
        mirel::Field(ar, pictureAttribute_);
    // The natural size is recomputed after loading, without a view.
    if (ar.IsLoading())
        ComputeNaturalSize(nullptr);
}

void CFrameImage::CopyFrom(const CBasicObj& other)
{
    CImage::CopyFrom(other);
    if (const auto* o = mirel::DynamicCast<CFrameImage>(&other)) {
        border_ = o->border_;
        pictureAttribute_ = o->pictureAttribute_;
    }
}

void CFrameImage::Draw(ViewContext& view, Surface& dc) const
{
    if (mirel::ShapeCanvas::LeavesOut(*this, view, dc))
        return;
    // The natural size is refreshed before the canvas is made and the picture drawn.
    RefreshNaturalSize(view, dc);
    {
        mirel::ShapeCanvas c(*this, view, dc);
        const Box box = c.PxBox(GetRect()).normalized();
        DrawPicture(view, dc, box);
        DrawBorder(c, border_, box);
    }
    CBasicObj::Draw(view, dc);
}

bool CFrameImage::MoveHandleTo(int handle, Point p, ViewContext* view)
{
    // Without the aspect lock, for a picture that is not a bitmap, or for a handle outside 1..8,
    // the ordinary resize applies.
    if (!keepAspect_ || !dib_.IsBitmap() || handle < 1 || handle > 8)
        return CImage::MoveHandleTo(handle, p, view);
    if (GetLock() != 0 || DocumentProtected(0))
        return false;
    // The sizes are widened to 64 bits, so the cross products below do not overflow.
    const int64_t bw = dib_.GetWidth(), bh = dib_.GetHeight();
    Rect r = RectWithHandleAt(handle, p).Normalized();
    int64_t w = r.Width(), h = r.Height();
    // With a 400x300 bitmap, dragging a side edge to width 200 gives height 200*300/400 = 150. A
    // corner drag to 200x200 compares 60000 with 80000, so the width leads and the height becomes
    // 150.
    switch (handle) {
    case 2: // left and right: the height follows
    case 6:
        h = w * bh / bw;
        break;
    case 4: // top and bottom: the width follows
    case 8:
        w = h * bw / bh;
        break;
    default: // corners: the smaller side leads
        if (w * bh <= h * bw)
            h = w * bh / bw;
        else
            w = h * bw / bh;
        break;
    }
    Invalidate(view);
    // The right and bottom are held back into the int range.
    SetRect(r.left, r.top, static_cast<int>(std::clamp<int64_t>(r.left + w, INT32_MIN, INT32_MAX)),
        static_cast<int>(std::clamp<int64_t>(r.top + h, INT32_MIN, INT32_MAX)));
    Invalidate(view);
    MarkModified();
    return true;
}

void CFrameImage::SetLineStyle(ViewContext* view, int v, int)
{
    border_.style = v;
    Invalidate(view);
}
void CFrameImage::SetLineColor(ViewContext* view, uint32_t c, int)
{
    border_.color = c;
    Invalidate(view);
}
void CFrameImage::SetLineWidth(ViewContext* view, int w, int)
{
    border_.width = w;
    Invalidate(view);
}

// ---------------------------------------------------------------- CWMFFrame

CWMFFrame::CWMFFrame()
    : metafile_(std::make_unique<CMetaFile>())
{
}
CWMFFrame::~CWMFFrame() = default;

void CWMFFrame::Serialize(mirel::Archive& ar)
{
    SerializeBase(ar);
    SerializeBorder(ar, border_);
    mirel::Field(ar, playMode_);
    if (ar.IsStoring()) {
        ar.WriteObject(metafile_.get());
        return;
    }
    // Loading replaces the metafile; a record without one is rejected with an error.
    metafile_.reset();
    std::unique_ptr<CMetaFile> read = ar.ReadOwned<CMetaFile>();
    if (!read)
        throw mirel::ArchiveError(mirel::ArchiveError::Kind::BadRecord, "a metafile frame without its metafile");
    metafile_ = std::move(read);
}

void CWMFFrame::CopyFrom(const CBasicObj& other)
{
    // Only the border is copied; the metafile and play mode are not.
    CBasicObj::CopyFrom(other);
    if (const auto* o = mirel::DynamicCast<CWMFFrame>(&other))
        border_ = o->border_;
}

void CWMFFrame::Draw(ViewContext& view, Surface& dc) const
{
    if (mirel::ShapeCanvas::LeavesOut(*this, view, dc))
        return;
    {
        mirel::ShapeCanvas c(*this, view, dc);
        const Box box = c.PxBox(GetRect()).normalized();
        // The metafile plays into the pixel box, and the border is drawn over it.
        metafile_->Play(dc, box);
        DrawBorder(c, border_, box);
    }
    CBasicObj::Draw(view, dc);
}

void CWMFFrame::SetLineStyle(ViewContext* view, int v, int)
{
    border_.style = v;
    Invalidate(view);
}
void CWMFFrame::SetLineColor(ViewContext* view, uint32_t c, int)
{
    border_.color = c;
    Invalidate(view);
}
void CWMFFrame::SetLineWidth(ViewContext* view, int w, int)
{
    border_.width = w;
    Invalidate(view);
}
