#pragma once
// The flowchart outlines of a drawing object (CDrawObj) that are more than
// one closed polygon: figures made of several polygons, lines and open
// curves through the stored points, and the display, delay and cylinder
// symbols drawn from the rectangle.
#include "surface/box.h"
#include "surface/pen.h"

#include <QPoint>
#include <span>

class CFilledObj;

namespace mirel {

class ShapeCanvas;

// Whether `shapeType` is one of the kinds DrawFlowchartFigure draws.
bool IsFlowchartFigure(int shapeType);

// Draws the kind's fill (the object's fill rule) and outline (`pen`) with
// the points in pixels and the rectangle `box` in pixels. Parts whose
// points the object does not hold are left out. False for another kind.
bool DrawFlowchartFigure(const ShapeCanvas& c, const CFilledObj& obj, int shapeType, const Box& box,
    std::span<const QPoint> points, const Pen& pen);

} // namespace mirel
