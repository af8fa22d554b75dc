#pragma once
// Text frames: the free text box of the page with its own border (four
// edges drawn separately, or a circle or ellipse), fill and vertical
// placement of the text block; the circled character is a circular frame.
// Headers and footers, single-row texts and rotated rows derive from it.
// The text inside is laid out and edited like any text object.

#include "model/turned_rect.h"
#include "text/text_obj.h"

#include <array>

class CSentence;

class CTextFrame : public CTextObj {
    MIREL_DECLARE_CLASS(CTextFrame)
public:
    // Frame shapes.
    static constexpr int kRectangle = 0, kCircle = 1, kEllipse = 2, kNoFrame = 3;

    CTextFrame(); // no border (style 5), all four edges enabled
    void Serialize(mirel::Archive& ar) override;
    // The frame's own state besides its text: geometry, fill, border,
    // margins, names, row lines and quick-input list (undo snapshots).
    void CopyFrom(const CBasicObj& other) override;

    int GetFrameShape() const { return frameShape_; }
    // Shape 1 makes a circled character: no margins, solid border, centred
    // rows without line spacing, laid out again.
    void SetFrameShape(ViewContext* view, int shape);
    // Edge flags of a rectangular frame: left, top, right, bottom.
    const std::array<int32_t, 4>& Edges() const { return edges_; }
    void SetEdges(int left, int top, int right, int bottom) { edges_ = { left, top, right, bottom }; }
    int GetFrameVerAlign() const { return frameVerAlign_; }

    void SetLineStyle(ViewContext* view, int v, int side) override;
    int GetLineStyle(int) const override { return lineStyle_; }
    void SetLineColor(ViewContext* view, uint32_t c, int side) override;
    uint32_t GetLineColor(int) const override { return lineColor_; }
    void SetLineWidth(ViewContext* view, int w, int side) override;
    int GetLineWidth(int) const override { return lineWidth_; }

    // While the frame has a border shape (not 0) the vertical placement of
    // the whole block; otherwise the paragraph's, as for any text object.
    int GetVerAlignment() const override;
    void SetVerAlignment(ViewContext* view, int v) override;
    // Where the text block stands vertically: the first row at
    // (H - T) / 2 - 2 when centred, at H - topMargin - T at the bottom.
    int RowsOffsetY() const override;
    // Grows the frame to its text (and shrinks it with `fit`): when lower
    // than the rows, the bottom becomes top + rows + the last line spacing.
    void GrowToText(ViewContext* view, bool fit = false);

    bool MoveHandleTo(int handle, Point p, ViewContext* view) override;
    std::string GetInfoText() const override;
    // "设置别名" and "文字框属性", unless the frame is being edited and the
    // click did not meet its border.
    void AppendContextMenu(std::vector<mirel::MenuEntry>& menu, bool borderHit) const override;
    void Draw(ViewContext& view, Surface& dc) const override;
    bool AfterLayout(ViewContext* view) override;

protected:
    // The record's fields 2 … 7 (edges to vertical alignment).
    void SerializeFrameFields(mirel::Archive& ar);
    // Border and fill inside `box` (device pixels).
    void DrawFrame(ViewContext& view, Surface& dc) const;
    void Touch(ViewContext* view);

    int32_t frameVerAlign_ = 0;
    int32_t frameShape_ = kRectangle;
    std::array<int32_t, 4> edges_ { 1, 1, 1, 1 };
    int32_t lineStyle_ = 5;
    uint32_t lineColor_ = 0;
    int32_t lineWidth_ = 2;
};

// The header or footer of a work form: one object drawn on every page,
// placed between the page's margins by the work form's head and foot
// margins each time it is drawn.
class CPageHeadFoot : public CTextFrame {
    MIREL_DECLARE_CLASS(CPageHeadFoot)
public:
    CPageHeadFoot(); // a footer: a line along its top edge
    void Serialize(mirel::Archive& ar) override;
    int GetHandleCount() const override { return 0; }
    // No properties sheet: the menu gets no entries of its own.
    void AppendContextMenu(std::vector<mirel::MenuEntry>&, bool) const override { }

    // Makes the object the header (a line under it) or the footer.
    void SetHeader(bool header);
    bool IsHeader() const { return isHeader_ != 0; }
    bool ChildMode() const { return childMode_ != 0; }

    // Places the object between the margins of the work form: a header ends
    // its text at the head margin, a footer starts at the foot margin.
    void PlaceHeadFoot(int contentLeft, int contentRight, int pageHeight, int headMargin, int footMargin);
    void Draw(ViewContext& view, Surface& dc) const override;

private:
    int32_t childMode_ = 0;
    int32_t isHeader_ = 0;
};

// Text kept in one row: Enter is ignored, pasted paragraphs are joined, and
// the frame widens to the row.
class CSingleRowText : public CTextFrame {
    MIREL_DECLARE_CLASS(CSingleRowText)
public:
    CSingleRowText();
    void Serialize(mirel::Archive& ar) override;
    bool KeepsOneRow() const override { return true; }
    bool AfterLayout(ViewContext* view) override;
    int RowsOffsetY() const override;
};

// A single row whose characters stand along a line turned by an angle
// (tenths of a degree, counter-clockwise).
class CRotateRow : public CSingleRowText {
    MIREL_DECLARE_CLASS(CRotateRow)
public:
    void Serialize(mirel::Archive& ar) override;
    void SetAngle(int a) override { angle_ = a; }
    int GetAngle() const override { return angle_; }
    bool IsRotatable() const override { return true; }
    // Turned more than 0.4°, and not being edited: each character upright
    // at its place turned about the frame's centre.
    void Draw(ViewContext& view, Surface& dc) const override;
    // After an edit: the row is laid out again and the frame takes the
    // row's size about its former centre.
    void Redraw(ViewContext* view) override;
    // Turned and not being edited: the bounding box of the turned frame,
    // the handles 1, 3, 5, 7 on its corners (top-left, top-right,
    // bottom-right, bottom-left) and 10 in the direction of the angle, a
    // click inside the turned frame, and its outline while it moves.
    // Otherwise those of a text box.
    Rect GetBoundRect() const override;
    int GetHandleCount() const override { return Turned() ? 11 : CSingleRowText::GetHandleCount(); }
    bool GetHandle(int n, Point& p) const override;
    bool IntersectsRect(const Rect& r, const ViewContext* view = nullptr) const override;
    void DrawMoveFeedback(const ViewContext& view, Surface& dc, int dx, int dy) const override;

private:
    bool Turned() const { return !IsEditing() && (angle_ > 4 || angle_ < -4); }
    int32_t angle_ = 0;
};

namespace mirel {
// How far below their laid-out place the rows of a text block are drawn to
// stand centred (align 1: the first row at (H - T) / 2 - 2) or at the
// bottom (2: at H - bottomInset - T); 0 for the top.
int BlockOffsetY(const CTextObj& obj, int align, int bottomInset);
// Draws one run with its top-left corner at a page point (the owner tells
// the page).
void DrawSentenceOnPage(const CBasicObj& owner, const CSentence& s, ViewContext& view, Surface& dc, Point topLeft);
} // namespace mirel
