#pragma once
// Circles and arcs: a whole circle, or the arc, sector or chord between a
// start and an end angle (degrees, counter-clockwise from the positive x
// axis).
#include "graphics/centred_shape.h"

class CCircle : public CentredShape {
    MIREL_DECLARE_CLASS(CCircle)
public:
    enum ArcKind { Arc = 0, Sector = 1, Chord = 2 };

    CCircle() = default;
    void Serialize(mirel::Archive& ar) override;
    void CopyFrom(const CBasicObj& other) override;

    int GetStartAngle() const { return startAngle_; }
    int GetEndAngle() const { return endAngle_; }
    int GetArcKind() const { return arcKind_; }
    void SetArc(int startAngle, int endAngle, int arcKind);
    // Drawn whole: start 0 and an end within 2 degrees of 360, or below 3.
    bool IsFull() const;

    // A click hits inside the circle (widened by the tolerance); a larger
    // rectangle must meet the disc.
    bool IntersectsRect(const Rect& r, const ViewContext* view = nullptr) const override;
    std::string GetInfoText() const override;
    void Draw(ViewContext& view, Surface& dc) const override;
    std::vector<QPoint> FeedbackOutline(const ViewContext& view, Point centre, int radius) const override;

private:
    int16_t startAngle_ = 0;
    int16_t endAngle_ = 360;
    int16_t arcKind_ = Arc;
};
