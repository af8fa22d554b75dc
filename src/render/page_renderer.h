#pragma once
// Drawing whole pages outside any window: into an image (page snapshots,
// PNG export) or onto a paint device such as a PDF writer.
#include <QImage>
#include <filesystem>
#include <string>
#include <vector>

class CMirelData;
class CWorkForm;
class CTablePage;
class CBasicObj;
class QPaintDevice;

namespace mirel {

class Surface;
class ViewContext;

// Everything on a page after its paper, in the binding order: the header,
// footer and page number, the objects below the text, the text columns, the
// objects above the text. The view paints the paper of every visible page
// first and then this for each; images and PDF draw both at once.
void DrawPageObjects(const CTablePage& page, ViewContext& view, Surface& dc);
// The paper (on screen: background, picture, watermark, shadow, margin
// marks; printed: what CTablePage::DrawPaper prints), then DrawPageObjects.
void DrawPageContent(const CTablePage& page, ViewContext& view, Surface& dc);

// The page as an image at the given resolution and zoom (10 to 400 %), drawn
// as printed: the page's background, picture and watermark, no shadow or
// margin marks; with `mirror`, as a mirrored picture (render/mirror_print.h).
// Null for no such page, or for a page too large to hold as an image (a
// damaged page size).
QImage RenderPageImage(const CWorkForm& wf, int pageIndex, int dpi, int zoom = 100, bool mirror = false);

// Objects as the screen shows them at 100 % and `dpi`, without selection
// handles, on the window colour: the picture other programs get beside
// copied objects. The image spans the union of their bound rectangles plus
// one pixel; no objects give a 1 x 1 image, a union too large to hold a
// null image.
QImage RenderObjectsImage(const std::vector<const CBasicObj*>& objects, int dpi);

// Writes the whole document as PDF: every page of every work form, in
// order, one PDF page each at the page's size, drawn as printed (text stays
// text). Text waiting for layout is laid out first. The file is written
// beside the target and renamed over it only when complete, so a failure
// leaves any previous file intact. False, with a message in `error`, when
// the file cannot be written, or kExportCancelled when the user stopped it
// (its progress shows, and it may be stopped, through platform/progress.h).
// With `mirror` every page goes out as its mirrored picture.
inline constexpr const char kExportCancelled[] = "导出已取消。";
bool WriteDocumentPdf(
    CMirelData& doc, const std::filesystem::path& path, std::string* error = nullptr, bool mirror = false);

} // namespace mirel
