#pragma once
// Polylines, polygons and curves through points (kind 0 open polyline, 1
// polygon, 2 open curve, 3 closed curve). The points are in container
// units; the rectangle is their bounding box, recomputed whenever a point
// changes. Open kinds may carry arrow heads at both ends.
#include "graphics/shape_outline.h"

#include <QPoint>
#include <vector>

class CPolyLine : public OutlinedShape<CFilledObj> {
    MIREL_DECLARE_CLASS(CPolyLine)
public:
    enum Kind { OpenPolyline = 0, Polygon = 1, OpenCurve = 2, ClosedCurve = 3 };
    // The record counts points in 16 bits.
    static constexpr int kMaxPoints = 32767;

    CPolyLine() = default;
    void Serialize(mirel::Archive& ar) override;
    void CopyFrom(const CBasicObj& other) override;

    int GetKind() const { return kind_; }
    void SetKind(int kind) { kind_ = kind; }
    int PointCount() const { return static_cast<int>(points_.size()); }
    Point GetPoint(int i) const { return points_.at(i); }
    const std::vector<Point>& Points() const { return points_; }
    // The point storage the record announces (never below the point count).
    int GetCapacity() const { return capacity_; }
    // Edits of the points; each recomputes the rectangle. AddPoint refuses
    // a point beyond kMaxPoints, SetPoints keeps the first kMaxPoints.
    bool AddPoint(Point p);
    bool RemoveLastPoint();
    void SetPoint(int i, Point p);
    void SetPoints(std::vector<Point> points);
    void RecalcRect();

    int GetStartArrow() const { return startArrow_; }
    int GetEndArrow() const { return endArrow_; }
    void SetStartArrow(ViewContext* view, int style);
    void SetEndArrow(ViewContext* view, int style);

    // Handle i (1 ... count) is point i - 1.
    int GetHandleCount() const override { return PointCount(); }
    bool GetHandle(int n, Point& p) const override;
    bool MoveHandleTo(int handle, Point p, ViewContext* view) override;
    mirel::HandleCursor GetHandleCursor(int handle) const override;
    void Offset(int dx, int dy) override;
    // Stretches the points from the old rectangle into the new one.
    void SetRect(int l, int t, int r, int b) override;
    using CBasicObj::SetRect;
    // The rectangle, 8 units larger on every side when there are arrows.
    Rect GetBoundRect() const override;
    // A click hits an open polyline within the tolerance of a segment,
    // any other kind also inside its area; a larger rectangle must meet the
    // area the points enclose.
    bool IntersectsRect(const Rect& r, const ViewContext* view = nullptr) const override;
    void Draw(ViewContext& view, Surface& dc) const override;

    // What the outline runs through: the points, or for curves the spline
    // through them (closed curves end back on the first point).
    std::vector<QPoint> OutlinePoints(std::vector<QPoint> points) const;
    bool IsClosed() const { return kind_ == Polygon || kind_ == ClosedCurve; }
    bool IsCurve() const { return kind_ == OpenCurve || kind_ == ClosedCurve; }
    bool HasArrows() const { return kind_ != Polygon && (startArrow_ != 0 || endArrow_ != 0); }

protected:
    int PaintMargin(const ViewContext* view) const override;

private:
    std::vector<QPoint> UnitPoints() const;
    // How far a curve can swing out beyond its points' rectangle (units).
    int CurveSwing() const;

    int32_t kind_ = OpenPolyline;
    int16_t capacity_ = 0;
    int32_t startArrow_ = 0;
    int32_t endArrow_ = 0;
    std::vector<Point> points_;
};
