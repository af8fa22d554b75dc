/*
 * Lays rotating characters along a circle for a round seal, and draws the random mark number of a
 * seal. ArrangeOnCircle centres each character's rectangle on a point of the circle, keeping its
 * size. It turns each rotatable character by its place's base angle minus its own angle.
 */
#include "graphics/seals.h"
#include "platform/muldiv.h"

#include <chrono>
#include <cmath>
#include <numbers>
#include <random>

using mirel::Rect;

namespace mirel {

void ArrangeOnCircle(const std::vector<CRotateChar*>& chars, int cx, int cy, int radius, int step, CirclePlace place)
{
    const int n = static_cast<int>(chars.size());
    if (n == 0)
        return;
    // In 64 bits: a record read from a file may hold any radius and step.
    const int64_t half = MulDiv(step, n - 1, 2);
    int64_t angle = 0;
    int64_t next = step;
    int64_t turnBase = 0;
    switch (place) {
    case CirclePlace::Top:
        angle = 2700 - half;
        turnBase = 2700;
        break;
    case CirclePlace::Bottom:
        angle = 900 + half;
        // Bottom and Left start from the far end and step with negative angles.
        next = -int64_t(step);
        turnBase = 900;
        break;
    case CirclePlace::Left:
        angle = 1800 + half;
        next = -int64_t(step);
        turnBase = 1800;
        break;
    case CirclePlace::Right:
        angle = -half;
        turnBase = 0;
        break;
    }
    for (CRotateChar* c : chars) {
        const double a = static_cast<double>(angle) * std::numbers::pi / 1800.0;
        const Rect r = c->GetRect();
        const int64_t w = int64_t(r.right) - r.left;
        const int64_t h = int64_t(r.bottom) - r.top;
        const int64_t x = cx + static_cast<int64_t>(radius * std::cos(a));
        // At angle 2700 the sine is -1, so the middle character of a top row sits at cy - radius.
        const int64_t y = cy + static_cast<int64_t>(radius * std::sin(a));
        c->SetRectDirect(
            Rect::Held(x - w / 2), Rect::Held(y - h / 2), Rect::Held(x - w / 2 + w), Rect::Held(y - h / 2 + h));
        if (c->IsRotatable())
            c->SetAngle(Rect::Held(turnBase - angle));
        angle += next;
    }
}

int32_t DrawSealMark()
{
    // The generator is seeded from the clock only on the first call. Each call returns a
    // nine-digit number from 100000000 to 999999999.
    static std::mt19937 generator(static_cast<uint32_t>(std::chrono::system_clock::now().time_since_epoch().count()));
    return std::uniform_int_distribution<int32_t>(100000000, 999999999)(generator);
}

} // namespace mirel
