#pragma once
// Putting pictures on pages: the "图片(&P)..." command, pictures pasted from
// the clipboard (PNG, JPEG, BMP) and image files dropped on the view. Each
// makes a framed picture at the insertion point (the last press on the
// current page), fitted to the page's writing area when larger, selected,
// one undo step. A picture that cannot be read gives a message and inserts
// nothing.
//
// Large photos are stored at what their placed size needs at 300 dpi when
// the setting "Settings" / "PictureAt300Dpi" is on (the default), so a
// camera picture placed 8 cm wide does not make every save write tens of
// megabytes; with the setting off the original pixels are kept.
#include "model/geometry.h"

#include <optional>
#include <string>
#include <string_view>

class CTableView;
class CFrameImage;
class CWMFFrame;
class CDibmap;
class COleObj;

namespace mirel {

inline constexpr int kInsertPictureCommand = 2853;
inline constexpr int kInsertEmbeddedCommand = 57856;
inline constexpr char kPictureAt300DpiKey[] = "PictureAt300Dpi";

// The rectangle a picture of `pixelWidth` x `pixelHeight` takes at `at`:
// its natural size at `dpi`, shrunk with its proportions to fit
// `writingArea` when larger.
Rect PlacedPictureRect(int pixelWidth, int pixelHeight, int dpi, Point at, const Rect& writingArea);

// An inserted object's rectangle kept on its page: where it lies within the
// page it stays (at the click); where it would cross an edge of the page it
// is moved into the writing area (as far as it fits there), so that no part
// is cut off on screen, in print or in PDF.
Rect KeptOnPage(const Rect& placed, const Rect& writingArea, int pageWidth, int pageHeight);

// The picture resampled to what `placed` needs at 300 dpi, when it has
// more pixels than that; otherwise unchanged.
void FitPictureResolution(CDibmap& dib, const Rect& placed);

// Inserts the picture file (every kind LoadDibFromFile reads) on the current
// page; `rect` places it there instead of the natural size, `at` puts its
// top-left corner there instead of the insertion point. Null, after a
// message, when it cannot be read or the document is protected.
CFrameImage* InsertPictureFile(CTableView& view, const std::string& path, const std::optional<Rect>& rect = {},
    const std::optional<Point>& at = {});
// Inserts a metafile (".wmf" with or without its placeable header, ".emf")
// as a CWMFFrame at its frame's size, shrunk to the writing area; a file
// that is no metafile gives a message and inserts nothing.
CWMFFrame* InsertMetafileFile(CTableView& view, const std::string& path, const std::optional<Rect>& rect = {},
    const std::optional<Point>& at = {});
// True for the names InsertMetafileFile takes (".wmf", ".emf").
bool IsMetafileName(const std::string& path);
// The same as InsertPictureFile for picture bytes (clipboard, drops).
CFrameImage* InsertPictureBytes(CTableView& view, std::string_view bytes, std::string_view hint = {});

// Embeds the file as an item of another program: its bytes are kept as the
// item's data, its name labels the box drawn for it, and nothing is run to
// show or open it. Placed at `at` (else the insertion point) with a fixed
// size, selected, one undo step. Null, after a message, when the file cannot
// be read or is too large, or when the document is protected.
COleObj* InsertEmbeddedFile(CTableView& view, const std::string& path, const std::optional<Point>& at = {});

// Registers the insert-picture command, chains paste to take pictures and
// lets the view take dropped image files.
void InstallPictureCommands(CTableView& view);

} // namespace mirel
