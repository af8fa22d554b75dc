#pragma once
// A document with one page holding every shape kind, every arrow head and
// line style, and the fills (colours, hatches): for round trips, pictures
// of what shapes look like, and the PDF check.
#include <memory>

class CMirelData;

namespace mirel::test {

std::unique_ptr<CMirelData> MakeShapeGallery();
// How many shapes the gallery page holds.
int ShapeGalleryCount();

} // namespace mirel::test
