#pragma once
// Unit conversions shared by the readers of other programs' documents.
#include "platform/muldiv.h"

#include <cstdint>
#include <cstdlib>

namespace mirel::import {

// Twips (1/1440 inch) to document units (0.1 mm), truncated like the rest
// of the program's integer conversions.
constexpr int TwipsToUnits(int64_t twips)
{
    return static_cast<int>(twips * 254 / 1440);
}

// Half-points to a size in points, halves rounded up (21 -> 11).
constexpr int HalfPointsToSizeCode(int halfPoints)
{
    return (halfPoints + 1) / 2;
}

// The first-line indent of a paragraph: an indent of two characters of the
// paragraph's size is kept as "two characters" (2), any other indent as
// its negated length in document units.
inline int FirstLineIndentFromTwips(int twips, int halfPoints)
{
    const int d = TwipsToUnits(std::abs(static_cast<int64_t>(twips)));
    const int h = MulDiv(HalfPointsToSizeCode(halfPoints), 254, 72);
    if (d == 0)
        return 0;
    if (h > 0 && MulDiv(d, 1, h) == 2)
        return 2;
    return -d;
}

} // namespace mirel::import
