#pragma once
// Straight lines, with or without arrow heads. A line runs from the
// (left, top) corner of its rectangle to the (right, bottom) corner; the
// rectangle is never normalised, so the line keeps its direction.
#include "graphics/shape_outline.h"

class CLine : public OutlinedShape<CBasicObj> {
    MIREL_DECLARE_CLASS(CLine)
public:
    CLine() = default;
    void Serialize(mirel::Archive& ar) override;
    void CopyFrom(const CBasicObj& other) override;

    Point Start() const { return { rect_.left, rect_.top }; }
    Point End() const { return { rect_.right, rect_.bottom }; }
    // Stores the two points as given: (l, t) is the start, (r, b) the end.
    void SetRect(int l, int t, int r, int b) override { rect_ = { l, t, r, b }; }
    using CBasicObj::SetRect;
    void Normalize() override { }
    Rect GetBoundRect() const override { return rect_.Normalized(); }

    // Handle 1 is the start, 5 the end; no other handles.
    bool GetHandle(int n, Point& p) const override;
    bool MoveHandleTo(int handle, Point p, ViewContext* view) override;
    mirel::HandleCursor GetHandleCursor(int handle) const override;
    // A click hits within the tolerance of the segment; a larger rectangle
    // meets the line when it holds either end point.
    bool IntersectsRect(const Rect& r, const ViewContext* view = nullptr) const override;
    std::string GetInfoText() const override;
    void Draw(ViewContext& view, Surface& dc) const override;

protected:
    void DrawWithHeads(ViewContext& view, Surface& dc, int startArrow, int endArrow) const;
};

// A line with arrow heads or end marks: 0 none, 1-3 arrow heads of three
// sizes, 6 a filled square, 9 a filled circle.
class CArrowLine : public CLine {
    MIREL_DECLARE_CLASS(CArrowLine)
public:
    CArrowLine() = default;
    void Serialize(mirel::Archive& ar) override;
    void CopyFrom(const CBasicObj& other) override;

    int GetStartArrow() const { return startArrow_; }
    int GetEndArrow() const { return endArrow_; }
    void SetStartArrow(ViewContext* view, int style);
    void SetEndArrow(ViewContext* view, int style);
    void Draw(ViewContext& view, Surface& dc) const override;

protected:
    int PaintMargin(const ViewContext* view) const override;

private:
    int32_t startArrow_ = 0;
    int32_t endArrow_ = 0;
};

namespace mirel {
// What arrow heads add to the reach of a line's drawing, in units: the
// larger head, and the 10 pixels a head moves when the end points meet.
int ArrowHeadsMargin(int startArrow, int endArrow, int lineWidth, const ViewContext* view);
} // namespace mirel
