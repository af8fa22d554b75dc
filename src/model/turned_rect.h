#pragma once
// Rectangles turned about their centre, for the objects drawn at an angle
// (rotated characters and rotated rows): their corners, the box round
// them, the rotation handle and the dotted outline shown while they move.
// Angles are tenths of a degree, counter-clockwise on a page whose y grows
// downwards.
#include "model/geometry.h"

#include <array>
#include <optional>

class CBasicObj;

namespace mirel {

class Surface;
class ViewContext;

// Turns (x, y) about (cx, cy) by `tenths` of a degree; truncated to whole
// units.
Point TurnPoint(Point p, Point centre, int tenths);

// The corners of `r` turned about its centre: top-left, top-right,
// bottom-right, bottom-left.
std::array<Point, 4> TurnedCorners(const Rect& r, int tenths);

// The smallest upright rectangle holding the turned corners.
Rect TurnedBounds(const Rect& r, int tenths);

// The rotation handle of a turned rectangle: half its width from the
// centre in the direction of the angle taken in whole degrees.
Point RotationHandlePoint(const Rect& r, int tenths);

// Whether p lies inside the turned rectangle (its edges included).
bool InsideTurned(const Rect& r, int tenths, Point p);

// The handles of a turned rectangle: 1, 3, 5 and 7 on its turned top-left,
// top-right, bottom-right and bottom-left corners, 10 the rotation handle;
// false for any other number.
bool TurnedHandle(const Rect& r, int tenths, int n, Point& p);

// For a click (a rectangle of a unit or two, `probe`): whether it falls
// inside the turned rectangle; nothing for a larger rectangle (a rubber
// band), which the caller tests against the bounding box.
std::optional<bool> TurnedClick(const Rect& r, int tenths, const Rect& probe);

// The object's own rectangle on the page (its bound rectangle, which
// GetPageRect places, holds the turned corners).
Rect PageRectOfRect(const CBasicObj& obj);

// The dotted one-pixel outline through the four turned corners, moved by
// (dx, dy) units, inverting what lies below; the object converts its units
// to the view's pixels.
void DrawTurnedOutline(
    const CBasicObj& obj, const ViewContext& view, Surface& dc, const Rect& r, int tenths, int dx, int dy);

} // namespace mirel
