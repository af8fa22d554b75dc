#pragma once
// Figures drawn in a rectangle: by shape type 0 a plain rectangle outline,
// 1 a rounded rectangle, 2 an ellipse, 3 the diagonal, 4 a cross, 5 and 6
// five- and four-pointed stars, 7-10 a cylinder, cube, cone and pyramid.
#include "graphics/shape_outline.h"

class CDrawRect : public NamedFilledShape {
    MIREL_DECLARE_CLASS(CDrawRect)
public:
    enum ShapeType {
        PlainRect = 0,
        RoundRect = 1,
        Ellipse = 2,
        Diagonal = 3,
        Cross = 4,
        Star5 = 5,
        Star4 = 6,
        Cylinder = 7,
        Cube = 8,
        Cone = 9,
        Pyramid = 10,
    };

    CDrawRect() = default;
    explicit CDrawRect(int shapeType)
        : shapeType_(static_cast<int16_t>(shapeType))
    {
    }
    void Serialize(mirel::Archive& ar) override;
    void CopyFrom(const CBasicObj& other) override;

    int GetShapeType() const { return shapeType_; }
    void SetShapeType(int type) { shapeType_ = static_cast<int16_t>(type); }
    // Corner radii of the rounded rectangle, arm insets of the cross.
    int GetCornerX() const { return cornerX_; }
    int GetCornerY() const { return cornerY_; }
    void SetCorners(int x, int y)
    {
        cornerX_ = x;
        cornerY_ = y;
    }

    // A click hits the diagonal within the tolerance, an ellipse, star or
    // cross inside its figure or near its outline, the other figures inside
    // their rectangle; a larger rectangle meets the bound rectangle.
    bool IntersectsRect(const Rect& r, const ViewContext* view = nullptr) const override;
    void Draw(ViewContext& view, Surface& dc) const override;

private:
    int16_t shapeType_ = PlainRect;
    int32_t cornerX_ = 50;
    int32_t cornerY_ = 50;
};
