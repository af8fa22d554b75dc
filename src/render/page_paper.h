#pragma once
// The paper of a page: on screen the background colour or picture, the
// watermark, the one-pixel shadow and the margin marks (the highlight of the
// current page in preview); printed and exported pages get the background,
// picture and watermark only when the background is printed, and never
// the marks meant for the screen.
class CTablePage;

namespace mirel {

class Surface;
class ViewContext;

void DrawPaper(const CTablePage& page, ViewContext& view, Surface& dc);

} // namespace mirel
