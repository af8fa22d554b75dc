#pragma once
// What every shape shares: its outline (line style code, colour, width in
// document units) with the line accessors, the wrap fields its record
// carries, how far its drawing reaches beyond its bound rectangle (for
// invalidation and for skipping shapes outside the area being painted),
// and the name most shapes keep.
#include "model/archive.h"
#include "model/filled_obj.h"

#include <cstdint>
#include <string>
#include <type_traits>

namespace mirel {

// One field of a record, written or read as the stream goes.
template <class T> void Field(Archive& ar, T& v)
{
    static_assert(
        std::is_same_v<T,
            int16_t> || std::is_same_v<T, int32_t> || std::is_same_v<T, uint32_t> || std::is_same_v<T, float> || std::is_same_v<T, double> || std::is_same_v<T, std::string>);
    if (ar.IsStoring()) {
        if constexpr (std::is_same_v<T, int16_t>)
            ar.WriteI16(v);
        else if constexpr (std::is_same_v<T, int32_t>)
            ar.WriteI32(v);
        else if constexpr (std::is_same_v<T, uint32_t>)
            ar.WriteU32(v);
        else if constexpr (std::is_same_v<T, float>)
            ar.WriteFloat(v);
        else if constexpr (std::is_same_v<T, double>)
            ar.WriteDouble(v);
        else
            ar.WriteString(v);
    } else {
        if constexpr (std::is_same_v<T, int16_t>)
            v = ar.ReadI16();
        else if constexpr (std::is_same_v<T, int32_t>)
            v = ar.ReadI32();
        else if constexpr (std::is_same_v<T, uint32_t>)
            v = ar.ReadU32();
        else if constexpr (std::is_same_v<T, float>)
            v = ar.ReadFloat();
        else if constexpr (std::is_same_v<T, double>)
            v = ar.ReadDouble();
        else
            v = ar.ReadString();
    }
}
// The schema a record is written with (the class's current one) or was
// read with; asked once per record.
inline uint32_t RecordSchema(Archive& ar, const ClassInfo& info)
{
    return ar.IsStoring() ? info.schema : ar.GetObjectSchema();
}

struct ShapeOutline {
    int32_t style = 0; // a LineStyle code
    uint32_t color = 0; // COLORREF
    int32_t width = 2; // document units
    friend bool operator==(const ShapeOutline&, const ShapeOutline&) = default;
};

// The width a style code brings with it when chosen: 4 for 100, 8 for 101,
// 2 for every other code.
int DefaultWidthForStyle(int style);
// How far, in document units, a line of this outline reaches beyond the
// geometry it follows (half its width, rounded up).
int OutlineReach(const ShapeOutline& outline);
// r widened by d on every side, kept within the range of int32 (damaged
// files can hold any coordinate).
Rect InflatedWithin(const Rect& r, int64_t d);
} // namespace mirel

// The outline and the common record parts on top of CBasicObj (lines) or
// CFilledObj (shapes with an interior).
template <class Base> class OutlinedShape : public Base {
public:
    using ViewContext = mirel::ViewContext;
    using Rect = mirel::Rect;

    // Choosing a style also sets the width the style brings (4, 8 or 2).
    void SetLineStyle(ViewContext* view, int style, int side) override;
    int GetLineStyle(int) const override { return outline_.style; }
    void SetLineColor(ViewContext* view, uint32_t color, int side) override;
    uint32_t GetLineColor(int) const override { return outline_.color; }
    void SetLineWidth(ViewContext* view, int width, int side) override;
    int GetLineWidth(int) const override { return outline_.width; }
    const mirel::ShapeOutline& Outline() const { return outline_; }
    void SetOutline(const mirel::ShapeOutline& o) { outline_ = o; }

    void CopyFrom(const CBasicObj& other) override;
    // The bound rectangle widened by what the drawing reaches beyond it.
    void Invalidate(ViewContext* view) const override;
    bool IsVisible(const ViewContext& view, const Rect& clipPixels) const override;
    // The area drawing can touch at the view's zoom, in container units.
    Rect PaintRect(const ViewContext* view) const;

protected:
    // Units drawn beyond GetBoundRect at the view's zoom (none: at 100 %):
    // the outline's reach, arrow heads.
    virtual int PaintMargin(const ViewContext* view) const { return mirel::OutlineReach(outline_); }
    // lineStyle, lineColor, lineWidth as three int32.
    void SerializeOutline(mirel::Archive& ar);
    // wrapType (int16) and the four wrap distances (int32).
    void SerializeWrap(mirel::Archive& ar);

    mirel::ShapeOutline outline_;
};

extern template class OutlinedShape<CBasicObj>;
extern template class OutlinedShape<CFilledObj>;

// Shapes with an interior that carry a name (rectangles, figures, circles,
// regular polygons).
class NamedFilledShape : public OutlinedShape<CFilledObj> {
public:
    std::string GetName() const override { return name_; }
    void SetName(const std::string& name) override { name_ = name; }

protected:
    // The common end of their records: the outline, the wrap fields from
    // schema 2001, the name from schema 2002.
    void SerializeOutlineWrapName(mirel::Archive& ar, uint32_t schema);

    std::string name_;
};
