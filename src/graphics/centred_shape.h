#pragma once
// Shapes placed by a centre and a radius (circles, regular polygons): the
// rectangle is derived, (cx - r, cy - r, cx + r, cy + r); setting a
// rectangle takes its centre and half its width. Handles 2, 4, 6 and 8 lie
// on the circle (left, bottom, right, top) and set the radius; handle 11 is
// the centre and moves the shape.
#include "graphics/shape_outline.h"

#include <QPoint>

class CentredShape : public NamedFilledShape {
public:
    Point GetCenter() const override { return { centerX_, centerY_ }; }
    int GetRadius() const { return radius_; }
    // A negative radius counts as its size.
    void SetCircle(Point centre, int radius);

    Rect GetRect() const override;
    Rect GetBoundRect() const override { return GetRect(); }
    void SetRect(int l, int t, int r, int b) override;
    using CBasicObj::SetRect;
    void Offset(int dx, int dy) override;
    void CopyFrom(const CBasicObj& other) override;

    bool GetHandle(int n, Point& p) const override;
    bool MoveHandleTo(int handle, Point p, ViewContext* view) override;
    mirel::HandleCursor GetHandleCursor(int handle) const override;
    // Containment: inside the circle (view pixels).
    int HitTest(const ViewContext& view, Point viewPoint, bool handlesOnly) const override;

    // The outline the shape would have with this centre and radius, in view
    // pixels: what drag feedback draws.
    virtual std::vector<QPoint> FeedbackOutline(const ViewContext& view, Point centre, int radius) const = 0;
    // Circles and regular polygons show their own outline while dragged,
    // in a one-pixel pen that inverts what it covers.
    void DrawMoveFeedback(const ViewContext& view, Surface& dc, int dx, int dy) const override;
    void DrawResizeFeedback(const ViewContext& view, Surface& dc, int handle, Point p) const override;

protected:
    // Centre and radius after `handle` moves to p.
    void HandleGeometry(int handle, Point p, Point& centre, int& radius) const;
    // Keeps the stored rectangle equal to the derived one.
    void SyncRect() { rect_ = GetRect(); }
    void SerializeCentre(mirel::Archive& ar);
    // A one-pixel outline that inverts what it covers.
    static void DrawInvertedOutline(Surface& dc, const std::vector<QPoint>& pts);

    int32_t centerX_ = 0;
    int32_t centerY_ = 0;
    int32_t radius_ = 0;
};
