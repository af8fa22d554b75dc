#pragma once
// Metafile pictures on the screen are drawn from a bitmap of the picture
// at the size shown, kept with the scaled copies of pictures (one per
// picture, under their common byte budget), so that scrolling and
// repainting blit pixels instead of playing every record again. A change
// of size (a zoom, a resize) draws the picture once more at the new size.
// Printers, PDF and images keep playing the records (vectors stay
// vectors).
#include "surface/box.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace mirel {

class Surface;

// The largest bitmap kept for one picture (bytes); a picture shown larger
// is played as it is drawn.
inline constexpr std::uint64_t kMaxDrawnMetafileBytes = std::uint64_t(64) << 20;

// Draws the metafile `bytes` of `owner` over `box` from its kept bitmap,
// drawing and keeping one when there is none at this size. False (nothing
// drawn) when the picture is too large to keep or `box` is empty.
bool DrawKeptMetafile(Surface& dc, std::string_view bytes, const Box& box, const void* owner);

} // namespace mirel
