#pragma once
// The paper of a page on screen: background colour or picture, watermark,
// the one-pixel shadow and the margin marks (the highlight of the current
// page in preview). Printed pages get no paper: the sheet is the paper.
class CTablePage;

namespace mirel {

class Surface;
class ViewContext;

void DrawPaper(const CTablePage& page, ViewContext& view, Surface& dc);

}  // namespace mirel
