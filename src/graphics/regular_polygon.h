#pragma once
// Regular polygons of 3 to 1024 sides on a circumscribed circle, turned by
// `rotation` degrees (the first vertex's angle, counter-clockwise).
#include "graphics/centred_shape.h"

class COutCirPoly : public CentredShape {
    MIREL_DECLARE_CLASS(COutCirPoly)
public:
    static constexpr int kMinSides = 3;
    static constexpr int kMaxSides = 1024;

    COutCirPoly() = default;
    void Serialize(mirel::Archive& ar) override;
    void CopyFrom(const CBasicObj& other) override;

    int GetSides() const { return sides_; }
    void SetSides(int sides) { sides_ = static_cast<int16_t>(sides); }
    float GetRotation() const { return rotation_; }
    void SetRotation(float degrees) { rotation_ = degrees; }
    // The vertices in container units (none outside 3 ... 1024 sides).
    std::vector<QPoint> Vertices() const;

    bool IsRotatable() const override { return true; }
    // Tenths of a degree.
    int GetAngle() const override;
    void SetAngle(int tenths) override;
    // Handles of a centred shape, and 10, the turning handle, 50 units
    // beyond the first vertex.
    bool GetHandle(int n, Point& p) const override;
    // A click hits inside the polygon or near its sides; a larger rectangle
    // must meet the polygon.
    bool IntersectsRect(const Rect& r, const ViewContext* view = nullptr) const override;
    void Draw(ViewContext& view, Surface& dc) const override;
    std::vector<QPoint> FeedbackOutline(const ViewContext& view, Point centre, int radius) const override;
    void DrawResizeFeedback(const ViewContext& view, Surface& dc, int handle, Point p) const override;

private:
    std::vector<QPoint> FeedbackOutline(const ViewContext& view, Point centre, int radius, double rotation) const;

    int16_t sides_ = 4;
    float rotation_ = 0;
};
