#pragma once
// Rectangles, and the data marks of charts built on them.
#include "graphics/shape_outline.h"

namespace mirel {
class ShapeCanvas;
struct Box;
} // namespace mirel

class CRectangle : public NamedFilledShape {
    MIREL_DECLARE_CLASS(CRectangle)
public:
    CRectangle();
    void Serialize(mirel::Archive& ar) override;
    void Draw(ViewContext& view, Surface& dc) const override;

protected:
    // The fill (picture, solid colour, hatch) and the outline of `box`;
    // the composite styles 102-106 draw their double lines inside it.
    void DrawRectangle(const mirel::ShapeCanvas& c, const mirel::Box& box) const;
};

// A data mark of a chart: a bar (markKind 1), a solid body (0 cube,
// 2 cylinder, 3 pyramid, 4 cone) or a marker on the middle of its top edge
// (5, 6; markerShape 1 square, 3 triangle, 4 none, others a circle).
class CDataRectangle : public CRectangle {
    MIREL_DECLARE_CLASS(CDataRectangle)
public:
    CDataRectangle();
    ~CDataRectangle() override;
    void Serialize(mirel::Archive& ar) override;
    void CopyFrom(const CBasicObj& other) override;

    double GetValue() const override { return value_; }
    void SetValue(double v) override { value_ = v; }
    // The cell reference or expression the value comes from (GBK).
    const std::string& GetSource() const { return source_; }
    void SetSource(std::string s);
    std::string GetDataSource() const override { return source_; }
    // Evaluates the source (upper-cased) in the work form the mark stands
    // in and keeps the result; 1 when the value changed.
    int RefreshData(ViewContext* view) override;
    int GetMarkKind() const { return markKind_; }
    void SetMarkKind(int k) { markKind_ = k; }
    int GetMarkFlag() const { return markFlag_; }
    void SetMarkFlag(int f) { markFlag_ = f; }
    int GetMarkerShape() const { return markerShape_; }
    void SetMarkerShape(int s) { markerShape_ = s; }
    bool HasMarker() const { return markKind_ == 5 || markKind_ == 6; }

    void Draw(ViewContext& view, Surface& dc) const override;

protected:
    int PaintMargin(const ViewContext* view) const override;

private:
    double value_ = 0.0;
    std::string source_;
    int32_t markKind_ = 1;
    int32_t markFlag_ = 1;
    int32_t markerShape_ = 1;
};
