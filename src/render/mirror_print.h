#pragma once
// Mirror printing: every printed page goes out as a left-right mirrored
// picture of itself (for transfer and film printing). The picture is a
// snapshot of the page at the screen's resolution and a zoom enlarged by
// the profile's "Settings" / "MirrorFactor" (tenths, default 15: 1.5 times,
// held to 1 ... 2 times), stretched over the printed page.
#include <QImage>

class CTablePage;

namespace mirel {

class Surface;
class ViewContext;

// The snapshot's zoom for a view at `viewZoom`: viewZoom x factor / 10,
// the factor held to 10 ... 20.
int MirrorSnapshotZoom(int viewZoom, int mirrorFactor);

// The page drawn as printed, with its background, picture and watermark,
// into an image at `zoom` percent and `dpi`, mirrored left-right when
// asked. Null for a page too large to hold as an image.
QImage RenderPageSnapshot(const CTablePage& page, int zoom, int dpi, bool mirror);

// The resolution snapshots are taken at: the screen's, 96 without one.
int SnapshotDpi();

// Draws the page at the view's origin as its mirrored snapshot, stretched
// over the page's printed size. When no snapshot can be made, message
// 41575 is shown, nothing is drawn for the page and the answer is false.
bool DrawMirroredPage(const CTablePage& page, ViewContext& view, Surface& dc, int mirrorFactor);

} // namespace mirel
